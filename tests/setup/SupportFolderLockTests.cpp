#include <gtest/gtest.h>

#include "setup/AppendFile.h"
#include "setup/SupportFolderLock.h"
#include "tests/LockHolder.h"
#include "tests/TempDir.h"

using vd::SupportFolderLock;

TEST (SupportFolderLock, OneHolderAtATimeAndTheFolderIsMadeWhenMissing)
{
    vdtest::TempDir tmp { "vd lock test" };
    auto folder = tmp.child ("not yet there");
    {
        SupportFolderLock first (folder, SupportFolderLock::installName);
        ASSERT_TRUE (first.held());
        EXPECT_TRUE (folder.isDirectory());
        // Two holders in one process exclude each other too (two installers of a test, or of a
        // host that loads the plug-in twice into one process without sharing it).
        SupportFolderLock second (folder, SupportFolderLock::installName);
        EXPECT_FALSE (second.held());
        EXPECT_TRUE (second.busy());
        // The two jobs' locks are independent: a LARGE download may run beside an install.
        SupportFolderLock large (folder, SupportFolderLock::largeName);
        EXPECT_TRUE (large.held());
    }
    SupportFolderLock afterwards (folder, SupportFolderLock::installName);
    EXPECT_TRUE (afterwards.held());
    EXPECT_TRUE (folder.getChildFile (SupportFolderLock::installName).existsAsFile());
}

TEST (SupportFolderLock, AHolderKilledInAnotherProcessReleasesIt)
{
    vdtest::TempDir tmp { "vd lock test" };
    auto folder = tmp.child ("support");
    vdtest::LockHolder other (folder.getChildFile (SupportFolderLock::installName));
    ASSERT_TRUE (other.holds());
    {
        SupportFolderLock mine (folder, SupportFolderLock::installName);
        EXPECT_FALSE (mine.held());
        EXPECT_TRUE (mine.busy());
    }
    other.die();
    SupportFolderLock mine (folder, SupportFolderLock::installName);
    EXPECT_TRUE (mine.held());
}

TEST (SupportFolderLock, AFolderThatCannotBeMadeIsNotBusy)
{
    vdtest::TempDir tmp { "vd lock test" };
    auto blocker = tmp.child ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    SupportFolderLock lock (blocker.getChildFile ("support"), SupportFolderLock::installName);
    EXPECT_FALSE (lock.held());
    EXPECT_FALSE (lock.busy());
}

TEST (AppendFile, TwoWritersOfOneFileNeverOverwriteEachOther)
{
    // As two installers' logs once did: each opened the file at its end and wrote from there.
    vdtest::TempDir tmp { "vd lock test" };
    auto file = tmp.child ("install-log.txt");
    ASSERT_TRUE (file.replaceWithText ("old line\n", false, false, "\n"));
    vd::AppendFile a, b;
    ASSERT_TRUE (a.open (file));
    ASSERT_TRUE (b.open (file));
    EXPECT_TRUE (a.append ("a1\n"));
    EXPECT_TRUE (b.append ("b1\n"));
    EXPECT_TRUE (a.append ("a2\n"));
    EXPECT_TRUE (b.append (juce::String::fromUTF8 ("b2 \xc3\xa9\n")));
    EXPECT_EQ (file.loadFileAsString(), juce::String::fromUTF8 ("old line\na1\nb1\na2\nb2 \xc3\xa9\n"));
    a.close();
    EXPECT_FALSE (a.append ("lost\n"));
    EXPECT_FALSE (a.isOpen());
}
