/*
 * Saves a VardelloProcessor's notes as MIDI files and checks what a second reader, mido, finds in
 * them. Tests fill the notes and the grid, may choose the file layout through the "midifiles"
 * property, save, and compare the result with ticks worked out by hand or with the bytes of a file
 * built in memory. The expected numbers rest on the default parameters, such as no quantizing and
 * dynamics 0.7, unless a test sets others. The later tests make saving fail: the returned path
 * must then be empty and the folder must stay as it was.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "core/engine/EngineProtocol.h"
#include "core/notes/MidiFileWriter.h"
#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "tests/MidoReader.h"
#include "tests/TempDir.h"

namespace
{
/** One expected note event as mido reports it. */
struct NoteEvent
{
    // Absolute position from the start of the track, not the delta time that a MIDI file stores.
    int tick;
    const char* type;
    // Counted from 1, so the drum channel is 10.
    int channel;
    int note;
    // Compared for note_on only; the tables put 0 here for a note_off.
    int velocity;
};

/** A folder of its own for each test, removed afterwards. */
class MidiSave : public ::testing::Test
{
protected:
    /** Piano, bass, drums and an unlisted name on a found grid of 100 BPM in 3 (1600 ticks a second). */
    void fillDocument()
    {
        // The drum note lasts 10 ms, less than the default minimum length of 30 ms, but drums are
        // exempt from that filter and get stretched: it ends at 1.05 s, tick 1680. Velocities
        // follow the loudness at dynamics 0.7, so loudness 1.0 gives 0.7 * (127 - 100) + 100 =
        // 118.9, rounded to 119.
        p.notes = { { 60, 0.5, 1.0, "acoustic_piano", 0.5f },  // velocity 81
                    { 40, 0.0, 0.75, "electric_bass", 1.0f },  // 119
                    { 36, 1.0, 1.01, "drums", 0.5f },          // lengthened to 50 ms
                    { 72, 1.25, 2.0, "kazoo", 0.0f } };        // 44
        p.grid.found = true;
        // A quarter lasts 0.6 s, hence the tempo of 600000 microseconds that the tests pass to
        // expectConductor.
        p.grid.bpm = 100.0;
        p.grid.beatsPerBar = 3;
        // The downbeat must not shift the ticks: the bass note at 0.0 s is still expected at tick
        // 0.
        p.grid.downbeat = 0.2;
    }

    void setMidiFiles (const juce::var& value)
    {
        // A ValueTree is a handle to shared data, so setting the property on this copy changes the
        // processor's own state.
        auto ui = p.apvts.state.getOrCreateChildWithName ("UI", nullptr);
        ui.setProperty ("midifiles", value, nullptr);
    }

    juce::var readBack (const juce::File& f)
    {
        juce::String problem;
        auto summary = vdtest::readWithMido (f, problem);
        // EXPECT, because the ASSERT macros only work in functions that return void. After a
        // failed read the caller still gets the summary.
        EXPECT_TRUE (problem.isEmpty()) << problem;
        return summary;
    }

    /** Format 1, 960 ticks a quarter, and the conductor track's name, tempo and time signature. */
    static void expectConductor (const juce::var& summary, int tracks, int tempo, int numerator)
    {
        EXPECT_EQ ((int) summary["type"], 1);
        EXPECT_EQ ((int) summary["ticks_per_beat"], 960);
        // A failing ASSERT leaves this helper only; the test that called it carries on. Here it
        // guards the indexing of track 0 below.
        ASSERT_EQ (summary["tracks"].size(), tracks);
        EXPECT_EQ (summary["tracks"][0]["name"].toString(), "Vardello");
        auto tempos = vdtest::eventsOfType (summary, 0, "set_tempo");
        ASSERT_EQ (tempos.size(), 1);
        EXPECT_EQ ((int) tempos[0]["tempo"], tempo);
        EXPECT_EQ ((int) tempos[0]["tick"], 0);
        auto signatures = vdtest::eventsOfType (summary, 0, "time_signature");
        ASSERT_EQ (signatures.size(), 1);
        EXPECT_EQ ((int) signatures[0]["numerator"], numerator);
        EXPECT_EQ ((int) signatures[0]["denominator"], 4);
        EXPECT_EQ ((int) signatures[0]["clocks"], 1);
        EXPECT_EQ ((int) signatures[0]["notated32"], 96);
    }

