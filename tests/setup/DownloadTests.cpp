/*
 * Runs whole downloads from a local server and from file addresses, and checks how each attempt
 * ends, what it says and which bytes it leaves on disk. Published splits a known file into parts
 * and can put any prefix of it in place, which is all a resumed attempt has to go on. Recorder
 * collects what the hooks report, and the server's request log shows which parts and ranges were
 * asked for. Later attempts often start from the file an earlier one left, so the order of runs
 * within a test matters. The helpers for addresses, plans, part ends and digests are also tested
 * on their own.
 */
#include <gtest/gtest.h>

#include "setup/Download.h"
#include "tests/SetupFixtures.h"

#include <atomic>
#include <limits>

using vdtest::LocalServer;
using vdtest::TempDir;

namespace
{
// Offsets in the tests map to parts through this size: 123,456 is byte 23,456 of part-b, and
// 300,000 is the start of part-d.
constexpr juce::int64 partSize = 100000;
constexpr juce::int64 totalSize = 350001;  // four parts, the last one 50,001 bytes

/** A whole file, its four parts under "remote" and the plan that fetches it into "local.bin". */
struct Published
{
    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order they are declared.
    TempDir tmp { "vd setup test" };
    juce::File whole = tmp.child ("whole.bin");
    juce::File remote = tmp.child ("remote");
    juce::File local = tmp.child ("local.bin");
    juce::String digest;

    Published()
    {
        vdtest::writeNoise (whole, totalSize, 7);
        remote.createDirectory();
        juce::MemoryBlock all;
        whole.loadFileAsData (all);
        for (int i = 0; i < 4; ++i)
        {
            auto from = (size_t) (i * partSize);
            // The last part is whatever remains: 350,001 - 3 x 100,000 = 50,001.
            auto size = (size_t) juce::jmin (partSize, totalSize - i * partSize);
            remote.getChildFile (partName (i)).replaceWithData (static_cast<char*> (all.getData()) + from, size);
        }
        // Taken from a separate implementation and not from vd::sha256OfFile, so an error in the
        // hashing cannot agree with itself.
        digest = vdtest::pythonSha256 (whole);
    }

    // The cast turns the sum back into a letter: partName (2) is "blob.part-c".
    static juce::String partName (int i) { return juce::String ("blob.part-") + (char) ('a' + i); }

    // Builds a plan that matches the published file exactly. Tests that need a bad plan change a
    // single field of the copy they get.
    vd::DownloadPlan plan (const juce::String& base) const
    {
        vd::DownloadPlan p;
        p.baseAddress = base;
        for (int i = 0; i < 4; ++i)
            p.partNames.add (partName (i));
        p.partSize = partSize;
        p.totalSize = totalSize;
        p.expectedDigest = digest;
        p.localFile = local;
        return p;
    }

    // Ends in a slash because a part's address is the base followed directly by the part name, as
    // the expected log lines show.
    juce::String fileBase() const { return juce::URL (remote).toString (false) + "/"; }

    /** Puts the first n bytes of the whole file in place as the partial local file. */
    void havePrefix (juce::int64 n) const
    {
        juce::MemoryBlock all;
        whole.loadFileAsData (all);
        // Replaces whatever an earlier attempt left. With n = 0 the framework deletes the file
        // instead of leaving an empty one. n must not pass the size of the whole file, as nothing
        // checks it against the block.
        local.replaceWithData (all.getData(), (size_t) n);
    }

    bool localMatchesWhole() const { return local.hasIdenticalContentTo (whole); }
};

struct Recorder
{
    juce::StringArray lines;
    std::vector<juce::int64> counts;
    int verifying = 0;
    std::function<bool()> stop;

