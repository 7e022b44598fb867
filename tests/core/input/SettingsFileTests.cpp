/*
 * Checks how settings text is read and written, and how vd::SettingsFile opens, saves and merges
 * it on disk. The text tests feed strings and corpus files to vd::readSettingsText; the file tests
 * work in a SettingsFolder, a temporary directory with a settings file and the place for its
 * damaged copy. Merging is tested in three widening steps: as a plain function on value lists,
 * with two objects open on one file, and with two child processes. Those processes are steered by
 * files: a ready file reports that a child has started up, and a go file made by the test releases
 * it.
 */
#include "core/input/SettingsFile.h"
#include "core/input/SettingsText.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "tests/JucePrinters.h"
#include "tests/SettingsWriter.h"
#include "tests/SetupFixtures.h"
#include "tests/TempDir.h"

namespace
{
// The path starts from a directory fixed at compile time, so the corpus is found whatever the
// working directory is.
juce::File corpusFile (const char* name)
{
    return juce::File (VARDELLO_SOURCE_DIR).getChildFile ("tests/fuzz/corpus/settings").getChildFile (name);
}

// The result of loading is not checked: a missing file gives an empty block, so a caller that
// expects a refusal must rule that out itself.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

// The false makes keys case-sensitive, so "FPS" and "fps" are two entries. If a key is listed
// twice, the later value replaces the earlier one.
juce::StringPairArray pairs (std::initializer_list<std::pair<const char*, const char*>> list)
{
    juce::StringPairArray result (false);
    for (auto& [k, v] : list)
        result.set (k, v);
    return result;
}

// The names v0, v1 and so on are all different, so no entry merges with another and the text holds
// exactly count values.
juce::String valuesText (int count)
{
    juce::String text = "<PROPERTIES>";
    for (int i = 0; i < count; ++i)
        text << "<VALUE name=\"v" << i << "\" val=\"1\"/>";
    return text + "</PROPERTIES>";
}

// dir must stay the first member: members are initialised in the order of declaration, and both
// paths are built from it. Neither file exists until something writes it.
struct SettingsFolder
{
    vdtest::TempDir dir{"vd_settings"};
    juce::File file = dir.child ("Halvorix/Vardello.settings");
    juce::File damaged = dir.child ("Halvorix/Vardello.settings.damaged");

    // Returns void because ASSERT_TRUE needs that. A failure ends this function but not the test
    // that called it.
    void write (const juce::MemoryBlock& bytes) const
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }
};
} // namespace

TEST (SettingsText, ReadsWhatTheFrameworkAndThisPlugInWrite)
{
    // An empty expected list means one of two things: the text has no values, or, for the case at
    // the limit, just the number of values is compared.
    struct Case
    {
        const char* what;
        juce::String text;
        juce::StringPairArray expected;
    };
    const Case cases[] = {
        {"the file an earlier release wrote", bytesOf (corpusFile ("written")).toString(),
         pairs ({{"colors", "3"},
                 {"fps", "60"},
                 {"updateChecked", "1700000000000"},
                 {"updateVersion", "1.3.0"},
                 {"engineRate1", "0.75"}})},
        {"an element as a value, a value without a name, a name twice", bytesOf (corpusFile ("xml_value")).toString(),
         pairs ({{"x", "<INNER a=\"1\"><B/></INNER>"}, {"fps", "60"}})},
        {"entities", bytesOf (corpusFile ("entity")).toString(), pairs ({{"a&b", "\n<A\""}})},
        {"no values", "<PROPERTIES/>", pairs ({})},
        {"as many values as allowed", valuesText (vd::maxSettingsValues), {}},
    };
    for (const auto& c : cases)
    {
        const auto utf8 = c.text.toStdString();
        const auto read = vd::readSettingsText (utf8);
        ASSERT_TRUE (read.has_value()) << c.what;
        if (c.expected.size() > 0 || c.text == "<PROPERTIES/>")
            EXPECT_EQ (*read, c.expected) << c.what;
        else
            EXPECT_EQ (read->size(), vd::maxSettingsValues) << c.what;
        // If the reader built a list that ignores case, it would answer yes to "FPS" for a file
        // that holds "fps", and this would fail.
        EXPECT_FALSE (read->containsKey ("FPS") && !c.expected.containsKey ("FPS")) << "names keep their case";
    }

    // A round trip with characters that XML reserves, both kinds of quotes, a line break, a tab,
    // and a string that looks like an element itself. The reader must return them exactly as they
    // were set.
    const auto values = pairs ({{"colors", "2"}, {"odd", "a<b>&\"c'\n\t"}, {"xml", "<X a=\"1\"/>"}});
    const auto written = vd::writeSettingsText (values).toStdString();
    EXPECT_EQ (vd::readSettingsText (written), std::optional<juce::StringPairArray> (values)) << written;
}

