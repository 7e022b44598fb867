// The preview rendered through the processor over several seconds, against a plain sample-by-sample
// rendering written out here from the preview's formulas (exp and sin on every sample, one voice after
// the other). The noise voices cannot match sample for sample, so the reference gives their variance
// and peak instead and the residual is judged by those.
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"

#include <array>
#include <cfloat>
#include <cmath>

namespace
{
// One cycle in radians; the formulas below count phase in cycles and multiply by this inside the
// sine.
constexpr double twoPi = 6.283185307179586476925286766559;

struct Setting
{
    double deviceRate;
    double sampleRate;
    int channels;
};

// Records when a change took effect, not when it was planned. Mix runs from -100 to 100; volume is
// in decibels, and -100 or less means silence.
struct ParameterChange
{
    int at;  // sample index of the block that first sees it
    float mix, volume;
};

/** What the preview must give: the exact part of each output, and per sample the variance and the
    largest possible size of the noise on top of it. */
struct Expected
{
    std::array<std::vector<double>, 2> out;
    std::vector<double> noiseVariance, noiseBound;
};

// Ages and durations are in seconds, phase is in cycles from 0 to 1 and increment in cycles per
// output sample. A negative releaseStart means the release has not begun.
struct ReferenceVoice
{
    bool active = false;
    double phase = 0.0, increment = 0.0, age = 0.0, duration = 0.0, releaseStart = -1.0;
    float gain = 0.0f;
    int family = 0, pitch = 60;
    bool drum = false, firstNoise = true;
};

struct ReferenceRamp
{
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, length = 0;

    // A target within tolerance of the present one leaves a running ramp alone. A real change
    // starts a new ramp of full length from the current value: from 0.5 to 1.0 in 4 samples gives
    // steps of 0.125.
    void aim (float t)
    {
        auto diff = std::abs (t - target);
        if (diff <= 1.17549435e-38f || diff <= 1.1920929e-7f * std::max (std::abs (t), std::abs (target)))
            return;
        target = t;
        if (length == 0)
        {
            current = t;
            return;
        }
        step = (t - current) / (float) length;
        remaining = length;
    }

