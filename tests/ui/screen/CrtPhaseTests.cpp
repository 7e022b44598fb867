/*
 * Checks the job clock and what a frame shows for it. jobEvent names the change in a job,
 * stepClock moves the clock of a JobState, and framePhase turns that state, or a forcing text,
 * into clock, progress, flags and title. The clock runs to 3.2, follows the progress to just under
 * 6, runs on to the scenario's hold, waits there for the result and ends at 13.9. stepClock
 * measures from the last step, so the tests call it with rising times.
 */
#include <gtest/gtest.h>

#include "ui/screen/CrtPhase.h"

using namespace vd::crt;

TEST (CrtPhase, ForcedAnimation)
{
    struct Case
    {
        // "D:5" gives progress (5 - 3.2) / 4 = 0.45 and clock 4.46; "C:20" would give 18.8 and is
        // cut to 13.9. Text after a comma does not change the clock, and "help" alone reads as
        // time 0.
        const char* force;
        // A progress of -1 means there is none to show, as before and after the chew.
        double clock, progress;
        bool transcribing, showResult;
        const char* title;
    };
    // Hand-computed from the forcing rule: below 3.2 the clock is t; below 7.2 progress (t - 3.2) / 4
    // and T = 3.2 + 2.8 progress; else T = min(t - 1.2, 13.9).
    const Case cases[] = {
        { "D:5", 3.2 + 2.8 * 0.45, 0.45, true, false, "TRANSCRIBING" },
        { "A:9", 7.8, -1.0, false, false, "DONE" },
        { "C:20", 13.9, -1.0, false, true, "DONE" },
        { "B:11.5,help", 10.3, -1.0, false, true, "DONE" },
        { "E:2,set", 2.0, -1.0, true, false, "TRANSCRIBING" },
        { "help", 0.0, -1.0, true, false, "TRANSCRIBING" },
        { "A:7.1", 3.2 + 2.8 * 0.975, 0.975, true, false, "TRANSCRIBING" },
        // Exponents no int holds, which overflowed the framework's reader: infinity and zero.
        { "C:1e99999999999", 13.9, -1.0, false, true, "DONE" },
        { "C:1e-99999999999,help", 0.0, -1.0, true, false, "TRANSCRIBING" },
    };
    for (const auto& c : cases)
    {
        // An idle job, so clock and title can only come from the forcing text.
        JobState idle;
        auto p = framePhase (c.force, idle, 0.0, { true, false });
        // Stops here when there is no clock, because reading an empty optional below is undefined.
        ASSERT_TRUE (p.clock.has_value()) << c.force;
        EXPECT_NEAR (*p.clock, c.clock, 1e-9) << c.force;
        EXPECT_NEAR (p.progress, c.progress, 1e-9) << c.force;
        EXPECT_EQ (p.transcribing, c.transcribing) << c.force;
        EXPECT_EQ (p.showResult, c.showResult) << c.force;
        EXPECT_EQ (p.title, juce::String (c.title)) << c.force;
    }
}

TEST (CrtPhase, WithoutForce)
{
    JobState none;
    EXPECT_EQ (framePhase ({}, none, 0.0, { false, false }).title, "NO SAMPLE");
    EXPECT_EQ (framePhase ({}, none, 0.0, { true, true }).title, "TEMPO...");
    auto ready = framePhase ({}, none, 0.0, { true, false });
    EXPECT_EQ (ready.title, "READY");
    EXPECT_FALSE (ready.clock.has_value());
    EXPECT_EQ (ready.progress, -1.0);

    // The clock is never stepped for a restored result; instantResult alone puts the frame at the
    // end.
    JobState restored;
    restored.scenario = 'D';
    restored.instantResult = true;
    auto done = framePhase ({}, restored, 0.0, { true, false });
    EXPECT_EQ (*done.clock, 13.9);
    EXPECT_TRUE (done.showResult);
    EXPECT_FALSE (done.transcribing);
    EXPECT_EQ (done.title, "DONE");

    JobState chewing;
    chewing.scenario = 'A';
    chewing.clock = 4.0;
    // A progress of 1.5 is cut to 0.999, so the chew never looks complete while the job runs.
    auto chew = framePhase ({}, chewing, 1.5, { true, false });
    EXPECT_EQ (chew.progress, 0.999);
    EXPECT_TRUE (chew.transcribing);
    EXPECT_EQ (chew.title, "TRANSCRIBING");

    JobState ending = chewing;
    ending.clock = 10.5;
    EXPECT_FALSE (framePhase ({}, ending, 0.5, { true, false }).showResult);  // result not in yet
    ending.resultAt = 3.0;
    auto shown = framePhase ({}, ending, 0.5, { true, false });
    EXPECT_TRUE (shown.showResult);
    EXPECT_EQ (shown.progress, -1.0);
    EXPECT_EQ (shown.title, "DONE");
}

