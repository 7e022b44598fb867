/*
 * Runs an engine job against small shell scripts and compares the calls a recording listener
 * received, written as strings such as "status:UP" or "finished:ok:", with what the script
 * printed. Most tests follow one path: set up the script, create the listener and then the job on
 * it, start, and pump messages until the run ends or an awaited event shows up. The pumping
 * matters, because the calls are delivered on the message thread and nothing is recorded until
 * that thread handles them. The later tests cover stopping, restarting and destroying a job, and
 * check processes and files as well as events.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "core/engine/EngineJob.h"
#include "tests/FakeEngine.h"
#include "tests/Processes.h"

using vdtest::FakeEngine;
using vdtest::RecordingListener;

namespace
{
// The spaces in folder and file name are deliberate test data: the path must reach the engine as
// one argument. The tests here never create this file.
const juce::File audioFile ("/tmp/vardello test/sample in.wav");

// ArgumentVector calls start itself, because it varies the model and the last flag.
void startTranscription (EngineJob& job) { job.start (audioFile, "medium", {}, false); }

using vdtest::processGone;

// Gives 0 for a file that is missing or empty, so a caller has to check for a positive number
// before treating the result as a process.
int readPid (const juce::File& f) { return f.loadFileAsString().trim().getIntValue(); }

// Returns an empty list while the file does not exist yet, so it can be polled from the moment a
// job starts.
juce::StringArray pidsIn (const juce::File& f)
{
    juce::StringArray lines;
    lines.addLines (f.loadFileAsString());
    // Blank lines would otherwise count as processes, and callers compare the size with the number
    // of children.
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

// The rule behind the table: a done line makes the run a success whatever the exit code and
// whatever errors surround it. Without one, the text of the last error is the reason, and an empty
// text becomes ENGINE STOPPED. For example, error A followed by done and exit 1 gives
// "finished:ok:".
TEST (EngineJob, HowARunEnds)
{
    struct Case
    {
        const char* what;
        const char* engine;
        const char* final;
    };
    // Only the latest error counts, even when it says less: A followed by an empty message ends as
    // ENGINE STOPPED, not as A. Only lines closed by a line feed count, so a final B printed
    // without one leaves A as the reason.
    const Case cases[] = {
        {"silent exit 0", "exit 0", "finished:failed:ENGINE STOPPED"},
        {"silent exit 3", "exit 3", "finished:failed:ENGINE STOPPED"},
        {"killed by a signal", "kill -9 $$", "finished:failed:ENGINE STOPPED"},
        {"only a ready line", "echo '{\"type\": \"ready\", \"version\": \"0.4.0\"}'", "finished:failed:ENGINE STOPPED"},
        {"an error and no done", "echo '{\"type\": \"error\", \"msg\": \"CANNOT READ AUDIO\"}'; exit 1",
         "finished:failed:CANNOT READ AUDIO"},
        {"the last error wins",
         "echo '{\"type\": \"error\", \"msg\": \"A\"}'; echo '{\"type\": \"error\", \"msg\": \"B\"}'; exit 1",
         "finished:failed:B"},
        {"an error with an empty message", "echo '{\"type\": \"error\", \"msg\": \"\"}'; exit 1",
         "finished:failed:ENGINE STOPPED"},
        {"a later empty error leaves no text",
         "echo '{\"type\": \"error\", \"msg\": \"A\"}'; echo '{\"type\": \"error\", \"msg\": \"\"}'",
         "finished:failed:ENGINE STOPPED"},
        {"error then done is a success",
         "echo '{\"type\": \"error\", \"msg\": \"A\"}'; echo '{\"type\": \"done\", \"notes\": 0}'; exit 1",
         "finished:ok:"},
        {"done, then an error, is still a success",
         "echo '{\"type\": \"done\", \"notes\": 0}'; echo '{\"type\": \"error\", \"msg\": \"A\"}'", "finished:ok:"},
        {"a last line without a line feed is never read", "printf '{\"type\": \"done\", \"notes\": 0}'",
         "finished:failed:ENGINE STOPPED"},
        {"an error without a line feed is never read",
         "echo '{\"type\": \"error\", \"msg\": \"A\"}'; printf '{\"type\": \"error\", \"msg\": \"B\"}'",
         "finished:failed:A"},
    };
    for (auto& c : cases)
    {
        FakeEngine engine (c.engine);
        RecordingListener rec;
        // Declared after the engine and the listener so that it is destroyed first, while both
        // still exist.
        EngineJob job (rec);
        startTranscription (job);
        ASSERT_TRUE (vdtest::runToEnd (job, rec)) << c.what;
        // Comparing the whole list also shows that the run ended exactly once and that ready and
        // error lines cause no event of their own.
        EXPECT_EQ (rec.events, juce::StringArray (c.final)) << c.what;
        EXPECT_EQ (rec.offMessageThread, 0) << c.what;
    }
}

// Each case breaks one of the two paths and keeps the other valid, so both are shown to be needed.
// The failure arrives as an ordinary finished call, so a caller needs no separate handling for a
// start that cannot work.
TEST (EngineJob, EngineNotInstalled)
{
    FakeEngine engine ("echo '{\"type\": \"done\"}'");
    const auto missing = engine.file ("missing").getFullPathName().toStdString();
    // An existing folder tells a check for a file apart from a check that merely asks whether the
    // path exists.
    const auto folder = engine.dir.getFullPathName().toStdString();
    struct Case
    {
        const char* what;
        std::optional<std::string> python, script;
    };
    const Case cases[] = {
        {"interpreter missing", missing, engine.script().getFullPathName().toStdString()},
        {"script missing", engine.python().getFullPathName().toStdString(), missing},
        {"interpreter is a folder", folder, engine.script().getFullPathName().toStdString()},
        {"script is a folder", engine.python().getFullPathName().toStdString(), folder},
    };
    for (auto& c : cases)
    {
        // These live until the end of the loop body, so the paths stay in force for the whole run
        // and are restored after the job is gone.
        vdtest::ScopedEnv python ("VD_PYTHON", c.python), script ("VD_ENGINE", c.script);
        EXPECT_FALSE (EngineJob::isInstalled()) << c.what;
        RecordingListener rec;
        EngineJob job (rec);
        startTranscription (job);
        ASSERT_TRUE (vdtest::runToEnd (job, rec)) << c.what;
        EXPECT_EQ (rec.events, juce::StringArray ("finished:failed:ENGINE NOT INSTALLED - run the installer"))
            << c.what;
    }
}

// The installation check does not look at the execute permission, so this failure appears only
// once the run is under way, and it reads like an engine that ended without a word.
TEST (EngineJob, InterpreterThatCannotBeExecutedEndsAsStopped)
{
    FakeEngine engine ("echo '{\"type\": \"done\"}'");
    engine.python().setExecutePermission (false);
    // Makes sure the run gets past the installation check; otherwise it would end with the other
    // message and test nothing new.
    ASSERT_TRUE (EngineJob::isInstalled());
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::runToEnd (job, rec));
    EXPECT_EQ (rec.events, juce::StringArray ("finished:failed:ENGINE STOPPED"));
}

// Lowers the process's own descriptor limit for the length of one run, so the limit has to be put
// back before anything else happens.
TEST (EngineJob, ChildThatCannotBeCreatedReportsCouldNotStart)
{
#if VARDELLO_SANITIZE
    GTEST_SKIP() << "the sanitizer runtime opens files of its own, which a table without a free descriptor denies";
#endif
    FakeEngine engine ("echo '{\"type\": \"done\"}'");
    RecordingListener rec;
    EngineJob job (rec);

    // No free descriptor: the pipe for the child's output cannot be made, so no child either.
    rlimit old{};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &old), 0);
    // POSIX hands out the lowest free number, so every number below this one is in use. With 7 as
    // the result, a limit of 7 allows only 0 to 6, all of them taken.
    int lowestFree = ::open ("/dev/null", O_RDONLY);
    ASSERT_GE (lowestFree, 0);
    ::close (lowestFree);
    // Copying keeps the hard limit as it was; lowering that too could make it impossible to raise
    // the soft limit again.
    rlimit tight = old;
    tight.rlim_cur = (rlim_t) lowestFree;
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &tight), 0);

    startTranscription (job);
    // The result is kept and checked later, because a failing ASSERT returns at once and would
    // leave the tight limit in place for the tests that follow.
    bool ended = vdtest::runToEnd (job, rec);
    setrlimit (RLIMIT_NOFILE, &old);

    ASSERT_TRUE (ended);
    EXPECT_EQ (rec.events, juce::StringArray ("finished:failed:COULD NOT START PYTHON"));
}

TEST (EngineJob, EveryMessageKindReachesTheListenerInOrder)
{
    FakeEngine engine (R"(
echo '{"type": "ready", "version": "0.4.0"}'
echo '{"type": "status", "msg": "LOADING MEDIUM MODEL"}'
echo '{"type": "progress", "done": 1, "total": 4}'
echo '{"type": "grid", "found": true, "bpm": 96.0, "downbeat": 0.25, "beats_per_bar": 3, "steady": false}'
echo '{"type": "note", "pitch": 60, "start": 0.0, "end": 0.5, "inst": "acoustic_piano", "loud": 0.8}'
echo '{"type": "note", "pitch": 36, "start": 0.5, "end": 0.6, "inst": "drums", "loud": 1.0}'
echo '{"type": "done", "notes": 2}'
)");
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::runToEnd (job, rec));

    // Status, progress, grid, at least one batch of notes and the end make five. The two notes may
    // travel in one batch or two, so the total can be five or six.
    ASSERT_GE (rec.events.size(), 5);
    EXPECT_EQ (rec.events[0], "status:LOADING MEDIUM MODEL");
    // The fraction is done divided by total: 1 / 4 = 0.25.
    EXPECT_EQ (rec.events[1], "progress:0.25");
    EXPECT_EQ (rec.events[2], "grid:96/0.25/3/found/unsteady");
    EXPECT_EQ (rec.events[rec.events.size() - 1], "finished:ok:");
    // Everything between the grid and the end must be notes, however many batches there were.
    for (int i = 3; i < rec.events.size() - 1; ++i)
        EXPECT_TRUE (rec.events[i].startsWith ("notes:")) << rec.events[i];

    // Joining the batches makes the checks below independent of where the timing happened to cut
    // them.
    std::vector<vd::Note> all;
    for (auto& b : rec.batches)
        all.insert (all.end(), b.begin(), b.end());
    ASSERT_EQ (all.size(), 2u);
    EXPECT_EQ (all[0].pitch, 60);
    EXPECT_EQ (all[0].inst, "acoustic_piano");
    EXPECT_DOUBLE_EQ (all[0].end, 0.5);
    EXPECT_FLOAT_EQ (all[0].loud, 0.8f);
    EXPECT_EQ (all[1].pitch, 36);
    EXPECT_EQ (all[1].inst, "drums");
    EXPECT_EQ (rec.offMessageThread, 0);
}

// Surrounding white space and a carriage return before the line feed do not spoil an object. Empty
// lines, plain text, a JSON array and an object of unknown type are passed over without an event
// and without ending the run.
TEST (EngineJob, CarriageReturnsBlanksAndJunkAroundObjects)
{
    // The raw strings leave the backslashes to the shell's printf, which turns them into the
    // control characters. The second literal begins with a line break, which separates the two
    // commands.
    FakeEngine engine (
        R"(printf '  {"type": "status", "msg": "A"}\r\n\n   \n\r\nnot json\n[1, 2]\n{"type": "mystery"}\n')"
        R"(
printf '\t{"type": "status", "msg": "B"} \r\n{"type": "done", "notes": 0}\r\n')");
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::runToEnd (job, rec));
    EXPECT_EQ (rec.events, juce::StringArray ({"status:A", "status:B", "finished:ok:"}));
}

TEST (EngineJob, ALineLongerThanAnyTheScriptWritesIsDroppedAndTheNextOnesRead)
{
    // Status lines of 2 MB, one ending the output's first burst and one split by a pause: each is
    // dropped whole (before, the text went to the screen however long), the lines around them stay.
    FakeEngine engine (R"(
printf '{"type": "status", "msg": "BEFORE"}\n{"type": "status", "msg": "'
head -c 2097152 /dev/zero | tr '\0' 'x'
printf '"}\n{"type": "status", "msg": "'
head -c 1048576 /dev/zero | tr '\0' 'y'
sleep 0.2
head -c 1048576 /dev/zero | tr '\0' 'y'
printf '"}\n{"type": "status", "msg": "AFTER"}\n{"type": "done", "notes": 0}\n'
)");
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::runToEnd (job, rec));
    // AFTER and the successful end show that reading resumes behind the line feed that closes a
    // dropped line, and that no remnant of the long text comes through as an event.
    EXPECT_EQ (rec.events, juce::StringArray ({"status:BEFORE", "status:AFTER", "finished:ok:"}));
}

// Each note carries its own index as its start time, so a lost, doubled or swapped line shows up
// as a mismatch at a definite position. A line is at least 81 bytes with its line feed, so 3000 of
// them exceed 240,000 bytes.
TEST (EngineJob, LinesSplitAcrossReadsArriveWholeAndInOrder)
{
    // A burst far larger than one pipe read, so lines straddle every read boundary, then one line
    // written in two halves with a pause between them.
    FakeEngine engine (R"(
i=0
while [ $i -lt 3000 ]; do
  echo "{\"type\": \"note\", \"pitch\": 40, \"start\": $i, \"end\": $((i + 1)), \"inst\": \"bass\", \"loud\": 0.5}"
  i=$((i + 1))
done
printf '{"type": "status", "ms'
sleep 0.2
printf 'g": "HALVES"}\n{"type": "done", "notes": 3000}\n'
)");
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::runToEnd (job, rec));

    std::vector<vd::Note> all;
    for (auto& b : rec.batches)
        all.insert (all.end(), b.begin(), b.end());
    // Checked before the loop, so that a wrong number of notes is reported as such.
    ASSERT_EQ (all.size(), 3000u);
    for (size_t i = 0; i < all.size(); ++i)
    {
        // An ASSERT, because one missing line shifts all later notes and would otherwise print
        // thousands of failures.
        ASSERT_DOUBLE_EQ (all[i].start, (double) i) << "note " << i;
        ASSERT_EQ (all[i].inst, "bass") << "note " << i;
    }
    // Searched for rather than indexed, since the number of note batches before it depends on
    // timing.
    EXPECT_TRUE (rec.events.contains ("status:HALVES"));
    EXPECT_EQ (rec.events[rec.events.size() - 1], "finished:ok:");
}

// A batch goes out when a line arrives and enough time has passed, or when the run ends; the pause
// alone sends nothing. With the 0.4 s pause well over 120 ms, the arrival of note 3 releases notes
// 2 and 3 together.
TEST (EngineJob, NotesWithin120MsWaitForTheNextLineOrTheEnd)
{
    // Notes 1 and 2 come together, note 3 a while later: note 2 cannot have gone out before
    // note 3 arrived (note 1 may have, when the batch clock was already old at its arrival).
    FakeEngine engine (R"(
echo '{"type": "note", "pitch": 61, "start": 0.0, "end": 0.5, "inst": "bass", "loud": 0.5}
{"type": "note", "pitch": 62, "start": 0.5, "end": 1.0, "inst": "bass", "loud": 0.5}'
sleep 0.4
echo '{"type": "note", "pitch": 63, "start": 1.0, "end": 1.5, "inst": "bass", "loud": 0.5}'
echo '{"type": "note", "pitch": 64, "start": 1.5, "end": 2.0, "inst": "bass", "loud": 0.5}'
echo '{"type": "done", "notes": 4}'
)");
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::runToEnd (job, rec));

    // The calls to back() further down need at least one batch.
    ASSERT_FALSE (rec.batches.empty());
    std::vector<int> all;
    // Two values of -1 would compare as equal, but the check of the full pitch list fails if
    // either note is missing.
    int batchOfNote2 = -1, batchOfNote3 = -1;
    for (size_t b = 0; b < rec.batches.size(); ++b)
        for (auto pitch : rec.pitchesOf (b))
        {
            all.push_back (pitch);
            if (pitch == 62)
                batchOfNote2 = (int) b;
            if (pitch == 63)
                batchOfNote3 = (int) b;
        }
    EXPECT_EQ (all, (std::vector<int>{61, 62, 63, 64}));
    EXPECT_EQ (batchOfNote2, batchOfNote3);
    // Note 4 came right after note 3: it waited for the end, and that last batch precedes the end.
    EXPECT_EQ (rec.batches.back().back().pitch, 64);
    EXPECT_EQ (rec.events[rec.events.size() - 1], "finished:ok:");
    // The batch has to come before the finished call, because a listener may take that call as the
    // sign that it has all the notes.
    EXPECT_TRUE (rec.events[rec.events.size() - 2].startsWith ("notes:"));
}

// Each pause of 0.3 s exceeds the batch interval, so each later note finds the interval already
// over when it arrives and need not wait for another line.
TEST (EngineJob, NotesSpreadOverTimeComeInSeveralBatches)
{
    FakeEngine engine (R"(
echo '{"type": "note", "pitch": 61, "start": 0.0, "end": 0.5, "inst": "bass", "loud": 0.5}'
sleep 0.3
echo '{"type": "note", "pitch": 62, "start": 0.5, "end": 1.0, "inst": "bass", "loud": 0.5}'
sleep 0.3
echo '{"type": "note", "pitch": 63, "start": 1.0, "end": 1.5, "inst": "bass", "loud": 0.5}'
sleep 0.3
echo '{"type": "done", "notes": 3}'
)");
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::runToEnd (job, rec));
    // Note 1 goes out alone or together with note 2, depending on the age of the batch clock when
    // it arrives. That gives {61}, {62}, {63} or {61, 62}, {63}.
    ASSERT_GE (rec.batches.size(), 2u);
    // Note 3 came long after the batch that carried note 2, so it went out on its own.
    EXPECT_EQ (rec.pitchesOf (rec.batches.size() - 1), std::vector<int>{63});
    EXPECT_EQ (rec.events[rec.events.size() - 1], "finished:ok:");
}

TEST (EngineJob, ArgumentVector)
{
    FakeEngine engine ("echo '{\"type\": \"done\", \"notes\": 0}'");
    const auto py = engine.python().getFullPathName(), script = engine.script().getFullPathName();
    const auto audio = audioFile.getFullPathName();
    struct Case
    {
        const char* what;
        juce::String model;
        bool tempoOnly;
        juce::StringArray expected;
    };
    // The Python option -u turns off output buffering, so that lines reach the runner as they are
    // printed rather than in large blocks.
    const Case cases[] = {
        {"transcription", "medium", false, {py, "-u", script, "--audio", audio, "--model", "medium"}},
        {"large model", "large", false, {py, "-u", script, "--audio", audio, "--model", "large"}},
        {"tempo only", "", true, {py, "-u", script, "--audio", audio, "--model", "--tempo"}},
    };
    for (auto& c : cases)
    {
        // Without this, a case whose engine never ran could pass on the arguments left by the case
        // before it.
        engine.file ("args.txt").deleteFile();
        RecordingListener rec;
        EngineJob job (rec);
        job.start (audioFile, c.model, {}, c.tempoOnly);
        ASSERT_TRUE (vdtest::runToEnd (job, rec)) << c.what;
        EXPECT_EQ (rec.events, juce::StringArray ("finished:ok:")) << c.what;
        EXPECT_EQ (engine.recordedArguments(), c.expected) << c.what;
    }
}

// The first script ends in a long sleep, so the stop is sure to meet a living engine, with an
// error already printed that would become the reason if the stop were treated as a normal end.
TEST (EngineJob, StopInMidRunDeliversNothingAndANewStartOnlyItsOwn)
{
    FakeEngine engine (R"(
echo '{"type": "status", "msg": "FIRST"}'
echo '{"type": "note", "pitch": 61, "start": 0.0, "end": 0.5, "inst": "bass", "loud": 0.5}'
echo '{"type": "error", "msg": "SHOULD NOT BE SEEN"}'
exec sleep 30
)");
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return rec.events.contains ("status:FIRST"); }));
    job.stop();
    // Stop waits for the run thread, so nothing from the first run can be produced after this
    // point.
    EXPECT_FALSE (job.isThreadRunning());
    // A snapshot instead of a fixed list, because the note may or may not have been delivered by
    // now. No messages are pumped between the stop and this line.
    auto seenBeforeStop = rec.events;

    // The same job object is reused, and the second start picks up the new script.
    engine.setEngine (R"(echo '{"type": "status", "msg": "SECOND"}'; echo '{"type": "done", "notes": 0}')");
    startTranscription (job);
    ASSERT_TRUE (vdtest::runToEnd (job, rec));

    juce::StringArray expected (seenBeforeStop);
    expected.addArray ({"status:SECOND", "finished:ok:"});
    // Calls of the first run still waiting in the message queue would be handled while the second
    // run is pumped, and would show up here as extra events.
    EXPECT_EQ (rec.events, expected);
}

TEST (EngineJob, StartFollowedAtOnceByStopDeliversNothing)
{
    // The stop usually comes before the run thread has begun, which is where a stale final call
    // slipped through; many tries make that window likely to be hit.
    FakeEngine engine (R"(echo '{"type": "status", "msg": "UP"}'; echo '{"type": "done", "notes": 0}')");
    const auto missing = engine.file ("missing").getFullPathName().toStdString();
    struct Case
    {
        const char* what;
        std::optional<std::string> python;
    };
    // Both ways to a final call are tried: one through a child process, the other through the
    // failed installation check, which needs no child.
    const Case cases[] = {
        {"engine installed", engine.python().getFullPathName().toStdString()},
        {"engine not installed", missing},
    };
    for (auto& c : cases)
    {
        vdtest::ScopedEnv python ("VD_PYTHON", c.python);
        RecordingListener rec;
        EngineJob job (rec);
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            startTranscription (job);
            job.stop();
        }
        // The loop pumps no messages, so a stale call would still be queued here; without
        // draining, the list would be empty for the wrong reason.
        vdtest::drainMessages();
        EXPECT_TRUE (rec.events.isEmpty()) << c.what << ": " << rec.events.joinIntoString (" | ");
    }
}

// Covers a job that was never started: stop must return and must not report an end for a run that
// did not exist.
TEST (EngineJob, StopWhenIdleDoesNothing)
{
    RecordingListener rec;
    EngineJob job (rec);
    job.stop();
    vdtest::drainMessages();
    EXPECT_TRUE (rec.events.isEmpty());
}

TEST (EngineJob, TwoStartsInARowLeaveExactlyOneChild)
{
    // The script appends its pid and then becomes the sleep through exec, which keeps the pid. The
    // file therefore lists the processes to look for, in the order they came up.
    FakeEngine engine (R"(
echo $$ >> "$DIR/pids"
echo '{"type": "status", "msg": "UP"}'
exec sleep 30
)");
    RecordingListener rec;
    EngineJob job (rec);
    const auto pids = engine.file ("pids");

    // The first child is surely running before the second start.
    startTranscription (job);
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return pidsIn (pids).size() == 1; }));
    startTranscription (job);
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return pidsIn (pids).size() == 2; }));
    auto first = pidsIn (pids)[0].getIntValue(), second = pidsIn (pids)[1].getIntValue();
    // Checked at once, without polling: the second start may not return before the first child is
    // gone.
    EXPECT_TRUE (processGone (first));
    EXPECT_FALSE (processGone (second));

    // Back to back, without waiting: whatever children came up, only the last one lives.
    startTranscription (job);
    // This start may end the previous child before it has written its pid, so the file can hold
    // three or four entries and the number cannot be used as a condition.
    startTranscription (job);
    // Each start ends the run before it (its child killed and reaped) before it returns, so any
    // pid still alive in the file belongs to the last start.
    ASSERT_TRUE (vdtest::pumpUntil (
        [&]
        {
            auto all = pidsIn (pids);
            int alive = 0;
            for (auto& p : all)
                alive += processGone (p.getIntValue()) ? 0 : 1;
            // With one process alive the list cannot be empty, so the index is valid; the order of
            // the two conditions matters.
            return alive == 1 && ! processGone (all[all.size() - 1].getIntValue());
        }));
    EXPECT_TRUE (processGone (second));

    job.stop();
    for (auto& p : pidsIn (pids))
        EXPECT_TRUE (vdtest::pumpUntil ([&] { return processGone (p.getIntValue()); }, 5000)) << p;
}

// The background sleep inherits the script's output, so the pipe stays open for up to 30 seconds
// even when the script itself is dead. A stop that waited for the end of the output would hang
// that long.
TEST (EngineJob, GrandchildHoldingThePipeDoesNotKeepAStoppedRunWaiting)
{
    FakeEngine engine (R"(
sleep 30 &
echo $! > "$DIR/grandchild"
echo '{"type": "status", "msg": "UP"}'
wait
)");
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return rec.events.contains ("status:UP"); }));
    // The script writes this file before it prints the status line, so having seen UP guarantees
    // that the pid is there.
    auto grandchild = readPid (engine.file ("grandchild"));
    ASSERT_GT (grandchild, 0);
    EXPECT_FALSE (processGone (grandchild));

    job.stop();
    EXPECT_FALSE (job.isThreadRunning());
    // Stopping must reach the grandchild too, not just the direct child. It is not the runner's
    // own child, so its disappearance is polled for.
    EXPECT_TRUE (vdtest::pumpUntil ([&] { return processGone (grandchild); }, 5000));
    vdtest::drainMessages();
    EXPECT_EQ (rec.events, juce::StringArray ("status:UP"));
}

// The listener outlives the job here, so a call that slipped through after the destruction would
// be recorded and not lost.
TEST (EngineJob, DestroyingARunningJobKillsItsChildAndDropsItsCalls)
{
    FakeEngine engine (R"(
echo $$ > "$DIR/pid"
echo '{"type": "status", "msg": "UP"}'
echo '{"type": "note", "pitch": 61, "start": 0.0, "end": 0.5, "inst": "bass", "loud": 0.5}'
exec sleep 30
)");
    RecordingListener rec;
    auto job = std::make_unique<EngineJob> (rec);
    startTranscription (*job);
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return rec.events.contains ("status:UP"); }));
    auto pid = readPid (engine.file ("pid"));
    // Destroys the job without a stop beforehand, so the destructor alone has to end the run.
    job.reset();
    EXPECT_TRUE (vdtest::pumpUntil ([&] { return processGone (pid); }, 5000));
    vdtest::drainMessages();
    // The note printed after the status must not arrive either, whether it was waiting in a batch
    // or in the message queue.
    EXPECT_EQ (rec.events, juce::StringArray ("status:UP"));
}

TEST (EngineJob, DestroyedOnAnotherThreadWhileACallIsDeliveredWaitsForThatCall)
{
    // A host closing a plug-in on its own thread while the message thread is inside one of the
    // runner's calls: the owner, listener and runner together, must not go before the call ends.
    struct Shared
    {
        std::atomic<bool> inCall { false };
        std::atomic<bool> ownerGone { false };
        std::atomic<bool> ownerWentDuringTheCall { false };
    };
    // Replaces the recording of the final call, so this test cannot wait for a finished event and
    // watches the shared flags instead.
    struct SlowListener : RecordingListener
    {
        void engineFinished (bool, const juce::String&) override
        {
            auto s = shared;  // the listener itself may not be touched once its owner is gone
            s->inCall = true;
            // Leaves the host thread, which polls every millisecond, ample time to finish the
            // destruction inside this call if nothing holds it back.
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            if (s->ownerGone)
                s->ownerWentDuringTheCall = true;
        }
        std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    };
    // Members are destroyed in reverse order, so the job goes before the listener it refers to.
    // Swapping them would leave the job with a dead listener during its own destruction.
    struct Owner
    {
        SlowListener listener;
        EngineJob job { listener };
    };

    FakeEngine engine (R"(echo '{"type": "done", "notes": 0}')");
    auto owner = std::make_unique<Owner>();
    auto shared = owner->listener.shared;
    startTranscription (owner->job);
    std::thread host (
        [&]
        {
            // The destruction starts only when the call is known to be running, so the overlap
            // does not depend on luck.
            while (! shared->inCall)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            owner.reset();
            shared->ownerGone = true;
        });
    // This thread has to keep pumping, since the final call is delivered on it. An EXPECT is used
    // because returning early would destroy a thread that was not joined, which terminates the
    // program.
    EXPECT_TRUE (vdtest::pumpUntil ([&] { return shared->ownerGone.load(); }, 10000));
    host.join();
    EXPECT_FALSE (shared->ownerWentDuringTheCall);
}

TEST (EngineJob, AStoppedEngineLeavesNoPiecesAndTouchesNoOtherEnginesPieces)
{
    // The runner kills the engine's process group, so the script's own clean-up never runs.
    vdtest::TempDir tmp { "vd pieces test" };
    vdtest::ScopedEnv env;
    // Set before the start, because the child takes its environment from this process.
    env.set ("TMPDIR", tmp.path().getFullPathName());
    // Named with the test's own pid, which is alive but is not the engine's. A clean-up that went
    // by the name pattern alone would delete it.
    auto other = tmp.child ("Vardello_head_" + juce::String ((int) ::getpid()) + ".wav");  // a running engine's
    ASSERT_TRUE (other.replaceWithText ("still in use"));
    FakeEngine engine (R"(
for kind in head body tail; do printf 'RIFF' > "$TMPDIR/Vardello_${kind}_$$.wav"; done
echo '{"type": "status", "msg": "WRITTEN"}'
exec sleep 30
)");
    RecordingListener rec;
    EngineJob job (rec);
    startTranscription (job);
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return rec.events.contains ("status:WRITTEN"); }));
    auto pieces = tmp.path().findChildFiles (juce::File::findFiles, false, "Vardello_*_*.wav");
    // Three pieces from the script and the one made above.
    ASSERT_EQ (pieces.size(), 4);
    job.stop();
    EXPECT_FALSE (job.isThreadRunning());
    // Looked up right after the stop, without pumping or waiting, so the pieces must be gone by
    // the time stop returns.
    pieces = tmp.path().findChildFiles (juce::File::findFiles, false, "Vardello_*_*.wav");
    ASSERT_EQ (pieces.size(), 1);
    EXPECT_EQ (pieces[0], other);
    EXPECT_EQ (other.loadFileAsString(), "still in use");
}
