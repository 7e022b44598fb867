#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "core/input/SettingsFile.h"
#include "setup/UpdateCheck.h"
#include "tests/SetupFixtures.h"
#include "tests/TestHelpers.h"

namespace
{
constexpr juce::int64 kNow = 1760000000000;  // some wall-clock time, ms since 1970

struct FakeRecord : vd::UpdateCheck::Record
{
    juce::String version, checked;
    int stores = 0;
    juce::String storedVersion() override { return version; }
    juce::String storedCheckTime() override { return checked; }
    void store (juce::int64 ms, const juce::String& v) override
    {
        checked = juce::String (ms);
        version = v;
        ++stores;
    }
};

/** A feed file in its own temporary folder, addressed with the file scheme. */
struct FeedFile
{
    vdtest::TempDir folder { "vd_feed" };
    juce::File file = folder.child ("versions.json");
    explicit FeedFile (const juce::String& text) { file.replaceWithText (text); }
    juce::String url() const { return juce::URL (file).toString (false); }
};

vd::UpdateCheck::Config config (juce::String feed, juce::String overrideUrl = {})
{
    auto c = vd::UpdateCheck::Config::defaults();
    c.nowMs = [] { return kNow; };
    c.overrideUrl = [overrideUrl] { return overrideUrl; };
    c.feedUrl = std::move (feed);
    c.pageUrl = "https://example.invalid/plugins/vardello/";
    return c;
}

/** Waits for the fetch to finish and takes its result as the screen's timer would. */
bool completeWithin (vd::UpdateCheck& check, FakeRecord& prefs)
{
    return vdtest::pumpUntil ([&] { return check.complete (prefs); }, 10000);
}
} // namespace

