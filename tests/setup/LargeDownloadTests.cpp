#include <gtest/gtest.h>

#include "setup/LargeDownload.h"
#include "setup/SupportFolderLock.h"
#include "tests/LockHolder.h"
#include "tests/SetupFixtures.h"
#include "tests/TestHelpers.h"

#include <limits>
#include <unistd.h>

namespace
{
juce::String manifestFor (const juce::StringArray& parts, juce::int64 size, juce::int64 partSize,
                          const juce::String& sha, const juce::var& config = {})
{
    juce::Array<juce::var> names;
    for (auto& p : parts)
        names.add (p);
    auto obj = std::make_unique<juce::DynamicObject>();
    obj->setProperty ("parts", names);
    obj->setProperty ("size", size);
    obj->setProperty ("partSize", partSize);
    obj->setProperty ("sha256", sha);
    if (! config.isVoid())
        obj->setProperty ("config", config);
    return juce::JSON::toString (juce::var (obj.release()));
}

/** A temporary "remote" folder (served with the file scheme or by the local server) and the
    LARGE folder, with a free-space figure the test sets. */
struct LargeFixture
{
    vdtest::TempDir tmp { "vd setup test" };
    juce::File remote = tmp.child ("remote");
    juce::File large = tmp.child ("large");
    juce::File whole = tmp.child ("whole.bin");
    juce::String base = juce::URL (remote).toString (false) + "/";
    juce::int64 free = (juce::int64) 1 << 50;
    std::unique_ptr<vdtest::LocalServer> server;

    LargeFixture() { remote.createDirectory(); }

    /** Serves the remote folder over HTTP from now on. */
    vdtest::LocalServer& serve (const juce::StringArray& serverOptions = {})
    {
        server = std::make_unique<vdtest::LocalServer> (remote, serverOptions);
        base = server->base();
        return *server;
    }

    juce::File partial() const { return large.getChildFile ("model.safetensors.download"); }
    juce::File weights() const { return large.getChildFile ("model.safetensors"); }

    vd::LargeDownload::Options options()
    {
        vd::LargeDownload::Options o;
        o.folder = [this] { return large; };
        o.baseUrl = [this] { return base; };
        o.freeBytes = [this] (const juce::File&) { return free; };
        return o;
    }

    void writeManifest (const juce::String& text) { remote.getChildFile ("manifest.json").replaceWithText (text); }

    /** Makes a weights file of size noise bytes, splits it into parts named "w.part-a", ... and
        returns their names; the manifest is the caller's. */
    juce::StringArray publishParts (juce::int64 size, juce::int64 partSize)
    {
        vdtest::writeNoise (whole, size, 11);
        juce::MemoryBlock all;
        whole.loadFileAsData (all);
        juce::StringArray names;
        for (juce::int64 from = 0; from < size; from += partSize)
        {
            auto name = juce::String ("w.part-") + (char) ('a' + names.size());
            remote.getChildFile (name).replaceWithData (static_cast<char*> (all.getData()) + from,
                                                        (size_t) juce::jmin (partSize, size - from));
            names.add (name);
        }
        return names;
    }

    /** Publishes a file with a correct manifest (digest from Python). */
    void publish (juce::int64 size, juce::int64 partSize, const juce::var& config = {})
    {
        auto names = publishParts (size, partSize);
        writeManifest (manifestFor (names, size, partSize, vdtest::pythonSha256 (whole), config));
    }

    /** Runs one attempt to its end. */
    static void runToEnd (vd::LargeDownload& d)
    {
        d.start();
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return ! d.isThreadRunning(); }, 60000));
        EXPECT_TRUE (d.changed.load());
    }
};

const juce::String kAnyDigest = juce::String::repeatedString ("a", 64);  // well formed, matches nothing

using Requests = std::vector<std::pair<juce::String, juce::String>>;

Requests requestsOf (const vdtest::LocalServer& server)
{
    Requests out;
    for (auto& r : server.requests())
        out.emplace_back (r.path, r.range);
    return out;
}
} // namespace

