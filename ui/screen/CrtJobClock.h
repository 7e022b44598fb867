#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The job animation's state machine and the mascot clock T (0 to 13.9): grab (T < 3.2), chew
// (3.2 to 6, follows the engine's progress), on to the hold where it waits for the result, then
// the ending at 2.6 per second. Pure: times are passed in (seconds).
namespace vd::crt
{
inline constexpr double kGrabEnd = 3.2;
inline constexpr double kChewEnd = 6.0;
inline constexpr double kRollShown = 10.0;
inline constexpr double kClockEnd = 13.9;

/** The screen's job-animation members, gathered so the rules can be checked alone. */
struct JobState
{
    char scenario = 0;      // 'A'..'E', 0 = no job animation
    double jobStart = 0.0;
    double resultAt = -1.0; // -1 = the result is not in
    bool instantResult = false;
    double clock = 0.0;
    double lastStep = 0.0;
    double eta = -1.0;      // expected job duration, -1 = no estimate

    void reset() { *this = JobState(); }
    bool resultIn() const { return resultAt >= 0.0; }
};

/** What the processor's transcribing flag did between two frames. */
enum class JobEvent
{
    none,
    succeeded,      // ended with notes and no error text
    failed,         // ended with no notes or with an error text
    notesGone,      // a finished result went away (e.g. a new sample)
    restored,       // notes are there without a job (reopened project)
    started
};

/** T = the transcribing flag now, W = as seen by the previous frame. */
JobEvent jobEvent (bool transcribing, bool wasTranscribing, bool hasNotes, bool errorEmpty, char scenario);

/** The scenarios a new job may get: A..E without the previous one, in that order. */
std::vector<char> scenarioCandidates (char lastScenario);

/** Where the clock waits for the result in each scenario. */
double holdFor (char scenario);

/** Advances the clock by one frame at time now, with the processor's progress (0..1). */
void stepClock (JobState& s, double now, double progress);

/** The learned engine rate (engine seconds per sample second) after a successful job, or
    nothing when the job was too short (0.5 s or less) or too long (an hour or more) to count. */
std::optional<double> learnedRate (double oldRate, double elapsed, double sampleSeconds);

/** The name of the clock's stretch, for the animation log. */
juce::String stretchName (double clock, bool resultIn, double hold);

/** One line of the animation log (ends with a line feed). */
juce::String animLogLine (double sinceStart, const juce::String& stretch, double clock, bool resultIn,
                          double eta);
} // namespace vd::crt
