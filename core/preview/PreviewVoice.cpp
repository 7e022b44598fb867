#include "core/preview/PreviewVoice.h"

#include "core/preview/PreviewSynth.h"
#include "core/preview/PreviewTones.h"

#include <algorithm>
#include <cmath>

namespace vd
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

/** Turns the phasor (s, c) on by angle radians. Small angles (the kick turns at most 0.03 rad per
    sample at 44.1 kHz) take a short series, within 1e-13 below 0.5 rad; larger ones the library. */
void turnPhasor (double& s, double& c, double angle)
{
    double ts, tc;
    if (std::abs (angle) < 0.5)
    {
        const double a2 = angle * angle;
        constexpr double s3 = 1.0 / 6.0, s5 = 1.0 / 20.0, s7 = 1.0 / 42.0, s9 = 1.0 / 72.0, s11 = 1.0 / 110.0;
        constexpr double c2 = 1.0 / 2.0, c4 = 1.0 / 12.0, c6 = 1.0 / 30.0, c8 = 1.0 / 56.0, c10 = 1.0 / 90.0;
        ts = angle * (1.0 - a2 * s3 * (1.0 - a2 * s5 * (1.0 - a2 * s7 * (1.0 - a2 * s9 * (1.0 - a2 * s11)))));
        tc = 1.0 - a2 * c2 * (1.0 - a2 * c4 * (1.0 - a2 * c6 * (1.0 - a2 * c8 * (1.0 - a2 * c10))));
    }
    else
    {
        ts = std::sin (angle);
        tc = std::cos (angle);
    }
    const double ns = s * tc + c * ts;
    c = c * tc - s * ts;
    s = ns;
}

/** Drums: the kick's falling sine, the snare's noise over a tone, or differentiated noise. Each
    ends once older than 1.2 s. */
template <VoiceSound sound>
void renderDrum (Voice& v, float* out, int count, NoiseSource& noise)
{
    const float weight = 0.25f + 0.75f * v.gain;
    const double dt = v.ageStep, decayStep = v.decayStep, sweepStep = v.sweepStep;
    double t = v.age, decay = v.decay, sweep = v.sweep, s = v.sine, c = v.cosine;
    float last = v.lastNoise;

    for (int i = 0; i < count; ++i)
    {
        double value;
        if constexpr (sound == VoiceSound::kick)
        {
            value = s * decay;
            turnPhasor (s, c, v.turn + v.sweepTurn * sweep);
        }
        else if constexpr (sound == VoiceSound::snare)
        {
            const float n = 0.6f * (2.0f * noise.next() - 1.0f);
            value = n * decay + 0.4 * s * sweep;
            const double ns = s * v.turnCosine + c * v.turnSine;
            c = c * v.turnCosine - s * v.turnSine;
            s = ns;
        }
        else
        {
            const float n = 2.0f * noise.next() - 1.0f;
            value = 0.5 * (double) (n - last) * decay;
            last = n;
        }
        out[i] += (float) value * weight;
        const bool ends = t > 1.2;
        t += dt;
        decay *= decayStep;
        if constexpr (sound != VoiceSound::noise)
            sweep *= sweepStep;
        if (ends)
        {
            v.active = false;
            break;
        }
    }
    v.age = t;
    v.decay = decay;
    v.sweep = sweep;
    v.sine = s;
    v.cosine = c;
    v.lastNoise = last;
}
} // namespace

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
    const auto length = note.end - note.start;
    const double dt = 1.0 / deviceRate;
    voice = {};
    voice.active = true;
    voice.increment = 440.0 * (double) std::pow (2.0f, (float) (note.pitch - 69) / 12.0f) / deviceRate;
    // A note without a usable length still gets the shortest sound, and always ends.
    voice.duration = std::isfinite (length) ? std::max (length, 0.03) : 0.03;
    voice.gain = note.gain;
    voice.family = note.family;
    voice.drum = note.drum;
    voice.pitch = note.pitch;
    voice.ageStep = dt;

    auto decayingBy = [dt] (double rate) { return std::exp (-rate * dt); };
    if (! note.drum)
    {
        voice.sound = VoiceSound::tone;
        voice.decayStep = decayingBy (3.0);
        voice.releaseStep = decayingBy (25.0);  // 1 / 0.04 s
    }
    else if (note.pitch == 35 || note.pitch == 36)
    {
        // The kick's phase is 2 pi (45 t + 6 (1 - e^(-30 t))): per sample it moves 2 pi 45 dt plus
        // 2 pi 6 (1 - e^(-30 dt)) times the current e^(-30 t).
        voice.sound = VoiceSound::kick;
        voice.decayStep = decayingBy (9.0);
        voice.sweepStep = decayingBy (30.0);
        voice.turn = twoPi * 45.0 * dt;
        voice.sweepTurn = -twoPi * 6.0 * std::expm1 (-30.0 * dt);
    }
    else if (note.pitch >= 37 && note.pitch <= 40)
    {
        voice.sound = VoiceSound::snare;
        voice.decayStep = decayingBy (22.0);
        voice.sweepStep = decayingBy (30.0);
        voice.turnSine = std::sin (twoPi * 190.0 * dt);
        voice.turnCosine = std::cos (twoPi * 190.0 * dt);
    }
    else
    {
        voice.sound = VoiceSound::noise;
        voice.decayStep = decayingBy ((note.pitch == 46 || note.pitch >= 49) ? 6.0 : 35.0);
    }
}

void renderVoice (Voice& voice, float* out, int count, NoiseSource& noise)
{
    if (! voice.active)
        return;
    switch (voice.sound)
    {
        case VoiceSound::tone:
        {
            ToneLanes lanes;
            addLane (lanes, voice);
            renderToneLanes (lanes, out, count);
            break;
        }
        case VoiceSound::kick: renderDrum<VoiceSound::kick> (voice, out, count, noise); break;
        case VoiceSound::snare: renderDrum<VoiceSound::snare> (voice, out, count, noise); break;
        case VoiceSound::noise: renderDrum<VoiceSound::noise> (voice, out, count, noise); break;
    }
}

void renderVoices (Voices& voices, float* out, int count, NoiseSource& noise)
{
    for (auto& v : voices)
        if (v.active && v.sound != VoiceSound::tone)
            renderVoice (v, out, count, noise);

    // Steady pitched voices first, so that most lanes fill with them and take the shorter path.
    // Sorted before any is rendered: rendering moves a voice on, and each must be rendered once.
    // Steady ones fill the order from the front, the others from the back.
    std::array<Voice*, (size_t) numVoices> order;
    size_t front = 0, back = order.size();
    for (auto& v : voices)
        if (v.active && v.sound == VoiceSound::tone)
            order[steadyFor (v, count) ? front++ : --back] = &v;

    ToneLanes lanes;
    auto add = [&] (Voice* v)
    {
        addLane (lanes, *v);
        if (lanes.used == toneLanes)
            renderToneLanes (lanes, out, count);
    };
    for (size_t k = 0; k < front; ++k)
        add (order[k]);
    for (size_t k = back; k < order.size(); ++k)
        add (order[k]);
    if (lanes.used > 0)
        renderToneLanes (lanes, out, count);
}

void releaseForLoop (Voices& voices)
{
    for (auto& v : voices)
        if (! v.drum)
            v.duration = std::min (v.duration, v.age);
}
} // namespace vd