    float next()
    {
        if (remaining > 0)
            current = --remaining == 0 ? target : current + step;
        return current;
    }
};

// Each output sample goes through the same order: parameter changes, note starts, sample read,
// voices, mix, time step. The list must be sorted by start and the changes by index, since both
// are walked forward with one cursor each.
Expected renderReference (const Setting& s, const juce::AudioBuffer<float>& sample,
                          const std::vector<vd::PlayNote>& list, const std::vector<ParameterChange>& changes,
                          int total)
{
    Expected e;
    for (auto& ch : e.out)
        ch.assign ((size_t) total, 0.0);
    e.noiseVariance.assign ((size_t) total, 0.0);
    e.noiseBound.assign ((size_t) total, 0.0);

    std::array<ReferenceVoice, 48> voices {};
    ReferenceRamp audio, synth;
    // 30 ms, so 1323 samples at 44100 Hz. Both ramps begin at 0, so playback fades in instead of
    // jumping to its gains.
    audio.length = synth.length = (int) std::floor (s.deviceRate * 0.03);
    const double dt = 1.0 / s.deviceRate;
    const int frames = sample.getNumSamples();
    const double sampleSeconds = frames / s.sampleRate;
    double position = 0.0;
    size_t next = 0;
    size_t change = 0;

    for (int i = 0; i < total; ++i)
    {
        while (change < changes.size() && changes[change].at == i)
        {
            // Mix lowers one side at a time. With mix 40 and volume -3, v is about 0.708, audio
            // aims at 0.6 * 0.708 = 0.425 and synth at 0.708 * 0.5 = 0.354.
            float m = changes[change].mix / 100.0f, volume = changes[change].volume;
            float v = volume > -100.0f ? std::pow (10.0f, volume * 0.05f) : 0.0f;
            audio.aim (std::min (1.0f - m, 1.0f) * v);
            synth.aim (std::min (1.0f + m, 1.0f) * v * 0.5f);
            ++change;
        }

        // A note starts on the sample whose time step contains it: at 48000 Hz, 0.1003 s is 4814.4
        // samples, so it sounds from sample 4814 with age 0.
        while (next < list.size() && list[next].start < position + dt)
        {
            const auto& n = list[next++];
            size_t pick = 0;
            // The lowest free voice is taken; with none free, the one with the greatest age is
            // replaced, and on equal ages the lower index wins.
            while (pick < voices.size() && voices[pick].active)
                ++pick;
            if (pick == voices.size())
            {
                pick = 0;
                for (size_t k = 1; k < voices.size(); ++k)
                    if (voices[k].age > voices[pick].age)
                        pick = k;
            }
            auto& v = voices[pick];
            // Clears phase, age, releaseStart and firstNoise, which a replaced voice would
            // otherwise hand on to the new note.
            v = {};
            v.active = true;
            v.increment = 440.0 * (double) std::pow (2.0f, (float) (n.pitch - 69) / 12.0f) / s.deviceRate;
            v.duration = std::max (n.end - n.start, 0.03);
            v.gain = n.gain;
            v.family = n.family;
            v.drum = n.drum;
            v.pitch = n.pitch;
        }

        double left = 0.0, right = 0.0;
        const double p = position * s.sampleRate;
        const int k = (int) p;
        // Interpolation needs the following frame, so the last frame gives silence instead of a
        // read past the end.
        if (k + 1 < frames)
        {
            const float f = (float) (p - k);
            auto at = [&] (int ch) { return sample.getSample (ch, k) + f * (sample.getSample (ch, k + 1) - sample.getSample (ch, k)); };
            left = at (0);
            right = at (1);
        }
        const double a = audio.next();

        double sum = 0.0, variance = 0.0, bound = 0.0;
        for (auto& v : voices)
        {
            if (! v.active)
                continue;
            const double t = v.age;
            const double weight = 0.25 + 0.75 * v.gain;
            double value = 0.0;
            if (! v.drum)
            {
                v.phase += v.increment;
                if (v.phase >= 1.0)
                    v.phase -= 1.0;
                const double tri = 1.0 - 4.0 * std::abs (v.phase - 0.5);
                const double osc = v.family == 2 ? 1.2 * tri : 0.65 * tri + 0.35 * (2.0 * v.phase - 1.0);
                double env = std::min (t / 0.005, 1.0) * (0.6 + 0.4 * std::exp (-3.0 * t));
                if (t >= v.duration)
                {
                    // Latched on the first sample at or past the duration, so the 40 ms decay is
                    // measured from there. After 0.3 s it is down to e^-7.5, about 0.0006, and the
                    // voice ends; that last sample is still added to the sum.
                    if (v.releaseStart < 0.0)
                        v.releaseStart = t;
                    env *= std::exp (-(t - v.releaseStart) / 0.04);
                    if (t - v.releaseStart > 0.3)
                        v.active = false;
                }
                value = osc * env * 0.35;
            }
            else if (v.pitch == 35 || v.pitch == 36)
            {
                // The sine's frequency is the slope of its phase, 45 + 180 e^(-30 t): 225 Hz at
                // the start, falling towards 45 Hz.
                value = std::sin (twoPi * (45.0 * t + 6.0 * (1.0 - std::exp (-30.0 * t)))) * std::exp (-9.0 * t);
            }
            else if (v.pitch >= 37 && v.pitch <= 40)
            {
                // 0.6 (2u - 1) is uniform in -0.6..0.6: variance 0.36 / 3.
                const double noiseEnv = std::exp (-22.0 * t) * weight;
                // The tone is exactly known and goes into value, while the noise goes into
                // variance and bound. noiseEnv already holds weight, which value receives when it
                // is summed.
                value = 0.4 * std::sin (twoPi * 190.0 * t) * std::exp (-30.0 * t);
                variance += 0.12 * noiseEnv * noiseEnv;
                bound += 0.6 * noiseEnv;
            }
            else
            {
                // Half the difference of two independent uniform values in -1..1 (the first one
                // against 0), so a variance of 2/3 / 4 (1/3 / 4 on the first sample).
                const double decayRate = (v.pitch == 46 || v.pitch >= 49) ? 6.0 : 35.0;
                const double noiseEnv = std::exp (-decayRate * t) * weight;
                variance += (v.firstNoise ? 1.0 / 12.0 : 2.0 / 12.0) * noiseEnv * noiseEnv;
                bound += (v.firstNoise ? 0.5 : 1.0) * noiseEnv;
                v.firstNoise = false;
            }
            if (v.drum && t > 1.2)
                v.active = false;
            sum += value * weight;
            v.age += dt;
        }
        const double b = synth.next();

        e.out[0][(size_t) i] = sum * b + left * a;
        e.out[1][(size_t) i] = sum * b + right * a;
        e.noiseVariance[(size_t) i] = variance * b * b;
        e.noiseBound[(size_t) i] = bound * std::abs (b);

        position += dt;
        // The position returns to exactly 0, dropping any part of a step beyond the end, and the
        // note cursor starts over. Shortening duration to the present age makes a held pitched
        // voice release on the next sample, while drums ring on into the new pass.
        if (position >= sampleSeconds)
        {
            position = 0.0;
            next = 0;
            for (auto& v : voices)
                if (! v.drum)
                    v.duration = std::min (v.duration, v.age);
        }
    }
    return e;
}

void setParam (VardelloProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** 2.5 s of sample: a tone on the left, fixed pseudo-random values on the right. */
juce::AudioBuffer<float> makeSample (double rate)
{
    juce::AudioBuffer<float> b (2, (int) (rate * 2.5));
    juce::Random r (3);
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        b.setSample (0, i, 0.3f * (float) std::sin (twoPi * 220.0 * i / rate));
        b.setSample (1, i, 0.4f * r.nextFloat() - 0.2f);
    }
    return b;
}

/** Pitched notes of several families and lengths, kick, snare, hats, crash, a burst of 50 notes
    that steals voices, a note held over the end of the loop and one that lies past the sample. */
std::vector<vd::PlayNote> makeList()
{
    std::vector<vd::PlayNote> list {
        { 0.0, 0.4, 60, 0.8f, 0, false },     { 0.0, 1.0, 36, 1.0f, 2, false },
        { 0.05, 0.06, 36, 1.0f, 3, true },    { 0.1003, 0.1103, 72, 0.5f, 5, false },
        { 0.2, 0.21, 42, 0.7f, 3, true },     { 0.3, 0.31, 38, 0.9f, 3, true },
        { 0.5, 0.51, 35, 0.6f, 3, true },     { 0.6, 0.61, 46, 1.0f, 3, true },
        { 0.7, 2.9, 67, 0.3f, 1, false },     { 0.9, 0.91, 49, 0.5f, 3, true },
        { 1.0, 1.2345, 48, 0.9f, 6, false },  { 1.1, 1.11, 64, 1.0f, 3, true },
        { 1.25, 1.75, 55, 0.0f, 2, false },   { 2.0, 2.01, 40, 1.0f, 3, true },
    };
    // All 50 start on one sample, two more than there are voices, so notes are replaced even
    // within the burst. Ends run from 2.25 to 2.299 and gains from 0 to 0.98.
    for (int i = 0; i < 50; ++i)
        list.push_back ({ 2.2, 2.25 + 0.001 * i, 40 + i, (float) i / 50.0f, i % 8, false });
    list.push_back ({ 2.6, 2.7, 60, 1.0f, 0, false });
    return list;
}
} // namespace

