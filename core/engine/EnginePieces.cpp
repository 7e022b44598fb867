/*
 * Finds the folder that holds the engine's temporary pieces, names the three for one process id,
 * and deletes those present.
 */
#include "core/engine/EnginePieces.h"

namespace vd::pieces
{
juce::File folder (const std::function<juce::String (const char*)>& environment)
{
    for (auto* name : { "TMPDIR", "TEMP", "TMP" })
    {
        auto value = environment (name);
        if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
            return juce::File (value);
    }
    return juce::File ("/tmp");
}

juce::Array<juce::File> piecesOf (const juce::File& dir, int processId)
{
    juce::Array<juce::File> files;
    for (auto* kind : { "head", "body", "tail" })
        files.add (dir.getChildFile ("Vardello_" + juce::String (kind) + "_" + juce::String (processId) + ".wav"));
    return files;
}

int removePiecesOf (const juce::File& dir, int processId)
{
    if (processId <= 0 || dir == juce::File())
        return 0;
    int deleted = 0;
    // deleteFile also returns true for a missing file, so existence is tested first to keep the
    // count right; isSymbolicLink catches a link whose target is gone.
    for (auto& f : piecesOf (dir, processId))
        if ((f.existsAsFile() || f.isSymbolicLink()) && f.deleteFile())
            ++deleted;
    return deleted;
}
} // namespace vd::pieces
