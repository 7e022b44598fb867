#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr double rate = 1000.0;  // device and sample rate: one sample is one millisecond
constexpr int rampLength = 30;   // floor(1000 x 0.03)

void setParam (VardelloProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** A constant sample (0.25 left, -0.5 right) of the given length, handed to the preview. */
void handOver (VardelloProcessor& p, int frames, std::vector<vd::PlayNote> list = {})
{
    auto sample = std::make_shared<juce::AudioBuffer<float>> (2, frames);
    juce::FloatVectorOperations::fill (sample->getWritePointer (0), 0.25f, frames);
    juce::FloatVectorOperations::fill (sample->getWritePointer (1), -0.5f, frames);
    p.sampleBuffer = sample;
    p.sampleRate = rate;
    p.sampleLength = frames;
    p.rebuildPlayback();
    const juce::SpinLock::ScopedLockType lock (p.playLock);
    p.playList = std::make_shared<std::vector<vd::PlayNote>> (std::move (list));
    p.retiredLists.push_back (p.playList);  // keeps the test's list alive as the processor would
}

juce::AudioBuffer<float> render (VardelloProcessor& p, int n, int channels = 2, float input = 0.0f)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), input, n);
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
    return b;
}

/** The first samples of one pitched voice as the preview defines it, written out from the
    formulas: phase step, triangle with saw, 5 ms attack, decay towards 0.6. */
double pitchedSample (int pitch, int k)
{
    double inc = 440.0 * (double) std::pow (2.0f, (float) (pitch - 69) / 12.0f) / rate;  // power in float
    double phase = 0.0;
    for (int i = 0; i <= k; ++i)
        if ((phase += inc) >= 1.0)
            phase -= 1.0;
    double tri = 1.0 - 4.0 * std::abs (phase - 0.5);
    double osc = 0.65 * tri + 0.35 * (2.0 * phase - 1.0);
    double t = k / rate;
    return osc * std::min (t / 0.005, 1.0) * (0.6 + 0.4 * std::exp (-3.0 * t)) * 0.35;
}

class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.prepareToPlay (rate, 512);
        setParam (p, "volume", 0.0f);
    }
    VardelloProcessor p;
};

struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (133.0);
        return info;
    }
};
} // namespace

TEST_F (Preview, OffLeavesTheInputAndClearsOnlyExtraOutputs)
{
    handOver (p, 500);
    auto out = render (p, 64, 4, 0.3f);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), 0.3f);
        ASSERT_EQ (out.getSample (1, i), 0.3f);
        ASSERT_EQ (out.getSample (2, i), 0.0f);  // outputs without an input
        ASSERT_EQ (out.getSample (3, i), 0.0f);
    }
    EXPECT_EQ (p.playPosition.load(), 0.0);
}

TEST_F (Preview, AudioOnlyMixRampsTheSampleInOver30Milliseconds)
{
    handOver (p, 500);
    setParam (p, "mix", -100.0f);
    setParam (p, "play", 1.0f);
    auto out = render (p, 100, 2, 0.1f);
    for (int i = 0; i < 100; ++i)
    {
        float g = i < rampLength ? (float) (i + 1) / rampLength : 1.0f;
        ASSERT_NEAR (out.getSample (0, i), 0.1f + 0.25f * g, 1e-5f) << i;
        ASSERT_NEAR (out.getSample (1, i), 0.1f - 0.5f * g, 1e-5f) << i;
    }
    EXPECT_NEAR (p.playPosition.load(), 0.1, 1e-9);

    // -6 dB: about 0.501, reached again after the ramp.
    setParam (p, "volume", -6.0f);
    out = render (p, 100);
    EXPECT_NEAR (out.getSample (0, 99), 0.25f * 0.50119f, 1e-4f);
    EXPECT_NEAR (out.getSample (0, rampLength / 2 - 1), 0.25f * (1.0f + 0.50119f) / 2.0f, 1e-4f);
}

TEST_F (Preview, MidiOnlyMixPlaysTheSynthesiserAtHalfVolume)
{
    handOver (p, 1000, { { 0.0, 0.5, 69, 1.0f, 0, false } });
    setParam (p, "mix", 100.0f);
    setParam (p, "play", 1.0f);
    auto out = render (p, 200);
    for (int k = rampLength; k < 200; ++k)
    {
        ASSERT_NEAR (out.getSample (0, k), pitchedSample (69, k) * 1.0 * 0.5, 1e-5) << k;
        ASSERT_EQ (out.getSample (0, k), out.getSample (1, k)) << k;  // no sample heard
    }
}

