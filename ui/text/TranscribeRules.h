#pragma once

#include <juce_core/juce_core.h>

// The decisions of the TRANSCRIBE button that do not need the window: which model a request
// names, why a start is refused and what the refusal's toast says. Pure; any thread.
namespace vd::transcribe
{
inline constexpr const char* notInstalledText = "ENGINE NOT INSTALLED: CLICK THE RED TEXT IN THE STATUS LINE";
inline constexpr const char* modelsMissingText = "MODELS MISSING: CLICK THE RED TEXT IN THE STATUS LINE";
inline constexpr const char* cannotWriteText = "CANNOT WRITE TEMP FILE";

/** The engine's model name for a "model" choice (0 SMALL, 1 MEDIUM, 2 LARGE): SMALL runs the
    MEDIUM model, so "medium" below 2, else "large". */
juce::String requestModel (int choice);

/** The error text when the engine cannot run (not installed comes first), or empty. */
juce::String engineRefusal (bool installed, bool hasModels);

/** The toast of a refusal: the error text up to its first ":", in upper case. */
juce::String refusalToast (const juce::String& errorText);
} // namespace vd::transcribe
