#pragma once

#include <juce_core/juce_core.h>

namespace vd
{
/** The process's one LARGE-model downloader (placeholder until the download lands). */
class LargeDownload : public juce::Thread
{
public:
    LargeDownload() : juce::Thread ("VD large download") {}
    ~LargeDownload() override { stopThread (5000); }

private:
    void run() override {}
};
} // namespace vd