    // The hooks hold a pointer to this Recorder, so it must outlive the download and stay where it
    // is.
    vd::DownloadHooks hooks()
    {
        vd::DownloadHooks h;
        h.log = [this] (const juce::String& s) { lines.add (s); };
        h.onBytes = [this] (juce::int64 n, juce::int64 total)
        {
            // The total has to be the plan's full size in every report, also when an attempt
            // resumes and fetches only the rest.
            EXPECT_EQ (total, totalSize);
            counts.push_back (n);
        };
        h.onVerifying = [this] { ++verifying; };
        // Looks at stop on each call, so a test may set it before or after taking the hooks. Left
        // empty, it never asks to stop.
        h.shouldExit = [this] { return stop && stop(); };
        return h;
    }
};

// Reduces requests to path and range in the order of the log, so one comparison covers which parts
// were asked for, from where and in what order.
std::vector<std::pair<juce::String, juce::String>> asPairs (const std::vector<LocalServer::Request>& list)
{
    std::vector<std::pair<juce::String, juce::String>> out;
    for (auto& r : list)
        out.emplace_back (r.path, r.range);
    return out;
}

using Pairs = std::vector<std::pair<juce::String, juce::String>>;
} // namespace

// Other tests tell the two profiles apart by maxRedirects == 5, so changing that limit changes
// which branch they take.
TEST (Download, ProfilesCarryEachCallersSettingsAndMessages)
{
    auto i = vd::DownloadProfile::installer();
    auto l = vd::DownloadProfile::large();
    EXPECT_EQ (i.connectionTimeoutMs, 20000);
    EXPECT_EQ (i.maxRedirects, 5);
    EXPECT_EQ (l.connectionTimeoutMs, 15000);
    EXPECT_EQ (l.maxRedirects, 3);

    struct Row
    {
        const char* what;
        // A pointer to member lets one loop read the same message from both profiles; what only
        // names the row in a failure.
        juce::String vd::DownloadProfile::*field;
        const char* installer;
        const char* large;
    };
    const Row rows[] = {
        { "cannot write", &vd::DownloadProfile::cannotWrite, "CANNOT WRITE THE ENGINE FOLDER", "CANNOT WRITE THE MODELS FOLDER" },
        { "stopped", &vd::DownloadProfile::stopped, "STOPPED", "" },
        { "unreachable", &vd::DownloadProfile::unreachable, "NO INTERNET OR SERVER NOT REACHED", "NO INTERNET - CLICK LRG TO CONTINUE" },
        { "cut", &vd::DownloadProfile::cut, "THE INTERNET CONNECTION WAS CUT - CLICK TO CONTINUE", "NO INTERNET - CLICK LRG TO CONTINUE" },
        { "disk full", &vd::DownloadProfile::diskFull, "NOT ENOUGH DISK SPACE", "NOT ENOUGH DISK SPACE" },
        { "overlong", &vd::DownloadProfile::overlong, "THE DOWNLOAD IS DAMAGED - TRY AGAIN", "THE DOWNLOAD IS DAMAGED - TRY AGAIN" },
        { "damaged", &vd::DownloadProfile::damaged, "THE DOWNLOAD IS DAMAGED - TRY AGAIN", "THE DOWNLOAD IS DAMAGED - CLICK LRG TO TRY AGAIN" },
    };
    for (auto& r : rows)
    {
        EXPECT_EQ (i.*(r.field), r.installer) << r.what;
        EXPECT_EQ (l.*(r.field), r.large) << r.what;
    }
}

