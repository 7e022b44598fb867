#include "core/preview/PreviewTones.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/ExactCompare.h"

namespace vd
{
namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();

// Doubles side by side through the compiler's vector extension. Two fill one SSE2 or NEON
// register; four fill one AVX register and are used where the processor has AVX2.
using Pair = double __attribute__ ((vector_size (16)));
using PairMask = long long __attribute__ ((vector_size (16)));

void fillUnusedLanes (ToneLanes& lanes)
{
    for (int l = lanes.used; l < toneLanes; ++l)
    {
        lanes.phase[l] = lanes.increment[l] = lanes.age[l] = lanes.ageStep[l] = 0.0;
        lanes.duration[l] = lanes.releaseStart[l] = infinity;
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
        v.active = exactlyEqual (lanes.ended[l], 0.0); // a flag: 0 or 1, set, never computed
    }
}

/** Triangle (pure for the bass, with some saw otherwise), 5 ms attack, decay towards 0.6, and once
    held for its duration a 40 ms release that ends the voice after 0.3 s. When every lane is steady
    (see steadyFor) the attack factor is exactly 1 and nothing is released or ends during the run,
    so those steps are left out. */
template <typename Vec, typename Mask, bool steady>
__attribute__ ((always_inline)) inline void renderTones (ToneLanes& lanes, float* out, int count)
{
    constexpr size_t width = sizeof (Vec) / sizeof (double);
    constexpr size_t vectors = (size_t) toneLanes / width;
    static_assert (vectors * width == (size_t) toneLanes, "the lanes fill whole vectors");
    Vec phase[vectors], age[vectors], decay[vectors], release[vectors], releaseStart[vectors], ended[vectors];
    Vec increment[vectors], ageStep[vectors], duration[vectors], decayStep[vectors], releaseStepLess1[vectors];
    Vec triangleShare[vectors], sawShare[vectors], weight[vectors];
    const auto load = [] (Vec* to, const double* from) { std::memcpy (to, from, sizeof (Vec) * vectors); };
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

    const Vec zero = {}, one = zero + 1.0, never = zero + infinity;
    const Mask magnitude = ~(Mask) (-zero);  // every bit but the sign
    Mask live[vectors];
    for (size_t v = 0; v < vectors; ++v)
        live[v] = (Mask) (ended[v] == 0.0);

    for (int i = 0; i < count; ++i)
    {
        Vec sum = zero;
        for (size_t v = 0; v < vectors; ++v)
        {
            // Subtracting 0 leaves the phase exactly as it was.
            Vec p = phase[v] + increment[v];
            p -= (Vec) ((Mask) (p >= one) & (Mask) one);
            phase[v] = p;
            const Vec tri = one - 4.0 * (Vec) ((Mask) (p - 0.5) & magnitude);
            const Vec osc = triangleShare[v] * tri + sawShare[v] * (2.0 * p - one);

            const Vec t = age[v];
            if constexpr (steady)
            {
                // Unreleased, so the release factor is 1, and past the attack.
                sum += osc * (0.6 + 0.4 * decay[v]) * weight[v];
                age[v] = t + ageStep[v];
                decay[v] *= decayStep[v];
                continue;
            }
            const Mask released = (Mask) (t >= duration[v]);
            // t where released, +infinity where not; the earliest is kept.
            const Vec candidate = t + (Vec) (~released & (Mask) never);
            releaseStart[v] = candidate < releaseStart[v] ? candidate : releaseStart[v];
            const Vec attack = t * 200.0;
            const Vec env = (attack < one ? attack : one) * (0.6 + 0.4 * decay[v]) * release[v];
            // 1 + (step - 1) is the step exactly.
            release[v] *= one + (Vec) (released & (Mask) releaseStepLess1[v]);

            // A voice gives its last value on the sample where it ends, and then stops ageing.
            const Mask wasLive = live[v];
            sum += (Vec) ((Mask) (osc * env * weight[v]) & wasLive);
            live[v] &= (Mask) (t - releaseStart[v] <= 0.3);
            age[v] = t + (Vec) ((Mask) ageStep[v] & wasLive);
            decay[v] *= decayStep[v];
        }
        double total = 0.0;
        for (size_t w = 0; w < width; ++w)
            total += sum[w];
        out[i] += (float) total;
    }

    for (size_t v = 0; v < vectors; ++v)
        ended[v] = (Vec) (~live[v] & (Mask) one);
    const auto store = [] (double* to, const Vec* from) { std::memcpy (to, from, sizeof (Vec) * vectors); };
    store (lanes.phase, phase);
    store (lanes.age, age);
    store (lanes.decay, decay);
    store (lanes.release, release);
    store (lanes.releaseStart, releaseStart);
    store (lanes.ended, ended);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
using Quad = double __attribute__ ((vector_size (32)));
using QuadMask = long long __attribute__ ((vector_size (32)));

__attribute__ ((target ("avx2"))) void renderTonesAvx2 (ToneLanes& lanes, float* out, int count, bool steady)
{
    if (steady)
        renderTones<Quad, QuadMask, true> (lanes, out, count);
    else
        renderTones<Quad, QuadMask, false> (lanes, out, count);
}

// Asked once while the library loads, never on the audio thread.
const bool hasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
#endif
} // namespace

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
    lanes.releaseStart[l] = v.releaseStart < 0.0 ? infinity : v.releaseStart;
    // The bass adds no saw: 1.2 tri + 0 (2 phase - 1) is exactly 1.2 tri.
    lanes.triangleShare[l] = bass ? 1.2 : 0.65;
    lanes.sawShare[l] = bass ? 0.0 : 0.35;
    lanes.weight[l] = (double) (0.25f + 0.75f * v.gain) * 0.35;
    lanes.ended[l] = 0.0;
    lanes.voice[l] = &v;
}

bool steadyFor (const Voice& v, int count)
{
    // The age gains at most a few ulps on count sample periods, far below the microsecond spared.
    return v.releaseStart < 0.0 && v.age * 200.0 >= 1.0 && v.duration - v.age > (count + 1) * v.ageStep + 1e-6;
}

bool wideVectors()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return hasAvx2;
#else
    return false;
#endif
}

void renderToneLanes (ToneLanes& lanes, float* out, int count, bool wide)
{
    bool steady = true;
    for (int l = 0; l < lanes.used; ++l)
        steady = steady && steadyFor (*lanes.voice[l], count);
    fillUnusedLanes (lanes);
    bool done = false;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (wide && hasAvx2)
    {
        renderTonesAvx2 (lanes, out, count, steady);
        done = true;
    }
#else
    (void) wide;
#endif
    if (! done && steady)
        renderTones<Pair, PairMask, true> (lanes, out, count);
    else if (! done)
        renderTones<Pair, PairMask, false> (lanes, out, count);
    storeLanes (lanes);
    lanes.used = 0;
}
} // namespace vd
