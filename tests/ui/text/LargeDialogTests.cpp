/*
 * Checks the dialog that offers, follows and stops the download of the large model. A form is
 * chosen from three flags, its texts are built, the number of the pressed button becomes an
 * action, and apply carries that action out on a LargeDownload. The first four tests compare plain
 * values with tables. The last two run a real download thread against a temporary folder, so they
 * wait for that thread to end before they read its final state or error.
 */
#include <gtest/gtest.h>

#include "setup/LargeDownload.h"
#include "tests/SetupFixtures.h"
#include "tests/TempDir.h"
#include "tests/TestHelpers.h"
#include "ui/text/LargeDialogText.h"

namespace ld = vd::largedialog;

namespace
{
// The full size in bytes. Divided by 1e9 it gives 5.47, shown as 5.5 in the texts, and half of it
// is the 2732821068 used in the 50 % case.
constexpr juce::int64 kSize = 5465642136;

// Starts in the middle of the sentence because the head in each case stops right after the total,
// so the table holds just the part that changes: "50 % (2.7 of 5.5" plus this tail is the whole
// message.
const juce::String kProgressTail = " GB). It goes on in the background: you can keep using MEDIUM.\n\n"
                                   "If you stop it (or close your DAW), it continues from there next time.";

const juce::String kOfferMessage =
    "LARGE (1.4B) is the most accurate model, but it is big (5.5 GB) and slow without a strong graphics card. "
    "MEDIUM stays the default.\n\n"
    "It downloads in the background from downloads.zamp.audio (no account needed): the bottom line of the screen "
    "shows how far it is, and you can keep transcribing with MEDIUM meanwhile. When it is ready, LRG is selected "
    "by itself.\n\n"
    "Model: MuScriptor by Kyutai x Mirelo, CC BY-NC 4.0 (non-commercial).";
} // namespace

// A missing engine or missing models win over a running download: both flags must be true before
// the third one picks between progress and offer.
TEST (LargeDialog, EngineFirstThenTheDownloadsThread)
{
    struct Case
    {
        bool installed, models, running;
        ld::Form form;
    };
    for (const auto& c : { Case { false, false, false, ld::Form::engine }, Case { true, false, true, ld::Form::engine },
                           Case { false, true, true, ld::Form::engine }, Case { true, true, true, ld::Form::progress },
                           Case { true, true, false, ld::Form::offer } })
        EXPECT_EQ (ld::chooseForm (c.installed, c.models, c.running), c.form) << c.installed << c.models << c.running;
}

TEST (LargeDialog, ProgressTextsForTheBytesDone)
{
    struct Case
    {
        juce::int64 done, total;
        const char* head;
    };
    // The amount shown is the fraction done times the fixed full size, not the raw byte count: 1
    // of 8 gives 0.125 x 5.47 = 0.68, shown as 0.7. With a total of 0 the fraction stays 0
    // whatever has arrived, which also avoids a division by zero, and a count above the total is
    // held at 100 %.
    const Case cases[] = {
        { 0, 0, "0 % (0.0 of 5.5" },                      // no total yet
        { 123, 0, "0 % (0.0 of 5.5" },
        { 2732821068, kSize, "50 % (2.7 of 5.5" },        // exactly half
        { kSize + 1000, kSize, "100 % (5.5 of 5.5" },     // a larger manifest size read later
        { kSize, kSize, "100 % (5.5 of 5.5" },
        { 1, 8, "12 % (0.7 of 5.5" },                     // 12.5 % rounds to the even 12
        { 3, 8, "38 % (2.0 of 5.5" },                     // 37.5 % rounds to the even 38
        { 1000000000, kSize, "18 % (1.0 of 5.5" },
    };
    for (const auto& c : cases)
    {
        const auto d = ld::progressDialog (c.done, c.total);
        EXPECT_EQ (d.title, "Downloading the LARGE model");
        EXPECT_EQ (d.message, juce::String (c.head) + kProgressTail) << c.done << " of " << c.total;
        EXPECT_EQ (d.first, "Keep going");
        EXPECT_EQ (d.second, "Stop");
        EXPECT_EQ (d.icon, vd::enginedialog::Icon::info);
    }
}

TEST (LargeDialog, OfferTextsWithAndWithoutAPartialFile)
{
    struct Case
    {
        bool partial;
        const char* title;
        const char* first;
    };
    // A partial file changes the title and the first button; the message and the second button
    // stay the same.
    for (const auto& c : { Case { false, "Download the LARGE model?", "Download" },
                           Case { true, "Continue the LARGE model download?", "Continue" } })
    {
        const auto d = ld::offerDialog (c.partial);
        EXPECT_EQ (d.title, juce::String (c.title));
        EXPECT_EQ (d.message, kOfferMessage);
        EXPECT_EQ (d.first, juce::String (c.first));
        EXPECT_EQ (d.second, "Not now");
        EXPECT_EQ (d.icon, vd::enginedialog::Icon::info);
    }
}