TEST (Download, AddressAndPlanChecks)
{
    // Any number of trailing slashes becomes one, and an empty address becomes a lone slash.
    const std::pair<const char*, const char*> slashes[] = {
        { "http://h/a", "http://h/a/" }, { "http://h/a/", "http://h/a/" },
        { "http://h/a///", "http://h/a/" }, { "", "/" } };
    for (auto& [in, out] : slashes)
        EXPECT_EQ (vd::withOneTrailingSlash (in), out) << in;

    struct Base
    {
        const char* value;  // null: unset
        const char* address;
    };
    // A variable set to nothing counts as unset, so both give the fallback. The result ends in one
    // slash whichever source it came from.
    const Base bases[] = { { nullptr, "http://fallback/v1/" }, { "", "http://fallback/v1/" },
                           { "file:///srv/uv", "file:///srv/uv/" }, { "file:///srv/uv//", "file:///srv/uv/" } };
    for (auto& b : bases)
    {
        vdtest::ScopedEnv env;
        if (b.value == nullptr)
            env.unset ("VD_TEST_BASE");
        else
            env.set ("VD_TEST_BASE", b.value);
        EXPECT_EQ (vd::baseAddressFrom ("VD_TEST_BASE", "http://fallback/v1"), b.address) << (b.value ? b.value : "(unset)");
    }

    // A part name becomes part of an address, so separators, query and fragment marks, percent
    // escapes and control characters are refused. Two dots in a row are refused anywhere, even in
    // "x..y", which is no step up.
    const std::pair<const char*, bool> names[] = { { "model.part-a", true }, { "", false }, { "a/b", false },
                                                   { "a\\b", false }, { "..", false }, { "x..y", false },
                                                   { "a?b", false }, { "a#b", false }, { "a%2Fb", false },
                                                   { "a\tb", false }, { "a\x7f", false } };
    for (auto& [name, plain] : names)
        EXPECT_EQ (vd::isPlainPartName (name), plain) << name;

    // Both letter cases count as hex digits: "aF" 32 times gives the 64 required. One digit fewer,
    // or a letter past f, fails.
    EXPECT_TRUE (vd::isSha256Text (juce::String::repeatedString ("aF", 32)));
    EXPECT_FALSE (vd::isSha256Text (juce::String::repeatedString ("a", 63)));
    EXPECT_FALSE (vd::isSha256Text (juce::String::repeatedString ("g", 64)));

    vd::DownloadPlan p;
    p.partNames = { "a", "b", "c", "d" };
    // Four parts hold up to 1,048,576,000 bytes, enough for the total; three hold 786,432,000,
    // which is too few. The part count must be exactly what the total needs.
    p.partSize = 262144000;
    p.totalSize = 979163460;
    p.expectedDigest = juce::String::repeatedString ("0", 64);
    // An empty text means the plan is usable; anything else describes a problem. The checks below
    // ask only that there is one, not how it is worded.
    EXPECT_EQ (vd::planProblem (p), "");
    p.partNames.remove (3);
    EXPECT_NE (vd::planProblem (p), "");  // three parts cannot hold the size
    p.partNames = { "a", "b", "c", "d", "e" };
    EXPECT_NE (vd::planProblem (p), "");  // nor need five
    p.partNames = { "a", "b", "c", "../d" };
    EXPECT_NE (vd::planProblem (p), "");
    p.partNames = { "a", "b", "c", "d" };
    p.expectedDigest = {};  // the built-in catalog before its release digests are filled in
    EXPECT_NE (vd::planProblem (p), "");
}

TEST (Download, PartEndsStayWithinTheSizesNearTwoToThe63)
{
    // (i + 1) x part size would pass 2^63 for the last part of each large plan.
    constexpr auto maxSize = std::numeric_limits<juce::int64>::max();
    // Just over 2^62, so twice this value no longer fits a signed 64-bit integer.
    constexpr auto half = ((juce::int64) 1 << 62) + 1;
    struct Case
    {
        juce::int64 partSize, total, n, end;
    };
    // n is a byte offset and end is where its part stops, not included. With parts of 10 in 25
    // bytes, offset 19 ends at 20, while offset 20 already belongs to the last part, which ends at
    // 25 and not 30.
    const Case cases[] = {
        { 10, 25, 0, 10 },
        { 10, 25, 19, 20 },
        { 10, 25, 20, 25 },
        { 10, 25, 24, 25 },
        { half, maxSize, half - 1, half },
        { half, maxSize, half, maxSize },
        { half, maxSize, maxSize - 1, maxSize },
        { 3, maxSize, maxSize - 1, maxSize },  // 2^63 - 1 = 3 x 3074457345618258602 + 1
        { maxSize, maxSize, 12345, maxSize },
    };
    for (auto& c : cases)
    {
        vd::DownloadPlan plan;
        plan.partSize = c.partSize;
        plan.totalSize = c.total;
        EXPECT_EQ (vd::partEndAt (plan, c.n), c.end) << c.partSize << " " << c.total << " " << c.n;
    }
}

