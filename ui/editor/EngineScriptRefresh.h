#pragma once

#include <juce_core/juce_core.h>

namespace vd
{
/** The engine script stored in the plug-in, with "\n" line endings. */
juce::String storedEngineScript();

/** Replaces the engine script on disk by the stored one when they differ, through a temporary
    file in the same folder, so a failed write leaves the old file. Does nothing when "VD_ENGINE"
    (engineOverride) names another script or the private interpreter is missing. Silent; returns
    whether the file was rewritten. */
bool refreshEngineScript (const juce::String& engineOverride, const juce::File& python, const juce::File& script,
                          const juce::String& stored);
} // namespace vd
