#pragma once

#include <juce_core/juce_core.h>

namespace vd
{
/** A text file that only grows: every write lands at its end at the moment of writing (the
    system's append mode), so lines of two processes writing the same file never overwrite each
    other, wherever either believed the end to be. POSIX only (Linux and macOS). */
class AppendFile
{
public:
    AppendFile() = default;
    ~AppendFile();

    /** Opens (creating) the file, closing any file open before; false when it cannot. */
    bool open (const juce::File& file);
    void close();
    bool isOpen() const { return fd >= 0; }

    /** Writes the text's UTF-8 bytes in one call; false when not all of them were written. */
    bool append (const juce::String& text);

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (AppendFile)
};
} // namespace vd