TEST (Download, Sha256MatchesPython)
{
    TempDir tmp { "vd setup test" };
    // Covers the empty file and one byte past a mebibyte, where a reader that works in blocks has
    // a single byte left over.
    for (juce::int64 size : { 0, 31, 32, 1048577 })
    {
        auto f = tmp.child ("x.bin");
        vdtest::writeNoise (f, size, (int) size);
        EXPECT_EQ (vd::sha256OfFile (f), vdtest::pythonSha256 (f)) << size;
    }
    // A file that cannot be read gives an empty text, which differs from the digest of an empty
    // file, so the two cannot be confused.
    EXPECT_EQ (vd::sha256OfFile (tmp.child ("missing")), "");
}

TEST (Download, HashingAsksToStopAtLeastEveryMebibyte)
{
    // The owners' destructors wait seconds; a multi-gigabyte digest must see their exit request.
    TempDir tmp { "vd setup test" };
    auto f = tmp.child ("x.bin");
    vdtest::writeNoise (f, 3 * 1048576 + 5, 9);
    int asked = 0;
    EXPECT_EQ (vd::sha256OfFile (f, [&] { ++asked; return false; }), vdtest::pythonSha256 (f));
    // A lower bound only: the three full mebibytes need at least three questions, and smaller
    // blocks may ask more often.
    EXPECT_GE (asked, 3);

    asked = 0;
    EXPECT_EQ (vd::sha256OfFile (f, [&] { return ++asked == 2; }), "");  // stopped: no digest at all
    // Exactly two: once told to stop, the hashing does not ask again or read on to the end.
    EXPECT_EQ (asked, 2);
}

TEST (Download, FetchesEveryPartFromFileAndHttpAddresses)
{
    Published pub;
    LocalServer server (pub.remote);
    for (auto base : { pub.fileBase(), server.base() })
    {
        // Without this the second address would find a complete file, only verify it and request
        // nothing.
        pub.local.deleteFile();
        Recorder rec;
        auto r = vd::runDownload (pub.plan (base), vd::DownloadProfile::installer(), rec.hooks());
        EXPECT_TRUE (r.ok()) << base << " " << r.message;
        EXPECT_EQ (r.message, "");
        EXPECT_TRUE (pub.localMatchesWhole()) << base;
        EXPECT_EQ (rec.verifying, 1);
        ASSERT_FALSE (rec.counts.empty());
        // Reports begin with what is already on disk, here nothing, never go back and end at the
        // full size.
        EXPECT_EQ (rec.counts.front(), 0);
        EXPECT_EQ (rec.counts.back(), totalSize);
        EXPECT_TRUE (std::is_sorted (rec.counts.begin(), rec.counts.end()));
    }
    // The file address does not touch the server, so its log holds the second pass alone: each
    // part once, in order and without a range.
    EXPECT_EQ (asPairs (server.requests()),
               (Pairs { { "/blob.part-a", "" }, { "/blob.part-b", "" }, { "/blob.part-c", "" }, { "/blob.part-d", "" } }));
}

