/*
 * Loads generated audio through VardelloProcessor::loadSample and compares the decoded channels,
 * length, rate and path with the tone that was written. The SampleFormats fixture encodes its
 * files once and its two tests share them; the other tests build their files in a TempDir of their
 * own. Lossless data is held to the tone's formula, lossy data to frequency and level in the
 * middle of the file. Further tests pass in cut, mislabelled and missing files, and the last one
 * checks that vd::writeWav16 leaves no file behind when a write falls short.
 */
#include <gtest/gtest.h>

#include "core/input/SampleFile.h"
#include "core/processor/PluginProcessor.h"
#include "tests/AudioFiles.h"
#include "tests/SetupFixtures.h"

using vdtest::TempDir;

namespace
{
// The tones last one second, so this number is also the expected frame count: 16000 frames at 16
// kHz.
constexpr int toneRate = 16000;
// The framework's mp3 reader on Linux counts 1152 frames per MPEG frame, which holds only at the
// MPEG-1 rates (32, 44.1, 48 kHz); the compressed files use one of those.
constexpr int compressedRate = 44100;

/** A stereo tone file (440 Hz left, 660 Hz right, 1 s) in every format the plug-in reads, made
    once for the suite by libsndfile, sox and ffmpeg. */
class SampleFormats : public ::testing::Test
{
protected:
    // A failed ASSERT returns from this function at once, so the files after it are not made. The
    // two AIFF spellings come from different encoders: sox writes tone.aif, ffmpeg writes
    // tone.aiff.
    static void SetUpTestSuite()
    {
        dir = std::make_unique<TempDir>();
        auto wav = dir->child ("tone.wav");
        ASSERT_TRUE (vdtest::makeTone (wav, toneRate, 1.0, "440,660"));
        ASSERT_TRUE (vdtest::runTool ({ "sox", wav.getFullPathName(), dir->child ("tone.aif").getFullPathName() }).ok);
        ASSERT_TRUE (vdtest::runTool ({ "sox", wav.getFullPathName(), dir->child ("tone.flac").getFullPathName() }).ok);
        ASSERT_TRUE (vdtest::ffmpegConvert (wav, dir->child ("tone.aiff")));
        // The lossy files get a source already at 44.1 kHz, so the rate the test expects does not
        // depend on a conversion in the encoder.
        auto wav44 = dir->child ("tone44.wav");
        ASSERT_TRUE (vdtest::makeTone (wav44, compressedRate, 1.0, "440,660"));
        ASSERT_TRUE (vdtest::ffmpegConvert (wav44, dir->child ("tone.mp3"), { "-c:a", "libmp3lame", "-b:a", "128k" }));
        ASSERT_TRUE (vdtest::ffmpegConvert (wav44, dir->child ("tone.ogg"), { "-c:a", "libvorbis", "-q:a", "6" }));
        ASSERT_TRUE (vdtest::ffmpegConvert (wav44, dir->child ("tone.m4a"), { "-c:a", "aac", "-b:a", "128k" }));
    }
    // Frees the directory object here rather than during static destruction at program exit.
    static void TearDownTestSuite() { dir.reset(); }

    static std::unique_ptr<TempDir> dir;
};
std::unique_ptr<TempDir> SampleFormats::dir;
} // namespace

TEST_F (SampleFormats, LosslessFormatsGiveTheSamplesOfTheTone)
{
    for (auto* ext : { "wav", "aif", "aiff", "flac" })
    {
        // A new processor for each format, so a failed load cannot pass on the sample left by the
        // one before.
        VardelloProcessor p;
        auto file = dir->child (juce::String ("tone.") + ext);
        ASSERT_TRUE (p.loadSample (file, false)) << ext;
        EXPECT_EQ (p.sampleLength, toneRate) << ext;
        EXPECT_DOUBLE_EQ (p.sampleRate, toneRate) << ext;
        EXPECT_EQ (p.samplePath, file.getFullPathName()) << ext;
        // ASSERT, because the comparisons below read channel 1 and need it to exist.
        ASSERT_EQ (p.sampleBuffer->getNumChannels(), 2);
        // 16-bit quantisation is the only difference from the formula.
        EXPECT_LT (vdtest::errorFromTone (*p.sampleBuffer, 0, toneRate, 440.0, toneRate), 1.0 / 16384) << ext;
        // 1/16384 is two steps of a 16-bit sample (1/32768 each). Testing 660 Hz on channel 1 also
        // catches swapped channels or a mix of both.
        EXPECT_LT (vdtest::errorFromTone (*p.sampleBuffer, 1, toneRate, 660.0, toneRate), 1.0 / 16384) << ext;
    }
}

