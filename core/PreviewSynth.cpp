/*
 * Produces the preview's sound one sample at a time from state the caller owns. A note from the
 * play list is loaded into a voice by startVoice; mixVoices then takes a value from each active
 * voice at its present age and ages it afterwards. The dt given to mixVoices must be one over the
 * rate given to startVoice, since pitch and decay advance per sample but the other envelopes
 * follow age. Gain ramps are separate: resetRamp sets the length that later setRampTarget calls
 * use.
 */
#include "core/PreviewSynth.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vd
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// Relative tolerance, about 1.2e-7 for gains near 1; the FLT_MIN test covers values at or next to
// zero.
bool nearlyEqual (float a, float b)
{
    auto diff = std::abs (a - b);
    return diff <= FLT_MIN || diff <= FLT_EPSILON * std::max (std::abs (a), std::abs (b));
}

double pitchedValue (Voice& v, double t)
{
    v.phase += v.increment;
    // One subtraction is enough only while the increment stays below 1, that is, the pitch below
    // the device rate.
    if (v.phase >= 1.0)
        v.phase -= 1.0;

    // Phase 0 gives -1, 0.25 gives 0 and 0.5 gives the peak of 1.
    auto tri = 1.0 - 4.0 * std::abs (v.phase - 0.5);
    auto osc = v.family == 2 ? 1.2 * tri : 0.65 * tri + 0.35 * (2.0 * v.phase - 1.0);
    auto env = std::min (t * 200.0, 1.0) * (0.6 + 0.4 * v.decay);
    if (t >= v.duration)
    {
        // Latched once, so the fade is measured from the first sample at or past the duration.
        if (v.releaseStart < 0.0)
            v.releaseStart = t;
        env *= std::exp ((v.releaseStart - t) * 25.0);
        // By now the release factor is about e^-7.5, or 0.0006, so the cut is inaudible.
        if (t - v.releaseStart > 0.3)
            v.active = false;
    }
    return (double) (float) osc * env * 0.35;
}

double drumValue (Voice& v, double t, juce::Random& random)
{
    double value;
    if (v.pitch == 35 || v.pitch == 36)
    {
        // The derivative of the phase is 45 + 180 e^(-30t) Hz: the pitch falls from 225 Hz towards
        // 45 Hz.
        value = std::sin (twoPi * (45.0 * t + 6.0 * (1.0 - std::exp (-30.0 * t)))) * std::exp (-9.0 * t);
    }
    else if (v.pitch >= 37 && v.pitch <= 40)
    {
        auto n = 0.6f * (2.0f * random.nextFloat() - 1.0f);
        value = n * std::exp (-22.0 * t) + 0.4 * std::sin (twoPi * 190.0 * t) * std::exp (-30.0 * t);
    }
    else
    {
        auto n = 2.0f * random.nextFloat() - 1.0f;
        auto k = (v.pitch == 46 || v.pitch >= 49) ? 6.0 : 35.0;
        // Differencing successive noise values removes the low end; the half keeps the result
        // within -1 to 1.
        value = 0.5 * (double) (n - v.lastNoise) * std::exp (-k * t);
        v.lastNoise = n;
    }
    if (t > 1.2)
        v.active = false;
    return value;
}
} // namespace

std::vector<PlayNote> makePlayList (const std::vector<ShapedNote>& shaped)
{
    std::vector<PlayNote> list;
    list.reserve (shaped.size());
    for (auto& s : shaped)
        list.push_back ({ s.start, s.end, s.pitch, (float) s.velocity / 127.0f, s.family, s.inst == "drums" });
    return list;
}

int rampLengthFor (double deviceRate) { return deviceRate > 0.0 ? (int) std::floor (deviceRate * 0.03) : 0; }

void resetRamp (Ramp& ramp, int length)
{
    ramp.length = std::max (0, length);
    ramp.current = ramp.target;
    ramp.step = 0.0f;
    ramp.remaining = 0;
}

void setRampTarget (Ramp& ramp, float target)
{
    // Compared with the target, not the current value, so repeating a target mid-ramp does not
    // restart it.
    if (nearlyEqual (ramp.target, target))
        return;
    ramp.target = target;
    if (ramp.length > 0)
    {
        ramp.step = (target - ramp.current) / (float) ramp.length;
        ramp.remaining = ramp.length;
    }
    else
    {
        ramp.current = target;
        ramp.remaining = 0;
    }
}

float nextRampValue (Ramp& ramp)
{
    if (ramp.remaining > 0)
    {
        --ramp.remaining;
        // The last step lands on the target itself, dropping the rounding error the additions
        // gathered.
        ramp.current = ramp.remaining == 0 ? ramp.target : ramp.current + ramp.step;
    }
    return ramp.current;
}

PreviewGains previewGains (float mix, float volumeDb)
{
    // A restored project can carry any number; never let one reach the output as NaN.
    auto m = std::isfinite (mix) ? std::clamp (mix / 100.0f, -1.0f, 1.0f) : 0.0f;
    auto v = (std::isfinite (volumeDb) && volumeDb > -100.0f) ? std::pow (10.0f, volumeDb * 0.05f) : 0.0f;
    // A huge finite volume overflows pow to infinity, which times a zero mix side would be NaN.
    if (! std::isfinite (v))
        v = 0.0f;
    // At 0 dB, mix 0 gives 1 and 0.5, mix 50 gives 0.5 and 0.5, and mix 100 gives 0 and 0.5.
    return { std::min (1.0f - m, 1.0f) * v, std::min (1.0f + m, 1.0f) * v * 0.5f };
}

int pickVoice (const Voices& voices)
{
    int oldest = 0;
    for (int i = 0; i < numVoices; ++i)
    {
        if (! voices[(size_t) i].active)
            return i;
        if (voices[(size_t) i].age > voices[(size_t) oldest].age)
            oldest = i;
    }
    return oldest;
}

void startVoice (Voice& voice, const PlayNote& note, double deviceRate)
{
    auto length = note.end - note.start;
    voice.active = true;
    voice.phase = 0.0;
    voice.age = 0.0;
    voice.increment = 440.0 * (double) std::pow (2.0f, (float) (note.pitch - 69) / 12.0f) / deviceRate;
    // A note without a usable length still gets the shortest sound, and always ends.
    voice.duration = std::isfinite (length) ? std::max (length, 0.03) : 0.03;
    voice.gain = note.gain;
    voice.family = note.family;
    voice.drum = note.drum;
    voice.pitch = note.pitch;
    voice.lastNoise = 0.0f;
    voice.releaseStart = -1.0;
    voice.decay = 1.0;
    voice.decayStep = std::exp (-3.0 / deviceRate);
}

float voiceValue (Voice& voice, juce::Random& random)
{
    auto t = voice.age;
    return (float) (voice.drum ? drumValue (voice, t, random) : pitchedValue (voice, t));
}

float mixVoices (Voices& voices, juce::Random& random, double dt)
{
    float s = 0.0f;
    for (auto& v : voices)
    {
        if (! v.active)
            continue;
        s += voiceValue (v, random) * (0.25f + 0.75f * v.gain);
        advanceVoice (v, dt);
    }
    return s;
}

size_t firstNoteFrom (const std::vector<PlayNote>& list, double position)
{
    // The count equals the index only when the list is sorted by start.
    size_t count = 0;
    for (auto& n : list)
        if (n.start < position)
            ++count;
    return count;
}

void releaseForLoop (Voices& voices)
{
    for (auto& v : voices)
        if (! v.drum)
            v.duration = std::min (v.duration, v.age);
}
} // namespace vd