TEST (Download, ResumesFromThePartialFilesSize)
{
    Published pub;
    struct Case
    {
        const char* name;
        juce::int64 have;
        juce::StringArray options;
        Pairs expected;
    };
    // The range counts from the start of the part, not of the whole file: 123,456 - 100,000 =
    // 23,456. At a part boundary the next part is asked for without a range. A server that ignores
    // the range sends part-b from its first byte, so the bytes already on disk must be skipped for
    // the result to match.
    const Case cases[] = {
        { "inside part-b", 123456, {}, { { "/blob.part-b", "bytes=23456-" }, { "/blob.part-c", "" }, { "/blob.part-d", "" } } },
        { "at a part boundary", 2 * partSize, {}, { { "/blob.part-c", "" }, { "/blob.part-d", "" } } },
        { "server ignores range", 123456, { "--ignore-range" },
          { { "/blob.part-b", "bytes=23456-" }, { "/blob.part-c", "" }, { "/blob.part-d", "" } } },
        { "complete: only verified", totalSize, {}, {} },
        { "one byte too long: restarts", totalSize + 1, {},
          { { "/blob.part-a", "" }, { "/blob.part-b", "" }, { "/blob.part-c", "" }, { "/blob.part-d", "" } } },
    };
    for (auto& c : cases)
    {
        LocalServer server (pub.remote, c.options);
        if (c.have <= totalSize)
            pub.havePrefix (c.have);
        else
        {
            // havePrefix cannot go past the whole file, so the extra byte is appended. A file
            // longer than the total cannot be a prefix, and the download starts again at 0.
            pub.havePrefix (totalSize);
            pub.local.appendData ("x", 1);
        }
        Recorder rec;
        auto r = vd::runDownload (pub.plan (server.base()), vd::DownloadProfile::installer(), rec.hooks());
        EXPECT_TRUE (r.ok()) << c.name << ": " << r.message;
        EXPECT_TRUE (pub.localMatchesWhole()) << c.name;
        EXPECT_EQ (asPairs (server.requests()), c.expected) << c.name;
        // The first report shows the point the attempt resumed from.
        EXPECT_EQ (rec.counts.front(), c.have <= totalSize ? c.have : 0) << c.name;
    }

    // The file scheme resumes the same way.
    pub.havePrefix (123456);
    // Hooks may be left empty; the download must work without any of them set.
    EXPECT_TRUE (vd::runDownload (pub.plan (pub.fileBase()), vd::DownloadProfile::installer(), {}).ok());
    EXPECT_TRUE (pub.localMatchesWhole());
}

TEST (Download, CutConnectionKeepsTheBytesAndTheNextAttemptResumes)
{
    Published pub;
    pub.havePrefix (150000);
    // Sent slowly, so the cut comes after the stream has opened (a transfer that is already over
    // when the framework opens it may be reported as not opened at all).
    LocalServer server (pub.remote, { "--cut", "20000", "--cut-times", "1", "--slow", "4096:0.01" });
    for (auto profile : { vd::DownloadProfile::installer(), vd::DownloadProfile::large() })
    {
        pub.havePrefix (150000);
        // Both profiles share this server, so that its single cut falls on the first one. Clearing
        // the log keeps each pass's requests apart.
        server.clearLog();
        Recorder rec;
        auto r = vd::runDownload (pub.plan (server.base()), profile, rec.hooks());
        if (profile.maxRedirects == 5)
        {
            EXPECT_EQ (r.end, vd::DownloadEnd::cut);
            EXPECT_EQ (r.message, "THE INTERNET CONNECTION WAS CUT - CLICK TO CONTINUE");
            // 150,000 on disk plus the 20,000 bytes sent before the cut. The result, the log line
            // and the file itself must all agree on this number, because the next attempt starts
            // from it.
            EXPECT_EQ (r.bytesOnDisk, 170000);
            EXPECT_EQ (rec.lines, juce::StringArray ("download cut at 170000"));
            EXPECT_EQ (pub.local.getSize(), 170000);

            auto again = vd::runDownload (pub.plan (server.base()), profile, {});
            EXPECT_TRUE (again.ok()) << again.message;
            EXPECT_TRUE (pub.localMatchesWhole());
            // Two attempts in one log: the first asks for part-b from 150,000 - 100,000, the
            // second from 170,000 - 100,000.
            EXPECT_EQ (asPairs (server.requests()),
                       (Pairs { { "/blob.part-b", "bytes=50000-" }, { "/blob.part-b", "bytes=70000-" },
                                { "/blob.part-c", "" }, { "/blob.part-d", "" } }));
        }
        else
            EXPECT_TRUE (r.ok());  // the one cut was spent on the first profile
    }

    // The LARGE download says the same thing for a cut as for an unreachable server.
    LocalServer cutting (pub.remote, { "--cut", "30000", "--slow", "4096:0.01" });
    // Removes the complete file left by the loop; with it in place the download would only verify
    // and never meet the cut.
    pub.havePrefix (0);
    auto r = vd::runDownload (pub.plan (cutting.base()), vd::DownloadProfile::large(), {});
    EXPECT_EQ (pub.local.getSize(), 30000);
    EXPECT_EQ (r.message, "NO INTERNET - CLICK LRG TO CONTINUE");
}

