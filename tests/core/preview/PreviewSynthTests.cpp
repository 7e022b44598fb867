#include <gtest/gtest.h>

#include "core/preview/PreviewSynth.h"
#include "core/preview/PreviewTones.h"

#include <cmath>
#include <vector>

namespace
{
vd::PlayNote playNote (int pitch, double start, double end, float gain = 1.0f, int family = 0, bool drum = false)
{
    return { start, end, pitch, gain, family, drum };
}
} // namespace

TEST (PreviewSynth, GainsFollowMixAndVolume)
{
    struct Case
    {
        float mix, volume, audio, synth;
    };
    const float v6 = std::pow (10.0f, -6.0f / 20.0f);  // about 0.501
    const Case cases[] = {
        { -100.0f, 0.0f, 1.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f, 0.5f },
        { 100.0f, 0.0f, 0.0f, 0.5f },
        { 0.0f, -6.0f, v6, v6 * 0.5f },
        { -40.0f, 0.0f, 1.0f, 0.3f },
        { 40.0f, 0.0f, 0.6f, 0.5f },
        { 0.0f, -120.0f, 0.0f, 0.0f },
        { NAN, 0.0f, 1.0f, 0.5f },       // a broken mix counts as the middle
        { 0.0f, NAN, 0.0f, 0.0f },       // a broken volume is silence
        { 0.0f, INFINITY, 0.0f, 0.0f },
    };
    EXPECT_NEAR (v6, 0.501f, 0.001f);
    for (auto& c : cases)
    {
        auto g = vd::previewGains (c.mix, c.volume);
        EXPECT_NEAR (g.audio, c.audio, 1e-6f) << c.mix << " " << c.volume;
        EXPECT_NEAR (g.synth, c.synth, 1e-6f) << c.mix << " " << c.volume;
    }
}

TEST (PreviewSynth, RampReachesItsTargetLinearlyInItsLength)
{
    EXPECT_EQ (vd::rampLengthFor (44100.0), 1323);
    EXPECT_EQ (vd::rampLengthFor (48000.0), 1440);
    EXPECT_EQ (vd::rampLengthFor (22050.0), 661);  // 661.5 rounded down

    vd::Ramp ramp;
    vd::resetRamp (ramp, 4);
    vd::setRampTarget (ramp, 1.0f);
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f };
    for (auto e : expected)
        EXPECT_FLOAT_EQ (vd::nextRampValue (ramp), e);

    // A target within float tolerance of the current one does not restart the ramp.
    vd::setRampTarget (ramp, 1.0f + 1e-8f);
    EXPECT_EQ (ramp.remaining, 0);

    // A new target midway restarts from the current value.
    vd::setRampTarget (ramp, 0.0f);
    vd::nextRampValue (ramp);
    vd::setRampTarget (ramp, 1.0f);
    EXPECT_FLOAT_EQ (ramp.step, (1.0f - 0.75f) / 4.0f);

    // Without a length the target is taken at once.
    vd::Ramp instant;
    vd::setRampTarget (instant, 0.3f);
    EXPECT_FLOAT_EQ (instant.current, 0.3f);
    EXPECT_FLOAT_EQ (vd::nextRampValue (instant), 0.3f);

    // Resetting ends a ramp at its target.
    vd::resetRamp (ramp, 10);
    EXPECT_FLOAT_EQ (ramp.current, 1.0f);
    EXPECT_EQ (ramp.remaining, 0);
}

TEST (PreviewSynth, NewNotesTakeFreeVoicesThenTheOldest)
{
    vd::Voices voices {};
    EXPECT_EQ (vd::pickVoice (voices), 0);
    for (auto& v : voices)
        v.active = true;
    EXPECT_EQ (vd::pickVoice (voices), 0);  // all ages equal: the lowest index
    voices[7].age = 2.0;
    voices[9].age = 2.0;
    EXPECT_EQ (vd::pickVoice (voices), 7);
    voices[30].active = false;
    EXPECT_EQ (vd::pickVoice (voices), 30);
}