TEST (LargeDownloadPaths, BaseUrlAndFolderFollowTheEnvironment)
{
    struct Case
    {
        const char* value;
        const char* base;
    };
    const Case cases[] = {
        { "http://127.0.0.1:9/large", "http://127.0.0.1:9/large/" },
        { "http://127.0.0.1:9/large///", "http://127.0.0.1:9/large/" },
    };
    vdtest::ScopedEnv env;
    for (auto& c : cases)
    {
        env.set ("VD_LARGE_URL", c.value);
        EXPECT_EQ (vd::LargeDownload::baseUrl(), c.base) << c.value;
    }
    env.unset ("VD_LARGE_URL");
    EXPECT_TRUE (vd::LargeDownload::baseUrl().endsWith ("/vardello/models/large/v1/"));

    env.set ("VD_SUPPORT_DIR", "/tmp/vd-support");
    env.unset ("VD_LARGE_DIR");
    EXPECT_EQ (vd::LargeDownload::folder().getFullPathName(), "/tmp/vd-support/models/large");
    env.set ("VD_LARGE_DIR", "/tmp/elsewhere/large");
    EXPECT_EQ (vd::LargeDownload::folder().getFullPathName(), "/tmp/elsewhere/large");
}

TEST (LargeDownloadPaths, InstalledAndPartialFiles)
{
    LargeFixture fx;
    fx.large.createDirectory();
    auto partial = fx.large.getChildFile ("model.safetensors.download");
    auto weights = fx.large.getChildFile ("model.safetensors");

    EXPECT_FALSE (vd::LargeDownload::installed (fx.large));
    EXPECT_FALSE (vd::LargeDownload::partialExists (fx.large));
    partial.create();  // empty: nothing to resume
    EXPECT_FALSE (vd::LargeDownload::partialExists (fx.large));
    partial.replaceWithText ("abc");
    EXPECT_TRUE (vd::LargeDownload::partialExists (fx.large));
    weights.createDirectory();  // a folder is not the weights
    EXPECT_FALSE (vd::LargeDownload::installed (fx.large));
    weights.deleteRecursively();
    weights.replaceWithText ("w");
    EXPECT_TRUE (vd::LargeDownload::installed (fx.large));
    EXPECT_FALSE (vd::LargeDownload::partialExists (fx.large));  // installed wins
}

