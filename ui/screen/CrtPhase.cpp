/*
 * Turns a forced animation text, the job's state or the idle state into the values one frame is
 * drawn from. framePhase tries them in a fixed order: a non-empty force text wins over a job, and
 * a job wins over the idle titles. Nothing is kept between calls, so equal input gives an equal
 * phase.
 */
#include "ui/screen/CrtPhase.h"

#include "core/input/OutsideNumbers.h"

#include <algorithm>

namespace vd::crt
{
namespace
{
constexpr double kForcedJobEnd = 7.2;  // forced times below this show a running job

juce::String jobTitle (bool transcribing) { return transcribing ? "TRANSCRIBING" : "DONE"; }
} // namespace

double forcedTime (const juce::String& force)
{
    if (! force.containsChar (':'))
        return 0.0;
    return vd::readOutsideDouble (force.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (",", false, false));
}

Phase forcedPhase (const juce::String& force)
{
    Phase p;
    double t = forcedTime (force);
    double clock;
    if (t < kGrabEnd)
        clock = t;
    else if (t < kForcedJobEnd)
    {
        // The forced chew moves the clock at 0.7 of the forced time: 2 s past kGrabEnd gives
        // progress 0.5 and a clock of kGrabEnd + 1.4.
        p.progress = (t - kGrabEnd) * 0.25;
        clock = kGrabEnd + 2.8 * p.progress;
    }
    else
        clock = std::min (t - 1.2, kClockEnd);
    p.clock = clock;
    p.showResult = clock >= kRollShown;
    p.transcribing = t < kForcedJobEnd;
    p.title = jobTitle (p.transcribing);
    return p;
}

Phase framePhase (const juce::String& force, const JobState& job, double processorProgress, IdleState idle)
{
    if (force.isNotEmpty())
        return forcedPhase (force);

    Phase p;
    if (job.scenario != 0 && job.instantResult)
    {
        p.clock = kClockEnd;
        p.showResult = true;
        p.title = "DONE";
    }
    else if (job.scenario != 0)
    {
        double t = job.clock;
        p.clock = t;
        // Outside the chew progress keeps its -1. Inside it stays below 1, so a processor already
        // reporting 1.0 shows as 0.999.
        if (t >= kGrabEnd && t < kChewEnd)
            p.progress = std::clamp (processorProgress, 0.0, 0.999);
        p.transcribing = ! job.resultIn();
        p.showResult = t >= kRollShown && job.resultIn();
        p.title = jobTitle (p.transcribing);
    }
    else if (! idle.sampleLoaded)
        p.title = "NO SAMPLE";
    else if (idle.detectingTempo)
        p.title = "TEMPO...";
    else
        p.title = "READY";
    return p;
}
} // namespace vd::crt
