/*
 * Checks that a project survives the trip through getStateInformation and setStateInformation, and
 * that odd or damaged states do no harm to the open one. States come either from a live processor
 * or from XML text wrapped by hand, and go back in through the call a host would use. The test's
 * own thread is the message thread. A restore called there has taken effect on return, whereas one
 * called from another thread sets the parameters at once and leaves sample, notes and tempo to a
 * posted message, so those tests pump messages before they look. In between, a save must answer
 * with the state handed over.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "tests/AudioFiles.h"
#include "tests/ScopedEnv.h"

#include <cstdlib>
#include <thread>

using vdtest::TempDir;

namespace
{
// Lets a test call the engine's callbacks directly, with no child process. The C-style cast is
// needed if the base is not accessible from outside, as static_cast would then refuse.
EngineJob::Listener& transcriptionListener (VardelloProcessor& p) { return (EngineJob::Listener&) p; }

juce::MemoryBlock stateOf (VardelloProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// Runs on the calling thread, which decides whether the document is restored at once or by a
// posted message.
void restore (VardelloProcessor& p, const juce::MemoryBlock& m) { p.setStateInformation (m.getData(), (int) m.getSize()); }

/** A state blob in the framework's binary XML form, built by hand from XML text. */
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    // xmlText must be well-formed, because the parsed element is dereferenced below without a
    // check.
    juce::MemoryBlock m;
    auto xml = juce::parseXML (xmlText);
    juce::AudioProcessor::copyXmlToBinary (*xml, m);
    return m;
}

// Gives each test a folder of its own with two copies of a one second tone of 8000 samples. They
// differ only in name, and one name carries a tempo.
class State : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so the tests can take the
        // files for granted.
        ASSERT_TRUE (vdtest::makeTone (files.child ("plain.wav"), 8000, 1.0, "440"));
        files.child ("plain.wav").copyFileTo (files.child ("Loop 96 BPM.wav"));
    }
    juce::String path (const char* name) { return files.child (name).getFullPathName(); }

    // Must stay ahead of noEngine, whose initialiser uses the path. Destruction runs the other way
    // round, so the variable is put back before the folder goes.
    TempDir files;
    vdtest::ScopedEnv noEngine { "VD_SUPPORT_DIR", files.path().getFullPathName() };
};
} // namespace

