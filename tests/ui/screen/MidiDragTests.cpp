#include <gtest/gtest.h>

#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "tests/JucePrinters.h"
#include "tests/MidoReader.h"
#include "tests/ScopedEnv.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TempDir.h"
#include "ui/screen/CrtScreen.h"
#include "ui/screen/MidiDragFiles.h"

namespace
{
/** A processor holding a result of a piano note on the first beat and a drum hit on the second
    (both on the grid, so shaping leaves their starts alone), and a folder for the drag files. */
struct DragFixture
{
    vdtest::TempDir dragFolder { "vd_drag" };
    juce::File folder = dragFolder.path();
    VardelloProcessor p;

    DragFixture()
    {
        p.notes = { vd::Note { 60, 0.0, 0.5, "acoustic_piano", 0.8f }, vd::Note { 36, 0.5, 0.75, "drums", 0.8f } };
        p.samplePath = "/music/My Loop.wav";
        p.sampleRate = 44100.0;
        p.sampleLength = 44100 * 4;
    }
    ~DragFixture() { folder.deleteRecursively(); }

    juce::StringArray names (const juce::StringArray& paths) const
    {
        juce::StringArray out;
        for (auto& path : paths)
            out.add (juce::File (path).getRelativePathFrom (folder));
        return out;
    }
};

/** "tick:note:channel" of every note-on of a track, as mido reads the file. */
juce::StringArray noteOns (const juce::File& midi, int track)
{
    juce::String problem;
    auto summary = vdtest::readWithMido (midi, problem);
    EXPECT_TRUE (problem.isEmpty()) << problem;
    juce::StringArray out;
    for (auto& e : vdtest::eventsOfType (summary, track, "note_on"))
        if ((int) e["velocity"] > 0)
            out.add (e["tick"].toString() + ":" + e["note"].toString() + ":" + e["channel"].toString());
    return out;
}

int trackCount (const juce::File& midi)
{
    juce::String problem;
    auto summary = vdtest::readWithMido (midi, problem);
    auto* tracks = summary["tracks"].getArray();
    return tracks == nullptr ? -1 : tracks->size();
}
} // namespace

TEST (MidiDrag, OneFileHoldsEveryNoteOnOneTrack)
{
    DragFixture f;
    auto paths = vd::drag::writeDragFiles (f.p, f.folder, 1);
    ASSERT_EQ (f.names (paths), (juce::StringArray { "My Loop_midi.mid" }));
    auto file = juce::File (paths[0]);
    EXPECT_EQ (trackCount (file), 1);  // the conductor's events and every note in one track
    EXPECT_EQ (noteOns (file, 0), (juce::StringArray { "0:60:1", "960:36:1" }));

    // Any mode but 2 is one file; a second drag overwrites it.
    auto again = vd::drag::writeDragFiles (f.p, f.folder, 0);
    EXPECT_EQ (again, paths);
    EXPECT_EQ (f.folder.findChildFiles (juce::File::findFiles, true).size(), 1);
}

TEST (MidiDrag, WithoutASampleTheFileIsTranscription)
{
    DragFixture f;
    f.p.sampleLength = 0;  // notes restored from the project
    EXPECT_EQ (f.names (vd::drag::writeDragFiles (f.p, f.folder, 1)), (juce::StringArray { "transcription_midi.mid" }));
}

TEST (MidiDrag, PerInstrumentFilesInFamilyOrderReplaceTheEarlierOnes)
{
    DragFixture f;
    auto stale = f.folder.getChildFile ("split/My Loop old.mid");
    stale.getParentDirectory().createDirectory();
    stale.replaceWithText ("old");

    auto paths = vd::drag::writeDragFiles (f.p, f.folder, 2);
    ASSERT_EQ (f.names (paths), (juce::StringArray { "split/My Loop acoustic piano.mid", "split/My Loop drums.mid" }));
    EXPECT_FALSE (stale.exists());

    // Each file: the conductor and one instrument's track; drums on channel 10, the rest on 1.
    auto piano = juce::File (paths[0]);
    auto drums = juce::File (paths[1]);
    EXPECT_EQ (trackCount (piano), 2);
    EXPECT_EQ (trackCount (drums), 2);
    EXPECT_EQ (noteOns (piano, 1), (juce::StringArray { "0:60:1" }));
    EXPECT_EQ (noteOns (drums, 1), (juce::StringArray { "960:36:10" }));
}

TEST (MidiDrag, AHiddenFamilyLeavesItsFileOut)
{
    DragFixture f;
    f.p.apvts.getParameter (vd::param::family (0))->setValueNotifyingHost (1.0f);  // only KEYS
    EXPECT_EQ (f.names (vd::drag::writeDragFiles (f.p, f.folder, 2)),
               (juce::StringArray { "split/My Loop acoustic piano.mid" }));
}

TEST (MidiDrag, AFileThatCannotBeWrittenIsLeftOutAndNothingIsDragged)
{
    DragFixture f;
    // A folder with content stands where the one file must go.
    ASSERT_TRUE (f.folder.getChildFile ("My Loop_midi.mid/keep").createDirectory());
    EXPECT_TRUE (vd::drag::writeDragFiles (f.p, f.folder, 1).isEmpty());

    // Through the screen: the press counts as dragged, no drag starts and nothing is said.
    vdtest::ScreenSandbox sandbox;
    vdtest::ScopedEnv tmpdir ("TMPDIR", f.folder.getFullPathName().toStdString());
    VardelloProcessor p;
    p.notes = f.p.notes;
    p.samplePath = f.p.samplePath;
    p.sampleRate = f.p.sampleRate;
    p.sampleLength = f.p.sampleLength;
    CrtScreen screen (p);
    auto instance = vd::drag::instanceFolder (p.instanceId);
    EXPECT_EQ (instance, f.folder.getChildFile ("Vardello").getChildFile (p.instanceId));
    ASSERT_TRUE (instance.getChildFile ("My Loop_midi.mid/keep").createDirectory());
    screen.startMidiDrag();
    EXPECT_TRUE (screen.dragStarted);
    EXPECT_TRUE (screen.toastText.isEmpty());
}

TEST (MidiDrag, ADragStartsOnlyFromAMovedPressOverAFinishedResult)
{
    struct Case
    {
        int pressed;
        bool started, notes, transcribing;
        int distance;
        bool starts;
    };
    for (const auto& c : { Case { 8, false, true, false, 6, true }, Case { 12, false, true, false, 6, true },
                           Case { 8, false, true, false, 5, false },  // not more than 5 pixels yet
                           Case { 4, false, true, false, 50, false }, // another control
                           Case { 8, true, true, false, 50, false },  // once per press
                           Case { 12, false, false, false, 50, false }, Case { 8, false, true, true, 50, false } })
        EXPECT_EQ (vd::drag::dragMayStart (c.pressed, c.started, c.notes, c.transcribing, c.distance), c.starts)
            << c.pressed << " " << c.started << c.notes << c.transcribing << " " << c.distance;
}
