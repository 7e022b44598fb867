#include "ui/CrtScreen.h"

#include "setup/LargeDownload.h"
#include "ui/CrtUiSettings.h"

// The LARGE model counts as installed when the downloader's folder holds it, or when its weights
// are in the engine's model cache.
bool CrtScreen::largeInstalled() const
{
    if (vd::LargeDownload::installed())
        return true;
    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return vd::crt::largeInHuggingFaceCache (
        vd::crt::huggingFaceRoot (juce::SystemStats::getEnvironmentVariable ("HF_HOME", {}), home));
}
