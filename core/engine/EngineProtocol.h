#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

#include "core/notes/Notes.h"

// The runner's side of the engine script's interface: the command line it passes and how it reads
// each line the script writes. Pure functions: no process, thread or clock in here.
namespace vd::protocol
{
/** What one line of the engine's output asks the runner to do. */
enum class MessageType
{
    ignored,  // not an object, unknown "type", "ready", blank
    status,   // text
    progress, // fraction
    grid,     // grid
    note,     // note
    error,    // text (may be empty)
    done
};

/** One line, read with the runner's field rules. Only the fields of its type are meaningful. */
struct Message
{
    MessageType type = MessageType::ignored;
    juce::String text;
    float fraction = 0.0f;
    Grid grid;
    Note note;
};

/** Reads one line (the bytes before its line feed, as UTF-8). White space around the object is
    trimmed; a line that is not valid UTF-8 or not a JSON object is ignored. A missing field reads
    as 0, 0.0, false or empty text, except: "found" missing counts as found, "beats_per_bar"
    below 1 gives 1, and a "total" below 1 counts as 1. */
Message readLine (const std::string& bytes);

/** The child's argument vector: interpreter, "-u", script, "--audio" path, "--model" name, then
    "--tempo" for a tempo-only request, else "--instruments" with the names joined by "," when
    there are any. Empty arguments are left out. */
juce::StringArray commandLine (const juce::File& python, const juce::File& script, const juce::File& audio,
                               const juce::String& model, bool tempoOnly, const juce::StringArray& instruments);

/** Notes wait in their batch until more than this has passed since the last batch went out. */
inline constexpr std::uint32_t batchIntervalMs = 120;

/** True when the batch is due at `nowMs`; the 32-bit millisecond counter may wrap in between. */
inline bool batchDue (std::uint32_t nowMs, std::uint32_t lastBatchMs)
{
    return (std::uint32_t) (nowMs - lastBatchMs) > batchIntervalMs;
}
} // namespace vd::protocol