TEST (LargeDownloadPaths, DanglingLinkIsAMissingDisk)
{
    LargeFixture fx;
    auto disk = fx.tmp.child ("external-disk");
    ASSERT_TRUE (disk.createDirectory());
    ASSERT_EQ (::symlink (disk.getFullPathName().toRawUTF8(), fx.large.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (vd::LargeDownload::onMissingDisk (fx.large));  // connected
    ASSERT_TRUE (disk.deleteRecursively());
    EXPECT_TRUE (vd::LargeDownload::onMissingDisk (fx.large));  // unplugged

    auto plain = fx.tmp.child ("plain");
    EXPECT_FALSE (vd::LargeDownload::onMissingDisk (plain));  // not a link, even when missing
}

TEST (LargeDownloadPaths, DiskSpaceMessage)
{
    struct Case
    {
        juce::int64 missing;
        const char* text;
    };
    const Case cases[] = {
        { 5465642136, "NOT ENOUGH DISK SPACE (5.7 GB NEEDED)" },
        { 4465642136, "NOT ENOUGH DISK SPACE (4.7 GB NEEDED)" },
        { 0, "NOT ENOUGH DISK SPACE (0.2 GB NEEDED)" },
    };
    for (auto& c : cases)
        EXPECT_EQ (vd::LargeDownload::diskSpaceMessage (c.missing), c.text);
}

TEST (LargeDownload, UnusableManifestReportsNoServer)
{
    LargeFixture fx;
    struct Case
    {
        const char* what;
        juce::String manifest;  // empty: no manifest file at all
    };
    const Case cases[] = {
        { "no manifest", {} },
        { "63-character digest", manifestFor ({ "p" }, 10, 10, kAnyDigest.dropLastCharacters (1)) },
        { "not JSON", "<html>oops</html>" },
    };
    for (auto& c : cases)
    {
        fx.remote.getChildFile ("manifest.json").deleteFile();
        if (c.manifest.isNotEmpty())
            fx.writeManifest (c.manifest);
        vd::LargeDownload d (fx.options());
        d.bytesTotal = 123;
        LargeFixture::runToEnd (d);
        EXPECT_EQ (d.state.load(), vd::LargeDownload::failed) << c.what;
        EXPECT_EQ (d.error(), "NO INTERNET OR SERVER NOT REACHED") << c.what;
        EXPECT_EQ (d.bytesTotal.load(), 123) << c.what;  // only a usable manifest replaces it
        EXPECT_FALSE (fx.large.exists()) << c.what;
    }
}

TEST (LargeDownload, PartNamesThatLeaveTheBaseAreNeverRead)
{
    LargeFixture fx;
    // A local file beside the base folder that a name like "../secret" would reach.
    (fx.tmp.child ("secret")).replaceWithText ("0123456789");
    fx.remote.getChildFile ("a").createDirectory();
    fx.remote.getChildFile ("a/b").replaceWithText ("0123456789");
    for (auto* name : { "../secret", "a/b", "x?y", "%2e%2e%2fsecret" })
    {
        fx.writeManifest (manifestFor ({ name }, 10, 10, kAnyDigest));
        vd::LargeDownload d (fx.options());
        LargeFixture::runToEnd (d);
        EXPECT_EQ (d.error(), "NO INTERNET OR SERVER NOT REACHED") << name;
        EXPECT_FALSE (fx.large.getChildFile ("model.safetensors.download").exists()) << name;
    }
}

TEST (LargeDownload, MissingDiskWritesNothing)
{
    LargeFixture fx;
    fx.writeManifest (manifestFor ({ "p" }, 10, 10, kAnyDigest));
    auto disk = fx.tmp.child ("unplugged");
    ASSERT_EQ (::symlink (disk.getFullPathName().toRawUTF8(), fx.large.getFullPathName().toRawUTF8()), 0);

    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
    EXPECT_EQ (d.error(), "ITS DISK IS NOT CONNECTED");
    EXPECT_EQ (d.bytesTotal.load(), 10);
    EXPECT_FALSE (disk.exists());
    EXPECT_TRUE (fx.large.isSymbolicLink());
}

TEST (LargeDownload, NotEnoughSpaceCountsWhatIsStillMissing)
{
    LargeFixture fx;
    const juce::int64 size = 5465642136, partSize = 1000000000;
    fx.writeManifest (manifestFor ({ "a", "b", "c", "d", "e", "f" }, size, partSize, kAnyDigest));
    fx.large.createDirectory();
    // 1 GB already here: 4,465,642,136 bytes missing, plus the spare 209,715,200.
    ASSERT_TRUE (fx.partial().create());
    ASSERT_EQ (::truncate (fx.partial().getFullPathName().toRawUTF8(), 1000000000), 0);  // sparse: takes no real space
    fx.free = 4465642136 + 209715200 - 1;

    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
    EXPECT_EQ (d.error(), "NOT ENOUGH DISK SPACE (4.7 GB NEEDED)");
    EXPECT_EQ (d.bytesDone.load(), 1000000000);
    EXPECT_EQ (d.bytesTotal.load(), size);
}

TEST (LargeDownload, ThreePartManifestCompletesOverHttp)
{
    LargeFixture fx;
    auto config = juce::JSON::parse (R"({"dim": 1024, "name": "large"})");
    fx.publish (250001, 100000, config);  // parts of 100,000, 100,000 and 50,001 bytes
    auto& server = fx.serve();

    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::done) << d.error();
    EXPECT_EQ (d.error(), "");
    EXPECT_EQ (d.bytesTotal.load(), 250001);
    EXPECT_EQ (d.bytesDone.load(), 250001);
    EXPECT_TRUE (fx.weights().hasIdenticalContentTo (fx.whole));
    EXPECT_FALSE (fx.partial().exists());
    EXPECT_TRUE (vd::LargeDownload::installed (fx.large));
    EXPECT_FALSE (vd::LargeDownload::partialExists (fx.large));
    EXPECT_EQ (requestsOf (server), (Requests { { "/manifest.json", "" }, { "/w.part-a", "" }, { "/w.part-b", "" },
                                                { "/w.part-c", "" } }));

    // config.json: the manifest's value, multi-line, with CR LF line endings.
    juce::MemoryBlock raw;
    fx.large.getChildFile ("config.json").loadFileAsData (raw);
    auto text = raw.toString();
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (text), true), juce::JSON::toString (config, true));
}

