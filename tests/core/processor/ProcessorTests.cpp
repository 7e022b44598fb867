/*
 * Drives a VardelloProcessor the way a host does: it reads a fresh instance's document, buses and
 * parameter table, converts values to text and back, and checks what destruction leaves behind.
 * Parameter changes take effect through JUCE's message queue, so those tests drain what is queued,
 * make their changes, drain again and only then compare. The field version acts as the count of
 * rebuilds and is compared with a value taken shortly before. The destruction tests work on real
 * files in the temp folder and on a scripted child process that stands in for the engine.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <thread>

#include "core/processor/PluginProcessor.h"
#include "tests/AllocationCounter.h"
#include "tests/FakeEngine.h"
#include "tests/JucePrinters.h"
#include "tests/TestHelpers.h"

namespace
{
// An unknown id throws instead of returning null, so a mistyped id ends the test with its name in
// the message and callers can use the reference unchecked.
juce::RangedAudioParameter& parameter (VardelloProcessor& p, const juce::String& id)
{
    auto* param = p.apvts.getParameter (id);
    if (param == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *param;
}

// getText expects a normalised value, so the plain one is converted first: 37 on the 0 to 100
// range of quantize goes in as 0.37. The 100 is the longest text allowed, far above the lengths
// expected here.
juce::String textAt (VardelloProcessor& p, const juce::String& id, float value)
{
    auto& param = parameter (p, id);
    return param.getText (param.convertTo0to1 (value), 100);
}

const juce::StringArray onOff{"OFF", "ON"};
} // namespace

TEST (Processor, FreshInstanceReportsItsIdentity)
{
    VardelloProcessor p;
    EXPECT_EQ (p.getName(), "Vardello");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    // Index 3 lies past the only program, and asking for it must still give an empty name.
    EXPECT_EQ (p.getProgramName (3), "");
    EXPECT_EQ (p.apvts.state.getType().toString(), "Vardello");
}

TEST (Processor, FreshDocumentIsEmpty)
{
    VardelloProcessor p;
    EXPECT_TRUE (p.notes.empty());
    EXPECT_DOUBLE_EQ (p.grid.bpm, 120.0);
    EXPECT_DOUBLE_EQ (p.grid.downbeat, 0.0);
    EXPECT_EQ (p.grid.beatsPerBar, 4);
    EXPECT_FALSE (p.grid.found);
    EXPECT_TRUE (p.grid.steady);
    EXPECT_EQ (p.samplePath, "");
    EXPECT_EQ (p.sampleBuffer, nullptr);
    EXPECT_EQ (p.sampleRate, 0.0);
    EXPECT_EQ (p.sampleLength, 0);
    EXPECT_EQ (p.jobFile, juce::File());
    EXPECT_FALSE (p.transcribing);
    EXPECT_EQ (p.progress, 0.0f);
    EXPECT_EQ (p.status, "");
    EXPECT_EQ (p.errorText, "");
    // Construction alone must not count as a rebuild.
    EXPECT_EQ (p.version.load(), 0);
    EXPECT_EQ (p.bpmFrom, 0);
    EXPECT_FALSE (p.detectingTempo);
    EXPECT_FALSE (p.askTempo);
    EXPECT_EQ (p.hostBpm.load(), 0.0);
    EXPECT_FALSE (p.job.isThreadRunning());
    EXPECT_FALSE (p.tempoJob.isThreadRunning());
}

TEST (Processor, BusesAreStereoInputAndOutput)
{
    VardelloProcessor p;
    // The counts are asserted, not just expected, because the lines below dereference bus 0 of
    // each direction.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
}

// The position in the table matters as much as the content, since row i is compared with the
// processor's parameter i. Adding, removing or moving a parameter needs the same change here.
TEST (Processor, ParameterLayoutInHostOrder)
{
    struct Expected
    {
        const char* id;
        const char* name;
        char kind; // c choice, f float, i integer
        // These are plain units, not normalised ones; def is the default in the same units.
        float lo, hi, step, def;
        juce::StringArray choices;
    };
    const juce::StringArray grids{"1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32"};
    const Expected expected[] = {
        {"model", "Model", 'c', 0, 2, 1, 1, {"SMALL", "MEDIUM", "LARGE"}},
        {"fam0", "Only keys", 'c', 0, 1, 1, 0, onOff},
        {"fam1", "Only guitar", 'c', 0, 1, 1, 0, onOff},
        {"fam2", "Only bass", 'c', 0, 1, 1, 0, onOff},
        {"fam3", "Only drums", 'c', 0, 1, 1, 0, onOff},
        {"fam4", "Only synth", 'c', 0, 1, 1, 0, onOff},
        {"fam5", "Only strings", 'c', 0, 1, 1, 0, onOff},
        {"fam6", "Only winds", 'c', 0, 1, 1, 0, onOff},
        {"fam7", "Only voice", 'c', 0, 1, 1, 0, onOff},
        {"quantize", "Quantize", 'f', 0, 100, 1, 0, {}},
        {"grid", "Grid", 'c', 0, 5, 1, 3, grids},
        {"minLen", "Min length", 'f', 0, 250, 1, 30, {}},
        {"legato", "Legato", 'f', 0, 1, 0.01f, 0, {}},
        {"dynamics", "Dynamics", 'f', 0, 100, 1, 70, {}},
        {"transpose", "Transpose", 'i', -24, 24, 1, 0, {}},
        {"play", "Preview", 'c', 0, 1, 1, 0, onOff},
        {"mix", "Audio / MIDI", 'f', -100, 100, 1, 0, {}},
        {"volume", "Preview volume", 'f', -36, 6, 0.1f, -6, {}},
    };

    VardelloProcessor p;
    auto& params = p.getParameters();
    // Asserted first, because the loop indexes the processor's list with the table's row numbers.
    ASSERT_EQ ((size_t) params.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        auto& e = expected[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (param, nullptr) << e.id;
        EXPECT_EQ (param->getParameterID(), e.id) << i;
        EXPECT_EQ (param->getName (100), e.name) << e.id;
        EXPECT_EQ (param->getLabel(), "") << e.id;
        EXPECT_EQ (param->getVersionHint(), 1) << e.id;

        auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.lo) << e.id;
        EXPECT_FLOAT_EQ (range.end, e.hi) << e.id;
        EXPECT_FLOAT_EQ (range.interval, e.step) << e.id;
        // A skew of 1 keeps the mapping linear, which the hand-computed normalised values further
        // down rely on.
        EXPECT_FLOAT_EQ (range.skew, 1.0f) << e.id;
        // Default and current value are both held as 0 to 1 and converted back for the comparison:
        // transpose 0 in -24 to 24 is held as 0.5. On a fresh instance the two must agree.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), e.def) << e.id;
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValue()), e.def) << e.id;

        switch (e.kind)
        {
        case 'c':
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param);
            // Asserted, as the choices are read through this pointer on the next line.
            ASSERT_NE (choice, nullptr) << e.id;
            EXPECT_EQ (choice->choices, e.choices) << e.id;
            break;
        }
        case 'i':
            EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (param), nullptr) << e.id;
            break;
        default:
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (param), nullptr) << e.id;
        }
    }
}

// The rows cover both ends of the ranges and the values with a text of their own: legato 0 reads
// OFF, mix 0 reads BOTH, and transpose shows a plus sign above zero but none at zero. For mix the
// sign picks the word and the number is the distance from the middle, so -40 gives AUDIO 40.
TEST (Processor, ValueTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {"quantize", 0, "0 %"},
        {"quantize", 100, "100 %"},
        {"quantize", 37, "37 %"},
        {"dynamics", 70, "70 %"},
        {"dynamics", 0, "0 %"},
        {"minLen", 30, "30 ms"},
        {"minLen", 0, "0 ms"},
        {"minLen", 250, "250 ms"},
        {"legato", 0, "OFF"},
        {"legato", 1, "1.00 beat"},
        {"legato", 0.25f, "0.25 beat"},
        {"legato", 0.5f, "0.50 beat"},
        {"transpose", 12, "+12 st"},
        {"transpose", -24, "-24 st"},
        {"transpose", 5, "+5 st"},
        {"transpose", 0, "0 st"},
        {"transpose", -3, "-3 st"},
        {"transpose", 24, "+24 st"},
        {"mix", -100, "AUDIO 100"},
        {"mix", 0, "BOTH"},
        {"mix", -40, "AUDIO 40"},
        {"mix", 100, "MIDI 100"},
        {"mix", 1, "MIDI 1"},
        {"volume", -36, "-36.0 dB"},
        {"volume", 6, "6.0 dB"},
        {"volume", -6, "-6.0 dB"},
        {"volume", 0, "0.0 dB"},
        {"volume", -12.5f, "-12.5 dB"},
        {"model", 0, "SMALL"},
        {"model", 1, "MEDIUM"},
        {"model", 2, "LARGE"},
        {"grid", 0, "1/4"},
        {"grid", 1, "1/8"},
        {"grid", 2, "1/8T"},
        {"grid", 3, "1/16"},
        {"grid", 4, "1/16T"},
        {"grid", 5, "1/32"},
        {"fam0", 0, "OFF"},
        {"fam7", 1, "ON"},
        {"play", 0, "OFF"},
        {"play", 1, "ON"},
    };
    VardelloProcessor p;
    for (auto& c : cases)
        EXPECT_EQ (textAt (p, c.id, c.value), c.text) << c.id << " " << c.value;
}

// A unit after the number is ignored, and a number outside the range ends at the nearer limit
// instead of being refused.
TEST (Processor, TextsAHostHandsOverReadAsNumbersWithinTheRange)
{
    struct Case
    {
        const char* id;
        const char* text;
        // For volume, -15 lies 21 above the lower end of a span of 42, hence 0.5; for minLen, 125
        // of 250 gives the same.
        float normalised;
    };
    // Hand-computed: quantize and dynamics 0..100, minLen 0..250, volume -36..6.
    const Case cases[] = {
        {"quantize", "50", 0.5f},
        {"quantize", "37 %", 0.37f},
        {"minLen", "125 ms", 0.5f},
        {"volume", "-15", 0.5f},
        {"dynamics", "1e39", 1.0f},
        // Exponents no int holds, which overflowed the framework's reader of decimal text.
        {"quantize", "1e99999999999", 1.0f},
        {"volume", "-1e99999999999", 0.0f},
        {"minLen", "1e-99999999999", 0.0f},
    };
    VardelloProcessor p;
    for (auto& c : cases)
        EXPECT_FLOAT_EQ (parameter (p, c.id).getValueForText (c.text), c.normalised) << c.id << " " << c.text;
}

// The accepted layouts have a mono or stereo output and an input that is either disabled or equal
// to the output. The channel sets themselves count, not the number of channels: two discrete
// channels are refused where stereo is accepted.
TEST (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set in, out;
        bool supported;
    };
    const Case cases[] = {
        {"stereo in, stereo out", Set::stereo(), Set::stereo(), true},
        {"mono in, mono out", Set::mono(), Set::mono(), true},
        {"no input, stereo out", Set::disabled(), Set::stereo(), true},
        {"no input, mono out", Set::disabled(), Set::mono(), true},
        {"mono in, stereo out", Set::mono(), Set::stereo(), false},
        {"stereo in, mono out", Set::stereo(), Set::mono(), false},
        {"5.1 out", Set::disabled(), Set::create5point1(), false},
        {"5.1 in and out", Set::create5point1(), Set::create5point1(), false},
        {"quadraphonic out", Set::quadraphonic(), Set::quadraphonic(), false},
        {"no output", Set::stereo(), Set::disabled(), false},
        {"two discrete channels out", Set::disabled(), Set::discreteChannels (2), false},
        {"stereo in, two discrete out", Set::stereo(), Set::discreteChannels (2), false},
    };
    VardelloProcessor p;
    for (auto& c : cases)
    {
        // The layout is only asked about and never applied, so one processor serves all rows.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.supported) << c.what;
    }
}

// Each listed parameter gets three changes in a row and must raise version by exactly one, so the
// changes have to be gathered until the message queue runs.
TEST (Processor, ShapingChangesRebuildOncePerBurst)
{
    juce::StringArray listened{"quantize", "grid", "minLen", "legato", "dynamics", "transpose"};
    for (int f = 0; f < 8; ++f)
        listened.add ("fam" + juce::String (f));

    VardelloProcessor p;
    // Anything still queued from construction is delivered here, so it cannot be counted as a
    // rebuild of the first parameter.
    vdtest::drainMessages();
    for (auto& id : listened)
    {
        auto before = p.version.load();
        auto& param = parameter (p, id);
        // No default of these parameters sits at the top of its range, so all three steps are real
        // changes.
        for (float v : {1.0f, 0.0f, 1.0f})
            param.setValueNotifyingHost (v);
        vdtest::drainMessages();
        EXPECT_EQ (p.version.load(), before + 1) << id;
    }

    // Changes from another thread (host automation) collapse the same way.
    auto before = p.version.load();
    std::thread automation (
        [&p]
        {
            for (int i = 0; i < 50; ++i)
                parameter (p, "quantize").setValueNotifyingHost ((float) (i % 10) / 10.0f);
        });
    // Joining before draining puts all 50 changes ahead of the next message delivery. Draining
    // while the thread still ran could rightly give more than one rebuild.
    automation.join();
    vdtest::drainMessages();
    EXPECT_EQ (p.version.load(), before + 1);
}

TEST (Processor, AutomationOnTheAudioThreadAllocatesNothing)
{
    if (! vdtest::AllocationCount::available)
        GTEST_SKIP() << "the sanitizer runtime keeps its own operator new";
    VardelloProcessor p;
    // Looked up before the counting begins, because building the id string allocates.
    auto& quantize = parameter (p, "quantize");
    // One change first, so the framework's message queue has its storage.
    quantize.setValueNotifyingHost (0.5f);
    vdtest::drainMessages();

    // A host automating a shaping parameter calls the listeners on its audio thread.
    long made = -1;
    std::thread audio (
        [&]
        {
            // Counting starts inside the thread and is read before the thread ends, which leaves
            // the cost of creating the thread out of the result.
            vdtest::AllocationCount count;
            for (int i = 0; i < 20; ++i)
            {
                quantize.setValue ((float) (i % 10) / 10.0f);
                quantize.sendValueChangedMessageToListeners (quantize.getValue());
            }
            // made starts at -1, so a 0 can only come from here and shows that the loop ran to its
            // end.
            made = count.made();
        });
    audio.join();
    EXPECT_EQ (made, 0);

    // version is read after the changes but before the queue runs, so the step of one below also
    // shows that the rebuild did not happen on the audio thread.
    auto before = p.version.load();
    vdtest::drainMessages();
    EXPECT_EQ (p.version.load(), before + 1);  // and the rebuild still comes, once
}

// The counterpart to the burst test: these four parameters do not shape the notes, and changing
// them must leave version alone even after the queue has run.
TEST (Processor, ModelAndPreviewChangesDoNotRebuild)
{
    VardelloProcessor p;
    vdtest::drainMessages();
    auto before = p.version.load();
    for (auto* id : {"model", "play", "mix", "volume"})
        for (float v : {1.0f, 0.0f, 0.5f})
            parameter (p, id).setValueNotifyingHost (v);
    vdtest::drainMessages();
    EXPECT_EQ (p.version.load(), before);
}

TEST (Processor, InstancesDrawDifferentIds)
{
    // Lower-case hex of at most 16 digits, as many as 64 bits need, with no leading zero unless
    // the id is just 0.
    const std::regex lowerHex ("^(0|[1-9a-f][0-9a-f]{0,15})$");
    VardelloProcessor a, b;
    EXPECT_TRUE (std::regex_match (a.instanceId.toStdString(), lowerHex)) << a.instanceId;
    EXPECT_TRUE (std::regex_match (b.instanceId.toStdString(), lowerHex)) << b.instanceId;
    EXPECT_NE (a.instanceId, b.instanceId);
    // The id is part of the file name, which keeps two instances in one host from writing to the
    // same temp file.
    EXPECT_NE (a.tempFile ("tempo"), b.tempFile ("tempo"));
    EXPECT_EQ (a.tempFile ("in").getFileName(), "Vardello_in_" + a.instanceId + ".wav");
}

TEST (Processor, DestructionDeletesOnlyItsOwnFiles)
{
    auto tempRoot = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto a = std::make_unique<VardelloProcessor>();
    auto b = std::make_unique<VardelloProcessor>();

    // Lists two temp files and one file in the instance's drag folder, Vardello/<instanceId> under
    // the temp folder. The folder comes from the last entry, so the order matters to the code
    // below.
    auto filesOf = [&] (VardelloProcessor& p)
    {
        auto drag = tempRoot.getChildFile ("Vardello").getChildFile (p.instanceId);
        return std::vector<juce::File>{p.tempFile ("tempo"), p.tempFile ("in"), drag.getChildFile ("song.mid")};
    };
    for (auto* p : {a.get(), b.get()})
    {
        for (auto& f : filesOf (*p))
        {
            f.getParentDirectory().createDirectory();
            ASSERT_TRUE (f.replaceWithText ("x"));
        }
        p->jobFile = p->tempFile ("in");
    }
    // The paths are collected while the processor is alive, since filesOf reads its instanceId.
    auto aFiles = filesOf (*a);
    auto aDragFolder = aFiles[2].getParentDirectory();

    // b is still alive here, so its files must outlast the destruction of a, although both share
    // the parent folder Vardello.
    a.reset();
    for (auto& f : aFiles)
        EXPECT_FALSE (f.exists()) << f.getFullPathName();
    EXPECT_FALSE (aDragFolder.exists());
    auto bFiles = filesOf (*b);
    for (auto& f : bFiles)
        EXPECT_TRUE (f.existsAsFile()) << f.getFullPathName();

    b.reset();
    for (auto& f : bFiles)
        EXPECT_FALSE (f.exists()) << f.getFullPathName();
}

TEST (Processor, DestructionWhileTranscribingKillsTheChild)
{
    // The shell writes its own pid and then replaces itself with sleep through exec, so the pid in
    // the file is that of the process to be killed. The 30 seconds keep it from ending by itself
    // during the test.
    vdtest::FakeEngine engine (R"(
echo $$ > "$DIR/pid"
echo '{"type": "status", "msg": "TRANSCRIBING"}'
exec sleep 30
)");
    auto p = std::make_unique<VardelloProcessor>();
    p->job.start (juce::File ("/tmp/nothing.wav"), "medium", {}, false);
    // Waits for content and not just for the file, because the shell creates the file before echo
    // has written to it.
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return engine.file ("pid").loadFileAsString().trim().isNotEmpty(); }));
    auto pid = engine.file ("pid").loadFileAsString().trim().getIntValue();
    // A pid of 0 would make the kill below address the test's own process group.
    ASSERT_GT (pid, 0);

    p.reset();
    // The child was reaped by the runner before the processor went, so the pid is gone at once.
    EXPECT_NE (::kill (pid, 0), 0);
    // Delivers what the job may have queued before the processor went; such calls must cope with
    // its absence.
    vdtest::drainMessages();
}
