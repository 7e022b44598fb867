/*
 * Drives the whole screen in a sandbox and reads back drawn pixels, to tell when a newer version
 * is announced to the user. Each test sets the environment variable, and in two of them stored
 * preferences, before it builds the processor and the screen, so the check starts from that state.
 * One test waits for a real fetch from a local file; the others rest on a stored answer.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "tests/BuildVersion.h"
#include "tests/ScopedEnv.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TestHelpers.h"
#include "ui/pixel/Palette.h"
#include "ui/screen/CrtScreen.h"
#include "ui/screen/GlobalPrefs.h"

using namespace vd::palette;

// The update check as the screen runs it: begun with the machine-wide preferences under HOME, its
// result taken by the frame timer's worker step and shown by the header's mark.

namespace
{
/** The header's update mark: a P[14] box at the settings button's top right corner (313 - 5). */
bool updateMarkAt (CrtScreen& screen)
{
    const int d = screen.canvas.density;
    // The extra quarter unit keeps the truncated position inside the unit square at 308, 4: at
    // density 3 it reads pixel 924, 12.
    return screen.canvas.image.getPixelAt ((int) (308.25f * (float) d), (int) (4.25f * (float) d)).getARGB() == P[14];
}

juce::File writeFeed (const juce::File& folder, const juce::String& version)
{
    auto feed = folder.getChildFile ("versions.json");
    feed.replaceWithText ("{\"vardello\": \"" + version + "\"}");
    return feed;
}
} // namespace

TEST (UpdateCheckScreen, FeedOverrideIsShownAndNeverStored)
{
    vdtest::ScreenSandbox sandbox;
    auto feed = writeFeed (sandbox.folder.path(), "1.2.10");
    // Declared before the processor and the screen, so it is in place while they are built and
    // outlives them both.
    vdtest::ScopedEnv url ("VD_UPDATE_URL", juce::URL (feed).toString (false));
    VardelloProcessor p;
    CrtScreen screen (p);
    screen.renderNow();
    // This frame is drawn before showWorkerOutcomes has run, so the mark must be absent even if
    // the fetch has already ended.
    EXPECT_FALSE (updateMarkAt (screen));

    ASSERT_TRUE (screen.updateCheck->fetchStarted());
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return screen.updateCheck->fetchEnded(); }, 10000));
    screen.showWorkerOutcomes();
    EXPECT_EQ (screen.updateCheck->available().first, "1.2.10");
    EXPECT_EQ (screen.updateCheck->available().second, "https://zamp.audio/plugins/vardello/");
    screen.renderNow();
    EXPECT_TRUE (updateMarkAt (screen));

    auto& settings = screen.prefs->settings();
    EXPECT_FALSE (settings.containsKey ("updateChecked"));
    EXPECT_FALSE (settings.containsKey ("updateVersion"));
    EXPECT_FALSE (vd::GlobalPrefs::settingsFileUnder (sandbox.home).existsAsFile()) << "nothing written";
}

TEST (UpdateCheckScreen, StoredCheckFromToday)
{
    vdtest::ScreenSandbox sandbox;
    vdtest::ScopedEnv url ("VD_UPDATE_URL", std::nullopt);  // the maker's feed, not due today
    {
        // The inner scope ends this object's life before the screen opens the same preferences,
        // and saveIfNeeded puts the values on disk for it to find.
        vd::GlobalPrefs earlier (sandbox.home);
        auto& s = earlier.settings();
        s.setValue ("updateChecked", juce::String (juce::Time::currentTimeMillis() - 3600000));
        s.setValue ("updateVersion", "1.3.0");
        ASSERT_TRUE (s.saveIfNeeded());
    }
    VardelloProcessor p;
    CrtScreen screen (p);
    EXPECT_FALSE (screen.updateCheck->fetchStarted()) << "checked an hour ago";
    EXPECT_EQ (screen.updateCheck->available().first, "1.3.0") << "shown at once from the preferences";
    screen.renderNow();
    EXPECT_TRUE (updateMarkAt (screen));

    // The settings page hides the mark and shows its VERSION row.
    screen.settingsOpen = true;
    screen.renderNow();
    EXPECT_FALSE (updateMarkAt (screen));
    bool versionRow = false;
    for (const auto& h : screen.hits)
        versionRow = versionRow || h.type == 216;
    EXPECT_TRUE (versionRow);
    EXPECT_EQ (screen.helpName (216), "VERSION " + vdtest::declaredVersion());
}

TEST (UpdateCheckScreen, StoredVersionNotNewerShowsNothing)
{
    vdtest::ScreenSandbox sandbox;
    vdtest::ScopedEnv url ("VD_UPDATE_URL", std::nullopt);
    {
        vd::GlobalPrefs earlier (sandbox.home);
        auto& s = earlier.settings();
        s.setValue ("updateChecked", juce::String (juce::Time::currentTimeMillis()));
        // A stored version is weighed against the running one before it is offered: 1.2 is not
        // newer, so the first of the pair stays empty.
        s.setValue ("updateVersion", "1.2");
        ASSERT_TRUE (s.saveIfNeeded());
    }
    VardelloProcessor p;
    CrtScreen screen (p);
    EXPECT_TRUE (screen.updateCheck->available().first.isEmpty());
    screen.renderNow();
    EXPECT_FALSE (updateMarkAt (screen));
}