TEST (LargeDownload, ConfigJsonComesOnlyFromAConfigObject)
{
    // The model package takes a local file's architecture from config.json and fails on one that
    // holds no object; without one it falls back to its own rule.
    struct Case
    {
        const char* name;
        const char* config;  // the manifest's "config" member as JSON text; null: no member
        bool written;
    };
    const Case cases[] = {
        { "no config member", nullptr, false },
        { "config null", "null", false },
        { "config an array", "[1, 2]", false },
        { "config a text", "\"large\"", false },
        { "config a number", "7", false },
        { "config an empty object", "{}", true },
        { "config an object", R"({"dim": 1024, "layers": [1, 2]})", true },
    };
    for (auto& c : cases)
    {
        LargeFixture fx;
        auto names = fx.publishParts (1000, 1000);
        auto manifest = manifestFor (names, 1000, 1000, vdtest::pythonSha256 (fx.whole));
        if (c.config != nullptr)
            manifest = manifest.upToLastOccurrenceOf ("}", false, false) + ", \"config\": " + c.config + "}";
        fx.writeManifest (manifest);
        // Left by an earlier attempt: it must not describe weights that came without a config.
        ASSERT_TRUE (fx.large.createDirectory());
        ASSERT_TRUE (fx.large.getChildFile ("config.json").replaceWithText (R"({"stale": true})"));

        vd::LargeDownload d (fx.options());
        LargeFixture::runToEnd (d);
        EXPECT_EQ (d.state.load(), vd::LargeDownload::done) << c.name << ": " << d.error();
        EXPECT_TRUE (fx.weights().hasIdenticalContentTo (fx.whole)) << c.name;
        auto config = fx.large.getChildFile ("config.json");
        EXPECT_EQ (config.existsAsFile(), c.written) << c.name;
        if (c.written)
        {
            auto written = juce::JSON::parse (config.loadFileAsString());
            EXPECT_NE (written.getDynamicObject(), nullptr) << c.name;
            EXPECT_EQ (juce::JSON::toString (written, true), juce::JSON::toString (juce::JSON::parse (c.config), true))
                << c.name;
        }
    }
}

TEST (LargeDownload, CutPartResumesWithARangeRequest)
{
    LargeFixture fx;
    fx.publish (250001, 100000);
    // The manifest's response is the first one counted; the second, part-a, is cut after 30,000
    // bytes. Sent slowly, so the cut comes after the stream has opened.
    auto& server = fx.serve ({ "--cut", "30000", "--cut-times", "2", "--slow", "4096:0.005" });

    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
    EXPECT_EQ (d.error(), "NO INTERNET - CLICK LRG TO CONTINUE");
    EXPECT_EQ (fx.partial().getSize(), 30000);
    EXPECT_EQ (d.bytesDone.load(), 30000);
    EXPECT_TRUE (vd::LargeDownload::partialExists (fx.large));

    server.clearLog();
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::done) << d.error();
    EXPECT_EQ (d.error(), "");  // the start cleared the old failure
    EXPECT_TRUE (fx.weights().hasIdenticalContentTo (fx.whole));
    EXPECT_EQ (requestsOf (server), (Requests { { "/manifest.json", "" }, { "/w.part-a", "bytes=30000-" },
                                                { "/w.part-b", "" }, { "/w.part-c", "" } }));
}

TEST (LargeDownload, DigestsThatAreWrongOrMalformed)
{
    LargeFixture fx;
    auto names = fx.publishParts (250001, 100000);
    auto good = vdtest::pythonSha256 (fx.whole);
    auto wrong = good.replaceSection (0, 1, good[0] == 'f' ? "0" : "f");
    auto& server = fx.serve();

    struct Case
    {
        const char* what;
        juce::String digest;
        const char* message;
        bool partsFetched;
    };
    const Case cases[] = {
        { "wrong digest", wrong, "THE DOWNLOAD IS DAMAGED - CLICK LRG TO TRY AGAIN", true },
        { "63 characters", good.dropLastCharacters (1), "NO INTERNET OR SERVER NOT REACHED", false },
        { "not hexadecimal", good.replaceSection (5, 1, "z"), "NO INTERNET OR SERVER NOT REACHED", false },
    };
    for (auto& c : cases)
    {
        fx.writeManifest (manifestFor (names, 250001, 100000, c.digest));
        server.clearLog();
        vd::LargeDownload d (fx.options());
        LargeFixture::runToEnd (d);
        EXPECT_EQ (d.state.load(), vd::LargeDownload::failed) << c.what;
        EXPECT_EQ (d.error(), c.message) << c.what;
        EXPECT_FALSE (fx.partial().exists()) << c.what;  // a damaged file is deleted: the next try starts at 0
        EXPECT_FALSE (fx.weights().exists()) << c.what;
        EXPECT_FALSE (fx.large.getChildFile ("config.json").exists()) << c.what;
        EXPECT_EQ (server.requests().size(), c.partsFetched ? 4u : 1u) << c.what;
    }

    // The digest is compared in lower case.
    fx.writeManifest (manifestFor (names, 250001, 100000, good.toUpperCase()));
    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::done) << d.error();
}

