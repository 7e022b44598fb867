#pragma once

#include "core/preview/PreviewVoice.h"

// The pitched voices of the preview, rendered eight at a time side by side (internal to the voice
// renderer). Lane l of each array belongs to one voice, so several voices share each vector
// operation while each still follows exactly its own sequence of phase, age and envelope steps.
namespace vd
{
constexpr int toneLanes = 8;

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

/** Puts an active pitched voice into the next free lane (used must be below toneLanes). */
void addLane (ToneLanes& lanes, Voice& voice);

/** True when the voice is past its attack and cannot begin its release within count samples; a
    set of lanes that are all steady renders with less work. */
bool steadyFor (const Voice& voice, int count);

/** Whether this processor takes four lanes per vector operation (AVX2) rather than two. */
bool wideVectors();

/** Adds count samples of every voice in the lanes onto out, writes their state back to the voices
    (ended ones become inactive) and empties the lanes. wide (only where wideVectors() holds) picks
    four lanes per operation; both give the same sound. */
void renderToneLanes (ToneLanes& lanes, float* out, int count, bool wide = wideVectors());
} // namespace vd