TEST (SettingsText, DamagedTextIsRefusedBeforeAnyParserSeesIt)
{
    // The spaces alone fill the byte limit, so the root tags push the text over it. It is
    // otherwise well formed, which leaves its size as the reason to refuse it.
    juce::String overBound = "<PROPERTIES>";
    overBound << juce::String::repeatedString (" ", (int)vd::maxSettingsBytes) << "</PROPERTIES>";
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        {"a processing instruction inside an element (the framework's parser loops)",
         bytesOf (corpusFile ("pi_inside_element"))},
        {"27,000 nested elements (the parser's recursion overflows the stack)", bytesOf (corpusFile ("deep_nesting"))},
        {"80,000 entries (loading takes time with the square of their number)", bytesOf (corpusFile ("many_entries"))},
        {"one value more than allowed", bytesOf (corpusFile ("too_many_values"))},
        {"larger than the bound", juce::MemoryBlock (overBound.toRawUTF8(), overBound.getNumBytesAsUTF8())},
        {"another root", bytesOf (corpusFile ("other_root"))},
        {"not XML", juce::MemoryBlock ("settings <<<", 12)},
        {"empty", juce::MemoryBlock()},
    };
    for (const auto& c : cases)
    {
        // A missing corpus file loads as an empty block, and empty input is refused too, so
        // without this check a lost fixture would look like a pass.
        ASSERT_TRUE (c.bytes.getSize() > 0 || juce::String (c.what) == "empty") << c.what << ": fixture missing";
        EXPECT_FALSE (vd::readSettingsText ({static_cast<const char*> (c.bytes.getData()), c.bytes.getSize()}))
            << c.what;
    }
    // Pins the fixture to its few bytes, so a changed or replaced file is noticed.
    EXPECT_EQ (bytesOf (corpusFile ("pi_inside_element")).getSize(), 17u);
    // The other side of the limit: the test above accepts exactly maxSettingsValues, and one more
    // must be refused.
    EXPECT_EQ (vd::readSettingsText (valuesText (vd::maxSettingsValues + 1).toStdString()), std::nullopt);
}

TEST (SettingsFile, ADamagedFileIsKeptAsideOnceAndGivesDefaults)
{
    // One folder serves all rounds on purpose: from the second round on, a damaged copy from the
    // round before is already there and must be replaced.
    SettingsFolder folder;
    for (auto* name : {"pi_inside_element", "deep_nesting", "many_entries", "too_many_values"})
    {
        SCOPED_TRACE (name);
        const auto bytes = bytesOf (corpusFile (name));
        folder.write (bytes);
        {
            // The object lives in a block of its own, so its destructor has run before the checks
            // after the block look for files it might have written.
            vd::SettingsFile settings (folder.file);
            EXPECT_EQ (settings.getAllProperties().size(), 0);
            // 30 is the default passed in by this call, returned because no value was taken from
            // the damaged file.
            EXPECT_EQ (settings.getIntValue ("fps", 30), 30);
            EXPECT_FALSE (folder.file.exists()) << "moved, not copied";
            EXPECT_EQ (bytesOf (folder.damaged), bytes) << "the latest damaged file, whole";
        }
        EXPECT_FALSE (folder.file.exists()) << "opening and closing writes nothing";
        // Still one after the fourth round, so damaged copies do not pile up.
        EXPECT_EQ (folder.file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1)
            << "one damaged copy, no other file";
    }

    // The damaged file has been moved away, so this opens on no file at all. A save must create a
    // fresh one holding just the new value.
    vd::SettingsFile settings (folder.file);
    settings.setValue ("fps", 60);
    ASSERT_TRUE (settings.save());
    EXPECT_EQ (vd::readSettingsFile (folder.file), std::optional<juce::StringPairArray> (pairs ({{"fps", "60"}})));
}