    static void expectNotes (const juce::var& summary, int track, const std::vector<NoteEvent>& expected)
    {
        std::vector<juce::var> got;
        // A track without an event array counts as having no notes, which matches an empty
        // expected list. The number of tracks is checked by expectConductor.
        if (auto* events = summary["tracks"][track]["events"].getArray())
            for (auto& e : *events)
                if (e["type"].toString().startsWith ("note_"))
                    got.push_back (e);
        // The loop below indexes both lists with one counter, so their sizes must agree first.
        ASSERT_EQ (got.size(), expected.size()) << "track " << track;
        for (size_t i = 0; i < got.size(); ++i)
        {
            SCOPED_TRACE ("track " + std::to_string (track) + " event " + std::to_string (i));
            EXPECT_EQ ((int) got[i]["tick"], expected[i].tick);
            EXPECT_EQ (got[i]["type"].toString(), expected[i].type);
            EXPECT_EQ ((int) got[i]["channel"], expected[i].channel);
            EXPECT_EQ ((int) got[i]["note"], expected[i].note);
            // How a writer fills the release velocity is left open, so only note_on velocities are
            // compared.
            if (std::string (expected[i].type) == "note_on")
            {
                EXPECT_EQ ((int) got[i]["velocity"], expected[i].velocity);
            }
        }
    }

    /** Track name, and program (-1: none) on the channel. */
    static void expectTrackHead (const juce::var& summary, int track, const char* name, int channel, int program)
    {
        EXPECT_EQ (summary["tracks"][track]["name"].toString(), name);
        auto programs = vdtest::eventsOfType (summary, track, "program_change");
        // Drums are the case without a program: the track must then hold no program_change at all,
        // not one with some default value.
        if (program < 0)
        {
            EXPECT_TRUE (programs.isEmpty()) << name;
            return;
        }
        ASSERT_EQ (programs.size(), 1) << name;
        EXPECT_EQ ((int) programs[0]["program"], program) << name;
        EXPECT_EQ ((int) programs[0]["channel"], channel) << name;
        EXPECT_EQ ((int) programs[0]["tick"], 0) << name;
    }

    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        // Two searches that do not overlap: the first skips hidden entries, the second takes just
        // the names that start with a dot. Together they would also show a hidden temporary file
        // left behind by a save.
        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
            names.add (f.getFileName());
        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            names.add (f.getFileName());
        // Folder listings come in no fixed order, while comparing StringArrays depends on it.
        names.sort (false);
        return names;
    }

    // Must stay declared before folder, which is initialised from it. Members are destroyed in
    // reverse, so the directory also outlives the processor.
    vdtest::TempDir temp { "vardello_midi_save" };
    juce::File folder = temp.path();
    VardelloProcessor p;
};

// What fillDocument gives in the one-track layout, with every note on channel 1, drums included.
// At tick 1600 the note_off of the piano comes before the note_on of the drum.
const std::vector<NoteEvent> oneTrackNotes {
    { 0, "note_on", 1, 40, 119 },  { 800, "note_on", 1, 60, 81 },  { 1200, "note_off", 1, 40, 0 },
    { 1600, "note_off", 1, 60, 0 }, { 1600, "note_on", 1, 36, 81 }, { 1680, "note_off", 1, 36, 0 },
    { 2000, "note_on", 1, 72, 44 }, { 3200, "note_off", 1, 72, 0 },
};
} // namespace

TEST_F (MidiSave, OneTrackFileReadsBackInAnIndependentReader)
{
    fillDocument();
    // No "UI" child at all, and the values that mean one track.
    for (auto value : { juce::var(), juce::var (1), juce::var (0), juce::var (7) })
    {
        SCOPED_TRACE (value.toString().toStdString());
        // The void value must stay first in the list: once setMidiFiles has run, the "UI" child
        // exists for all later rounds.
        if (! value.isVoid())
            setMidiFiles (value);
        auto target = folder.getChildFile ("one.mid");
        EXPECT_EQ (p.writeMidiFile (target), target.getFullPathName());
        auto summary = readBack (target);
        expectConductor (summary, 1, 600000, 3);
        expectNotes (summary, 0, oneTrackNotes);
    }
}