TEST (CrtJobClock, Events)
{
    // Start and finish show as a difference between t and w. Success needs both notes and an empty
    // error. Notes without a scenario count as restored, but with one already set they give no
    // event, so a restore is not reported again.
    struct Case
    {
        bool t, w, notes, errorEmpty;
        char scenario;
        JobEvent event;
    };
    const Case cases[] = {
        { false, true, true, true, 'A', JobEvent::succeeded },
        { false, true, false, true, 'A', JobEvent::failed },
        { false, true, true, false, 'A', JobEvent::failed },
        { false, false, false, true, 'B', JobEvent::notesGone },
        { false, false, false, true, 0, JobEvent::none },
        { false, false, true, true, 0, JobEvent::restored },
        { false, false, true, true, 'C', JobEvent::none },
        { true, false, false, true, 0, JobEvent::started },
        { true, true, false, true, 'A', JobEvent::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (jobEvent (c.t, c.w, c.notes, c.errorEmpty, c.scenario), c.event);
}

TEST (CrtJobClock, ScenarioNeverRepeats)
{
    // 0 stands for no earlier scenario, so nothing is left out.
    EXPECT_EQ (scenarioCandidates (0), (std::vector<char> { 'A', 'B', 'C', 'D', 'E' }));
    EXPECT_EQ (scenarioCandidates ('C'), (std::vector<char> { 'A', 'B', 'D', 'E' }));
    EXPECT_EQ (holdFor ('A'), 7.1);
    EXPECT_EQ (holdFor ('B'), 7.1);
    EXPECT_EQ (holdFor ('C'), 7.3);
    EXPECT_EQ (holdFor ('D'), 7.3);
    EXPECT_EQ (holdFor ('E'), 7.5);
}

namespace
{
JobState running (char scenario, double start)
{
    JobState s;
    s.scenario = scenario;
    s.jobStart = s.lastStep = start;
    return s;
}

/** Steps the clock at 30 frames per second from the last step to end. */
void runUntil (JobState& s, double end, double progress)
{
    // The small margin keeps the last step when the summed thirtieths land a hair past end.
    for (double t = s.lastStep + 1.0 / 30.0; t <= end + 1e-9; t += 1.0 / 30.0)
        stepClock (s, t, progress);
}
} // namespace

TEST (CrtJobClock, GrabChewHoldAndEnding)
{
    auto s = running ('A', 0.0);
    // The grab runs at 1.7 clock units per second.
    stepClock (s, 0.05, 0.0);
    EXPECT_NEAR (s.clock, 1.7 * 0.05, 1e-12);
    stepClock (s, 5.0, 0.0);  // a long pause counts as 0.1 s
    EXPECT_NEAR (s.clock, 1.7 * 0.15, 1e-12);

    runUntil (s, 8.0, 0.0);
    EXPECT_EQ (s.clock, 3.2);  // the grab ends and waits for progress
    stepClock (s, 8.1, 0.5);
    EXPECT_NEAR (s.clock, 3.2 + 2.79 * 0.5, 1e-12);
    // Progress is capped at 0.999: 3.2 + 2.79 x 0.999 = 5.987, still short of 6.
    stepClock (s, 8.2, 2.0);
    EXPECT_NEAR (s.clock, 3.2 + 2.79 * 0.999, 1e-12);
    EXPECT_LT (s.clock, 6.0);  // without a result or an estimate the chew never ends by itself

    // The first step with the result lands exactly on 6, whatever the progress; from there the
    // clock runs at 2.6 per second and reaches 13.9 after about 3 s.
    s.resultAt = 8.3;
    stepClock (s, 8.3, 0.5);
    EXPECT_EQ (s.clock, 6.0);
    stepClock (s, 8.35, 0.5);
    EXPECT_NEAR (s.clock, 6.0 + 2.6 * 0.05, 1e-12);
    runUntil (s, 20.0, 0.5);
    EXPECT_EQ (s.clock, 13.9);
}

TEST (CrtJobClock, HoldsUntilTheResult)
{
    for (char scenario : { 'A', 'C', 'E' })
    {
        auto s = running (scenario, 0.0);
        // Starts past the chew and without a result. Even the longest hold, 7.5, is reached after
        // (7.5 - 6) / 1.7 = 0.88 s, so most of the ten seconds test the waiting.
        s.clock = 6.0;
        runUntil (s, 10.0, 1.0);
        EXPECT_DOUBLE_EQ (s.clock, holdFor (scenario)) << scenario;
    }
}

TEST (CrtJobClock, EndingDuringTheGrabJumpsToSix)
{
    auto s = running ('B', 0.0);
    s.resultAt = 0.2;
    double t = 0.0;
    // The limit of 5 s ends the loop should the clock never get past the grab, which takes about
    // 1.88 s.
    while (s.clock < 3.2 && t < 5.0)
        stepClock (s, t += 1.0 / 30.0, 0.0);
    EXPECT_EQ (s.clock, 6.0);  // the frame that ends the grab lands on 6
    EXPECT_NEAR (t, 3.2 / 1.7, 1.0 / 30.0);
}

TEST (CrtJobClock, EstimateLeavesTheChewEarly)
{
    // Hold 7.1: the clock needs (7.1 - 6) / 1.7 = 0.647 s from 6 to the hold, so an expected
    // duration of 10 s leaves the chew at 9.353 s.
    auto s = running ('A', 0.0);
    s.eta = 10.0;
    s.clock = 4.0;
    // Close to the first call, so that the step stays below the 0.1 s cap; the calls at 9.33 and
    // 9.36 lie on either side of 9.353.
    s.lastStep = 9.3;
    stepClock (s, 9.33, 0.2);
    EXPECT_LT (s.clock, 6.0);
    stepClock (s, 9.36, 0.2);
    EXPECT_EQ (s.clock, 6.0);
}

TEST (CrtJobClock, LearnedRate)
{
    // First run stores the raw rate; the second the mean of old and new.
    EXPECT_DOUBLE_EQ (*learnedRate (0.0, 20.0, 10.0), 2.0);
    // 40 / 10 = 4, and the mean with the stored 2 is 3. An old rate of 0 means that none is stored
    // yet.
    EXPECT_DOUBLE_EQ (*learnedRate (2.0, 40.0, 10.0), 3.0);
    // Samples shorter than a second count as one second.
    EXPECT_DOUBLE_EQ (*learnedRate (0.0, 3.0, 0.25), 3.0);
    // Runs of 0.4 s and of 3600 s teach nothing: the result is empty, not the old rate.
    EXPECT_FALSE (learnedRate (1.0, 0.4, 10.0).has_value());
    EXPECT_FALSE (learnedRate (1.0, 3600.0, 10.0).has_value());
}

TEST (CrtJobClock, StretchNamesAndLogLine)
{
    EXPECT_EQ (stretchName (1.0, false, 7.1), "grab");
    EXPECT_EQ (stretchName (4.0, false, 7.1), "chew");
    // The hold is named only once the clock has reached it without a result; at 7.0, just before,
    // the stretch is still "ending".
    EXPECT_EQ (stretchName (7.1, false, 7.1), "hold (waits for the engine)");
    EXPECT_EQ (stretchName (7.0, false, 7.1), "ending");
    EXPECT_EQ (stretchName (7.5, true, 7.1), "ending");
    EXPECT_EQ (stretchName (10.2, true, 7.1), "MIDI shown (DONE)");
    EXPECT_EQ (stretchName (12.0, true, 7.1), "free");
    EXPECT_EQ (animLogLine (1.234, "chew", 4.5, false, -1.0), "  1.23 s: chew  T=4.50  engine working  (estimate -1.0 s)\n");
}