TEST_F (SampleFormats, CompressedFormatsGiveTheToneOfEachChannel)
{
    for (auto* ext : { "mp3", "ogg", "m4a" })
    {
        VardelloProcessor p;
        ASSERT_TRUE (p.loadSample (dir->child (juce::String ("tone.") + ext), false)) << ext;
        EXPECT_DOUBLE_EQ (p.sampleRate, compressedRate) << ext;
        // Encoders pad a little at the ends.
        EXPECT_NEAR (p.sampleLength, compressedRate, compressedRate * 0.1) << ext;
        auto& b = *p.sampleBuffer;
        // Frames 11025 to 33075, the middle half second, which stays clear of encoder padding and
        // of the fades it can cause at the ends.
        const int from = compressedRate / 4, to = compressedRate * 3 / 4;
        EXPECT_NEAR (vdtest::frequencyOf (b, 0, compressedRate, from, to), 440.0, 4.0) << ext;
        EXPECT_NEAR (vdtest::frequencyOf (b, 1, compressedRate, from, to), 660.0, 4.0) << ext;
        // Lossy coding does not keep sample values, so the level is compared instead. A sine of
        // amplitude 0.5 has an RMS of about 0.354; 0.314 to 0.394 passes.
        EXPECT_NEAR (vdtest::rmsOf (b, 0, from, to), 0.5 / std::sqrt (2.0), 0.04) << ext;
        EXPECT_NEAR (vdtest::rmsOf (b, 1, from, to), 0.5 / std::sqrt (2.0), 0.04) << ext;
    }
}

TEST (SampleLoading, MonoFillsBothChannelsAndMoreChannelsAreCutToTwo)
{
    TempDir dir;
    // Half a second at 8 kHz gives the 4000 frames used below. The six channels have six different
    // frequencies, so the result shows which two were kept.
    ASSERT_TRUE (vdtest::makeTone (dir.child ("mono.wav"), 8000, 0.5, "300"));
    ASSERT_TRUE (vdtest::makeTone (dir.child ("six.wav"), 8000, 0.5, "220,330,440,550,660,770"));

    VardelloProcessor p;
    ASSERT_TRUE (p.loadSample (dir.child ("mono.wav"), false));
    ASSERT_EQ (p.sampleLength, 4000);
    EXPECT_LT (vdtest::errorFromTone (*p.sampleBuffer, 0, 8000, 300.0, 4000), 1.0 / 16384);
    // Channel 0 has just been matched to the formula, so exact equality proves channel 1 as well.
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ (p.sampleBuffer->getSample (0, i), p.sampleBuffer->getSample (1, i));

    // Loads into the same processor, so the mono sample must be replaced; 220 and 330 Hz are the
    // first two of the six channels.
    ASSERT_TRUE (p.loadSample (dir.child ("six.wav"), false));
    EXPECT_EQ (p.sampleBuffer->getNumChannels(), 2);
    EXPECT_LT (vdtest::errorFromTone (*p.sampleBuffer, 0, 8000, 220.0, 4000), 1.0 / 16384);
    EXPECT_LT (vdtest::errorFromTone (*p.sampleBuffer, 1, 8000, 330.0, 4000), 1.0 / 16384);
}

TEST (SampleLoading, OnlyTheFirstTenMinutesAreRead)
{
    TempDir dir;
    // 601 s at 1000 Hz is 601,000 frames, one second past the limit. The low rate keeps the file
    // small while 125 Hz stays well below half of it.
    ASSERT_TRUE (vdtest::makeTone (dir.child ("long.wav"), 1000, 601.0, "125"));
    VardelloProcessor p;
    ASSERT_TRUE (p.loadSample (dir.child ("long.wav"), false));
    // Both the reported length and the buffer itself must stop at 600,000 frames, so no memory is
    // held for the part left out.
    EXPECT_EQ (p.sampleLength, 1000 * 600);
    EXPECT_EQ (p.sampleBuffer->getNumSamples(), 1000 * 600);
    EXPECT_LT (vdtest::errorFromTone (*p.sampleBuffer, 1, 1000, 125.0, 1000 * 600), 1.0 / 16384);
}

