#include "ui/editor/EngineScriptRefresh.h"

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

    juce::TemporaryFile temp (script);
    juce::int64 meant = 0;
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        out.writeText (stored, false, false, "\n");
        out.flush();
        if (! out.getStatus().wasOk())
            return false;
        meant = out.getPosition();
    }
    // A short final write leaves no error on the stream: a cut script must not replace a whole one.
    if (temp.getFile().getSize() != meant)
        return false;
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace vd