TEST (Download, RefusedPartsCountAsUnreachable)
{
    Published pub;
    struct Case
    {
        const char* name;
        juce::StringArray options;
        int status;
    };
    const Case cases[] = {
        { "missing part", { "--status", "/blob.part-c=404" }, 404 },
        { "server error", { "--status", "/blob.part-c=500" }, 500 },
        { "range refused", { "--status", "/blob.part-c=416" }, 416 },
    };
    for (auto& c : cases)
    {
        LocalServer server (pub.remote, c.options);
        // Five bytes into part-c, so the refused part is the first one asked for and the size on
        // disk must not change.
        pub.havePrefix (2 * partSize + 5);
        Recorder rec;
        auto r = vd::runDownload (pub.plan (server.base()), vd::DownloadProfile::installer(), rec.hooks());
        EXPECT_EQ (r.end, vd::DownloadEnd::unreachable) << c.name;
        EXPECT_EQ (r.message, "NO INTERNET OR SERVER NOT REACHED");
        EXPECT_EQ (rec.lines, juce::StringArray ("download " + server.base() + "blob.part-c: status " + juce::String (c.status)))
            << c.name;
        EXPECT_EQ (pub.local.getSize(), 2 * partSize + 5) << c.name;  // nothing lost

        // The failed attempt left the partial file alone, so this one meets the same refusal and
        // only the wording differs.
        auto large = vd::runDownload (pub.plan (server.base()), vd::DownloadProfile::large(), {});
        EXPECT_EQ (large.message, "NO INTERNET - CLICK LRG TO CONTINUE") << c.name;
    }

    // Nobody listening, and a file address whose part is missing: no stream, status 0.
    for (auto base : { juce::String ("http://127.0.0.1:9/"), pub.fileBase() + "nothing/" })
    {
        Recorder rec;
        auto r = vd::runDownload (pub.plan (base), vd::DownloadProfile::installer(), rec.hooks());
        EXPECT_EQ (r.end, vd::DownloadEnd::unreachable) << base;
        EXPECT_EQ (r.status, 0);
        EXPECT_EQ (rec.lines, juce::StringArray ("download " + base + "blob.part-c: status 0")) << base;
    }
}

TEST (Download, FollowsAtMostTheProfilesRedirects)
{
    Published pub;
    struct Case
    {
        vd::DownloadProfile profile;
        int redirects;
        bool ok;
    };
    // Each limit is tried at its exact value, which must pass, and at one more, which must fail.
    const Case cases[] = { { vd::DownloadProfile::installer(), 5, true }, { vd::DownloadProfile::installer(), 6, false },
                           { vd::DownloadProfile::large(), 3, true }, { vd::DownloadProfile::large(), 4, false } };
    for (auto& c : cases)
    {
        LocalServer server (pub.remote, { "--redirects", juce::String (c.redirects) });
        // Set again for each case, because a case that succeeds leaves a complete file behind, and
        // the next one would then request nothing.
        pub.havePrefix (3 * partSize);  // only the short last part
        auto r = vd::runDownload (pub.plan (server.base()), c.profile, {});
        EXPECT_EQ (r.ok(), c.ok) << c.redirects << " " << r.message;
        if (! c.ok)
        {
            EXPECT_EQ (r.end, vd::DownloadEnd::unreachable);
        }
    }
}

