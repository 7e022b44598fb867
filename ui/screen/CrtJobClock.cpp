/*
 * Holds the rules of the job animation: jobEvent names what changed between two frames, and
 * stepClock moves the mascot clock through grab, chew, hold and ending. The result's arrival, the
 * progress and the time estimate steer the clock, and learnedRate refines the engine rate after a
 * job.
 */
#include "ui/screen/CrtJobClock.h"

#include <algorithm>
#include <cstdio>

namespace vd::crt
{
JobEvent jobEvent (bool transcribing, bool wasTranscribing, bool hasNotes, bool errorEmpty, char scenario)
{
    if (! transcribing && wasTranscribing)
        return (hasNotes && errorEmpty) ? JobEvent::succeeded : JobEvent::failed;
    // With no job in either frame, the scenario shows whether an animation belongs to the notes:
    // one without notes has lost its result, and notes without one were restored.
    if (! transcribing && ! wasTranscribing)
    {
        if (! hasNotes)
            return scenario != 0 ? JobEvent::notesGone : JobEvent::none;
        return scenario == 0 ? JobEvent::restored : JobEvent::none;
    }
    if (transcribing && ! wasTranscribing)
        return JobEvent::started;
    return JobEvent::none;
}

std::vector<char> scenarioCandidates (char lastScenario)
{
    std::vector<char> out;
    for (char c : { 'A', 'B', 'C', 'D', 'E' })
        if (c != lastScenario)
            out.push_back (c);
    return out;
}

double holdFor (char scenario)
{
    switch (scenario)
    {
        case 'C':
        case 'D': return 7.3;
        case 'E': return 7.5;
        default: return 7.1;
    }
}

void stepClock (JobState& s, double now, double progress)
{
    // A step counts for 0.1 s at most, so a long pause between frames does not make the clock
    // jump, and time running backwards counts as 0.
    double dt = std::clamp (now - s.lastStep, 0.0, 0.1);
    s.lastStep = now;
    // With hold 7.1 the way from the chew's end takes (7.1 - 6) / 1.7 = 0.65 s, so an estimate of
    // 20 s makes the job overdue at about 19.35 s.
    double hold = holdFor (s.scenario);
    // The job should end within the time the clock needs from the chew's end to the hold.
    bool overdue = s.eta > 0.0 && now - s.jobStart >= s.eta - (hold - kChewEnd) / 1.7;
    bool in = s.resultIn();
    double& t = s.clock;

    if (t < kGrabEnd)
    {
        t += 1.7 * dt;
        if (t >= kGrabEnd)
            t = (in || overdue) ? kChewEnd : kGrabEnd;
    }
    else if (t < kChewEnd)
    {
        // Progress 0.5 puts the clock at 3.2 + 1.395 = 4.595. Full progress stops just short of 6,
        // so progress alone never ends the chew.
        t = (in || overdue) ? kChewEnd : kGrabEnd + 2.79 * std::clamp (progress, 0.0, 0.999);
    }
    else
    {
        t += dt * (in ? 2.6 : 1.7);
        if (! in)
            t = std::min (t, hold);
    }
    t = std::min (t, kClockEnd);
}

std::optional<double> learnedRate (double oldRate, double elapsed, double sampleSeconds)
{
    if (! (elapsed > 0.5 && elapsed < 3600.0))
        return std::nullopt;
    double rate = elapsed / std::max (1.0, sampleSeconds);
    // The mean of old and new dampens outliers: an old rate of 2 and a job of 30 s for a 10 s
    // sample (rate 3) give 2.5.
    return oldRate > 0.0 ? 0.5 * oldRate + 0.5 * rate : rate;
}

juce::String stretchName (double clock, bool resultIn, double hold)
{
    if (clock < kGrabEnd)
        return "grab";
    if (clock < kChewEnd)
        return "chew";
    if (! resultIn && clock >= hold)
        return "hold (waits for the engine)";
    if (clock < kRollShown)
        return "ending";
    if (clock < 10.6)
        return "MIDI shown (DONE)";
    return "free";
}

juce::String animLogLine (double sinceStart, const juce::String& stretch, double clock, bool resultIn,
                          double eta)
{
    char buf[256];
    std::snprintf (buf, sizeof (buf), "  %.2f s: %s  T=%.2f  engine %s  (estimate %.1f s)\n", sinceStart,
                   stretch.toRawUTF8(), clock, resultIn ? "done" : "working", eta);
    return juce::String (buf);
}
} // namespace vd::crt
