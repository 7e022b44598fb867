/*
 * Checks the clean-up of old engine sound files in two halves: sweepFolder() picks the temporary
 * folder from a lookup function, and sweepOldPieces() deletes from a given folder and returns how
 * many it removed. Both take their surroundings as arguments, so the tests supply their own
 * variables and their own idea of now, and work only in temporary folders.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/JucePrinters.h"
#include "tests/TempDir.h"
#include "ui/screen/CrtSweep.h"

namespace
{
constexpr juce::int64 hourMs = 3600 * 1000;

// The time is set after the text is written, because writing would set it back to the present. The
// age of the file is thus now minus modifiedMs.
juce::File piece (const juce::File& dir, const char* name, juce::int64 modifiedMs)
{
    auto f = dir.getChildFile (name);
    f.replaceWithText ("RIFF");
    f.setLastModificationTime (juce::Time (modifiedMs));
    return f;
}
} // namespace

// The variables are tried in the order TMPDIR, TEMP, TMP; a relative or empty one is passed over,
// and /tmp is the last resort. With TMPDIR "rel", TEMP "also/rel" and TMP "/e/tmp", the third one
// is taken.
TEST (CrtSweep, FolderIsTheFirstAbsoluteOfTmpdirTempTmp)
{
    using Env = std::map<std::string, juce::String>;
    struct Case
    {
        Env env;
        const char* folder;
    };
    for (const auto& c : { Case { {}, "/tmp" }, Case { { { "TMPDIR", "/var/t" } }, "/var/t" },
                           Case { { { "TMPDIR", "rel/tmp" }, { "TEMP", "/e/temp" }, { "TMP", "/e/tmp" } }, "/e/temp" },
                           Case { { { "TMPDIR", "rel" }, { "TEMP", "also/rel" }, { "TMP", "/e/tmp" } }, "/e/tmp" },
                           Case { { { "TMPDIR", "rel" }, { "TEMP", "" }, { "TMP", "rel2" } }, "/tmp" },
                           Case { { { "TMPDIR", "" }, { "TMP", "/e/tmp" } }, "/e/tmp" },
                           Case { { { "TMPDIR", "/first" }, { "TEMP", "/second" } }, "/first" } })
    {
        auto lookup = [&c] (const char* name)
        {
            auto it = c.env.find (name);
            // An unset variable reads as an empty string, so sweepFolder() cannot tell unset from
            // empty and treats them alike.
            return it == c.env.end() ? juce::String() : it->second;
        };
        EXPECT_EQ (vd::sweep::sweepFolder (lookup), juce::File (c.folder)) << c.folder;
    }
}

TEST (CrtSweep, DeletesOnlyOldEnginePiecesDirectlyInTheFolder)
{
    vdtest::TempDir dirFolder ("vd_sweep");
    const auto dir = dirFolder.path();
    // One reading serves for both the file ages and the sweep, so a slow run cannot push a file
    // over the limit.
    const juce::int64 now = juce::Time::currentTimeMillis();

    // The age limit lies between the 5 hours that are kept and the 7 hours that are deleted.
    auto oldHead = piece (dir, "Vardello_head_4242.wav", now - 7 * hourMs);
    auto oldIn = piece (dir, "Vardello_in_ab12cd.wav", now - 7 * hourMs);
    auto youngHead = piece (dir, "Vardello_head_4243.wav", now - 5 * hourMs);
    // From here on the files are 30 hours old, well past the limit, so only their name, type or
    // place can save them.
    auto selftest = piece (dir, "Vardello_selftest.wav", now - 30 * hourMs);
    auto otherName = piece (dir, "Other_head_1.wav", now - 30 * hourMs);
    auto otherType = piece (dir, "Vardello_head_1.txt", now - 30 * hourMs);
    dir.getChildFile ("sub").createDirectory();
    auto nested = piece (dir.getChildFile ("sub"), "Vardello_tail_1.wav", now - 30 * hourMs);

    EXPECT_EQ (vd::sweep::sweepOldPieces (dir, now), 2);
    EXPECT_FALSE (oldHead.exists());
    EXPECT_FALSE (oldIn.exists());
    for (const auto& kept : { youngHead, selftest, otherName, otherType, nested })
        EXPECT_TRUE (kept.existsAsFile()) << kept.getFileName();
    dir.deleteRecursively();
}

// The name is taken from the link and the age from its target. Both links have just been made, so
// the first can only go because its target is 9 hours old.
TEST (CrtSweep, LinksAreJudgedByTheirTargetAndOnlyTheLinkGoes)
{
    vdtest::TempDir dirFolder ("vd_sweep_links");
    const auto dir = dirFolder.path();
    vdtest::TempDir elsewhereFolder ("vd_sweep_target");
    const auto elsewhere = elsewhereFolder.path();
    const juce::int64 now = juce::Time::currentTimeMillis();

    auto oldTarget = piece (elsewhere, "precious.wav", now - 9 * hourMs);
    auto youngTarget = piece (elsewhere, "young.wav", now - hourMs);
    auto oldLink = dir.getChildFile ("Vardello_body_1.wav");
    auto youngLink = dir.getChildFile ("Vardello_body_2.wav");
    ASSERT_TRUE (oldTarget.createSymbolicLink (oldLink, false));
    ASSERT_TRUE (youngTarget.createSymbolicLink (youngLink, false));

    EXPECT_EQ (vd::sweep::sweepOldPieces (dir, now), 1);
    EXPECT_FALSE (oldLink.isSymbolicLink());
    EXPECT_TRUE (youngLink.isSymbolicLink());
    EXPECT_TRUE (oldTarget.existsAsFile()); // the link's target is never touched
    dir.deleteRecursively();
    elsewhere.deleteRecursively();
}

TEST (CrtSweep, AMissingFolderOrAFileInsteadDeletesNothing)
{
    vdtest::TempDir dirFolder ("vd_sweep_none");
    const auto dir = dirFolder.path();
    const juce::int64 now = juce::Time::currentTimeMillis();
    EXPECT_EQ (vd::sweep::sweepOldPieces (dir.getChildFile ("absent"), now), 0);
    // Old enough and rightly named, this file would be deleted if the path itself were judged as a
    // piece. Given as the folder, it must be left alone.
    auto file = piece (dir, "Vardello_head_9.wav", now - 8 * hourMs);
    EXPECT_EQ (vd::sweep::sweepOldPieces (file, now), 0);
    EXPECT_TRUE (file.existsAsFile());
    dir.deleteRecursively();
}
