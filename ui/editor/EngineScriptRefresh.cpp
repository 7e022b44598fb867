#include "ui/editor/EngineScriptRefresh.h"

#include "core/platform/SafeSave.h"

#include "VardelloData.h"

namespace vd
{
juce::String storedEngineScript()
{
    auto text = juce::String::fromUTF8 (VardelloData::vd_engine_py, VardelloData::vd_engine_pySize);
    return text.replace ("\r\n", "\n");
}

bool refreshEngineScript (const juce::String& engineOverride, const juce::File& python, const juce::File& script,
                          const juce::String& stored)
{
    if (engineOverride.isNotEmpty() || ! python.existsAsFile())
        return false;
    auto current = script.existsAsFile() ? script.loadFileAsString() : juce::String();
    if (current == stored)
        return false;

    // Whole or not at all: a cut script must never replace a whole one.
    return saveTextSafely (stored, script);
}
} // namespace vd
