#pragma once

#include <juce_core/juce_core.h>

#include "tests/RunTool.h"
#include "tests/TestHelpers.h"

namespace vdtest
{
/** A MIDI file as the independent reader (python3-mido) sees it: the parsed JSON of
    tests/tools/midi_summary.py, or a void var when the reader failed (the error is in `problem`). */
inline juce::var readWithMido (const juce::File& midi, juce::String& problem)
{
    auto script = sourceDir().getChildFile ("tests/tools/midi_summary.py");
    auto reader = runTool ({ "/usr/bin/python3", script.getFullPathName(), midi.getFullPathName() }, 30000,
                           juce::ChildProcess::wantStdOut);
    if (! reader.started)
    {
        problem = "cannot start /usr/bin/python3";
        return {};
    }
    if (! reader.ok)
    {
        problem = "mido could not read the file: " + reader.output;
        return {};
    }
    auto parsed = juce::JSON::parse (reader.output);
    if (! parsed.isObject())
        problem = "unreadable summary: " + reader.output;
    return parsed;
}

/** The events of one track of a mido summary, keeping only those of the given type. */
inline juce::Array<juce::var> eventsOfType (const juce::var& summary, int track, const juce::String& type)
{
    juce::Array<juce::var> found;
    if (auto* events = summary["tracks"][track]["events"].getArray())
        for (auto& e : *events)
            if (e["type"].toString() == type)
                found.add (e);
    return found;
}
} // namespace vdtest