TEST (UpdateCheckVersions, CompareNumericallyPieceByPiece)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;  // sign of compareVersions (a, b)
    };
    const Case cases[] = {
        { "1.2.2", "1.2.10", -1 },  // numbers, not text
        { "1.2.2", "1.2", 1 },      // the missing third piece is 0
        { "1.2.2", "1.2.2", 0 },
        { "1.2.2", "1.3.0", -1 },
        { "1.2.2", "1.2.2.0", 0 },
        { "1.2.2", "1.2.2.1", -1 },
        { "2", "10", -1 },
        { "01.02", "1.2", 0 },                 // leading zeros do not count
        { "1.2a", "1.2", 0 },                  // a piece counts by its leading digits
        { "1.x", "1.0", 0 },                   // no digits reads as 0
        { "1..2", "1.0.2", 0 },                // two dots give an empty piece
        { " 1.2.2 ", "1.2.2", 0 },             // trimmed
        { "1.99999999999999999999", "1.2", 1 },  // longer than any integer type
    };
    for (auto& c : cases)
    {
        auto sign = [] (int r) { return (r > 0) - (r < 0); };
        EXPECT_EQ (sign (vd::compareVersions (c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ (sign (vd::compareVersions (c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (UpdateCheckVersions, FeedVersionIsDigitsAndDotsOnly)
{
    struct Case
    {
        const char* feed;
        const char* expected;
    };
    const Case cases[] = {
        { R"({"vardello": "1.2.10"})", "1.2.10" },
        { R"({"vardello": "  1.3.0 \n", "other": 5})", "1.3.0" },
        { R"({"vardello": "1.3.0-beta"})", "" },
        { R"({"vardello": ""})", "" },
        { R"({"other": "1.3.0"})", "" },
        { "<html>not found</html>", "" },
        { "", "" },
        // Numbers are no version text; one the parser would overflow in reading is no answer at
        // all (read anyway, it came back as the digits of whatever the overflow left).
        { R"({"vardello": 99999999999999999999})", "" },
        { R"({"vardello": -99999999999999999999})", "" },
        { R"({"vardello": 1e300})", "" },
        { R"({"vardello": 1e999})", "" },
        { R"({"vardello": "1.3.0", "size": 1e1000000000})", "" },
    };
    for (auto& c : cases)
        EXPECT_EQ (vd::feedVersion (c.feed), juce::String (c.expected)) << c.feed;
}

TEST (UpdateCheckVersions, DayRuleCountsFromTheStoredCheck)
{
    struct Case
    {
        juce::String stored;
        bool override;
        bool due;
    };
    const Case cases[] = {
        { juce::String (kNow - 86399999), false, false },
        { juce::String (kNow - 86400000), false, true },
        { juce::String (kNow - 86399999), true, true },  // an address override fetches every time
        { "", false, true },                             // never checked
        { "garbage", false, true },                      // malformed counts as 0
        { juce::String (kNow - 1000) + "xyz", false, false },  // its leading digits
    };
    for (auto& c : cases)
        EXPECT_EQ (vd::updateDue (kNow, c.stored, c.override), c.due) << c.stored << " override " << c.override;
}

TEST (UpdateCheck, FirstRunFetchesAndStoresTheNewerVersion)
{
    FeedFile feed (R"({"vardello": "1.2.10"})");
    vd::UpdateCheck check (config (feed.url()));
    FakeRecord prefs;
    check.begin (prefs, "1.2.2");
    EXPECT_TRUE (check.fetchStarted());
    ASSERT_TRUE (completeWithin (check, prefs));

    auto [version, page] = check.available();
    EXPECT_EQ (version, "1.2.10");
    EXPECT_EQ (page, "https://example.invalid/plugins/vardello/");
    EXPECT_EQ (prefs.version, "1.2.10");
    EXPECT_EQ (prefs.checked, juce::String (kNow));
    EXPECT_EQ (prefs.stores, 1);
}

TEST (UpdateCheck, FeedResultsAgainstTheRunningVersion)
{
    struct Case
    {
        const char* feed;
        const char* newer;  // what available() offers; empty for nothing
    };
    const Case cases[] = {
        { R"({"vardello": "1.2"})", "" },
        { R"({"vardello": "1.2.2"})", "" },
        { R"({"vardello": " 1.3.0 "})", "1.3.0" },
        { R"({"vardello": "1.3.0-beta"})", "" },
    };
    for (auto& c : cases)
    {
        FeedFile feed (c.feed);
        vd::UpdateCheck check (config (feed.url()));
        FakeRecord prefs;
        prefs.version = "9.9.9";  // known from an earlier run; any finished fetch replaces it
        check.begin (prefs, "1.2.2");
        ASSERT_TRUE (completeWithin (check, prefs)) << c.feed;
        EXPECT_EQ (check.available().first, juce::String (c.newer)) << c.feed;
        EXPECT_EQ (check.available().second.isEmpty(), juce::String (c.newer).isEmpty()) << c.feed;
    }
}

TEST (UpdateCheck, WithinADayShowsTheStoredVersionWithoutFetching)
{
    FeedFile feed (R"({"vardello": "2.0.0"})");
    vd::UpdateCheck check (config (feed.url()));
    FakeRecord prefs;
    prefs.version = "1.4.0";
    prefs.checked = juce::String (kNow - 86399999);
    check.begin (prefs, "1.2.2");
    EXPECT_FALSE (check.fetchStarted());
    EXPECT_EQ (check.available().first, "1.4.0");
    EXPECT_FALSE (check.complete (prefs));
    EXPECT_EQ (prefs.stores, 0);
}

TEST (UpdateCheck, BeginActsOncePerObject)
{
    FeedFile feed (R"({"vardello": "1.3.0"})");
    vd::UpdateCheck check (config (feed.url()));
    FakeRecord prefs;
    check.begin (prefs, "1.2.2");
    ASSERT_TRUE (completeWithin (check, prefs));
    check.begin (prefs, "0.1");  // neither a new running version nor a second fetch
    EXPECT_FALSE (check.complete (prefs));
    EXPECT_EQ (check.available().first, "1.3.0");
    EXPECT_EQ (prefs.stores, 1);
}

TEST (UpdateCheck, OverrideFetchesEveryTimeAndStoresNothing)
{
    FeedFile feed (R"({"vardello": "1.3.0"})");
    FakeRecord prefs;
    prefs.checked = juce::String (kNow - 10);  // checked a moment ago
    for (int life = 0; life < 2; ++life)
    {
        vd::UpdateCheck check (config ("file:///nonexistent/feed.json", feed.url()));
        check.begin (prefs, "1.2.2");
        ASSERT_TRUE (completeWithin (check, prefs)) << life;
        EXPECT_EQ (check.available().first, "1.3.0");
    }
    EXPECT_EQ (prefs.stores, 0);
    EXPECT_EQ (prefs.checked, juce::String (kNow - 10));
}

TEST (UpdateCheck, EmptyAnswerRecordsNothing)
{
    FeedFile feed ("");
    vd::UpdateCheck check (config (feed.url()));
    FakeRecord prefs;
    prefs.version = "1.4.0";
    check.begin (prefs, "1.2.2");
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return check.fetchEnded(); }));
    EXPECT_FALSE (check.complete (prefs));
    EXPECT_EQ (check.available().first, "1.4.0");
    EXPECT_EQ (prefs.stores, 0);
}

TEST (UpdateCheck, FeedOverHttp)
{
    vdtest::TempDir site { "vd update site" };
    (site.child ("versions.json")).replaceWithText (R"({"vardello": "1.2.10", "other": "9"})");
    vdtest::LocalServer server (site.path(), { "--status", "/gone.json=500" });

    vd::UpdateCheck check (config (server.base() + "versions.json"));
    FakeRecord prefs;
    check.begin (prefs, "1.2.2");
    ASSERT_TRUE (completeWithin (check, prefs));
    EXPECT_EQ (check.available().first, "1.2.10");

    for (auto* path : { "missing.json", "gone.json" })  // 404 and 500: no answer, nothing recorded
    {
        vd::UpdateCheck failing (config (server.base() + path));
        FakeRecord p2;
        p2.version = "1.4.0";
        failing.begin (p2, "1.2.2");
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return failing.fetchEnded(); })) << path;
        EXPECT_FALSE (failing.complete (p2)) << path;
        EXPECT_EQ (failing.available().first, "1.4.0") << path;
        EXPECT_EQ (p2.stores, 0) << path;
    }
}

TEST (UpdateCheck, PropertiesRecordUsesThePreferenceKeys)
{
    vdtest::TempDir folder ("vd_update_record");
    const auto settings = folder.child ("Vardello.settings");
    vd::SettingsFile file (settings);
    file.setValue ("updateUrl", "https://old.invalid/");
    file.setValue ("updateVersion", "1.2.3");
    file.setValue ("updateChecked", "42");

    vd::UpdateCheck::PropertiesRecord record (file);
    EXPECT_EQ (record.storedVersion(), "1.2.3");
    EXPECT_EQ (record.storedCheckTime(), "42");
    record.store (kNow, "1.3.0");

    vd::SettingsFile reread (settings);  // saved at once
    EXPECT_EQ (reread.getValue ("updateChecked"), juce::String (kNow));
    EXPECT_EQ (reread.getValue ("updateVersion"), "1.3.0");
    EXPECT_FALSE (reread.containsKey ("updateUrl"));
}

TEST (UpdateCheck, DestructionEndsAFetchThatWaitsOnTheNetwork)
{
    // A server that accepts the connection and never answers.
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    auto url = "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/versions.json";

    std::unique_ptr<juce::StreamingSocket> client;
    {
        vd::UpdateCheck check (config (url));
        FakeRecord prefs;
        check.begin (prefs, "1.2.2");
        client.reset (listener.waitForNextConnection());
        ASSERT_NE (client, nullptr);
    }
    // The check is gone; its fetch must be gone with it, so its end of the connection is closed:
    // after the request's own bytes the socket reads as ended, well before the stream's time-out.
    char buf[512];
    int n = 1;
    for (int reads = 0; n > 0 && reads < 100; ++reads)
    {
        ASSERT_EQ (client->waitUntilReady (true, 3000), 1) << "the fetch still holds the connection";
        n = client->read (buf, sizeof (buf), false);
    }
    EXPECT_LE (n, 0);
}

TEST (UpdateCheck, EndlessDeepOrOverlongAnswersAreNoAnswer)
{
    // The check starts by itself when a screen opens: an answer that exhausted memory or the
    // parser's stack would take the host down with it. At most 1 MiB is read.
    constexpr int bound = 1048576;
    auto feedOf = [] (int bytes)
    {
        juce::String head = R"({"vardello": "1.3.0", "pad": ")", tail = "\"}";
        return head + juce::String::repeatedString ("x", bytes - head.length() - tail.length()) + tail;
    };
    vdtest::TempDir site { "vd update site" };
    site.child ("deep.json").replaceWithText (juce::String::repeatedString ("[", 100000));
    site.child ("full.json").replaceWithText (feedOf (bound));
    site.child ("over.json").replaceWithText (feedOf (bound + 1));
    vdtest::LocalServer server (site.path(), { "--endless", "/endless.json" });

    struct Case
    {
        const char* path;
        const char* newer;  // null: no answer
    };
    const Case cases[] = {
        { "endless.json", nullptr },
        { "deep.json", nullptr },
        { "over.json", nullptr },
        { "full.json", "1.3.0" },
    };
    for (auto& c : cases)
    {
        vd::UpdateCheck check (config (server.base() + c.path));
        FakeRecord prefs;
        prefs.version = "1.4.0";
        check.begin (prefs, "1.2.2");
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return check.fetchEnded(); }, 20000)) << c.path;
        EXPECT_EQ (check.complete (prefs), c.newer != nullptr) << c.path;
        EXPECT_EQ (check.available().first, c.newer != nullptr ? c.newer : "1.4.0") << c.path;
        EXPECT_EQ (prefs.stores, c.newer != nullptr ? 1 : 0) << c.path;
    }

    // A feed given as a file is read the same way.
    vd::UpdateCheck fromFile (config (juce::URL (site.child ("deep.json")).toString (false)));
    FakeRecord prefs;
    fromFile.begin (prefs, "1.2.2");
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return fromFile.fetchEnded(); }, 20000));
    EXPECT_FALSE (fromFile.complete (prefs));
}