TEST (PreviewSynth, StartingAVoiceSetsPitchLengthAndSource)
{
    vd::Voice v;
    v.releaseStart = 3.0;
    v.lastNoise = 0.7f;
    vd::startVoice (v, playNote (81, 1.0, 1.01, 0.5f, 2), 44100.0);
    EXPECT_TRUE (v.active);
    EXPECT_NEAR (v.increment, 880.0 / 44100.0, 1e-9);
    EXPECT_DOUBLE_EQ (v.duration, 0.03);  // a 10 ms note holds for 30 ms
    EXPECT_EQ (v.family, 2);
    EXPECT_FLOAT_EQ (v.gain, 0.5f);
    EXPECT_DOUBLE_EQ (v.releaseStart, -1.0);
    EXPECT_FLOAT_EQ (v.lastNoise, 0.0f);

    vd::startVoice (v, playNote (60, 2.0, 2.5), 44100.0);
    EXPECT_DOUBLE_EQ (v.duration, 0.5);
    vd::startVoice (v, playNote (60, 2.0, NAN), 44100.0);
    EXPECT_DOUBLE_EQ (v.duration, 0.03);
}

TEST (PreviewSynth, PitchedVoiceFollowsItsEnvelopeAndEnds)
{
    const double rate = 1000.0, dt = 1.0 / rate;
    vd::NoiseSource noise (1);
    vd::Voice v;
    vd::startVoice (v, playNote (69, 0.0, 0.1), rate);  // 440 Hz: 0.44 cycles per sample

    float first[2] = {};
    vd::renderVoice (v, first, 2, noise);
    // First sample: phase 0.44, triangle 0.76, saw -0.12, attack 0 at t = 0.
    EXPECT_FLOAT_EQ (first[0], 0.0f);
    // Second sample: phase 0.88, t = 1 ms.
    const double tri = 1.0 - 4.0 * std::abs (0.88 - 0.5), osc = 0.65 * tri + 0.35 * (2 * 0.88 - 1);
    const double env = (0.001 / 0.005) * (0.6 + 0.4 * std::exp (-3.0 * 0.001));
    EXPECT_NEAR (first[1], osc * env * 0.35, 1e-6);

    // Sample by sample, then in runs: both ways end on the same sample.
    int samples = 2;
    while (v.active && samples < 10000)
    {
        float value = 0.0f;
        vd::renderVoice (v, &value, 1, noise);
        ++samples;
    }
    EXPECT_NEAR (v.releaseStart, 0.1, 1.5 * dt);
    // Inactive after the sample on which more than 0.3 s of release had passed.
    EXPECT_NEAR (samples * dt, 0.1 + 0.3 + dt, 1.5 * dt);

    vd::Voice again;
    vd::startVoice (again, playNote (69, 0.0, 0.1), rate);
    std::vector<float> run (1000, 0.0f);
    vd::renderVoice (again, run.data(), (int) run.size(), noise);
    EXPECT_FALSE (again.active);
    EXPECT_DOUBLE_EQ (again.releaseStart, v.releaseStart);
    EXPECT_DOUBLE_EQ (again.age, v.age);
    EXPECT_NE (run[(size_t) samples - 1], 0.0f);  // the last sample it gave
    EXPECT_EQ (run[(size_t) samples], 0.0f);
}

