#include "core/platform/SafeSave.h"

#include <cstdio>

namespace vd
{
juce::String saveFileSafely (const void* data, std::size_t size, const juce::File& destination)
{
    if (destination == juce::File() || destination.isDirectory())
        return {};

    // The temporary name sits in the destination's folder, so the final move is one rename.
    juce::TemporaryFile temp (destination, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
            return {};
        if (! out.write (data, size))
            return {};
        out.flush();  // also syncs to the disk
        if (out.getStatus().failed())
            return {};
    }
    // The stream drops the rest of a short write from its buffer without an error (a full disk
    // often gives one), so the size on disk is the proof that every byte arrived.
    if (temp.getFile().getSize() != (juce::int64) size)
        return {};

    // On failure the destination keeps what it held and `temp` removes the temporary file.
   #if JUCE_WINDOWS
    auto moved = temp.getFile().replaceFileIn (destination);
   #else
    // rename() alone: File::moveFileTo would fall back to a copy that is not atomic.
    auto moved = std::rename (temp.getFile().getFullPathName().toRawUTF8(),
                              destination.getFullPathName().toRawUTF8())
                 == 0;
   #endif
    return moved ? destination.getFullPathName() : juce::String();
}

bool makeFolder (const juce::File& folder)
{
    folder.createDirectory();
    return folder.isDirectory();
}

bool saveTextSafely (const juce::String& text, const juce::File& destination)
{
    return saveFileSafely (text.toRawUTF8(), text.getNumBytesAsUTF8(), destination).isNotEmpty();
}
} // namespace vd
