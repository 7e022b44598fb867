/*
 * Checks when vd::refreshEngineScript replaces the engine script on disk with the stored text, and
 * that it returns true only for a real replacement. Each test builds its own temporary folder with
 * an interpreter and usually an old script, calls the function once and then looks at the bytes or
 * files left behind.
 */
#include <gtest/gtest.h>

#include "tests/SetupFixtures.h"
#include "tests/TempDir.h"
#include "ui/editor/EngineScriptRefresh.h"

namespace
{
// The paths are built from the members above them, so the declaration order matters: the temporary
// folder must exist before dir, and dir before python and script.
struct Folder
{
    vdtest::TempDir folder { "vd_refresh" };
    juce::File dir = folder.path();
    juce::File python = dir.getChildFile ("python/bin/python3");
    juce::File script = dir.getChildFile ("vd_engine.py");
    Folder() { python.create(); }
};

// The accented letter takes two bytes in UTF-8, which makes the text 33 bytes long but 32
// characters.
const juce::String stored = juce::String::fromUTF8 ("print('engine')\n# \xc3\xa9 stays UTF-8\n");
} // namespace

TEST (EngineScriptRefresh, ReplacesAChangedOrMissingScript)
{
    for (bool existed : { false, true })
    {
        Folder f;
        if (existed)
            f.script.replaceWithText ("old script\r\n");
        EXPECT_TRUE (vd::refreshEngineScript ({}, f.python, f.script, stored));
        juce::MemoryBlock bytes;
        f.script.loadFileAsData (bytes);
        // UTF-8, "\n" endings, no byte-order mark.
        EXPECT_EQ (bytes, juce::MemoryBlock ("print('engine')\n# \xc3\xa9 stays UTF-8\n", 33));
        // The search is not recursive, so the interpreter under python/bin is not counted and the
        // script must be the one file found.
        EXPECT_EQ (f.dir.findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary left";
    }
}

TEST (EngineScriptRefresh, LeavesTheFileAlone)
{
    struct Case
    {
        const char* what;
        const char* engineOverride;
        bool pythonThere, pythonIsFolder;
    };
    for (const auto& c : { Case { "VD_ENGINE set", "/elsewhere/engine.py", true, false },
                           Case { "no interpreter", "", false, false },
                           Case { "interpreter is a folder", "", false, true } })
    {
        Folder f;
        f.script.replaceWithText ("old script");
        // The folder case also passes here, because a directory cannot be created while the file
        // made by Folder holds that path.
        if (! c.pythonThere)
            f.python.deleteFile();
        if (c.pythonIsFolder)
            f.python.createDirectory();
        EXPECT_FALSE (vd::refreshEngineScript (c.engineOverride, f.python, f.script, stored)) << c.what;
        EXPECT_EQ (f.script.loadFileAsString(), "old script") << c.what;
    }
}

TEST (EngineScriptRefresh, EqualScriptIsNotTouched)
{
    Folder f;
    // The "\n" argument is needed: the default line ending is "\r\n", and the bytes would then
    // differ from the stored text.
    f.script.replaceWithText (stored, false, false, "\n");
    auto past = juce::Time::getCurrentTime() - juce::RelativeTime::hours (5);
    f.script.setLastModificationTime (past);
    EXPECT_FALSE (vd::refreshEngineScript ({}, f.python, f.script, stored));
    // Compared in whole seconds, as the file time may lose its milliseconds. A rewrite would move
    // it by five hours.
    EXPECT_EQ (f.script.getLastModificationTime().toMilliseconds() / 1000, past.toMilliseconds() / 1000);
}

TEST (EngineScriptRefresh, FailedWriteKeepsWhatIsThere)
{
    Folder f;
    // A non-empty folder where the script must go: the replacement cannot take its place.
    f.script.createDirectory();
    f.script.getChildFile ("keep.txt").replaceWithText ("keep");
    EXPECT_FALSE (vd::refreshEngineScript ({}, f.python, f.script, stored));
    EXPECT_EQ (f.script.getChildFile ("keep.txt").loadFileAsString(), "keep");
}

TEST (EngineScriptRefresh, AScriptCutShortByAFullDiskDoesNotReplaceTheOldOne)
{
    // The 33 bytes reach the disk in the final flush, and the disk takes 20 of them: the stream
    // drops that short write without an error.
    Folder f;
    f.script.replaceWithText ("old script\n", false, false, "\n");
    {
        vdtest::ScopedFileSizeLimit limit (20);
        EXPECT_FALSE (vd::refreshEngineScript ({}, f.python, f.script, stored));
    }
    EXPECT_EQ (f.script.loadFileAsString(), "old script\n");
    EXPECT_EQ (f.dir.findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary left";
}