TEST (LargeDownload, PartNamesThatLeaveTheBaseAreRefusedBeforeAnyRequest)
{
    LargeFixture fx;
    fx.remote.getChildFile ("a").createDirectory();
    fx.remote.getChildFile ("a/b").replaceWithText ("0123456789");
    fx.remote.getChildFile ("x").replaceWithText ("0123456789");
    auto& server = fx.serve();
    for (auto* name : { "../x", "a/b", "x?y" })
    {
        fx.writeManifest (manifestFor ({ name }, 10, 10, kAnyDigest));
        server.clearLog();
        vd::LargeDownload d (fx.options());
        LargeFixture::runToEnd (d);
        EXPECT_EQ (d.error(), "NO INTERNET OR SERVER NOT REACHED") << name;
        EXPECT_EQ (requestsOf (server), (Requests { { "/manifest.json", "" } })) << name;
        EXPECT_FALSE (fx.large.exists()) << name;
    }
}

TEST (LargeDownload, UnreachableManifestOverHttp)
{
    LargeFixture fx;
    fx.publish (1000, 1000);
    fx.serve ({ "--status", "/manifest.json=503" });
    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.error(), "NO INTERNET OR SERVER NOT REACHED");
    EXPECT_EQ (d.bytesTotal.load(), vd::LargeDownload::expectedSize);
}

TEST (LargeDownload, CancelGoesIdleAndKeepsTheBytes)
{
    LargeFixture fx;
    fx.publish (250001, 100000);
    fx.serve ({ "--slow", "4096:0.02" });

    vd::LargeDownload d (fx.options());
    d.start();
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return d.bytesDone.load() >= 20000; }, 30000));
    d.cancel();
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return ! d.isThreadRunning(); }, 30000));
    EXPECT_EQ (d.state.load(), vd::LargeDownload::idle);
    EXPECT_TRUE (d.changed.load());
    EXPECT_EQ (d.error(), "");
    EXPECT_GE (fx.partial().getSize(), 20000);
    EXPECT_TRUE (vd::LargeDownload::partialExists (fx.large));
}

TEST (LargeDownload, UnwritableConfigKeepsTheVerifiedBytes)
{
    LargeFixture fx;
    fx.publish (1000, 1000);
    // A non-empty folder where config.json must go.
    ASSERT_TRUE (fx.large.getChildFile ("config.json").createDirectory());
    ASSERT_TRUE (fx.large.getChildFile ("config.json/inside").replaceWithText ("x"));

    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
    EXPECT_EQ (d.error(), "CANNOT WRITE THE MODELS FOLDER");
    EXPECT_FALSE (fx.weights().exists());
    EXPECT_TRUE (fx.partial().hasIdenticalContentTo (fx.whole));  // verified, kept for the next try
}

TEST (LargeDownload, UnwritableFolder)
{
    LargeFixture fx;
    fx.publish (1000, 1000);
    fx.large.replaceWithText ("a file where the folder must be");
    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.error(), "CANNOT WRITE THE MODELS FOLDER");
}

TEST (LargeDownload, FolderAndAddressAreResolvedOnTheMessageThread)
{
    // They read environment variables, which the installer's start sets on the message thread.
    LargeFixture fx;
    fx.publish (1000, 1000);
    std::atomic<int> offThread { 0 }, calls { 0 };
    auto o = fx.options();
    auto note = [&]
    {
        ++calls;
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offThread;
    };
    o.folder = [&fx, note] { note(); return fx.large; };
    o.baseUrl = [&fx, note] { note(); return fx.base; };
    vd::LargeDownload d (o);
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::done) << d.error();
    EXPECT_GE (calls.load(), 2);
    EXPECT_EQ (offThread.load(), 0);
}