TEST_F (MidiSave, TrackPerInstrumentFileReadsBackInAnIndependentReader)
{
    fillDocument();
    setMidiFiles (2);
    auto target = folder.getChildFile ("tracks.mid");
    ASSERT_EQ (p.writeMidiFile (target), target.getFullPathName());

    auto summary = readBack (target);
    // The conductor and three instruments. The unlisted "kazoo" gets no track here, although the
    // one-track file holds its note.
    expectConductor (summary, 4, 600000, 3);
    expectNotes (summary, 0, {});
    // Tracks do not follow the order of the onsets: the piano comes before the bass, which starts
    // earlier.
    expectTrackHead (summary, 1, "ACOUSTIC PIANO", 1, 0);
    expectNotes (summary, 1, { { 800, "note_on", 1, 60, 81 }, { 1600, "note_off", 1, 60, 0 } });
    expectTrackHead (summary, 2, "ELECTRIC BASS", 2, 33);
    expectNotes (summary, 2, { { 0, "note_on", 2, 40, 119 }, { 1200, "note_off", 2, 40, 0 } });
    expectTrackHead (summary, 3, "DRUMS", 10, -1);
    expectNotes (summary, 3, { { 1600, "note_on", 10, 36, 81 }, { 1680, "note_off", 10, 36, 0 } });
}

TEST_F (MidiSave, SingleInstrumentFileForTheDragReadsBack)
{
    fillDocument();
    auto target = folder.getChildFile ("drums.mid");
    // Builds and saves in two steps instead of through writeMidiFile, so the "midifiles" property
    // plays no part in this test.
    ASSERT_EQ (vd::saveMidiFile (p.buildMidiFile ("drums", false), target), target.getFullPathName());
    auto summary = readBack (target);
    expectConductor (summary, 2, 600000, 3);
    expectTrackHead (summary, 1, "DRUMS", 10, -1);
    // The drum note keeps its place in the song, tick 1600; it is not moved to the start of the
    // file.
    expectNotes (summary, 1, { { 1600, "note_on", 10, 36, 81 }, { 1680, "note_off", 10, 36, 0 } });
}

TEST_F (MidiSave, ChannelsOfSeventeenInstrumentsReadBack)
{
    // Sixteen pitched names in table order, with drums among them: 1..9, 11..16, 1 and drums on 10.
    const char* names[] = { "acoustic_piano", "electric_piano", "chromatic_percussion", "organ", "acoustic_guitar",
                            "clean_electric_guitar", "distorted_electric_guitar", "orchestral_harp", "acoustic_bass",
                            "electric_bass", "contrabass", "drums", "timpani", "synth_lead", "synth_pad",
                            "orchestra_hit", "violin" };
    // With 10 set aside for drums, fifteen channels are left for pitched instruments, so the
    // sixteenth of them, violin, starts again at 1.
    const int channels[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 10, 13, 14, 15, 16, 1 };
    for (auto* n : names)
        p.notes.push_back ({ 60, 0.5, 1.0, n, 0.5f });
    setMidiFiles (2);
    auto target = folder.getChildFile ("many.mid");
    ASSERT_EQ (p.writeMidiFile (target), target.getFullPathName());

    auto summary = readBack (target);
    expectConductor (summary, 18, 500000, 4);  // no grid found: 120 BPM in 4
    for (int i = 0; i < 17; ++i)
    {
        auto title = juce::String (names[i]).replaceCharacter ('_', ' ').toUpperCase();
        EXPECT_EQ (summary["tracks"][i + 1]["name"].toString(), title);
        // At 120 BPM a second has 2 * 960 = 1920 ticks, so 0.5 s is tick 960 and 1.0 s is 1920.
        expectNotes (summary, i + 1, { { 960, "note_on", channels[i], 60, 81 }, { 1920, "note_off", channels[i], 60, 0 } });
    }
}

