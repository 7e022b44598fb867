/*
 * Checks the file names proposed and corrected when notes are saved as MIDI, and the messages that
 * go with them. A name is first proposed from the sample or from a fixed word, then the name the
 * user typed is given a MIDI extension, and saveTarget reports whether that correction lands on an
 * existing file the user was not asked about. Only the saveTarget test touches the disk; the
 * others work on paths alone.
 */
#include <gtest/gtest.h>

#include "tests/JucePrinters.h"
#include "tests/TempDir.h"
#include "ui/text/MidiFileNames.h"

using namespace vd::files;

TEST (MidiFileNames, ProposedNamesComeFromTheSampleOrTranscription)
{
    struct Case
    {
        bool hasSample;
        const char* path;
        const char* proposed;
    };
    // Only the last extension is dropped before "_midi.mid" is added, so take.2.aiff keeps its
    // inner dot and becomes take.2_midi.mid.
    for (const auto& c : { Case { false, "", "transcription_midi.mid" },
                           // Restored notes: a path may linger without a sample; no sample wins.
                           Case { false, "/music/kick loop.wav", "transcription_midi.mid" },
                           Case { true, "/music/kick loop.wav", "kick loop_midi.mid" },
                           Case { true, "/music/My Loop.wav", "My Loop_midi.mid" },
                           Case { true, "/music/take.2.aiff", "take.2_midi.mid" },
                           // Characters a file name may not hold are removed.
                           Case { true, "/music/a\"b*c?.wav", "abc_midi.mid" } })
        EXPECT_EQ (midiFileName (c.hasSample, c.path), juce::String (c.proposed)) << c.path;
}

// The base name is passed through as it is, and a space joins it to the instrument.
TEST (MidiFileNames, PerInstrumentNamesReadUnderscoresAsSpaces)
{
    EXPECT_EQ (instrumentFileName ("My Loop", "acoustic_piano"), "My Loop acoustic piano.mid");
    EXPECT_EQ (instrumentFileName ("My Loop", "drums"), "My Loop drums.mid");
    EXPECT_EQ (instrumentFileName ("transcription", "electric_bass_finger"), "transcription electric bass finger.mid");
}

TEST (MidiFileNames, SavedFilesAlwaysEndInMid)
{
    struct Case
    {
        const char* typed;
        const char* written;
    };
    // An extension that already reads mid in upper, lower or mixed case is kept as typed.
    // Otherwise the last extension is replaced, or one is added: a.b.midi becomes a.b.mid, since
    // midi does not count as mid.
    for (const auto& c : { Case { "/out/song.txt", "/out/song.mid" }, Case { "/out/Song.MID", "/out/Song.MID" },
                           Case { "/out/song", "/out/song.mid" }, Case { "/out/song.mid", "/out/song.mid" },
                           Case { "/out/song.Mid", "/out/song.Mid" }, Case { "/out/a.b.midi", "/out/a.b.mid" } })
        EXPECT_EQ (withMidiExtension (juce::File (c.typed)).getFullPathName(), juce::String (c.written)) << c.typed;
}

TEST (MidiFileNames, TheCorrectedNameNeverReplacesAFileUnasked)
{
    vdtest::TempDir dirFolder ("vd_names");
    const auto dir = dirFolder.path();
    // Both files must exist: song.txt is the name the chooser would have asked about, song.mid the
    // one that would be overwritten.
    dir.getChildFile ("song.mid").replaceWithText ("old");
    dir.getChildFile ("song.txt").replaceWithText ("text");

    struct Case
    {
        const char* typed;
        const char* target;
        bool asks;
    };
    // The flag is set only when two things hold: the corrected name differs from the typed one,
    // and a file stands there.
    for (const auto& c : { // The chooser asked about song.txt, not about the song.mid it becomes.
                           Case { "song.txt", "song.mid", true },
                           Case { "song", "song.mid", true },
                           // The chooser itself asked about song.mid.
                           Case { "song.mid", "song.mid", false },
                           // Nothing stands at the corrected name.
                           Case { "other.txt", "other.mid", false }, Case { "new", "new.mid", false } })
    {
        auto t = saveTarget (dir.getChildFile (c.typed));
        EXPECT_EQ (t.file, dir.getChildFile (c.target)) << c.typed;
        EXPECT_EQ (t.replacesUnconfirmed, c.asks) << c.typed;
    }
    dir.deleteRecursively();
}

TEST (MidiFileNames, BoxTexts)
{
    // A read failure names the file alone, while a save failure gives the full path, so the user
    // can see which folder to check.
    EXPECT_EQ (couldNotReadMessage (juce::File ("/music/x/broken.wav")), "Could not read broken.wav");
    EXPECT_EQ (couldNotSaveMessage (juce::File ("/out/song.mid")),
               "Could not save /out/song.mid\n(check the folder's permissions and the free disk space)");
    EXPECT_TRUE (replaceQuestion (juce::File ("/out/song.mid")).startsWith ("song.mid already exists"));
}