TEST (LargeDownload, DestroyingABusyDownloadEndsItWithinItsWait)
{
    // Each case holds the thread in a wait far longer than the destructor's 3000 ms: a server
    // that accepted the request and never answers, a part whose bytes stop coming, and the
    // digest of a file that takes minutes to hash (sparse: it takes no room on disk).
    constexpr juce::int64 huge = 64000000000, hugePart = 1000000000;
    struct Case
    {
        const char* what;
        std::function<void (LargeFixture&)> arrange;
        std::function<bool (LargeFixture&, vd::LargeDownload&)> busy;
        std::function<void (LargeFixture&)> check;  // what stays for the next attempt
    };
    const Case cases[] = {
        { "manifest never answered",
          [] (LargeFixture& fx) { fx.publish (1000, 1000); fx.serve ({ "--silent", "/manifest.json" }); },
          [] (LargeFixture& fx, vd::LargeDownload&) { return ! fx.server->requests().empty(); },
          [] (LargeFixture& fx) { EXPECT_FALSE (fx.partial().exists()); } },
        { "part stops after 1000 bytes",
          [] (LargeFixture& fx) { fx.publish (250001, 100000); fx.serve ({ "--stall", "/w.part-a=1000" }); },
          [] (LargeFixture& fx, vd::LargeDownload&) { return fx.server->requests().size() == 2; },
          [] (LargeFixture& fx) { EXPECT_EQ (fx.partial().getSize(), 1000); } },  // the bytes that came
        { "hashing a 64 GB file",
          [] (LargeFixture& fx)
          {
              juce::StringArray names;
              for (int i = 0; i < huge / hugePart; ++i)
                  names.add ("p" + juce::String (i));
              fx.writeManifest (manifestFor (names, huge, hugePart, kAnyDigest));
              fx.large.createDirectory();
              ASSERT_TRUE (vdtest::makeSparseFile (fx.partial(), huge));
          },
          [] (LargeFixture&, vd::LargeDownload& d) { return d.state.load() == vd::LargeDownload::verifying; },
          [] (LargeFixture& fx) { EXPECT_EQ (fx.partial().getSize(), huge); } },  // not judged damaged
    };
    for (auto& c : cases)
    {
        LargeFixture fx;
        c.arrange (fx);
        auto d = std::make_unique<vd::LargeDownload> (fx.options());
        d->start();
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return c.busy (fx, *d); }, 30000)) << c.what;
        juce::Thread::sleep (300);  // well inside the wait
        ASSERT_TRUE (d->isThreadRunning()) << c.what;
        // A network wait ends at the framework's next look at its socket, within a second.
        EXPECT_LT (vdtest::destroyTimed (d), 2500.0) << c.what;
        c.check (fx);
    }
}

TEST (LargeDownload, EndlessDeepOrOverlongManifestsAreNoManifest)
{
    // At most 1 MiB is read; a manifest nested deeper than any real one never reaches the parser.
    constexpr int bound = 1048576;
    struct Case
    {
        const char* what;
        std::function<void (LargeFixture&)> arrange;
        int state;
    };
    auto paddedManifest = [] (LargeFixture& fx, int bytes)
    {
        fx.publish (1000, 1000);
        auto names = juce::StringArray { "w.part-a" };
        auto sha = vdtest::pythonSha256 (fx.whole);
        auto shortOne = manifestFor (names, 1000, 1000, sha, juce::var ("x"));
        auto pad = juce::String::repeatedString ("x", bytes - shortOne.length() + 1);
        fx.writeManifest (manifestFor (names, 1000, 1000, sha, juce::var (pad)));
        ASSERT_EQ (fx.remote.getChildFile ("manifest.json").getSize(), bytes);
    };
    const Case cases[] = {
        { "endless", [] (LargeFixture& fx) { fx.serve ({ "--endless", "/manifest.json" }); }, vd::LargeDownload::failed },
        { "100,000 [",
          [] (LargeFixture& fx)
          {
              fx.writeManifest (juce::String::repeatedString ("[", 100000));
              fx.serve();
          },
          vd::LargeDownload::failed },
        { "1 MiB and a byte", [&] (LargeFixture& fx) { paddedManifest (fx, bound + 1); fx.serve(); },
          vd::LargeDownload::failed },
        { "exactly 1 MiB", [&] (LargeFixture& fx) { paddedManifest (fx, bound); fx.serve(); }, vd::LargeDownload::done },
    };
    for (auto& c : cases)
    {
        LargeFixture fx;
        c.arrange (fx);
        vd::LargeDownload d (fx.options());
        LargeFixture::runToEnd (d);
        EXPECT_EQ (d.state.load(), c.state) << c.what;
        EXPECT_EQ (d.error(), c.state == vd::LargeDownload::failed ? "NO INTERNET OR SERVER NOT REACHED" : "") << c.what;
    }
}

