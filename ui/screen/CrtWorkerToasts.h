#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The messages the screen shows when a background worker (the engine installer, the LARGE model
// download) reports the end of a run.
namespace vd::crt
{
struct ToastSpec
{
    juce::String text;
    bool error = false;
    double seconds = 0.0;
};

/** Installer state 2 (done) or 3 (failed, with its error text); nothing for other states. */
std::optional<ToastSpec> installerToast (int state, const juce::String& errorText);

/** LARGE download state 3 (done) or 4 (failed, with its error text); nothing for other states. */
std::optional<ToastSpec> largeDownloadToast (int state, const juce::String& errorText);
} // namespace vd::crt