// Takes the blob apart by hand: four bytes of magic, four of length, the XML text and a closing
// zero byte.
TEST_F (State, WrapperIsTheFrameworksBinaryXml)
{
    VardelloProcessor p;
    auto m = stateOf (p);
    auto* bytes = static_cast<const unsigned char*> (m.getData());
    // Eight header bytes and the terminator make nine, so anything longer holds some text, and the
    // fixed offsets below stay inside the block.
    ASSERT_GT (m.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length is little-endian whatever the machine: bytes 2C 01 00 00 would read as 300.
    auto length = (juce::uint32) bytes[4] | (juce::uint32) bytes[5] << 8 | (juce::uint32) bytes[6] << 16
                  | (juce::uint32) bytes[7] << 24;
    EXPECT_EQ (length, m.getSize() - 9);
    EXPECT_EQ (bytes[m.getSize() - 1], 0);
    auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    EXPECT_FALSE (text.containsChar ('\n'));
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Vardello");
    juce::StringArray ids;
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        ids.add (param->getStringAttribute ("id"));
    // All 18 parameters of the layout must be saved, including those still at their defaults.
    EXPECT_EQ (ids.size(), 18);
    for (auto* id : { "model", "fam0", "fam7", "quantize", "grid", "minLen", "legato", "dynamics", "transpose", "play",
                      "mix", "volume" })
        EXPECT_TRUE (ids.contains (id)) << id;
}

TEST_F (State, RoundTripIntoAFreshInstance)
{
    VardelloProcessor a;
    ASSERT_TRUE (a.loadSample (files.child ("plain.wav"), true));
    // Set by hand, as no job was started, before the callbacks that a running job would make.
    a.transcribing = true;
    auto& l = transcriptionListener (a);
    // The values are tempo, downbeat, beats per bar, found and steady. None of the first three
    // equals a fresh grid's, so a default cannot pass for a restored value.
    l.engineGrid ({ 101.5, 0.125, 3, true, true });
    std::vector<vd::Note> batch (3);
    const int pitches[] = { 60, 38, 72 };
    const char* insts[] = { "acoustic_piano", "drums", "violin" };
    for (int i = 0; i < 3; ++i)
    {
        batch[(size_t) i].pitch = pitches[i];
        // More decimals than the saved text keeps, so the rounding shows: 0.123456 may come back
        // as 0.1235, which is within the tolerance of 0.00005. The notes all end by 0.9 s, inside
        // the sample, so none is shortened on restore.
        batch[(size_t) i].start = 0.123456 * (i + 1);
        batch[(size_t) i].end = 0.5 + 0.2 * i;
        batch[(size_t) i].inst = insts[i];
        batch[(size_t) i].loud = 0.1234f * (float) (i + 1);
    }
    l.engineNotes (batch);
    l.engineFinished (true, "");
    // A property that belongs to the UI element and not to the document fields; it has to travel
    // with the rest.
    a.apvts.state.getChildWithName ("UI").setProperty ("crtW", 1200, nullptr);
    a.apvts.getParameter ("quantize")->setValueNotifyingHost (0.25f);

    VardelloProcessor b;
    restore (b, stateOf (a));
    EXPECT_EQ (b.samplePath, path ("plain.wav"));
    EXPECT_EQ (b.sampleLength, 8000);
    ASSERT_EQ (b.notes.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (b.notes[i].pitch, batch[i].pitch);
        EXPECT_NEAR (b.notes[i].start, batch[i].start, 0.00005);
        EXPECT_NEAR (b.notes[i].end, batch[i].end, 0.00005);
        EXPECT_EQ (b.notes[i].inst, batch[i].inst);
        // Loudness is kept to three decimals: 0.1234 may return as 0.123, off by 0.0004.
        EXPECT_NEAR (b.notes[i].loud, batch[i].loud, 0.0005);
    }
    // Status and progress are derived from the restored notes, so the project looks like a
    // finished transcription.
    EXPECT_EQ (b.status, "DONE  3 NOTES");
    EXPECT_EQ (b.progress, 1.0f);
    EXPECT_DOUBLE_EQ (b.grid.bpm, 101.5);
    EXPECT_DOUBLE_EQ (b.grid.downbeat, 0.125);
    EXPECT_EQ (b.grid.beatsPerBar, 3);
    EXPECT_TRUE (b.grid.found);
    EXPECT_EQ (b.bpmFrom, 1);
    EXPECT_EQ ((int) b.apvts.state.getChildWithName ("UI")["crtW"], 1200);
    EXPECT_FLOAT_EQ (b.apvts.getParameter ("quantize")->getValue(), 0.25f);
    // The text itself must be identical, so saving and opening again does not round the notes a
    // second time.
    EXPECT_EQ (b.apvts.state.getChildWithName ("UI")["notes"].toString(),
               a.apvts.state.getChildWithName ("UI")["notes"].toString());
}

// A saved tempo counts from 20 to 400, both included; outside that, or when it is not a number,
// the one in the file name takes over. Beats per bar and downbeat are judged separately: 256 beats
// fall back to 4 and a downbeat that is not a number to 0, while the tempo of 120 stays.
TEST_F (State, SavedTempoIsUsedOnlyWhenSane)
{
    struct Case
    {
        const char* attributes;  // of the UI element besides samplePath
        bool found;
        double bpm;
        int bpb;
        // Expected bpmFrom: 1 for a saved tempo that names no origin, 2 for one taken from the
        // file name, otherwise the saved number.
        int from;
        double downbeat;
    };
    // Without a usable tempo the sample is loaded with detection: "Loop 96 BPM" gives 96 from its name.
    const Case cases[] = {
        { "bpm=\"128\"", true, 128, 4, 1, 0 },
        { "bpm=\"128\" bpmFrom=\"3\" bpb=\"7\" downbeat=\"0.5\"", true, 128, 7, 3, 0.5 },
        { "", true, 96, 4, 2, 0 },
        { "bpm=\"0\"", true, 96, 4, 2, 0 },
        { "bpm=\"nan\"", true, 96, 4, 2, 0 },
        { "bpm=\"inf\"", true, 96, 4, 2, 0 },
        { "bpm=\"1e308\"", true, 96, 4, 2, 0 },
        { "bpm=\"19.9\"", true, 96, 4, 2, 0 },
        { "bpm=\"400.5\"", true, 96, 4, 2, 0 },
        { "bpm=\"20\"", true, 20, 4, 1, 0 },
        { "bpm=\"400\"", true, 400, 4, 1, 0 },
        { "bpm=\"120\" bpb=\"0\"", true, 120, 4, 1, 0 },
        { "bpm=\"120\" bpb=\"256\"", true, 120, 4, 1, 0 },
        { "bpm=\"120\" bpb=\"-3\"", true, 120, 4, 1, 0 },
        { "bpm=\"120\" bpb=\"99999999999999\"", true, 120, 4, 1, 0 },
        { "bpm=\"120\" bpb=\"255\"", true, 120, 255, 1, 0 },
        { "bpm=\"120\" downbeat=\"nan\"", true, 120, 4, 1, 0 },
        // Exponents no int holds, which overflowed the framework's reader of decimal text.
        { "bpm=\"1e99999999999\"", true, 96, 4, 2, 0 },
        { "bpm=\"120\" bpb=\"1e99999999999\" downbeat=\"-1e99999999999\"", true, 120, 4, 1, 0 },
        { "bpm=\"120\" bpb=\"5e-99999999999\" downbeat=\"1e-99999999999\"", true, 120, 4, 1, 0 },
    };
    for (auto& c : cases)
    {
        // A new processor for each row, so a tempo from the row before cannot hide a missing one.
        VardelloProcessor p;
        restore (p, blobOf ("<Vardello><UI samplePath=\"" + path ("Loop 96 BPM.wav") + "\" " + c.attributes + "/></Vardello>"));
        EXPECT_EQ (p.grid.found, c.found) << c.attributes;
        EXPECT_DOUBLE_EQ (p.grid.bpm, c.bpm) << c.attributes;
        EXPECT_EQ (p.grid.beatsPerBar, c.bpb) << c.attributes;
        EXPECT_EQ (p.bpmFrom, c.from) << c.attributes;
        EXPECT_DOUBLE_EQ (p.grid.downbeat, c.downbeat) << c.attributes;
    }
}

TEST_F (State, TranscriptionWithoutATempoRestoresWithoutOne)
{
    VardelloProcessor a;
    ASSERT_TRUE (a.loadSample (files.child ("plain.wav"), true));
    a.transcribing = true;
    transcriptionListener (a).engineFinished (true, "");

    VardelloProcessor b;
    restore (b, stateOf (a));
    EXPECT_FALSE (b.grid.found);
    EXPECT_EQ (b.bpmFrom, 0);
}

TEST_F (State, RestoreStepsForSampleNotesAndStatus)
{
    // A saved sample that is gone drops the loaded one; notes and tempo come back all the same.
    VardelloProcessor p;
    // A sample is loaded first, so the zero length below shows that the restore removed it.
    ASSERT_TRUE (p.loadSample (files.child ("plain.wav"), false));
    p.transcribing = true;
    restore (p, blobOf ("<Vardello><UI samplePath=\"" + path ("gone.wav")
                        + "\" notes=\"60 1,5000 2,0000 drums 0,800;61 1 2 bass;\" bpm=\"90\"/></Vardello>"));
    EXPECT_EQ (p.sampleLength, 0);
    EXPECT_EQ (p.sampleBuffer, nullptr);
    EXPECT_EQ (p.samplePath, "");
    EXPECT_FALSE (p.transcribing);
    // The first record uses decimal commas and is read as 1.5, 2.0 and 0.8. The second lacks its
    // loudness and is skipped without spoiling the first.
    ASSERT_EQ (p.notes.size(), 1u);
    EXPECT_DOUBLE_EQ (p.notes[0].start, 1.5);
    EXPECT_FLOAT_EQ (p.notes[0].loud, 0.8f);
    EXPECT_EQ (p.status, "DONE  1 NOTES");
    EXPECT_DOUBLE_EQ (p.grid.bpm, 90.0);

    // So does one that exists but no format can read.
    files.child ("unreadable.wav").replaceWithText ("not audio at all");
    VardelloProcessor u;
    ASSERT_TRUE (u.loadSample (files.child ("plain.wav"), false));
    restore (u, blobOf ("<Vardello><UI samplePath=\"" + path ("unreadable.wav")
                        + "\" notes=\"61 1 2 bass 0.5;\"/></Vardello>"));
    EXPECT_EQ (u.sampleLength, 0);
    EXPECT_EQ (u.sampleBuffer, nullptr);
    EXPECT_EQ (u.samplePath, "");
    ASSERT_EQ (u.notes.size(), 1u);
    EXPECT_EQ (u.notes[0].pitch, 61);

    // An empty notes text keeps the status the load set; a root in another case is accepted.
    VardelloProcessor q;
    restore (q, blobOf ("<vardello><UI samplePath=\"" + path ("plain.wav") + "\" notes=\"\"/></vardello>"));
    // With no notes the restore must not replace this by a DONE line with a count of zero.
    EXPECT_EQ (q.status, "SAMPLE LOADED");
    EXPECT_EQ (q.sampleLength, 8000);
    EXPECT_TRUE (q.apvts.state.getChildWithName ("UI").hasProperty ("notes"));

    // Another plug-in's state changes nothing.
    restore (q, blobOf ("<Other><UI samplePath=\"\" notes=\"60 1 2 bass 0.5;\"/></Other>"));
    // A root with another name stops the restore before its empty samplePath could drop the sample
    // or its note could be taken over.
    EXPECT_EQ (q.sampleLength, 8000);
    EXPECT_TRUE (q.notes.empty());

    // A relative or folder path counts as no sample.
    restore (q, blobOf ("<Vardello><UI samplePath=\"plain.wav\"/></Vardello>"));
    // Only an absolute path can name a saved sample. The relative one drops the loaded sample even
    // though a plain.wav exists in the test's folder.
    EXPECT_EQ (q.sampleLength, 0);
    restore (q, blobOf ("<Vardello><UI samplePath=\"" + files.path().getFullPathName() + "\"/></Vardello>"));
    EXPECT_EQ (q.sampleLength, 0);
}

// A blob is either restored or ignored as a whole. The sample, notes, status and the full
// parameter tree are compared after each one, so a partial restore would show.
TEST_F (State, BrokenBlobsLeaveEverythingAsItWas)
{
    VardelloProcessor p;
    ASSERT_TRUE (p.loadSample (files.child ("plain.wav"), false));
    // Neither these two notes nor the status below came from a load or a state, so a restore that
    // got past its checks would overwrite them.
    p.notes.resize (2);
    p.status = "KEEP";
    auto good = stateOf (p);
    auto before = p.apvts.copyState().toXmlString();

    std::vector<juce::MemoryBlock> blobs;
    // Cuts a good state at its critical places: empty, inside the magic, after the header, one
    // byte later, early in the text and halfway through it.
    for (size_t n : { (size_t) 0, (size_t) 1, (size_t) 8, (size_t) 9, (size_t) 40, good.getSize() / 2 })
        blobs.emplace_back (good.getData(), n);
    // The fixed seed makes each run try the same blobs.
    juce::Random random (42);
    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock m ((size_t) random.nextInt ({ 1, 400 }));
        random.fillBitsRandomly (m.getData(), m.getSize());
        if (i % 2 == 0 && m.getSize() > 8)
            m.copyFrom (good.getData(), 0, 4);  // right magic, random rest
        blobs.push_back (m);
    }
    // The magic and the text are intact here, and only the length field in bytes 4 to 7 says there
    // is nothing to read.
    juce::MemoryBlock zeroLength (good.getData(), good.getSize());
    for (int i = 4; i < 8; ++i)
        static_cast<unsigned char*> (zeroLength.getData())[i] = 0;
    blobs.push_back (zeroLength);

    for (auto& m : blobs)
    {
        restore (p, m);
        // Assertions stop at the first blob that changed something, since the later ones would be
        // compared with a project already altered.
        ASSERT_EQ (p.sampleLength, 8000);
        ASSERT_EQ (p.notes.size(), 2u) << m.getSize();
        ASSERT_EQ (p.status, "KEEP");
        ASSERT_EQ (p.apvts.copyState().toXmlString(), before);
    }
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (p.status, "KEEP");
}