TEST (SettingsFile, ADiskThatFillsAtTheLastWriteLeavesTheFileAsItWas)
{
    SettingsFolder folder;
    // Kept as text so that the file can be compared in full after the failed save.
    const juce::String before = "<PROPERTIES><VALUE name=\"colors\" val=\"2\"/></PROPERTIES>";
    folder.write (juce::MemoryBlock (before.toRawUTF8(), before.getNumBytesAsUTF8()));

    vd::SettingsFile settings (folder.file);
    // Well inside the stream's buffer, so every byte goes out in the final flush, whose error
    // the stream keeps to itself.
    settings.setValue ("updateUrl", juce::String::repeatedString ("x", 2000));
    {
        // The new value alone is 2000 characters, so the file cannot fit in 1000 bytes.
        vdtest::ScopedFileSizeLimit disk (1000);
        EXPECT_FALSE (settings.save());
    }
    EXPECT_EQ (bytesOf (folder.file).toString(), before) << "the file that stood is whole";
    EXPECT_TRUE (settings.needsToBeSaved()) << "the change waits for the next save";
    EXPECT_EQ (folder.file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1)
        << "no cut temporary file left beside it";

    // The same object saves again without the limit and without setting the value anew. Both the
    // pending change and the older "colors" must be in the file.
    ASSERT_TRUE (settings.save());
    EXPECT_EQ (vd::readSettingsFile (folder.file)->getValue ("updateUrl", {}).length(), 2000);
    EXPECT_EQ (vd::readSettingsFile (folder.file)->getValue ("colors", {}), "2");
}

