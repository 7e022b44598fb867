#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// What of a WAV or AIFF file its audio reader is shown: only the chunks the sound needs.
namespace vd
{
/** A file seen as a made-up 12-byte header followed by ranges of the file, back to back. */
struct ChunkLayout
{
    std::array<char, 12> header {};
    struct Range
    {
        juce::int64 from = 0;    // in the file
        juce::int64 length = 0;
    };
    std::vector<Range> ranges;

    juce::int64 totalLength() const;
};

enum class ChunkFamily
{
    riff,  // RIFF or RF64 WAVE: fmt, ds64 and data are kept
    iff    // FORM AIFF or AIFC: COMM and SSND are kept
};

/** Walks the chunk list of a file of `fileSize` bytes read through `in` (positioned anywhere) and
    keeps the chunks that carry the sound, in their order, dropping every metadata chunk: the
    framework's readers trust metadata sizes and counts (allocating what a chunk claims, reading
    thousands of comments from a few bytes, parsing XML that can make them loop), and the sound
    needs none of it. The sound data chunk may run past the end of the file (a cut file loads what
    it holds); any other chunk that claims more than the file holds ends the list there. Nothing
    when the list does not fit: no RIFF/RF64/FORM header, a format chunk too short for its fields
    or cut off, a WAVE_FORMAT_EXTENSIBLE format chunk with more than 128 channels beyond those its
    speaker mask names (the framework's reader cannot lay them out), no format or data chunk
    before the list ends. The header's size field is set to what is kept (RF64 keeps its own). */
std::optional<ChunkLayout> soundChunksOf (juce::InputStream& in, juce::int64 fileSize, ChunkFamily family);

/** An input stream that shows a file through a ChunkLayout. */
class ChunkViewStream final : public juce::InputStream
{
public:
    ChunkViewStream (std::unique_ptr<juce::InputStream> file, ChunkLayout layout);

    juce::int64 getTotalLength() override { return total; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 pos) override;
    bool isExhausted() override { return position >= total; }
    int read (void* dest, int bytes) override;

private:
    std::unique_ptr<juce::InputStream> source;
    ChunkLayout layout;
    std::vector<juce::int64> starts;  // where each range begins in the view
    juce::int64 total = 0;
    juce::int64 position = 0;
};
} // namespace vd
