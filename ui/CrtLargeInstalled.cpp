#include "ui/CrtScreen.h"

// The LARGE model counts as installed when its weights are in the engine's model cache. The
// downloader's own folder is asked here too once it reports an installed model.
bool CrtScreen::largeInstalled() const
{
    auto hfHome = juce::SystemStats::getEnvironmentVariable ("HF_HOME", {});
    auto root = hfHome.isNotEmpty() ? juce::File (hfHome)
                                    : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache/huggingface");
    auto snapshots = root.getChildFile ("hub/models--MuScriptor--muscriptor-large/snapshots");
    for (const auto& entry : juce::RangedDirectoryIterator (snapshots, false, "*", juce::File::findDirectories))
        if (entry.getFile().getChildFile ("model.safetensors").existsAsFile())
            return true;
    return false;
}