TEST (LargeDownload, SizesNearTwoToThe63FailTheFreeSpaceCheck)
{
    // What is missing plus the spare overflows a signed 64-bit sum for each of these: the check
    // must still find that no disk holds it, before any part is asked for.
    constexpr auto maxSize = std::numeric_limits<juce::int64>::max();
    struct Case
    {
        juce::int64 size, partSize;
        int parts;
        juce::int64 onDisk;
        const char* message;  // (size - onDisk) / 1e9 + 0.2, by hand
    };
    const Case cases[] = {
        { maxSize, maxSize, 1, 0, "NOT ENOUGH DISK SPACE (9223372037.1 GB NEEDED)" },
        { maxSize - 1000, ((juce::int64) 1 << 62) + 1, 2, 1000000, "NOT ENOUGH DISK SPACE (9223372037.1 GB NEEDED)" },
        { maxSize - 209715199, maxSize - 209715199, 1, 0, "NOT ENOUGH DISK SPACE (9223372036.8 GB NEEDED)" },
    };
    for (auto& c : cases)
    {
        LargeFixture fx;
        juce::StringArray names;
        for (int i = 0; i < c.parts; ++i)
            names.add ("p" + juce::String (i));
        fx.writeManifest (manifestFor (names, c.size, c.partSize, kAnyDigest));
        fx.large.createDirectory();
        if (c.onDisk > 0)
        {
            ASSERT_TRUE (fx.partial().create());
            ASSERT_EQ (::truncate (fx.partial().getFullPathName().toRawUTF8(), c.onDisk), 0);  // sparse
        }

        vd::LargeDownload d (fx.options());
        LargeFixture::runToEnd (d);
        EXPECT_EQ (d.state.load(), vd::LargeDownload::failed) << c.size;
        EXPECT_EQ (d.error(), c.message) << c.size;
        EXPECT_EQ (d.bytesTotal.load(), c.size);
        EXPECT_EQ (fx.partial().existsAsFile() ? fx.partial().getSize() : 0, c.onDisk) << c.size;
    }
}

TEST (LargeDownload, AConfigCutShortAtItsLastWriteIsNoSuccess)
{
    // The disk fills while config.json is written: the whole text sits in the stream's buffer
    // and reaches the disk in the final flush, whose short write the stream does not report.
    LargeFixture fx;
    juce::var config (new juce::DynamicObject());
    config.getDynamicObject()->setProperty ("note", juce::String::repeatedString ("x", 3000));
    fx.publish (1000, 1000, config);

    vd::LargeDownload d (fx.options());
    {
        vdtest::ScopedFileSizeLimit limit (2000);  // the weights (1,000 bytes) fit
        LargeFixture::runToEnd (d);
    }
    EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
    EXPECT_EQ (d.error(), "CANNOT WRITE THE MODELS FOLDER");
    EXPECT_FALSE (fx.weights().exists());
    EXPECT_FALSE (fx.large.getChildFile ("config.json").exists());
    EXPECT_TRUE (fx.partial().hasIdenticalContentTo (fx.whole));  // verified, kept for the next try

    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::done) << d.error();
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (fx.large.getChildFile ("config.json").loadFileAsString())),
               juce::JSON::toString (config));
}

TEST (LargeDownload, ADownloadHeldByAnotherProcessTouchesNothingUntilItsHolderDies)
{
    LargeFixture fx;
    fx.publish (250001, 100000);
    auto& server = fx.serve();
    auto lockFolder = fx.tmp.child ("support");
    auto options = fx.options();
    options.lockFolder = [lockFolder] { return lockFolder; };

    // Another host resumes the same partial file (kill -9 later: the system releases its lock).
    vdtest::LockHolder other (lockFolder.getChildFile (vd::SupportFolderLock::largeName));
    ASSERT_TRUE (other.holds());
    ASSERT_TRUE (fx.large.createDirectory());
    juce::MemoryBlock all;
    fx.whole.loadFileAsData (all);
    ASSERT_TRUE (fx.partial().replaceWithData (all.getData(), 120000));

    vd::LargeDownload d (options);
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
    EXPECT_EQ (d.error(), "ALREADY DOWNLOADING IN ANOTHER VARDELLO");
    EXPECT_EQ (fx.partial().getSize(), 120000);
    EXPECT_TRUE (server.requests().empty());  // not even the manifest

    other.die();
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::done) << d.error();
    EXPECT_TRUE (fx.weights().hasIdenticalContentTo (fx.whole));
}

