#include "ui/CrtScreen.h"

#include "setup/LargeDownload.h"

// The LARGE model counts as installed when the downloader's folder holds it, or when its weights
// are in the engine's model cache.
bool CrtScreen::largeInstalled() const
{
    if (vd::LargeDownload::installed())
        return true;
    auto hfHome = juce::SystemStats::getEnvironmentVariable ("HF_HOME", {});
    auto root = hfHome.isNotEmpty() ? juce::File (hfHome)
                                    : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache/huggingface");
    auto snapshots = root.getChildFile ("hub/models--MuScriptor--muscriptor-large/snapshots");
    for (const auto& entry : juce::RangedDirectoryIterator (snapshots, false, "*", juce::File::findDirectories))
        if (entry.getFile().getChildFile ("model.safetensors").existsAsFile())
            return true;
    return false;
}