TEST_F (State, RestoreFromAHostThreadRunsOnTheMessageThread)
{
    VardelloProcessor a;
    ASSERT_TRUE (a.loadSample (files.child ("plain.wav"), false));
    a.transcribing = true;
    vd::Note n;
    n.inst = "bass";
    transcriptionListener (a).engineNotes (std::vector<vd::Note> (4, n));
    transcriptionListener (a).engineFinished (true, "");
    auto saved = stateOf (a);

    VardelloProcessor b;
    std::thread host ([&] { restore (b, saved); });
    // This thread pumps no messages while it waits, so the restore must return without waiting for
    // the message thread, or the test would hang here.
    host.join();
    // Not applied yet, but a save in the meantime gives back what the host handed over.
    EXPECT_TRUE (b.notes.empty());
    // Compared byte for byte: until the message has run, the save returns the block from the host
    // and not the still empty document.
    EXPECT_EQ (stateOf (b), saved);
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return b.notes.size() == 4; }, 5000));
    EXPECT_EQ (b.samplePath, path ("plain.wav"));
    EXPECT_EQ (b.status, "DONE  4 NOTES");

    // A newer state from the message thread wins over one still waiting.
    VardelloProcessor c;
    std::thread later ([&] { restore (c, saved); });
    later.join();
    restore (c, blobOf ("<Vardello><UI notes=\"70 0 1 bass 0.5;\"/></Vardello>"));
    // Gives the older posted restore time to run; it must find itself outdated and leave the newer
    // note in place. The condition is never true, so this simply pumps for 100 ms.
    vdtest::pumpUntil ([] { return false; }, 100);
    ASSERT_EQ (c.notes.size(), 1u);
    EXPECT_EQ (c.notes[0].pitch, 70);

    // A processor destroyed with a restore still waiting drops it.
    {
        VardelloProcessor d;
        std::thread h ([&] { restore (d, saved); });
        h.join();
    }
    // The message for d is delivered after d has gone and must not reach into it.
    vdtest::pumpUntil ([] { return false; }, 50);
}

