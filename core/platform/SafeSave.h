#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// A file written whole or not at all: whatever a file we write decides (a MIDI export, a model's
// config, the engine script, the settings) either holds every byte or was never replaced.
namespace vd
{
/** Writes the bytes next to `destination` under a temporary name, flushes and checks them, then
    renames that file over the destination. Returns the destination's full path, or an empty text
    on any failure, in which case whatever stood at the destination is left as it was. */
juce::String saveFileSafely (const void* data, std::size_t size, const juce::File& destination);

/** saveFileSafely with the text's UTF-8 bytes; true when the destination holds them. */
bool saveTextSafely (const juce::String& text, const juce::File& destination);

/** Makes the folder (with its parents) when it is missing; true when it is there afterwards.
    Another process may make it at the same moment, which fails the framework's creation though
    the folder then stands: only whether it is there counts. */
bool makeFolder (const juce::File& folder);
} // namespace vd
