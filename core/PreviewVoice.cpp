#include "core/PreviewVoice.h"

#include "core/PreviewSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

/** Pitched voices, rendered eight at a time side by side: lane l of each array belongs to one
    voice, so four voices share each vector operation while each voice still follows exactly its own
    sequence of phase, age and envelope steps. Lanes without a voice have no weight. */
constexpr int quadLanes = 4;
constexpr int quads = 2;
constexpr int toneLanes = quadLanes * quads;

// Four doubles side by side through the compiler's vector extension: two SSE2 or NEON registers,
// or one AVX register where the AVX2 copy of the renderer runs.
using Quad = double __attribute__ ((vector_size (32)));
using QuadMask = long long __attribute__ ((vector_size (32)));

struct ToneLanes
{
    double phase[toneLanes], increment[toneLanes], age[toneLanes], ageStep[toneLanes], duration[toneLanes];
    double decay[toneLanes], decayStep[toneLanes], release[toneLanes], releaseStepLess1[toneLanes];
    double releaseStart[toneLanes];  // +infinity until the release begins
    double triangleShare[toneLanes], sawShare[toneLanes];
    double weight[toneLanes];        // the loudness weighting times the 0.35 of the voice value
    double ended[toneLanes];         // 1 once the voice has died away
    Voice* voice[toneLanes];
    int used = 0;
};

void addLane (ToneLanes& lanes, Voice& v)
{
    const int l = lanes.used++;
    const bool bass = v.family == 2;
    lanes.phase[l] = v.phase;
    lanes.increment[l] = v.increment;
    lanes.age[l] = v.age;
    lanes.ageStep[l] = v.ageStep;
    lanes.duration[l] = v.duration;
    lanes.decay[l] = v.decay;
    lanes.decayStep[l] = v.decayStep;
    lanes.release[l] = v.release;
    lanes.releaseStepLess1[l] = v.releaseStep - 1.0;  // exact: the step is close to 1
    lanes.releaseStart[l] = v.releaseStart < 0.0 ? std::numeric_limits<double>::infinity() : v.releaseStart;
    // The bass adds no saw: 1.2 tri + 0 (2 phase - 1) is exactly 1.2 tri.
    lanes.triangleShare[l] = bass ? 1.2 : 0.65;
    lanes.sawShare[l] = bass ? 0.0 : 0.35;
    lanes.weight[l] = (double) (0.25f + 0.75f * v.gain) * 0.35;
    lanes.ended[l] = 0.0;
    lanes.voice[l] = &v;
}

void fillUnusedLanes (ToneLanes& lanes)
{
    for (int l = lanes.used; l < toneLanes; ++l)
    {
        lanes.phase[l] = lanes.increment[l] = lanes.age[l] = lanes.ageStep[l] = 0.0;
        lanes.duration[l] = lanes.releaseStart[l] = std::numeric_limits<double>::infinity();
        lanes.decay[l] = lanes.decayStep[l] = lanes.release[l] = 1.0;
        lanes.releaseStepLess1[l] = 0.0;
        lanes.triangleShare[l] = lanes.sawShare[l] = 0.0;
        lanes.weight[l] = 0.0;
        lanes.ended[l] = 1.0;
        lanes.voice[l] = nullptr;
    }
}

void storeLanes (const ToneLanes& lanes)
{
    for (int l = 0; l < lanes.used; ++l)
    {
        auto& v = *lanes.voice[l];
        v.phase = lanes.phase[l];
        v.age = lanes.age[l];
        v.decay = lanes.decay[l];
        v.release = lanes.release[l];
        v.releaseStart = std::isinf (lanes.releaseStart[l]) ? -1.0 : lanes.releaseStart[l];
        v.active = lanes.ended[l] == 0.0;
    }
}

/** Triangle (pure for the bass, with some saw otherwise), 5 ms attack, decay towards 0.6, and once
    held for its duration a 40 ms release that ends the voice after 0.3 s. */