#if defined(__linux__)
// Run as a process of its own by the tests below (skipped in an ordinary run): one host's LARGE
// download, started once the barrier file appears; its end goes to the result file as
// "<state> <error>".
TEST (LargeDownloadHelper, DownloadsIntoTheSharedFolder)
{
    auto value = [] (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); };
    if (value ("VD_HELPER_LARGE_DIR").isEmpty())
        GTEST_SKIP() << "only as a helper process of the two-process LARGE tests";
    const juce::File large (value ("VD_HELPER_LARGE_DIR")), lockFolder (value ("VD_HELPER_LOCK_DIR")),
        barrier (value ("VD_HELPER_BARRIER")), result (value ("VD_HELPER_RESULT"));
    const auto base = value ("VD_HELPER_BASE");
    vd::LargeDownload::Options o;
    o.folder = [large] { return large; };
    o.baseUrl = [base] { return base; };
    o.freeBytes = [] (const juce::File&) { return (juce::int64) 1 << 50; };
    o.lockFolder = [lockFolder] { return lockFolder; };
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return barrier.exists(); }, 60000));
    vd::LargeDownload d (o);
    LargeFixture::runToEnd (d);
    juce::TemporaryFile aside (result);
    aside.getFile().replaceWithText (juce::String (d.state.load()) + " " + d.error());
    aside.overwriteTargetFileWithTemporary();
}

namespace
{
/** One helper process of the test program running LargeDownloadHelper against the fixture. */
struct LargeHost
{
    vd::ChildProcessGroup process;
    juce::File result;

    LargeHost (LargeFixture& fx, const juce::File& lockFolder, const juce::File& barrier, const juce::String& name)
        : result (fx.tmp.child (name + ".result"))
    {
        vdtest::ScopedEnv env;
        env.set ("VD_HELPER_LARGE_DIR", fx.large.getFullPathName());
        env.set ("VD_HELPER_LOCK_DIR", lockFolder.getFullPathName());
        env.set ("VD_HELPER_BARRIER", barrier.getFullPathName());
        env.set ("VD_HELPER_RESULT", result.getFullPathName());
        env.set ("VD_HELPER_BASE", fx.base);
        auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        EXPECT_TRUE (process.start ({ self.getFullPathName(), "--gtest_filter=LargeDownloadHelper.*" }));
    }

    /** "<state> <error>" once the helper has ended. */
    juce::String outcome()
    {
        EXPECT_TRUE (process.waitForProcessToFinish (120000));
        return result.loadFileAsString();
    }
};

const juce::String doneOutcome = juce::String ((int) vd::LargeDownload::done) + " ";
const juce::String busyOutcome =
    juce::String ((int) vd::LargeDownload::failed) + " ALREADY DOWNLOADING IN ANOTHER VARDELLO";
} // namespace

TEST (LargeDownload, TwoHostsInOneFolderEndWithTheExactWeights)
{
    // Two processes that share the support folder start at the same moment (a barrier file
    // releases both) and both find the same partial file to resume. Whichever comes second
    // either finds the lock held and touches nothing, or comes after the first has finished;
    // either way the weights are exact and nobody reports a download it did not make.
    LargeFixture fx;
    fx.publish (250001, 100000);
    fx.serve ({ "--slow", "8192:0.01" });
    ASSERT_TRUE (fx.large.createDirectory());
    juce::MemoryBlock all;
    fx.whole.loadFileAsData (all);
    ASSERT_TRUE (fx.partial().replaceWithData (all.getData(), 60000));
    auto lockFolder = fx.tmp.child ("support");
    auto barrier = fx.tmp.child ("go");

    LargeHost first (fx, lockFolder, barrier, "first"), second (fx, lockFolder, barrier, "second");
    ASSERT_TRUE (barrier.create());
    juce::StringArray outcomes { first.outcome(), second.outcome() };
    for (auto& o : outcomes)
        EXPECT_TRUE (o == doneOutcome || o == busyOutcome) << o;
    EXPECT_TRUE (outcomes.contains (doneOutcome));
    EXPECT_TRUE (fx.weights().hasIdenticalContentTo (fx.whole));
    EXPECT_FALSE (fx.partial().exists());
}

TEST (LargeDownload, AHostKilledInMidDownloadLeavesAPrefixTheNextOneCompletes)
{
    LargeFixture fx;
    fx.publish (250001, 100000);
    fx.serve ({ "--slow", "4096:0.02" });
    auto lockFolder = fx.tmp.child ("support");
    auto barrier = fx.tmp.child ("go");
    ASSERT_TRUE (barrier.create());

    LargeHost doomed (fx, lockFolder, barrier, "doomed");
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return fx.partial().getSize() >= 20000; }, 60000));
    doomed.process.kill();  // kill -9 in mid-download: its lock goes with it
    ASSERT_TRUE (doomed.process.waitForProcessToFinish (-1));
    EXPECT_FALSE (doomed.result.exists());

    auto options = fx.options();
    options.lockFolder = [lockFolder] { return lockFolder; };
    vd::LargeDownload d (options);
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::done) << d.error();
    EXPECT_TRUE (fx.weights().hasIdenticalContentTo (fx.whole));
}
#endif