TEST (SampleLoading, UnreadableFilesChangeNothing)
{
    TempDir dir;
    ASSERT_TRUE (vdtest::makeTone (dir.child ("good.wav"), 8000, 0.25, "440"));
    juce::MemoryBlock whole;
    ASSERT_TRUE (dir.child ("good.wav").loadFileAsData (whole));
    // A plain PCM WAV header takes 44 bytes, so 30 bytes end inside it and no audio data follows.
    dir.child ("header-cut.wav").replaceWithData (whole.getData(), 30);
    dir.child ("text.wav").replaceWithText ("this is not audio\n");
    dir.child ("text.m4a").replaceWithText ("this is not audio either\n");
    dir.child ("empty.flac").create();
    dir.child ("notes.txt").replaceWithData (whole.getData(), whole.getSize());  // audio under a name no format claims
    dir.child ("folder.wav").createDirectory();

    VardelloProcessor p;
    ASSERT_TRUE (p.loadSample (dir.child ("good.wav"), false));
    // A marker text: if a refused load wrote any other message, the comparison in the loop would
    // show it.
    p.status = "something the screen shows";
    // Kept for comparing addresses, so swapping in another buffer with equal contents counts as a
    // change too.
    auto* buffer = p.sampleBuffer.get();
    for (auto* name : { "header-cut.wav", "text.wav", "text.m4a", "empty.flac", "notes.txt", "folder.wav", "missing.wav" })
    {
        EXPECT_FALSE (p.loadSample (dir.child (name), true)) << name;
        EXPECT_EQ (p.sampleBuffer.get(), buffer) << name;
        EXPECT_EQ (p.samplePath, dir.child ("good.wav").getFullPathName()) << name;
        // The length of good.wav: 0.25 s at 8000 Hz.
        EXPECT_EQ (p.sampleLength, 2000) << name;
        EXPECT_EQ (p.status, "something the screen shows") << name;
    }
}

TEST (SampleLoading, FileCutInsideItsDataLoadsWhatIsThere)
{
    TempDir dir;
    ASSERT_TRUE (vdtest::makeTone (dir.child ("good.wav"), 8000, 0.5, "440"));
    juce::MemoryBlock whole;
    ASSERT_TRUE (dir.child ("good.wav").loadFileAsData (whole));
    // Counted back from the end, so the test does not depend on how long a header the tool wrote.
    const size_t header = whole.getSize() - 4000 * 2;  // 4000 mono 16-bit frames after the header
    // The header still announces 4000 frames, but data for just the first 2000 follows.
    dir.child ("cut.wav").replaceWithData (whole.getData(), header + 2000 * 2);

    VardelloProcessor p;
    ASSERT_TRUE (p.loadSample (dir.child ("cut.wav"), false));
    // The loader may report the announced length or a shorter one; whatever it reports beyond
    // frame 2000 must be silence, which the loop checks.
    ASSERT_GE (p.sampleLength, 2000);
    EXPECT_LT (vdtest::errorFromTone (*p.sampleBuffer, 0, 8000, 440.0, 2000), 1.0 / 16384);
    for (int i = 2000; i < p.sampleLength; ++i)
        ASSERT_EQ (p.sampleBuffer->getSample (0, i), 0.0f) << i;
}

TEST (SampleWriting, ADiskFullAtTheLastWriteLeavesNoSampleForTheEngine)
{
    // The engine's input: 5,000 stereo 16-bit frames (20,000 bytes of data) sit in the stream's
    // buffer until the end, and the disk takes only 10,000 bytes of them. The stream drops that
    // short write without an error; the engine must never get the cut file as a whole sample.
    TempDir tmp;
    juce::AudioBuffer<float> buffer (2, 5000);
    buffer.clear();
    auto wav = tmp.child ("job.wav");
    {
        // The limit lasts for this block, so the same write can succeed after it.
        vdtest::ScopedFileSizeLimit limit (10000);
        EXPECT_FALSE (vd::writeWav16 (wav, buffer, 5000, 44100.0));
    }
    // The return value is not enough: a cut file left at this path could still be picked up by a
    // reader that looks for it.
    EXPECT_FALSE (wav.exists());
    ASSERT_TRUE (vd::writeWav16 (wav, buffer, 5000, 44100.0));
    // 20,000 bytes of samples plus a header, so a whole file must be larger than its data.
    EXPECT_GT (wav.getSize(), 20000);
}