TEST_F (Preview, LoopWrapsAndTheFirstNotesSoundAgain)
{
    setParam (p, "mix", 100.0f);
    handOver (p, 500);
    setParam (p, "play", 1.0f);
    render (p, 40);  // the gain ramps settle
    setParam (p, "play", 0.0f);
    render (p, 1);   // off: back to the top, ramps kept

    handOver (p, 500, { { 0.0, 0.01, 72, 0.8f, 0, false } });
    setParam (p, "play", 1.0f);
    auto out = render (p, 560);
    EXPECT_NEAR (p.playPosition.load(), 0.06, 1e-9);
    for (int k = 0; k < 40; ++k)
        ASSERT_FLOAT_EQ (out.getSample (0, 500 + k), out.getSample (0, k)) << k;
    EXPECT_NE (out.getSample (0, 3), 0.0f);
}

TEST_F (Preview, RebuildDuringPlayNeitherRestartsNorPlaysPassedNotes)
{
    setParam (p, "mix", 100.0f);
    handOver (p, 1000);
    setParam (p, "play", 1.0f);
    render (p, 250);
    {
        const juce::SpinLock::ScopedLockType lock (p.playLock);
        p.playList = std::make_shared<std::vector<vd::PlayNote>> (std::vector<vd::PlayNote> {
            { 0.1, 0.2, 60, 1.0f, 0, false }, { 0.3, 0.4, 64, 1.0f, 0, false } });
        ++p.playListGeneration;
        p.retiredLists.push_back (p.playList);
    }
    auto out = render (p, 100);
    EXPECT_NEAR (p.playPosition.load(), 0.35, 1e-9);
    for (int k = 0; k < 50; ++k)
        ASSERT_EQ (out.getSample (0, k), 0.0f) << k;  // the note at 0.1 s is not started late
    float loudest = 0.0f;
    for (int k = 51; k < 100; ++k)
        loudest = std::max (loudest, std::abs (out.getSample (0, k)));
    EXPECT_GT (loudest, 0.01f);
}

namespace
{
/** Plays on from 0.55 s when the newest list holds twenty notes behind that position and one
    ahead at 0.9 s: none of the twenty may start late, so nothing sounds until the one ahead. */
void expectOnlyTheNoteAhead (VardelloProcessor& q)
{
    auto out = render (q, 300);
    for (int k = 0; k < 300; ++k)
        ASSERT_EQ (out.getSample (0, k), 0.0f) << k;
    out = render (q, 100);
    float loudest = 0.0f;
    for (int k = 50; k < 100; ++k)
        loudest = std::max (loudest, std::abs (out.getSample (0, k)));
    EXPECT_GT (loudest, 0.01f);
}
} // namespace

TEST_F (Preview, SeveralRebuildsBetweenTwoBlocksAreSeenAsANewList)
{
    // A knob dragged under a large host buffer: the list the last block played is freed by the
    // first rebuild, and a later one is often made at the same address.
    auto pianoAt = [] (double start, int pitch) { return vd::Note { pitch, start, start + 0.05, "acoustic_piano", 1.0f }; };
    for (int rebuilds = 1; rebuilds <= 8; ++rebuilds)
    {
        SCOPED_TRACE (std::to_string (rebuilds) + " rebuilds");
        VardelloProcessor q;
        q.prepareToPlay (rate, 512);
        setParam (q, "volume", 0.0f);
        setParam (q, "mix", 100.0f);
        auto sample = std::make_shared<juce::AudioBuffer<float>> (2, 1000);
        sample->clear();
        q.sampleBuffer = sample;
        q.sampleRate = rate;
        q.sampleLength = 1000;
        q.notes = { pianoAt (0.9, 60) };
        q.rebuildPlayback();
        setParam (q, "play", 1.0f);
        render (q, 550);

        q.notes.clear();
        for (int i = 0; i < 20; ++i)
            q.notes.push_back (pianoAt (0.02 * i, 40 + i));
        q.notes.push_back (pianoAt (0.9, 60));
        for (int r = 0; r < rebuilds; ++r)
            q.rebuildPlayback();
        expectOnlyTheNoteAhead (q);
    }
}

TEST_F (Preview, AListMadeWhereTheLastOneStoodIsStillANewList)
{
    // What the allocator may do to any list, done here on purpose: one address for both.
    using List = std::vector<vd::PlayNote>;
    alignas (List) unsigned char storage[sizeof (List)];
    auto handOverAtOneAddress = [&] (List notes)
    {
        const juce::SpinLock::ScopedLockType lock (p.playLock);
        p.playList.reset();  // the list before is gone, so its place is free
        p.playList = std::shared_ptr<List> (new (storage) List (std::move (notes)), [] (List* l) { l->~List(); });
        ++p.playListGeneration;
    };
    setParam (p, "mix", 100.0f);
    handOver (p, 1000);
    handOverAtOneAddress ({ { 0.9, 0.95, 60, 1.0f, 0, false } });
    setParam (p, "play", 1.0f);
    render (p, 550);

    List twentyBehind;
    for (int i = 0; i < 20; ++i)
        twentyBehind.push_back ({ 0.02 * i, 0.02 * i + 0.05, 40 + i, 1.0f, 0, false });
    twentyBehind.push_back ({ 0.9, 0.95, 60, 1.0f, 0, false });
    handOverAtOneAddress (std::move (twentyBehind));
    expectOnlyTheNoteAhead (p);

    const juce::SpinLock::ScopedLockType lock (p.playLock);
    p.playList.reset();  // before the storage goes
}

