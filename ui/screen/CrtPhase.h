#pragma once

#include <juce_core/juce_core.h>

#include <optional>

#include "ui/screen/CrtJobClock.h"

// What one frame shows of the job: the mascot clock, the chew progress, the title.
namespace vd::crt
{
struct Phase
{
    std::optional<double> clock;  // the mascot clock while a job animation is on screen
    double progress = -1.0;       // -1, or the processor's progress during the chew
    bool transcribing = false;    // the job's result has not arrived
    bool showResult = false;      // the result roll is shown
    juce::String title;
};

/** The clock time t written in a forced animation ("D:5,..."): the number after the first ':'
    up to the next ','; 0 without ':'. */
double forcedTime (const juce::String& force);

/** The frame's phase when the development override "VD_CRT_FORCE" is set. */
Phase forcedPhase (const juce::String& force);

/** What the processor says when there is no job animation. */
struct IdleState
{
    bool sampleLoaded = false;
    bool detectingTempo = false;
};

/** The frame's phase: forced, instant result, a running or ending job, or idle. */
Phase framePhase (const juce::String& force, const JobState& job, double processorProgress, IdleState idle);
} // namespace vd::crt