namespace
{
// Reads the value in its own units, such as 40 for quantize, from an atomic, so it can be called
// on the host thread too. The id must exist, as the pointer is not checked.
float plainValue (VardelloProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

/** A saved project: a sample with its tempo (so no detection starts), three notes, and
    parameters away from their defaults. */
juce::MemoryBlock projectWithNotes (const juce::String& samplePath)
{
    // Saved parameter values are plain, not normalised: quantize is 40, not 0.4. The numbers
    // differ from the defaults, so a restore that did nothing cannot pass.
    return blobOf ("<Vardello>"
                   "<PARAM id=\"quantize\" value=\"40\"/><PARAM id=\"dynamics\" value=\"20\"/>"
                   "<PARAM id=\"transpose\" value=\"-5\"/><PARAM id=\"model\" value=\"2\"/>"
                   "<UI samplePath=\"" + samplePath + "\" bpm=\"100\" crtW=\"1100\""
                   " notes=\"60 0.1 0.4 acoustic_piano 0.5;62 0.2 0.5 acoustic_piano 0.5;36 0.3 0.35 drums 0.9;\"/>"
                   "</Vardello>");
}
} // namespace

TEST_F (State, HostThreadRestoresAndDestroysWhileTheMessageThreadWorks)
{
    // What a host does that creates, restores and closes instances on its own thread while the
    // framework's message thread (here this one) runs the posted restores.
    const auto saved = projectWithNotes (path ("plain.wav"));
    std::atomic<bool> done { false };
    std::thread host (
        [&]
        {
            // Seeded for the same series of pauses each run, although the threads still interleave
            // differently. Pauses of up to 3 ms let the destruction fall before, during or after
            // the posted restore.
            juce::Random random (7);
            for (int cycle = 0; cycle < 300; ++cycle)
            {
                auto p = std::make_unique<VardelloProcessor>();
                restore (*p, saved);
                // Sometimes at once, sometimes while the message thread is on the restore.
                std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (3000)));
                // Destroys the processor on the host thread, possibly in the middle of its restore
                // on the message thread, so the destructor has to settle with that restore before
                // the members go.
                p.reset();
            }
            done = true;
        });
    // The posted restores run only while this thread pumps, so it pumps until the host reports the
    // end and joins afterwards. The limit of two minutes turns a hang of the host loop into a
    // failed expectation first.
    EXPECT_TRUE (vdtest::pumpUntil ([&] { return done.load(); }, 120000));
    host.join();
    vdtest::pumpUntil ([] { return false; }, 50);  // calls still queued find their processors gone
}