TEST (Download, WrongDigestDeletesTheFileAndTheNextAttemptStartsOver)
{
    Published pub;
    LocalServer server (pub.remote);
    auto plan = pub.plan (server.base());
    // Well formed, so the attempt gets as far as comparing digests and fails there.
    plan.expectedDigest = juce::String::repeatedString ("0", 64);
    pub.havePrefix (3 * partSize);
    auto r = vd::runDownload (plan, vd::DownloadProfile::installer(), {});
    EXPECT_EQ (r.end, vd::DownloadEnd::damaged);
    EXPECT_EQ (r.message, "THE DOWNLOAD IS DAMAGED - TRY AGAIN");
    // The size alone cannot show that the content is wrong. If the file stayed, each later attempt
    // would find it complete, verify it and fail again.
    EXPECT_FALSE (pub.local.exists());
    // Since the file is gone, this attempt fetches every part anew before it fails in the same
    // way.
    EXPECT_EQ (vd::runDownload (plan, vd::DownloadProfile::large(), {}).message,
               "THE DOWNLOAD IS DAMAGED - CLICK LRG TO TRY AGAIN");

    // From here the log shows only the recovery: the deleted file makes it begin at part-a without
    // a range.
    server.clearLog();
    EXPECT_TRUE (vd::runDownload (pub.plan (server.base()), vd::DownloadProfile::installer(), {}).ok());
    EXPECT_EQ (server.requests().front().path, "/blob.part-a");
    EXPECT_EQ (server.requests().front().range, "");

    // A digest in capitals passes the plan check, so it must also match: both callers alike.
    auto upper = pub.plan (pub.fileBase());
    upper.expectedDigest = pub.digest.toUpperCase();
    // The file is already complete from the run above, so both passes only compare the digest.
    for (auto profile : { vd::DownloadProfile::installer(), vd::DownloadProfile::large() })
    {
        EXPECT_TRUE (vd::runDownload (upper, profile, {}).ok());
        EXPECT_TRUE (pub.localMatchesWhole());
    }
}

TEST (Download, LocalFileBeyondThePartListIsDeleted)
{
    Published pub;
    auto plan = pub.plan (pub.fileBase());
    // planProblem reports such a list, so this checks how runDownload itself ends when it is
    // handed one.
    plan.partNames.remove (3);  // the list covers 300,000 bytes of 350,001
    // 300,010 bytes is still under the total but past the end of the last listed part, so there is
    // no part to continue from.
    pub.havePrefix (3 * partSize + 10);
    auto r = vd::runDownload (plan, vd::DownloadProfile::installer(), {});
    EXPECT_EQ (r.end, vd::DownloadEnd::overlong);
    EXPECT_EQ (r.message, "THE DOWNLOAD IS DAMAGED - TRY AGAIN");
    EXPECT_FALSE (pub.local.exists());
}

TEST (Download, StopEndsTheAttemptAndKeepsTheBytes)
{
    Published pub;
    for (auto profile : { vd::DownloadProfile::installer(), vd::DownloadProfile::large() })
    {
        pub.havePrefix (1000);
        Recorder rec;
        rec.stop = [] { return true; };
        auto r = vd::runDownload (pub.plan (pub.fileBase()), profile, rec.hooks());
        EXPECT_EQ (r.end, vd::DownloadEnd::stopped);
        // Only the installer has words for a stop; the other profile's message is empty.
        EXPECT_EQ (r.message, profile.maxRedirects == 5 ? "STOPPED" : "");
        EXPECT_EQ (pub.local.getSize(), 1000);
    }

    // A stop in the middle of a slow part.
    LocalServer slow (pub.remote, { "--slow", "4096:0.02" });
    pub.havePrefix (0);
    Recorder rec;
    // The stop depends on the reported bytes, so it falls after at least 20,000 of them. The check
    // for empty comes first because back() needs an element, and the hook may be asked before the
    // first report.
    rec.stop = [&rec] { return ! rec.counts.empty() && rec.counts.back() >= 20000; };
    auto r = vd::runDownload (pub.plan (slow.base()), vd::DownloadProfile::installer(), rec.hooks());
    EXPECT_EQ (r.end, vd::DownloadEnd::stopped);
    EXPECT_GE (pub.local.getSize(), 20000);
    // Less than one part, so the stop took effect inside part-a and did not wait for its end.
    EXPECT_LT (pub.local.getSize(), partSize);
    // A stop is no failure: nothing is logged, and the incomplete file is not verified.
    EXPECT_TRUE (rec.lines.isEmpty());
    EXPECT_EQ (rec.verifying, 0);
}

