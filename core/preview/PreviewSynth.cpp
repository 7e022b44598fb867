/*
 * Turns shaped notes into a play list and computes the gains that balance sample against
 * synthesiser. previewGains yields targets for setRampTarget, and nextRampValue then moves one
 * sample per call; until resetRamp sets a length, a new target jumps.
 */
#include "core/preview/PreviewSynth.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vd
{
namespace
{
bool nearlyEqual (float a, float b)
{
    auto diff = std::abs (a - b);
    return diff <= FLT_MIN || diff <= FLT_EPSILON * std::max (std::abs (a), std::abs (b));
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
        // The last step lands on the target itself, so rounding in the repeated additions leaves
        // no offset.
        ramp.current = ramp.remaining == 0 ? ramp.target : ramp.current + ramp.step;
    }
    return ramp.current;
}

PreviewGains previewGains (float mix, float volumeDb)
{
    // A restored project can carry any number; never let one reach the output as NaN.
    auto m = std::isfinite (mix) ? std::clamp (mix / 100.0f, -1.0f, 1.0f) : 0.0f;
    auto v = (std::isfinite (volumeDb) && volumeDb > -100.0f) ? std::pow (10.0f, volumeDb * 0.05f) : 0.0f;
    // A huge finite dB value overflows to infinity, which also becomes silence.
    if (! std::isfinite (v))
        v = 0.0f;
    // At 0 dB, mix 50 gives audio 0.5 and synth 0.5; mix -50 gives 1 and 0.25.
    return { std::min (1.0f - m, 1.0f) * v, std::min (1.0f + m, 1.0f) * v * 0.5f };
}

size_t firstNoteFrom (const std::vector<PlayNote>& list, double position)
{
    // The count of earlier starts equals the wanted index only while the list is sorted by start.
    size_t count = 0;
    for (auto& n : list)
        if (n.start < position)
            ++count;
    return count;
}
} // namespace vd