// Parameters and document are restored at different times: the values must be readable before
// setStateInformation returns, while the notes follow with the message.
TEST_F (State, ParametersRestoredOnAHostThreadReadBackAtOnce)
{
    VardelloProcessor p;
    const auto saved = projectWithNotes (path ("plain.wav"));
    std::thread host (
        [&]
        {
            restore (p, saved);
            // The message thread is blocked in join at this point, so these values cannot have
            // come from a posted restore.
            EXPECT_EQ (plainValue (p, "quantize"), 40.0f);
            EXPECT_EQ (plainValue (p, "dynamics"), 20.0f);
            EXPECT_EQ (plainValue (p, "transpose"), -5.0f);
            EXPECT_EQ (plainValue (p, "model"), 2.0f);
            // The host's automation right after the restore.
            auto* quantize = p.apvts.getParameter ("quantize");
            // setValueNotifyingHost takes 0 to 1, so 75 goes in as 0.75. It is newer than the
            // saved 40, and the message still waiting must not undo it.
            quantize->setValueNotifyingHost (quantize->convertTo0to1 (75.0f));
        });
    host.join();
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return p.notes.size() == 3; }, 5000));
    EXPECT_EQ (p.samplePath, path ("plain.wav"));
    EXPECT_EQ (plainValue (p, "quantize"), 75.0f);  // the document's restore leaves the parameters alone
    EXPECT_EQ (plainValue (p, "dynamics"), 20.0f);
    EXPECT_EQ ((int) p.apvts.state.getChildWithName ("UI")["crtW"], 1100);
}