TEST (PreviewSynth, PitchedVoicesSoundAlikeTwoOrFourLanesAtATime)
{
    if (! vd::wideVectors())
        GTEST_SKIP() << "this processor has only the two-lane renderer";

    // Eight voices in every stage: attack, held, released, ending within the run, bass and not.
    const vd::PlayNote notes[] = { playNote (60, 0, 1.0),           playNote (40, 0, 0.02, 0.3f, 2),
                                   playNote (72, 0, 0.05, 0.0f, 5), playNote (84, 0, 2.0, 0.7f, 1),
                                   playNote (33, 0, 0.01, 1.0f, 2), playNote (69, 0, 0.3),
                                   playNote (50, 0, 0.04, 0.5f, 7), playNote (90, 0, 0.2, 0.9f, 4) };
    const int preAged[] = { 0, 500, 2000, 30, 14000, 100, 1500, 9000 };
    vd::Voices narrow {}, wide {};
    vd::NoiseSource noise (3);
    std::vector<float> scratch (20000, 0.0f);
    for (size_t i = 0; i < std::size (notes); ++i)
    {
        vd::startVoice (narrow[i], notes[i], 44100.0);
        vd::renderVoice (narrow[i], scratch.data(), preAged[i], noise);
        wide[i] = narrow[i];
    }

    auto render = [] (vd::Voices& voices, bool wideLanes)
    {
        std::vector<float> out (4000, 0.0f);
        vd::ToneLanes lanes;
        for (size_t i = 0; i < 8; ++i)
            vd::addLane (lanes, voices[i]);
        vd::renderToneLanes (lanes, out.data(), 2000, wideLanes);
        for (size_t i = 0; i < 8; ++i)
            if (voices[i].active)
                vd::addLane (lanes, voices[i]);
        vd::renderToneLanes (lanes, out.data() + 2000, 2000, wideLanes);
        return out;
    };
    const auto a = render (narrow, false), b = render (wide, true);
    for (size_t k = 0; k < a.size(); ++k)
        ASSERT_NEAR (a[k], b[k], 1e-7) << k;
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (narrow[i].active, wide[i].active) << i;
        EXPECT_EQ (narrow[i].age, wide[i].age) << i;
        EXPECT_EQ (narrow[i].releaseStart, wide[i].releaseStart) << i;
        EXPECT_EQ (narrow[i].phase, wide[i].phase) << i;
    }
    EXPECT_FALSE (narrow[4].active);  // released at once and ended within the first run
    EXPECT_TRUE (narrow[3].active);
}

TEST (PreviewSynth, SteadyVoicesTakeTheShortLoopAndSoundTheSame)
{
    // Past the attack and 0.4 s short of the release: steady for short runs, not for one run
    // that reaches into the release.
    vd::NoiseSource noise (5);
    vd::Voice held;
    vd::startVoice (held, playNote (57, 0, 0.5, 0.6f, 4), 44100.0);
    std::vector<float> warmUp (4410, 0.0f);
    vd::renderVoice (held, warmUp.data(), (int) warmUp.size(), noise);
    ASSERT_TRUE (vd::steadyFor (held, 64));
    ASSERT_FALSE (vd::steadyFor (held, 20000));

    vd::Voice inRuns = held, inOne = held;
    std::vector<float> runs (20000, 0.0f), one (20000, 0.0f);
    for (int done = 0; done < 3200; done += 64)
        vd::renderVoice (inRuns, runs.data() + done, 64, noise);
    vd::renderVoice (inOne, one.data(), 20000, noise);
    for (size_t k = 0; k < 3200; ++k)
        ASSERT_NEAR (runs[k], one[k], 1e-7) << k;
    EXPECT_NEAR (inOne.releaseStart, 0.5, 1.5 / 44100.0);  // released within its run
}

TEST (PreviewSynth, BassUsesAPureTriangle)
{
    vd::NoiseSource noise (1);
    vd::Voice v;
    vd::startVoice (v, playNote (69, 0.0, 1.0, 1.0f, 2), 1000.0);
    float values[11] = {};
    vd::renderVoice (v, values, 11, noise);  // the last one past the attack, at t = 10 ms
    // Phase after 11 steps of 0.44: 0.84.
    const double tri = 1.0 - 4.0 * std::abs (0.84 - 0.5);
    EXPECT_NEAR (values[10], 1.2 * tri * (0.6 + 0.4 * std::exp (-0.03)) * 0.35, 1e-6);
}