TEST_F (Preview, HeldLockLeavesTheBlockAsItCame)
{
    handOver (p, 500);
    setParam (p, "mix", -100.0f);
    setParam (p, "play", 1.0f);
    render (p, 50);
    const double before = p.playPosition.load();
    {
        const juce::SpinLock::ScopedLockType lock (p.playLock);
        auto out = render (p, 64, 2, 0.125f);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (out.getSample (0, i), 0.125f);
    }
    EXPECT_EQ (p.playPosition.load(), before);
    auto out = render (p, 1);
    EXPECT_NEAR (out.getSample (0, 0), 0.25f, 1e-6f);  // continues where it was
}

TEST_F (Preview, MonoOutputHearsTheLeftChannelAndTheSynthesiser)
{
    handOver (p, 500, { { 0.0, 0.5, 69, 1.0f, 0, false } });
    setParam (p, "play", 1.0f);
    auto out = render (p, 100, 1);
    for (int k = rampLength; k < 100; ++k)
        ASSERT_NEAR (out.getSample (0, k), 0.25 + pitchedSample (69, k) * 0.5, 1e-5) << k;
}

TEST_F (Preview, NanInputDoesNotPoisonLaterBlocks)
{
    handOver (p, 500, { { 0.0, 0.3, 60, 1.0f, 0, false }, { 0.0, 0.3, 38, 1.0f, 3, true } });
    setParam (p, "play", 1.0f);
    render (p, 64, 2, std::numeric_limits<float>::quiet_NaN());
    auto out = render (p, 64, 2, 0.0f);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)) && std::isfinite (out.getSample (1, i))) << i;
}

TEST_F (Preview, PublishesTheHostTempo)
{
    FakePlayHead head;
    p.setPlayHead (&head);
    render (p, 16);
    EXPECT_EQ (p.hostBpm.load(), 133.0);
    p.setPlayHead (nullptr);
}

TEST_F (Preview, RebuildShapesTheNotesAndRetiresWhatNobodyHolds)
{
    vd::Note n;
    n.pitch = 64;
    n.start = 0.2;
    n.end = 0.6;
    n.inst = "drums";
    n.loud = 1.0f;
    p.notes = { n };
    const int v0 = p.version.load();
    p.rebuildPlayback();
    EXPECT_EQ (p.version.load(), v0 + 1);
    std::shared_ptr<std::vector<vd::PlayNote>> held;
    {
        const juce::SpinLock::ScopedLockType lock (p.playLock);
        held = p.playList;
        EXPECT_DOUBLE_EQ (p.playRate, 44100.0);  // no sample yet
    }
    ASSERT_EQ (held->size(), 1u);
    EXPECT_TRUE ((*held)[0].drum);
    EXPECT_EQ ((*held)[0].pitch, 64);

    // The replaced list stays retired while someone (the audio thread, here the test) holds it.
    p.rebuildPlayback();
    EXPECT_EQ (std::count (p.retiredLists.begin(), p.retiredLists.end(), held), 1);
    auto* address = held.get();
    held.reset();
    p.rebuildPlayback();
    for (auto& r : p.retiredLists)
        EXPECT_NE (r.get(), address);
}

TEST_F (Preview, ReplacedSamplesAreFreedOnceNobodyElseHoldsThem)
{
    // Five samples loaded in turn, each followed by knob moves that hand the same sample over again.
    using Sample = juce::AudioBuffer<float>;
    std::vector<std::weak_ptr<Sample>> loaded;
    for (int s = 0; s < 5; ++s)
    {
        p.sampleBuffer = std::make_shared<Sample> (2, 100);
        loaded.push_back (p.sampleBuffer);
        for (int r = 0; r < 4; ++r)
            p.rebuildPlayback();
        for (size_t old = 0; old + 1 < loaded.size(); ++old)
            EXPECT_TRUE (loaded[old].expired()) << "sample " << old << " after sample " << s;
        EXPECT_FALSE (loaded.back().expired());
    }
    EXPECT_TRUE (p.retiredSamples.empty());
    EXPECT_TRUE (p.retiredLists.empty());

    // A sample the audio thread still holds (here the test) is retired once, however many
    // rebuilds follow, and freed by the first rebuild after it was let go.
    std::shared_ptr<Sample> held = p.sampleBuffer;
    p.sampleBuffer = std::make_shared<Sample> (2, 100);
    for (int r = 0; r < 10; ++r)
        p.rebuildPlayback();
    EXPECT_EQ (p.retiredSamples, std::vector<std::shared_ptr<Sample>> { held });
    std::weak_ptr<Sample> watched = held;
    held.reset();
    EXPECT_FALSE (watched.expired());
    p.rebuildPlayback();
    EXPECT_TRUE (watched.expired());
    EXPECT_TRUE (p.retiredSamples.empty());
}