TEST_F (MidiSave, WithoutAGridShapingAndTheFileUse120FromZero)
{
    // With a step of 0.5 s counted from zero, 0.3 goes to 0.5 and 1.1 to 1.0, ticks 960 and 1920.
    p.notes = { { 60, 0.3, 1.1, "acoustic_piano", 0.5f } };
    p.grid.found = false;
    // Values that must be ignored because found is false. If shaping used them, the step would be
    // 0.667 s from 0.1 s and the start would land on 0.1 instead of 0.5.
    p.grid.bpm = 90.0;
    p.grid.downbeat = 0.1;
    p.grid.beatsPerBar = 3;
    p.apvts.getParameter (vd::param::quantize)->setValueNotifyingHost (1.0f);  // fully on the grid
    p.apvts.getParameter (vd::param::grid)->setValueNotifyingHost (0.0f);      // 1/4: 0.5 s at 120 BPM

    auto target = folder.getChildFile ("nogrid.mid");
    ASSERT_EQ (p.writeMidiFile (target), target.getFullPathName());
    auto summary = readBack (target);
    expectConductor (summary, 1, 500000, 4);
    expectNotes (summary, 0, { { 960, "note_on", 1, 60, 81 }, { 1920, "note_off", 1, 60, 0 } });
}

TEST_F (MidiSave, SavedFileEqualsTheBuiltOneForDrumsSharingAWirePitch)
{
    // 2, 130 and -126 all go on the wire as note 2; each note starts while the one before sounds.
    p.notes = { { 2, 0.0, 1.0, "drums", 1.0f }, { 130, 0.25, 0.5, "drums", 0.5f }, { -126, 0.4, 0.6, "drums", 0.8f },
                { 60, 0.0, 1.0, "acoustic_piano", 0.5f } };
    // A MIDI data byte carries seven bits, and 130 - 128 and -126 + 128 are both 2. Shaping
    // resolves overlaps by the full pitch, so these three notes still overlap when they reach the
    // file as one note.
    for (int layout : { 1, 2 })
    {
        SCOPED_TRACE ("midifiles " + std::to_string (layout));
        setMidiFiles (layout);
        auto destination = folder.getChildFile ("drums.mid");
        ASSERT_EQ (p.writeMidiFile (destination), destination.getFullPathName());
        juce::MemoryBlock saved;
        ASSERT_TRUE (destination.loadFileAsData (saved));
        juce::MemoryOutputStream built;
        // The second argument of writeTo is the MIDI file format, 1, as in the saved file. The
        // flag must mirror the layout: true for one track, false for a track per instrument.
        ASSERT_TRUE (p.buildMidiFile ({}, layout != 2).writeTo (built, 1));
        EXPECT_TRUE (saved == built.getMemoryBlock()) << saved.getSize() << " and " << built.getDataSize() << " bytes";
    }
}

TEST_F (MidiSave, ReplacesAnExistingFileAndLeavesNothingElse)
{
    fillDocument();
    auto target = folder.getChildFile ("song.mid");
    ASSERT_TRUE (target.replaceWithText ("an older song"));
    ASSERT_EQ (p.writeMidiFile (target), target.getFullPathName());
    expectNotes (readBack (target), 0, oneTrackNotes);
    // Hidden names are listed too, so a temporary file that stays behind fails here.
    EXPECT_EQ (filesInFolder(), juce::StringArray { "song.mid" });
}

