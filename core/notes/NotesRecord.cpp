/*
 * Turns notes into text records ended by semicolons and back; reading splits the text at the
 * semicolons and parses each piece with its own stream, so a bad record does not disturb the next.
 */
#include "core/notes/NotesRecord.h"

#include "core/input/OutsideNumbers.h"

#include <algorithm>
#include <cstdio>
#include <locale>
#include <sstream>

namespace vd
{
std::string notesRecordOf (const Note& note)
{
    char buffer[160];
    auto written = std::snprintf (buffer, sizeof (buffer), "%d %.4f %.4f %s %.3f;", note.pitch, note.start, note.end,
                                  note.inst.c_str(), (double) note.loud);
    if (written < 0)
        return {};
    // snprintf returns the length the whole text needed, not what fitted: a result of 200 is held
    // to the 159 characters in the buffer.
    std::string record (buffer, std::min ((size_t) written, sizeof (buffer) - 1));
    // printf follows LC_NUMERIC, which a host may have set to a decimal-comma locale.
    std::replace (record.begin(), record.end(), ',', '.');
    return record;
}

std::string writeNotesRecord (const std::vector<Note>& notes)
{
    std::string text;
    for (auto& n : notes)
        text += notesRecordOf (n);
    return text;
}

std::vector<Note> readNotesRecord (const std::string& text)
{
    std::vector<Note> notes;
    size_t pos = 0;
    while (pos < text.size())
    {
        auto semicolon = text.find (';', pos);
        auto end = semicolon == std::string::npos ? text.size() : semicolon;
        std::string record = text.substr (pos, end - pos);
        pos = end + 1;

        std::replace (record.begin(), record.end(), ',', '.');
        std::istringstream in (record);
        in.imbue (std::locale::classic());
        Note n;
        double loud = 0.0;
        // The first field that fails to parse makes the whole condition false, so no half-filled
        // note is added; text after the loudness is ignored.
        if (in >> n.pitch >> n.start >> n.end >> n.inst >> loud)
        {
            n.loud = unitLoudness (loud);  // a double beyond the float range has no float
            notes.push_back (std::move (n));
        }
        if (semicolon == std::string::npos)
            break;
    }
    return notes;
}
} // namespace vd