TEST (PreviewSynth, DrumsBySoundAndDecay)
{
    constexpr double rate = 44100.0;
    vd::NoiseSource noise (7);
    // The value a drum gives on its sample k (at t = k / rate), rendered from its start.
    auto valueAt = [&] (int pitch, int k)
    {
        vd::Voice v;
        vd::startVoice (v, playNote (pitch, 0, 0.01, 1.0f, 3, true), rate);
        std::vector<float> values ((size_t) k + 1, 0.0f);
        vd::renderVoice (v, values.data(), k + 1, noise);
        return values[(size_t) k];
    };

    // Kick: a falling sine, exactly known.
    for (int k : { 0, 1, 132, 2205, 30000 })
    {
        const double t = k / rate;
        EXPECT_NEAR (valueAt (36, k),
                     std::sin (2 * juce::MathConstants<double>::pi * (45 * t + 6 * (1 - std::exp (-30 * t))))
                         * std::exp (-9 * t),
                     1e-6)
            << k;
    }
    EXPECT_FLOAT_EQ (valueAt (35, 882), valueAt (36, 882));

    // Noise drums: the loudest value over many voices at a later time follows the envelope (half
    // the difference of two values in -1..1 comes close to 1): slow decay for 46 and 49 and
    // above, fast for the others.
    const int k = 4410;
    const double t = k / rate;
    auto peakAt = [&] (int pitch)
    {
        float peak = 0.0f;
        for (int i = 0; i < 2000; ++i)
            peak = std::max (peak, std::abs (valueAt (pitch, k)));
        return peak;
    };
    EXPECT_NEAR (peakAt (46), std::exp (-6 * t), 0.05);    // open hat
    EXPECT_NEAR (peakAt (49), std::exp (-6 * t), 0.05);    // crash
    EXPECT_NEAR (peakAt (42), std::exp (-35 * t), 0.005);  // closed hat
    // Snare at t: noise 0.6 e^-22t around a 190 Hz tone 0.4 e^-30t.
    const double tone = 0.4 * std::sin (2 * juce::MathConstants<double>::pi * 190 * t) * std::exp (-30 * t);
    for (int i = 0; i < 200; ++i)
        EXPECT_LE (std::abs (valueAt (38, k) - tone), 0.6 * std::exp (-22 * t) + 1e-6);

    // Every drum ends after 1.2 s, whatever its note length: on the first sample older than that.
    vd::Voice v;
    vd::startVoice (v, playNote (42, 0, 5.0, 1.0f, 3, true), rate);
    std::vector<float> values (60000, 0.0f);
    vd::renderVoice (v, values.data(), (int) values.size(), noise);
    EXPECT_FALSE (v.active);
    EXPECT_NEAR (v.age, 1.2 + 1.0 / rate, 1.5 / rate);
}

TEST (PreviewSynth, LoopReleasesPitchedVoicesOnly)
{
    vd::Voices voices {};
    vd::startVoice (voices[0], playNote (60, 0, 5), 44100.0);
    vd::startVoice (voices[1], playNote (36, 0, 5, 1.0f, 3, true), 44100.0);
    voices[0].age = voices[1].age = 0.25;
    vd::releaseForLoop (voices);
    EXPECT_DOUBLE_EQ (voices[0].duration, 0.25);
    EXPECT_DOUBLE_EQ (voices[1].duration, 5.0);
}

TEST (PreviewSynth, PlayListAndScheduling)
{
    auto shapedNote = [] (int pitch, double start, double end, int velocity, int family, const char* inst)
    {
        vd::ShapedNote n;
        n.pitch = pitch;
        n.start = start;
        n.end = end;
        n.velocity = velocity;
        n.family = family;
        n.inst = inst;
        return n;
    };
    std::vector<vd::ShapedNote> shaped { shapedNote (60, 0.5, 1.0, 127, 0, "acoustic_piano"),
                                         shapedNote (36, 1.0, 1.1, 0, 3, "drums") };
    auto list = vd::makePlayList (shaped);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_FLOAT_EQ (list[0].gain, 1.0f);
    EXPECT_FALSE (list[0].drum);
    EXPECT_TRUE (list[1].drum);
    EXPECT_EQ (list[1].family, 3);

    EXPECT_EQ (vd::firstNoteFrom (list, 0.0), 0u);
    EXPECT_EQ (vd::firstNoteFrom (list, 0.5), 0u);  // a note starting exactly here is still ahead
    EXPECT_EQ (vd::firstNoteFrom (list, 0.7), 1u);
    EXPECT_EQ (vd::firstNoteFrom (list, 2.0), 2u);

    const float channel[] = { 0.0f, 1.0f, 3.0f };
    EXPECT_FLOAT_EQ (vd::sampleAt (channel, 3, 0.5), 0.5f);
    EXPECT_FLOAT_EQ (vd::sampleAt (channel, 3, 1.25), 1.5f);
    EXPECT_FLOAT_EQ (vd::sampleAt (channel, 3, 2.0), 0.0f);  // no next frame: silence
}