TEST_F (MidiSave, UnwritableDestinationsFailAndKeepWhatStoodThere)
{
    fillDocument();
    auto plain = folder.getChildFile ("plain.txt");
    ASSERT_TRUE (plain.replaceWithText ("not a folder"));
    auto full = folder.getChildFile ("full");
    ASSERT_TRUE (full.createDirectory());
    ASSERT_TRUE (full.getChildFile ("inside.txt").replaceWithText ("keep me"));
    // A case of its own, because the C remove() on POSIX deletes an empty folder but refuses one
    // with files in it. A save that clears its target first would lose this folder.
    auto empty = folder.getChildFile ("empty");
    ASSERT_TRUE (empty.createDirectory());

    struct Case
    {
        const char* what;
        juce::File target;
    };
    const Case cases[] = {
        { "a regular file where the folder must be", plain.getChildFile ("song.mid") },
        { "a folder with files where the file must go", full },
        { "an empty folder where the file must go", empty },
        { "a folder that does not exist", folder.getChildFile ("missing/song.mid") },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An empty string is the sign of failure; success returns the full path.
        EXPECT_EQ (p.writeMidiFile (c.target), juce::String());
    }
    EXPECT_EQ (plain.loadFileAsString(), "not a folder");
    EXPECT_TRUE (full.isDirectory());
    EXPECT_EQ (full.getChildFile ("inside.txt").loadFileAsString(), "keep me");
    EXPECT_EQ (full.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    EXPECT_TRUE (empty.isDirectory());
    // "missing" is not in the list: a failed save must not create the parent folder either. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ (filesInFolder(), (juce::StringArray { "empty", "full", "plain.txt" }));
}

namespace
{
/** Makes every file write of this process stop at a few bytes, as a full disk would (the signal
    that the limit raises is ignored, so writes just come up short or fail). */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process, so it has to be ignored before the limit is
        // lowered. With the signal ignored, a write past the limit fails with an error.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit goes down. The hard limit stays, which lets the destructor raise the
        // soft one again without special rights.
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        // The reverse of the constructor: the limit is lifted before the signal gets its old
        // handler back.
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST_F (MidiSave, AFullDiskKeepsTheOldFileByteForByte)
{
    // A few notes give a file that fits the stream's buffer (one short write at the flush);
    // thousands give one larger than the buffer (written straight through).
    for (int count : { 40, 4000 })
    {
        SCOPED_TRACE (count);
        p.notes.clear();
        for (int i = 0; i < count; ++i)
            p.notes.push_back ({ 40 + i % 40, i * 0.25, i * 0.25 + 0.2, "acoustic_piano", 0.5f });

        auto target = folder.getChildFile ("song.mid");
        juce::MemoryBlock old;
        // 200 * 17 = 3400 bytes, far above the limit of 64, so the old file has to be written
        // before the limit applies.
        for (int i = 0; i < 200; ++i)
            old.append ("older song bytes ", 17);
        ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));

        juce::String result;
        {
            // The limit covers every file the process writes, so it lasts for the save alone; the
            // checks and their output come after it is lifted.
            FileSizeLimit limit (64);
            result = p.writeMidiFile (target);
        }
        EXPECT_EQ (result, juce::String());
        juce::MemoryBlock now;
        ASSERT_TRUE (target.loadFileAsData (now));
        EXPECT_TRUE (now == old);
        EXPECT_EQ (filesInFolder(), juce::StringArray { "song.mid" });
    }
}

TEST_F (MidiSave, NotesFarOutOfRangeFromTheEngineOrAStateMakeAValidFile)
{
    // No sample loaded: a note reaches at most 600 s, tick 1152000 at 120 BPM (1920 a second).
    const std::vector<NoteEvent> bounded { { 960, "note_on", 1, 60, 81 }, { 1152000, "note_off", 1, 60, 0 } };

    p.transcribing = true;
    auto line = vd::protocol::readLine (
        R"({"type": "note", "pitch": 60, "start": 0.5, "end": 3000000.0, "inst": "acoustic_piano", "loud": 0.5})");
    // Checked before line.note is used, since the line must have been read as a note for that to
    // mean anything.
    ASSERT_EQ (line.type, vd::protocol::MessageType::note);
    ((EngineJob::Listener&) p).engineNotes ({ line.note });
    auto fromEngine = folder.getChildFile ("engine.mid");
    ASSERT_EQ (p.writeMidiFile (fromEngine), fromEngine.getFullPathName());
    expectNotes (readBack (fromEngine), 0, bounded);

    VardelloProcessor restored;
    // copyXmlToBinary wraps the XML in the binary form that JUCE plug-ins use for their state,
    // which is what setStateInformation is given here.
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (
        *juce::parseXML ("<Vardello><UI notes=\"60 0.5 3000000 acoustic_piano 0.5;60 4e6 5e6 acoustic_piano 0.5;\"/></Vardello>"),
        state);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // The second note starts at 4e6 s, past the 600 s limit, and is dropped whole. The first
    // starts inside, so only its end is pulled back.
    ASSERT_EQ (restored.notes.size(), 1u);
    auto fromState = folder.getChildFile ("state.mid");
    ASSERT_EQ (restored.writeMidiFile (fromState), fromState.getFullPathName());
    expectNotes (readBack (fromState), 0, bounded);
}
