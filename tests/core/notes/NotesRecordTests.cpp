/*
 * Checks the text form in which notes are stored: pitch, start, end, instrument and loudness
 * separated by spaces, with a semicolon after each record. Some tests compare written text letter
 * by letter, others read text back and compare the notes field by field. Two of them run under a
 * locale with a decimal comma, which CommaLocale sets up and takes down, because number formatting
 * in C and C++ follows the locale while the record must not. The rest covers broken records and
 * numbers too large for their types.
 */
#include <gtest/gtest.h>

#include "core/notes/NotesRecord.h"
#include "tests/RunTool.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

#include <clocale>
#include <cstdlib>
#include <juce_core/juce_core.h>

namespace
{
/** Switches LC_NUMERIC to a decimal-comma locale for the scope, generating one in a private
    folder when the system has none installed; isActive() tells whether that worked. */
class CommaLocale
{
public:
    CommaLocale()
    {
        // The returned pointer may be overwritten by the next setlocale call, so the name is
        // copied before any locale is tried.
        if (auto* current = std::setlocale (LC_NUMERIC, nullptr))
            previous = current;
        if (tryLocale())
            return;
        // Build de_DE.UTF-8 from the system's locale sources into a folder of our own.
        auto dir = locales.path();
        // The outcome is not looked at here: if localedef is absent or fails, the second tryLocale
        // finds nothing and isActive() stays false, which makes the tests skip.
        vdtest::runTool ({ "localedef", "-i", "de_DE", "-f", "UTF-8", dir.getChildFile ("de_DE.UTF-8").getFullPathName() },
                         60000);
        // glibc looks up LOCPATH when setlocale is called, so it has to be set before the second
        // try.
        locPath.set ("LOCPATH", dir.getFullPathName());
        tryLocale();
    }

    // Runs before the members are destroyed, so the old locale is back before LOCPATH and the
    // generated folder go.
    ~CommaLocale() { std::setlocale (LC_NUMERIC, previous.c_str()); }

    bool isActive() const { return active; }

private:
    bool tryLocale()
    {
        for (auto* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
            {
                char text[16];
                std::snprintf (text, sizeof (text), "%.1f", 1.5);
                // A locale name that is accepted does not prove a decimal comma, so a number is
                // printed to see. If it shows a point, the next name is tried.
                active = std::string (text) == "1,5";
                if (active)
                    return true;
            }
        return false;
    }

    // Declared before locPath so that it is destroyed after it: the variable stops pointing at the
    // folder before the folder is removed.
    vdtest::TempDir locales { "vardello_locales" };
    vdtest::ScopedEnv locPath;
    std::string previous = "C";
    bool active = false;
};

vd::Note note (int pitch, double start, double end, const char* inst, float loud)
{
    vd::Note n;
    n.pitch = pitch;
    n.start = start;
    n.end = end;
    n.inst = inst;
    n.loud = loud;
    return n;
}

/** The notes that reading the text gives, field by field. */
void expectReadBack (const char* text, const std::vector<vd::Note>& expected)
{
    auto got = vd::readNotesRecord (text);
    // Ends the helper on a wrong count, since the loop indexes expected by the positions in got.
    ASSERT_EQ (got.size(), expected.size()) << text;
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ (got[i].pitch, expected[i].pitch) << text;
        EXPECT_DOUBLE_EQ (got[i].start, expected[i].start) << text;
        EXPECT_DOUBLE_EQ (got[i].end, expected[i].end) << text;
        EXPECT_EQ (got[i].inst, expected[i].inst) << text;
        EXPECT_FLOAT_EQ (got[i].loud, expected[i].loud) << text;
    }
}
} // namespace

TEST (NotesRecord, WritesTheDocumentedRecord)
{
    // Times have four decimals and loudness three, padded with zeros.
    EXPECT_EQ (vd::notesRecordOf (note (60, 1.23, 1.8, "acoustic_piano", 0.71f)), "60 1.2300 1.8000 acoustic_piano 0.710;");
    EXPECT_EQ (vd::writeNotesRecord ({ note (36, 0, 0.05, "drums", 1.0f), note (-3, 2.5, 3, "bass", 0.0f) }),
               "36 0.0000 0.0500 drums 1.000;-3 2.5000 3.0000 bass 0.000;");
    EXPECT_EQ (vd::writeNotesRecord ({}), "");
}

TEST (NotesRecord, LongRecordIsCutAt159Characters)
{
    auto record = vd::notesRecordOf (note (60, 1, 2, std::string (300, 'x').c_str(), 0.5f));
    // The first 17 characters hold the three numbers and their spaces, which leaves 142 of the 300
    // letters. The loudness and the closing semicolon fall off, so the cut text is no complete
    // record any more.
    EXPECT_EQ (record.size(), 159u);
    EXPECT_EQ (record.substr (0, 17), "60 1.0000 2.0000 ");
}