// Result 1 is the first button, 0 the second one or Escape. The two forms mirror each other: 1
// acts on the offer and 0 acts on the progress form, so closing a dialog with Escape can stop a
// download but never start one.
TEST (LargeDialog, WhatEachAnswerDoes)
{
    struct Case
    {
        ld::Form form;
        int result;
        ld::Action action;
    };
    for (const auto& c : { Case { ld::Form::progress, 1, ld::Action::nothing },  // Keep going, Return
                           Case { ld::Form::progress, 0, ld::Action::stop },     // Stop, Escape
                           Case { ld::Form::offer, 1, ld::Action::start },       // Download / Continue
                           Case { ld::Form::offer, 0, ld::Action::nothing },     // Not now, Escape
                           Case { ld::Form::engine, 1, ld::Action::nothing },
                           Case { ld::Form::engine, 0, ld::Action::nothing } })
        EXPECT_EQ (ld::answer (c.form, c.result), c.action) << (int) c.form << " " << c.result;
}

TEST (LargeDialog, StartAnswerRunsTheDownloadFromAFreshState)
{
    vdtest::TempDir tmp;
    const auto large = tmp.child ("large");
    const auto remote = tmp.child ("remote");  // no manifest there
    ASSERT_TRUE (remote.createDirectory().wasOk());
    vd::LargeDownload::Options o;
    // The folders are captured by value, so these callbacks hold their own copies when the
    // download calls them.
    o.folder = [large] { return large; };
    o.baseUrl = [remote] { return juce::URL (remote).toString (false) + "/"; };
    // The cast binds before the shift, so the shift is done in 64 bits; a plain int could not hold
    // 1 << 50. The result, about 1.1e15 bytes, keeps disk space from deciding the outcome.
    o.freeBytes = [] (const juce::File&) { return (juce::int64) 1 << 50; };
    vd::LargeDownload d (o);

    for (int attempt = 0; attempt < 2; ++attempt)  // the second start follows a failure
    {
        ld::apply (ld::Action::start, d);
        // The thread may already have failed by the time this line runs, so either sign of a start
        // is accepted: the state is still downloading, or the changed flag has been raised.
        EXPECT_TRUE (d.state.load() == vd::LargeDownload::downloading || d.changed.load()) << attempt;
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return ! d.isThreadRunning(); }, 30000));
        EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
        EXPECT_EQ (d.error(), "NO INTERNET OR SERVER NOT REACHED");
        // Reads the flag and clears it in one step. If it stayed set, the check after the second
        // start would pass on the flag left by the first run.
        EXPECT_TRUE (d.changed.exchange (false));
    }
    // Doing nothing must also leave the failed state alone, not reset it to idle.
    ld::apply (ld::Action::nothing, d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
    EXPECT_FALSE (d.isThreadRunning());
}

TEST (LargeDialog, StopKeepsThePartialSoTheNextOfferContinues)
{
    vdtest::TempDir tmp;
    const auto large = tmp.child ("large");
    const auto remote = tmp.child ("remote");
    ASSERT_TRUE (remote.createDirectory().wasOk());
    vdtest::writeNoise (remote.getChildFile ("w.part-a"), 200000, 5);
    // The manifest names one part whose size equals the whole, 200000 bytes, the same as the file
    // written above. The raw string ends with the quote that opens the digest, and the last piece
    // closes it after 64 characters, the length of a SHA-256 in hex.
    remote.getChildFile ("manifest.json")
        .replaceWithText (R"({"parts": ["w.part-a"], "size": 200000, "partSize": 200000, "sha256": ")"
                          + juce::String::repeatedString ("a", 64) + "\"}");
    // Served slowly so that the download is still under way when it is stopped. The server is
    // declared before the download, which calls it through a reference, and so is destroyed after
    // it.
    vdtest::LocalServer server (remote, { "--slow", "4096:0.02" });

    vd::LargeDownload::Options o;
    o.folder = [large] { return large; };
    o.baseUrl = [&server] { return server.base(); };
    o.freeBytes = [] (const juce::File&) { return (juce::int64) 1 << 50; };
    vd::LargeDownload d (o);

    ld::apply (ld::answer (ld::Form::offer, 1), d);
    // Some bytes must have arrived before the stop, or there might be no partial file to continue
    // from: 8192 of 200000 is about 4 %.
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return d.bytesDone.load() >= 8192; }, 30000));
    // A second window's Download while it runs changes nothing.
    ld::apply (ld::Action::start, d);
    EXPECT_TRUE (d.isThreadRunning());

    const auto shown = ld::progressDialog (d.bytesDone.load(), d.bytesTotal.load());
    EXPECT_EQ (shown.title, "Downloading the LARGE model");
    ld::apply (ld::answer (ld::Form::progress, 0), d);  // Escape: Stop
    // The state is read only once the thread has ended. A stop by the user ends in idle with no
    // error text, unlike the failed state of a download that broke off.
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return ! d.isThreadRunning(); }, 30000));
    EXPECT_EQ (d.state.load(), vd::LargeDownload::idle);
    EXPECT_EQ (d.error(), "");
    ASSERT_TRUE (vd::LargeDownload::partialExists (large));

    // The check for a partial file feeds the offer directly, which is how a stopped download turns
    // into "Continue".
    const auto next = ld::offerDialog (vd::LargeDownload::partialExists (large));
    EXPECT_EQ (next.title, "Continue the LARGE model download?");
    EXPECT_EQ (next.first, "Continue");
}