TEST_F (State, SaveDuringARestoreGivesTheWholeRestoredProject)
{
    // Loading the sample empties the saved notes before the restore writes them back; a save
    // taken at that moment (the host's, while the message thread copies the sample) must still
    // hold them.
    struct SaveWhenNotesEmptied : juce::ValueTree::Listener
    {
        explicit SaveWhenNotesEmptied (VardelloProcessor& proc) : p (proc) { p.apvts.state.addListener (this); }
        // Deregisters through p, so the watcher has to be declared after the processor and go
        // before it.
        ~SaveWhenNotesEmptied() override { p.apvts.state.removeListener (this); }
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
        {
            // Saves from inside the change callback, while the restore is still on the stack, so a
            // save must neither wait for the restore to end nor show its half-finished tree. Only
            // the first emptying is recorded.
            if (key.toString() == "notes" && tree["notes"].toString().isEmpty() && saves.empty())
                saves.push_back (stateOf (p));
        }
        VardelloProcessor& p;
        std::vector<juce::MemoryBlock> saves;
    };

    for (bool fromHostThread : { false, true })
    {
        SCOPED_TRACE (fromHostThread ? "restored from a host thread" : "restored on the message thread");
        VardelloProcessor p;
        // Another sample is loaded first, so the path and tempo in the save can be told from the
        // earlier project's.
        ASSERT_TRUE (p.loadSample (files.child ("Loop 96 BPM.wav"), false));
        SaveWhenNotesEmptied watcher (p);
        const auto saved = projectWithNotes (path ("plain.wav"));
        if (fromHostThread)
        {
            std::thread host ([&] { restore (p, saved); });
            host.join();
        }
        else
        {
            restore (p, saved);
        }
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return p.notes.size() == 3; }, 5000));
        // Asserted because the one save is read below; with none, the moment under test never
        // came.
        ASSERT_EQ (watcher.saves.size(), 1u);

        VardelloProcessor reopened;
        restore (reopened, watcher.saves[0]);
        EXPECT_EQ (reopened.samplePath, path ("plain.wav"));
        EXPECT_EQ (reopened.notes.size(), 3u);
        EXPECT_DOUBLE_EQ (reopened.grid.bpm, 100.0);
        EXPECT_EQ (plainValue (reopened, "quantize"), 40.0f);
        EXPECT_EQ ((int) reopened.apvts.state.getChildWithName ("UI")["crtW"], 1100);

        // Once the restore has ended, saves read the live project again.
        p.apvts.state.getChildWithName ("UI").setProperty ("crtW", 1300, nullptr);
        // The live width of 1300 must come back and not the 1100 of the restored blob, which shows
        // that the blob is no longer handed out.
        VardelloProcessor later;
        restore (later, stateOf (p));
        EXPECT_EQ ((int) later.apvts.state.getChildWithName ("UI")["crtW"], 1300);
        EXPECT_EQ (later.notes.size(), 3u);
    }
}

