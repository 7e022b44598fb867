/*
 * Turns a worker's end state into its message; the two workers number their states differently, so
 * 3 is a failure for the installer but success for the LARGE download.
 */
#include "ui/screen/CrtWorkerToasts.h"

namespace vd::crt
{
std::optional<ToastSpec> installerToast (int state, const juce::String& errorText)
{
    if (state == 2)
        return ToastSpec { "ENGINE READY - LOAD A SAMPLE", false, 4.0 };
    if (state == 3)
        return ToastSpec { ("ENGINE: " + errorText).toUpperCase(), true, 5.0 };
    return std::nullopt;
}

std::optional<ToastSpec> largeDownloadToast (int state, const juce::String& errorText)
{
    if (state == 3)
        return ToastSpec { "LARGE MODEL READY", false, 3.0 };
    if (state == 4)
        return ToastSpec { ("LARGE: " + errorText).toUpperCase(), true, 4.0 };
    return std::nullopt;
}
} // namespace vd::crt
