#pragma once

#include <juce_core/juce_core.h>

namespace vd
{
/** The process's one engine installer (placeholder until the installer lands). */
class EngineSetup : public juce::Thread
{
public:
    EngineSetup() : juce::Thread ("VD engine setup") {}
    ~EngineSetup() override { stopThread (5000); }

private:
    void run() override {}
};
} // namespace vd