TEST (NotesRecord, WritesPointsUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no decimal-comma locale can be made here";
    EXPECT_EQ (vd::notesRecordOf (note (60, 1.23, 1.8, "acoustic_piano", 0.71f)), "60 1.2300 1.8000 acoustic_piano 0.710;");
    // The reader must take the point too: a conversion that follows the locale would stop at it
    // and read 0.5000 as 0.
    auto back = vd::readNotesRecord ("61 0.5000 1.2500 drums 0.250;");
    ASSERT_EQ (back.size(), 1u);
    EXPECT_DOUBLE_EQ (back[0].start, 0.5);
    EXPECT_DOUBLE_EQ (back[0].end, 1.25);
}

TEST (NotesRecord, ReadsRecordsAndDropsBrokenOnes)
{
    struct Case
    {
        const char* text;
        std::vector<vd::Note> expected;
    };
    // A bad record is dropped alone and reading goes on after its semicolon. The last semicolon
    // may be absent, empty records are skipped, a comma serves as decimal sign, and text after the
    // fifth field is ignored. In "acoustic piano 0.5" the fifth field is "piano", which is no
    // number, so the record goes.
    const Case cases[] = {
        { "60 1,5000 2,0000 drums 0,800;", { note (60, 1.5, 2.0, "drums", 0.8f) } },
        { "60 1.0 2.0 bass;61 1.0 2.0 bass 0.5;", { note (61, 1.0, 2.0, "bass", 0.5f) } },  // four fields: dropped
        { "60 1 2 bass 0.5;61 3 4 drums 0.25", { note (60, 1, 2, "bass", 0.5f), note (61, 3, 4, "drums", 0.25f) } },
        { "60 1 2 bass 0.5;;61 3 4 bass 0.5;", { note (60, 1, 2, "bass", 0.5f), note (61, 3, 4, "bass", 0.5f) } },
        { "60 1 2 acoustic piano 0.5;", {} },  // white space in the name
        { "x 1 2 bass 0.5;", {} },
        { "  72   0.1   0.2   voice   0.9   trailing words;", { note (72, 0.1, 0.2, "voice", 0.9f) } },
        { "", {} },
        { ";;;", {} },
        { "60 nan 2 bass 0.5;", {} },
    };
    for (auto& c : cases)
    {
        expectReadBack (c.text, c.expected);
    }
}

TEST (NotesRecord, ReadsBackUnderACommaGlobalLocale)
{
    CommaLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no decimal-comma locale can be made here";
    // CommaLocale changes only the C locale. C++ streams take the global std::locale when they are
    // created, so this test switches that one as well.
    std::locale german;
    try
    {
        german = std::locale ("de_DE.UTF-8");
    }
    catch (const std::runtime_error&)
    {
        GTEST_SKIP() << "the C++ library cannot open the comma locale";
    }
    // The switch surrounds the read alone. The old locale is back before the checks, so a failed
    // one neither leaves it changed nor prints under it.
    auto previous = std::locale::global (german);
    auto got = vd::readNotesRecord ("60 1.5000 2.0000 drums 0.800;");
    std::locale::global (previous);
    ASSERT_EQ (got.size(), 1u);
    EXPECT_DOUBLE_EQ (got[0].start, 1.5);
    EXPECT_FLOAT_EQ (got[0].loud, 0.8f);
}

TEST (NotesRecord, NumbersBeyondTheirTypesAreCheckedBeforeConverting)
{
    struct Case
    {
        const char* text;
        std::vector<vd::Note> expected;
    };
    // The reader rejects a pitch that does not fit an int and a time that is not finite, but
    // clamps loudness. 1e39 fits a double yet exceeds the largest float, about 3.4e38, so the
    // clamp to 1 has to come before the conversion. Pitch is not held to the MIDI range here:
    // 2147483647 is kept.
    const Case cases[] = {
        { "99999999999 0 1 bass 0.5;", {} },  // no int holds the pitch
        { "-99999999999 0 1 bass 0.5;", {} },
        { "2147483647 0 1 drums 0.5;", { note (2147483647, 0, 1, "drums", 0.5f) } },
        { "60 1e400 1 bass 0.5;", {} },  // beyond every double
        { "60 0 1e400 bass 0.5;", {} },
        { "60 inf 1 bass 0.5;", {} },
        { "60 0 inf bass 0.5;", {} },
        // Loudness is 0 to 1; as a float 1e300 would be an undefined conversion.
        { "60 0 1 bass 1e300;", { note (60, 0, 1, "bass", 1.0f) } },
        { "60 0 1 bass 1e39;", { note (60, 0, 1, "bass", 1.0f) } },
        { "60 0 1 bass -1e300;", { note (60, 0, 1, "bass", 0.0f) } },
        // Times far out are read as written; the document bounds them by its sample.
        { "60 0.5 3000000 bass 0.5;", { note (60, 0.5, 3000000, "bass", 0.5f) } },
        { "60 0.5 1e300 bass 0.5;", { note (60, 0.5, 1e300, "bass", 0.5f) } },
    };
    for (auto& c : cases)
    {
        expectReadBack (c.text, c.expected);
    }
}