// A value that is not a finite number leaves the parameter at its default, as if the element were
// missing. That includes 1e39, which is a number but too large for a float.
TEST_F (State, ParameterValuesThatAreNotNumbersCountAsAbsent)
{
    struct Case
    {
        const char* value;
        bool usedAsSaved;
    };
    const Case cases[] = { { "nan", false }, { "NaN", false }, { "inf", false }, { "-inf", false },
                           { "1e39", false }, { "1e99999999999", false }, { "-1e99999999999", false },
                           { "50", true } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        VardelloProcessor p;
        juce::String params;
        // All seven get the same text. For 50 only quantize and dynamics are checked below, as
        // legato, transpose and volume cannot hold that much.
        for (auto* id : { "quantize", "dynamics", "minLen", "legato", "transpose", "mix", "volume" })
            params << "<PARAM id=\"" << id << "\" value=\"" << c.value << "\"/>";
        // A note whose start quantizing or shaping with a non-number would destroy.
        restore (p, blobOf ("<Vardello>" + params + "<UI bpm=\"120\" notes=\"60 0.26 0.74 acoustic_piano 0.5;\"/></Vardello>"));

        const auto s = p.shapeSettings();
        // Checked for each row, as one NaN here would spread into the start, end or velocity of
        // the shaped notes.
        for (float v : { s.quantize, s.minLen, s.legato, s.dynamics })
            EXPECT_TRUE (std::isfinite (v));
        if (! c.usedAsSaved)
        {
            EXPECT_EQ (plainValue (p, "quantize"), 0.0f);
            EXPECT_EQ (plainValue (p, "dynamics"), 70.0f);
            EXPECT_EQ (plainValue (p, "minLen"), 30.0f);
            EXPECT_EQ (plainValue (p, "volume"), -6.0f);

            // Shaped with the defaults: 0.26 s to 0.74 s at 1920 ticks a second, velocity 81.
            auto file = p.buildMidiFile ({}, true);
            auto& track = *file.getTrack (0);
            std::vector<std::tuple<double, bool, int>> notesOut;
            for (auto* e : track)
                if (e->message.isNoteOnOrOff())
                    notesOut.emplace_back (e->message.getTimeStamp(), e->message.isNoteOn(), e->message.getVelocity());
            // 0.26 s gives 499.2 ticks and 0.74 s gives 1420.8, rounded to 499 and 1421. The list
            // also fixes the order of the events and a velocity of 0 for the note-off.
            EXPECT_EQ (notesOut, (std::vector<std::tuple<double, bool, int>> { { 499.0, true, 81 }, { 1421.0, false, 0 } }));
        }
        else
        {
            EXPECT_EQ (plainValue (p, "quantize"), 50.0f);
            EXPECT_EQ (plainValue (p, "dynamics"), 50.0f);
        }
    }
}

// No messages are pumped during this test, so a save on the host thread also has to finish without
// help from the message loop.
TEST_F (State, SavesOnAHostThreadSeeEachEditOfTheProjectWholeOrNotAtAll)
{
    // A host may save on its own thread while the message thread changes the project: here the
    // tempo, whose three values are stored together, found and not found in turn.
    VardelloProcessor p;
    std::atomic<bool> editing { true };
    std::atomic<int> saves { 0 }, torn { 0 };
    std::thread host (
        [&]
        {
            // The second condition forces at least one save even if all edits are over before this
            // thread gets going.
            while (editing || saves == 0)
            {
                auto m = stateOf (p);
                auto xml = juce::AudioProcessor::getXmlFromBinary (m.getData(), (int) m.getSize());
                const auto* ui = xml != nullptr ? xml->getChildByName ("UI") : nullptr;
                // Counts how many of the three tempo attributes are present. A found tempo stores
                // 3 and one not found stores 0, so 1 or 2 means the save fell in the middle of an
                // edit.
                const int stored = ui == nullptr ? 0
                                                 : (int) ui->hasAttribute ("bpm") + (int) ui->hasAttribute ("downbeat")
                                                       + (int) ui->hasAttribute ("bpb");
                // A save that cannot be parsed counts as torn too.
                if (xml == nullptr || (stored != 0 && stored != 3))
                    ++torn;
                ++saves;
            }
        });
    for (int i = 0; i < 4000; ++i)
    {
        // Even rounds have a tempo found and odd ones do not, so storeGrid keeps adding and
        // removing the three values and offers a save 4000 chances to land between them.
        p.grid = vd::Grid { 90.0 + (i % 50), 0.25, 3, i % 2 == 0, true };
        p.storeGrid();
    }
    // Cleared before the join, since the host loop runs for as long as this is set.
    editing = false;
    host.join();
    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (torn.load(), 0) << "of " << saves.load() << " saves";
}
