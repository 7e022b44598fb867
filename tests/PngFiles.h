#pragma once

#include <juce_graphics/juce_graphics.h>

#include "tests/TestHelpers.h"

namespace vdtest
{
/** Writes the image as a PNG file in place of any old one; true when every byte reached the file. */
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}

/** Where a test leaves a picture for people to look at: build/artefacts/<name> (the folder is made). */
inline juce::File artefactFile (const juce::String& name)
{
    auto dir = binaryDir().getChildFile ("artefacts");
    dir.createDirectory();
    return dir.getChildFile (name);
}
} // namespace vdtest