TEST (SettingsFile, ASaveMergesThisProcesssChangesIntoTheFileAsItIsNow)
{
    struct Case
    {
        const char* what;
        // current is the file at the moment of saving, base is what this process read from it,
        // mine is what it holds now. A key counts as changed here if mine differs from base, and
        // then mine wins; otherwise current stands. With base 30 and current 24, mine 60 gives 60,
        // but mine 30 gives 24.
        juce::StringPairArray current, base, mine, expected;
    };
    const Case cases[] = {
        {"nothing changed here: the file as it is", pairs ({{"colors", "2"}}), pairs ({{"colors", "0"}}),
         pairs ({{"colors", "0"}}), pairs ({{"colors", "2"}})},
        {"a value set here goes over the other's", pairs ({{"fps", "24"}}), pairs ({{"fps", "30"}}),
         pairs ({{"fps", "60"}}), pairs ({{"fps", "60"}})},
        {"a new value joins the other's", pairs ({{"colors", "2"}}), pairs ({}), pairs ({{"fps", "60"}}),
         pairs ({{"colors", "2"}, {"fps", "60"}})},
        {"a value removed here goes", pairs ({{"updateUrl", "x"}, {"colors", "2"}}), pairs ({{"updateUrl", "x"}}),
         pairs ({}), pairs ({{"colors", "2"}})},
        {"a value the other removed stays removed", pairs ({}), pairs ({{"colors", "1"}}), pairs ({{"colors", "1"}}),
         pairs ({})},
        {"a value set here back to what was read is no change", pairs ({{"fps", "24"}}), pairs ({{"fps", "30"}}),
         pairs ({{"fps", "30"}}), pairs ({{"fps", "24"}})},
        {"names keep their case", pairs ({{"FPS", "1"}}), pairs ({}), pairs ({{"fps", "2"}}),
         pairs ({{"FPS", "1"}, {"fps", "2"}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ (vd::mergeSettings (c.current, c.base, c.mine), c.expected) << c.what;
}

TEST (SettingsFile, TwoOpenFilesKeepEachOthersChanges)
{
    SettingsFolder folder;
    // Both are opened before either saves, so each starts from an empty base and knows nothing of
    // the other's value.
    vd::SettingsFile palette (folder.file), rate (folder.file);
    palette.setValue ("colors", 2);
    ASSERT_TRUE (palette.saveIfNeeded());
    rate.setValue ("fps", 60);
    ASSERT_TRUE (rate.saveIfNeeded());
    // Read from the object without reopening it: saving also brings the merged values into memory.
    EXPECT_EQ (rate.getIntValue ("colors", 0), 2) << "a save takes in the other's changes";

    // palette last saved before "fps" was written, so it has never seen that key. Its save must
    // remove "colors" and still leave "fps", since a key unknown here is not a key removed here.
    palette.removeValue ("colors");
    ASSERT_TRUE (palette.saveIfNeeded());
    EXPECT_EQ (vd::readSettingsFile (folder.file), std::optional<juce::StringPairArray> (pairs ({{"fps", "60"}})));
    // With no change pending, saveIfNeeded reports success rather than failure.
    EXPECT_TRUE (palette.saveIfNeeded()) << "nothing left to save";
}

namespace
{
/** The test runner itself in its writer mode, as another process sharing the file. */
struct Writer
{
    Writer (const SettingsFolder& folder, const juce::String& prefix, const juce::File& go, int rounds)
        : ready (folder.dir.child ("ready-" + prefix))
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        // The final 0 asks for neither output stream of the child, so it cannot block on a full
        // pipe that nobody reads.
        started = process.start (juce::StringArray{self.getFullPathName(), vdtest::settingsWriterFlag,
                                                   folder.file.getFullPathName(), ready.getFullPathName(),
                                                   go.getFullPathName(), prefix, juce::String (rounds)},
                                 0);
    }
    // Ends the child if a failed ASSERT leaves the test early; otherwise it could go on waiting
    // for a go file that never comes.
    ~Writer() { process.kill(); }

    bool waitUntilReady() const
    {
        // Up to 30,000 sleeps of 1 ms, so at least 30 seconds, but it gives up at once when the
        // child has exited.
        for (int i = 0; i < 30000 && process.isRunning(); ++i)
        {
            if (ready.exists())
                return true;
            juce::Thread::sleep (1);
        }
        // Looks once more, because the child may have made the file and exited between the last
        // look and the loop's condition.
        return ready.exists();
    }

    // Waits up to 120,000 ms. The exit code is asked for after the process has ended, since it has
    // no meaning before.
    bool finishedWell() { return process.waitForProcessToFinish (120000) && process.getExitCode() == 0; }

    juce::ChildProcess process;
    juce::File ready;
    bool started = false;
};

// A writer's keys are its prefix followed by the round number, such as "colors0", so this tells
// how many of its rounds are in the file.
int countOf (const juce::StringPairArray& values, const juce::String& prefix)
{
    int n = 0;
    for (auto& key : values.getAllKeys())
        n += key.startsWith (prefix) ? 1 : 0;
    return n;
}
} // namespace

TEST (SettingsFile, AChangeMadeInOneProcessSurvivesASaveInAnother)
{
    // Both open the file before either changes anything, as two hosts with open editors do; the
    // palette is saved first, the frame rate later.
    SettingsFolder folder;
    // Two separate go files let the test fix the order of the saves.
    const auto paletteGo = folder.dir.child ("go-palette"), rateGo = folder.dir.child ("go-rate");
    Writer palette (folder, "colors", paletteGo, 1), rate (folder, "fps", rateGo, 1);
    ASSERT_TRUE (palette.started && rate.started);
    // Both must be ready before either is released. If the second opened the file after the first
    // had saved, it would simply read that value and the merge would go untested.
    ASSERT_TRUE (palette.waitUntilReady() && rate.waitUntilReady());
    ASSERT_TRUE (paletteGo.create());
    // The palette's value is certain to be on disk before the rate writer starts to save.
    ASSERT_TRUE (palette.finishedWell());
    ASSERT_TRUE (rateGo.create());
    ASSERT_TRUE (rate.finishedWell());
    EXPECT_EQ (vd::readSettingsFile (folder.file),
               std::optional<juce::StringPairArray> (pairs ({{"colors0", "0"}, {"fps0", "0"}})));
}

TEST (SettingsFile, TwoProcessesSavingAtOnceLoseNothingAndLeaveAReadableFile)
{
    constexpr int rounds = 100; // both together within the values a file may hold
    SettingsFolder folder;
    // One go file for both writers, so that they start together and their saves overlap.
    const auto go = folder.dir.child ("go");
    Writer a (folder, "a", go, rounds), b (folder, "b", go, rounds);
    ASSERT_TRUE (a.started && b.started);
    ASSERT_TRUE (a.waitUntilReady() && b.waitUntilReady());
    ASSERT_TRUE (go.create());

    int reads = 0, unreadable = 0;
    // Reads without a pause, to catch as many moments as possible in which a save is replacing the
    // file.
    while (a.process.isRunning() || b.process.isRunning())
    {
        // Before the first save there is no file yet, and that must not count as unreadable.
        if (folder.file.existsAsFile())
        {
            ++reads;
            unreadable += vd::readSettingsFile (folder.file) ? 0 : 1;
        }
    }
    // The loop ends when both have stopped running; this checks that they also exited with code 0.
    ASSERT_TRUE (a.finishedWell());
    ASSERT_TRUE (b.finishedWell());
    EXPECT_EQ (unreadable, 0) << "of " << reads << " reads while both saved";

    const auto values = vd::readSettingsFile (folder.file);
    ASSERT_TRUE (values.has_value());
    EXPECT_EQ (countOf (*values, "a"), rounds);
    EXPECT_EQ (countOf (*values, "b"), rounds);
    // 100 keys from each writer make 200, so there is no stray key beyond the two counts above.
    EXPECT_EQ (values->size(), 2 * rounds);
}