#if defined(__x86_64__) && defined(__linux__) && (defined(__clang__) || defined(__GNUC__))
__attribute__ ((target_clones ("avx2", "default")))
#endif
void renderToneQuads (ToneLanes& lanes, float* out, int count)
{
    Quad phase[quads], age[quads], decay[quads], release[quads], releaseStart[quads], ended[quads];
    Quad increment[quads], ageStep[quads], duration[quads], decayStep[quads], releaseStepLess1[quads];
    Quad triangleShare[quads], sawShare[quads], weight[quads];
    const auto load = [] (Quad* to, const double* from) { std::memcpy (to, from, sizeof (Quad) * quads); };
    load (phase, lanes.phase);
    load (age, lanes.age);
    load (decay, lanes.decay);
    load (release, lanes.release);
    load (releaseStart, lanes.releaseStart);
    load (ended, lanes.ended);
    load (increment, lanes.increment);
    load (ageStep, lanes.ageStep);
    load (duration, lanes.duration);
    load (decayStep, lanes.decayStep);
    load (releaseStepLess1, lanes.releaseStepLess1);
    load (triangleShare, lanes.triangleShare);
    load (sawShare, lanes.sawShare);
    load (weight, lanes.weight);

    const double infinity = std::numeric_limits<double>::infinity();
    const Quad one = { 1.0, 1.0, 1.0, 1.0 }, never = { infinity, infinity, infinity, infinity };
    const QuadMask magnitude = ~(QuadMask) (Quad { -0.0, -0.0, -0.0, -0.0 });
    QuadMask live[quads];
    for (int q = 0; q < quads; ++q)
        live[q] = (QuadMask) (ended[q] == 0.0);

    for (int i = 0; i < count; ++i)
    {
        Quad sum = {};
        for (int q = 0; q < quads; ++q)
        {
            // Subtracting 0 leaves the phase exactly as it was.
            Quad p = phase[q] + increment[q];
            p -= (Quad) ((QuadMask) (p >= one) & (QuadMask) one);
            phase[q] = p;
            const Quad tri = one - 4.0 * (Quad) ((QuadMask) (p - 0.5) & magnitude);
            const Quad osc = triangleShare[q] * tri + sawShare[q] * (2.0 * p - one);

            const Quad t = age[q];
            const QuadMask released = (QuadMask) (t >= duration[q]);
            // t where released, +infinity where not; the earliest is kept.
            const Quad candidate = t + (Quad) (~released & (QuadMask) never);
            releaseStart[q] = candidate < releaseStart[q] ? candidate : releaseStart[q];
            const Quad attack = t * 200.0;
            const Quad env = (attack < one ? attack : one) * (0.6 + 0.4 * decay[q]) * release[q];
            // 1 + (step - 1) is the step exactly.
            release[q] *= one + (Quad) (released & (QuadMask) releaseStepLess1[q]);

            // A voice gives its last value on the sample where it ends, and then stops ageing.
            const QuadMask wasLive = live[q];
            sum += (Quad) ((QuadMask) (osc * env * weight[q]) & wasLive);
            live[q] &= (QuadMask) (t - releaseStart[q] <= 0.3);
            age[q] = t + (Quad) ((QuadMask) ageStep[q] & wasLive);
            decay[q] *= decayStep[q];
        }
        out[i] += (float) ((sum[0] + sum[1]) + (sum[2] + sum[3]));
    }

    for (int q = 0; q < quads; ++q)
        ended[q] = (Quad) (~live[q] & (QuadMask) one);
    const auto store = [] (double* to, const Quad* from) { std::memcpy (to, from, sizeof (Quad) * quads); };
    store (lanes.phase, phase);
    store (lanes.age, age);
    store (lanes.decay, decay);
    store (lanes.release, release);
    store (lanes.releaseStart, releaseStart);
    store (lanes.ended, ended);
}

void renderToneLanes (ToneLanes& lanes, float* out, int count)
{
    fillUnusedLanes (lanes);
    renderToneQuads (lanes, out, count);
    storeLanes (lanes);
    lanes.used = 0;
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
    ToneLanes lanes;
    for (auto& v : voices)
    {
        if (! v.active)
            continue;
        if (v.sound != VoiceSound::tone)
        {
            renderVoice (v, out, count, noise);
            continue;
        }
        addLane (lanes, v);
        if (lanes.used == toneLanes)
            renderToneLanes (lanes, out, count);
    }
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