TEST (PreviewReference, SeveralSecondsMatchTheFormulas)
{
    const Setting settings[] = { { 44100.0, 32000.0, 2 }, { 48000.0, 48000.0, 1 } };
    // The single sample, the odd sizes and the 1024 above the 512 given to prepareToPlay put block
    // edges at varied points, so state lost between blocks shows up as a mismatch.
    const int blockSizes[] = { 512, 1, 37, 480, 1024, 333, 64 };

    for (const auto& s : settings)
    {
        SCOPED_TRACE (testing::Message() << s.deviceRate << " Hz device, " << s.sampleRate << " Hz sample, "
                                         << s.channels << " channels");
        const int total = (int) (s.deviceRate * 4.0);
        const auto sample = makeSample (s.sampleRate);
        const auto list = makeList();

        VardelloProcessor p;
        p.prepareToPlay (s.deviceRate, 512);
        p.sampleBuffer = std::make_shared<juce::AudioBuffer<float>> (sample);
        p.sampleRate = s.sampleRate;
        p.sampleLength = sample.getNumSamples();
        p.rebuildPlayback();
        {
            const juce::SpinLock::ScopedLockType lock (p.playLock);
            p.playList = std::make_shared<std::vector<vd::PlayNote>> (list);
            p.retiredLists.push_back (p.playList);
        }
        setParam (p, "play", 1.0f);

        // Mix and volume move during the run (each block takes them as it starts).
        const ParameterChange plan[] = { { 0, 0.0f, -3.0f }, { (int) s.deviceRate, 40.0f, -3.0f },
                                         { (int) (s.deviceRate * 3.0), -30.0f, -6.0f } };
        std::vector<ParameterChange> applied;
        std::array<std::vector<float>, 2> out;
        juce::MidiBuffer midi;
        size_t planned = 0;
        for (int done = 0, block = 0; done < total; ++block)
        {
            const int n = std::min (blockSizes[block % 7], total - done);
            // A change lands on the first block starting at or after its planned index, and done
            // is recorded as the index the reference must use. At 44100 Hz one round of sizes adds
            // up to 2451, so the change planned for 44100 is applied at 18 * 2451 = 44118.
            if (planned < std::size (plan) && plan[planned].at <= done)
            {
                setParam (p, "mix", plan[planned].mix);
                setParam (p, "volume", plan[planned].volume);
                applied.push_back ({ done, plan[planned].mix, plan[planned].volume });
                ++planned;
            }
            juce::AudioBuffer<float> b (s.channels, n);
            b.clear();
            p.processBlock (b, midi);
            for (int ch = 0; ch < s.channels; ++ch)
                out[(size_t) ch].insert (out[(size_t) ch].end(), b.getReadPointer (ch), b.getReadPointer (ch) + n);
            done += n;
        }

        const auto expected = renderReference (s, sample, list, applied, total);

        // Where no noise sounds, sample for sample.
        for (int ch = 0; ch < s.channels; ++ch)
        {
            int bad = 0;
            for (int i = 0; i < total && bad < 5; ++i)
            {
                const double residual = out[(size_t) ch][(size_t) i] - expected.out[(size_t) ch][(size_t) i];
                // Without noise the bound is 0 and the output must agree to 1e-4; sounding noise
                // widens the limit by its largest possible size.
                const double allowed = 1e-4 + expected.noiseBound[(size_t) i];
                if (std::abs (residual) > allowed)
                {
                    ADD_FAILURE() << "channel " << ch << " sample " << i << ": " << out[(size_t) ch][(size_t) i]
                                  << " against " << expected.out[(size_t) ch][(size_t) i] << " (noise bound "
                                  << expected.noiseBound[(size_t) i] << ")";
                    ++bad;
                }
            }
        }

        // Where noise sounds, its energy follows the envelopes, window by window.
        constexpr int window = 4096;
        int judged = 0;
        for (int start = 0; start + window <= total; start += window)
        {
            double energy = 0.0, variance = 0.0;
            for (int i = start; i < start + window; ++i)
            {
                // The residual is the noise plus small rounding, so its summed squares should come
                // near the summed variances.
                const double r = out[0][(size_t) i] - expected.out[0][(size_t) i];
                energy += r * r;
                variance += expected.noiseVariance[(size_t) i];
            }
            // Nearly silent windows would make the ratio depend on rounding, or divide by 0 when
            // no noise sounds.
            if (variance / window < 1e-6)
                continue;
            ++judged;
            EXPECT_GT (energy / variance, 0.75) << "window at " << start;
            EXPECT_LT (energy / variance, 1.33) << "window at " << start;
        }
        // Guards against a run in which too few windows held noise for the two limits to mean
        // much; 4 s at 44100 Hz gives 43 full windows.
        EXPECT_GT (judged, 10);
    }
}
