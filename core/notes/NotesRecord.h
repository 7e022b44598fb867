#pragma once

#include <string>
#include <vector>

#include "core/notes/Notes.h"

// The text form in which the transcribed notes are saved with a project: one record
// "%d %.4f %.4f %s %.3f;" per note (pitch, start, end, instrument, loudness), concatenated.
namespace vd
{
/** One record; always with "." as the decimal point, whatever the process's locale. A record
    longer than 159 characters is cut. */
std::string notesRecordOf (const Note& note);

/** All notes as records, in their order. */
std::string writeNotesRecord (const std::vector<Note>& notes);

/** Reads records back in the classic locale ("," is taken as "."); a record with a missing or
    unreadable field is dropped, the others stay. A last record without its ";" is read. */
std::vector<Note> readNotesRecord (const std::string& text);
} // namespace vd