TEST (Download, StopWhileVerifyingKeepsTheWholeFile)
{
    Published pub;
    for (auto profile : { vd::DownloadProfile::installer(), vd::DownloadProfile::large() })
    {
        pub.havePrefix (totalSize);  // complete: only verified
        Recorder rec;
        auto hooks = rec.hooks();
        bool verifying = false;
        hooks.onVerifying = [&] { verifying = true; };
        // Turns true only once verification has begun, so it is the hashing that has to notice the
        // request. This replaces the Recorder's own hooks.
        hooks.shouldExit = [&] { return verifying; };
        auto r = vd::runDownload (pub.plan (pub.fileBase()), profile, hooks);
        // A stopped hash gives an empty digest. Taking that for a mismatch would delete a complete
        // file, so the stop has to be told apart from damage.
        EXPECT_EQ (r.end, vd::DownloadEnd::stopped);
        EXPECT_EQ (r.message, profile.stopped);
        EXPECT_TRUE (pub.localMatchesWhole());  // the next attempt verifies it again
    }
}

TEST (Download, UnwritableLocalFileAndFullDisk)
{
    Published pub;
    auto plan = pub.plan (pub.fileBase());
    // A path below a regular file cannot be created whatever rights the user has, so this also
    // fails for an administrator.
    plan.localFile = pub.whole.getChildFile ("local.bin");  // its "folder" is a regular file
    for (auto profile : { vd::DownloadProfile::installer(), vd::DownloadProfile::large() })
    {
        auto r = vd::runDownload (plan, profile, {});
        EXPECT_EQ (r.end, vd::DownloadEnd::cannotWrite);
        EXPECT_EQ (r.message, profile.cannotWrite);
    }

    // The disk fills up in part-c: the bytes written so far stay, and no digest check deletes them.
    pub.havePrefix (50000);
    {
        // 250,000 lies inside part-c, which covers 200,000 to 300,000. The limit lives only in
        // this block, so the final attempt can write the whole file.
        vdtest::ScopedFileSizeLimit limit (250000);
        Recorder rec;
        auto r = vd::runDownload (pub.plan (pub.fileBase()), vd::DownloadProfile::installer(), rec.hooks());
        EXPECT_EQ (r.end, vd::DownloadEnd::diskFull);
        EXPECT_EQ (r.message, "NOT ENOUGH DISK SPACE");
        EXPECT_EQ (rec.verifying, 0);
    }
    ASSERT_TRUE (pub.local.existsAsFile());
    // A range and not an exact size: how much of the last write reached the disk is left open, but
    // it must be more than the attempt began with and within the limit.
    EXPECT_GT (pub.local.getSize(), 50000);
    EXPECT_LE (pub.local.getSize(), 250000);
    auto r = vd::runDownload (pub.plan (pub.fileBase()), vd::DownloadProfile::installer(), {});
    EXPECT_TRUE (r.ok()) << r.message;  // what was kept was a true prefix
    EXPECT_TRUE (pub.localMatchesWhole());
}

TEST (Download, AResumedWriteLandsWhereTheSizeWasMeasured)
{
    // A second process (no longer possible with the folder's lock, but the writer must not rely
    // on it) appends to the partial file between this one's size reading and its open: the
    // bytes that follow still belong at the measured end.
    Published pub;
    pub.havePrefix (150000);
    Recorder rec;
    auto hooks = rec.hooks();
    bool moved = false;
    hooks.onBytes = [&] (juce::int64, juce::int64)
    {
        // std::exchange returns the old value, so only the first report appends; later reports
        // leave the file alone.
        if (! std::exchange (moved, true))
            pub.local.appendText ("bytes another writer put at the end");
    };
    auto r = vd::runDownload (pub.plan (pub.fileBase()), vd::DownloadProfile::installer(), hooks);
    ASSERT_TRUE (moved);
    EXPECT_TRUE (r.ok()) << r.message;
    // The 35 appended bytes start at 150,000 and must be overwritten by the rest of part-b.
    // Writing at the file's current end instead would shift everything after them, and the digest
    // would fail.
    EXPECT_TRUE (pub.localMatchesWhole());
}
