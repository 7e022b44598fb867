/*
 * Checks LargeDownload's path, file and message helpers, then runs attempts that must stop with a
 * stated error. LargeFixture stands in for the server with a local folder reached by a file URL,
 * and passes folder, address and free space as callables. A run test writes a manifest, usually
 * through manifestFor, builds the download from the fixture's options, lets runToEnd pump messages
 * until the thread has ended, and only then reads state, error and byte counters. The fixture has
 * to be declared before the download, because the callables point back into it.
 */
#include <gtest/gtest.h>

#include "setup/LargeDownload.h"
#include "tests/TestHelpers.h"

#include <unistd.h>

namespace
{
/** A temporary root holding the "remote" folder (the base address, with the file scheme) and the
    LARGE folder, with a free-space figure the test sets. */
struct LargeFixture
{
    juce::TemporaryFile root;
    juce::File remote, large;
    // 2 to the power of 50 bytes, so the space check passes unless a test lowers the figure.
    juce::int64 free = (juce::int64) 1 << 50;

    LargeFixture()
    {
        remote = root.getFile().getChildFile ("remote");
        large = root.getFile().getChildFile ("large");
        // Only the remote folder is made. The large folder stays absent, so tests can check that a
        // failed attempt did not create it, or put a link in its place.
        remote.createDirectory();
    }
    // TemporaryFile can delete only a file or an empty folder by itself. This body runs before
    // root's destructor, so the tree is gone by then.
    ~LargeFixture() { root.getFile().deleteRecursively(); }

    juce::String base() const { return juce::URL (remote).toString (false) + "/"; }

    vd::LargeDownload::Options options()
    {
        // Each callable reads the fixture when it is called, so changing free after this still
        // takes effect.
        vd::LargeDownload::Options o;
        o.folder = [this] { return large; };
        o.baseUrl = [this] { return base(); };
        o.freeBytes = [this] (const juce::File&) { return free; };
        return o;
    }

    void writeManifest (const juce::String& text) { remote.getChildFile ("manifest.json").replaceWithText (text); }

    /** Runs one attempt to its end. */
    static void runToEnd (vd::LargeDownload& d)
    {
        d.start();
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return ! d.isThreadRunning(); }, 60000));
        EXPECT_TRUE (d.changed.load());
    }
};

juce::String manifestFor (const juce::StringArray& parts, juce::int64 size, juce::int64 partSize,
                          const juce::String& sha)
{
    juce::Array<juce::var> names;
    for (auto& p : parts)
        names.add (p);
    auto obj = std::make_unique<juce::DynamicObject>();
    obj->setProperty ("parts", names);
    obj->setProperty ("size", size);
    obj->setProperty ("partSize", partSize);
    obj->setProperty ("sha256", sha);
    // The var takes over the object by reference count, so the unique_ptr has to let go of it or
    // it would be deleted twice.
    return juce::JSON::toString (juce::var (obj.release()));
}

const juce::String kAnyDigest = juce::String::repeatedString ("a", 64);  // well formed; never reached in these tests
} // namespace

TEST (LargeDownloadPaths, BaseUrlAndFolderFollowTheEnvironment)
{
    // The environment belongs to the whole process, so each variable is unset again for the tests
    // that follow. The checks are EXPECT, not ASSERT, so a failure does not skip those lines.
    struct Case
    {
        const char* value;
        const char* base;
    };
    const Case cases[] = {
        { "http://127.0.0.1:9/large", "http://127.0.0.1:9/large/" },
        { "http://127.0.0.1:9/large///", "http://127.0.0.1:9/large/" },
    };
    for (auto& c : cases)
    {
        ::setenv ("VD_LARGE_URL", c.value, 1);
        EXPECT_EQ (vd::LargeDownload::baseUrl(), c.base) << c.value;
    }
    ::unsetenv ("VD_LARGE_URL");
    EXPECT_TRUE (vd::LargeDownload::baseUrl().endsWith ("/vardello/models/large/v1/"));

    ::setenv ("VD_SUPPORT_DIR", "/tmp/vd-support", 1);
    ::unsetenv ("VD_LARGE_DIR");
    EXPECT_EQ (vd::LargeDownload::folder().getFullPathName(), "/tmp/vd-support/models/large");
    ::setenv ("VD_LARGE_DIR", "/tmp/elsewhere/large", 1);
    // VD_SUPPORT_DIR is still set here, which shows that VD_LARGE_DIR wins over it.
    EXPECT_EQ (vd::LargeDownload::folder().getFullPathName(), "/tmp/elsewhere/large");
    ::unsetenv ("VD_LARGE_DIR");
    ::unsetenv ("VD_SUPPORT_DIR");
}

TEST (LargeDownloadPaths, InstalledAndPartialFiles)
{
    LargeFixture fx;
    fx.large.createDirectory();
    // This file stays in place to the end, so the last check sees both files at once.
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
    auto disk = fx.root.getFile().getChildFile ("external-disk");
    ASSERT_TRUE (disk.createDirectory());
    // The link takes the place of the large folder, which must not exist yet or symlink fails.
    ASSERT_EQ (::symlink (disk.getFullPathName().toRawUTF8(), fx.large.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (vd::LargeDownload::onMissingDisk (fx.large));  // connected
    ASSERT_TRUE (disk.deleteRecursively());
    EXPECT_TRUE (vd::LargeDownload::onMissingDisk (fx.large));  // unplugged

    auto plain = fx.root.getFile().getChildFile ("plain");
    EXPECT_FALSE (vd::LargeDownload::onMissingDisk (plain));  // not a link, even when missing
}

TEST (LargeDownloadPaths, DiskSpaceMessage)
{
    struct Case
    {
        juce::int64 missing;
        const char* text;
    };
    // The message adds the spare 209,715,200 bytes and rounds to the nearest tenth of
    // 1,000,000,000: 5,465,642,136 becomes 5,675,357,336, shown as 5.7. With nothing missing the
    // spare alone shows as 0.2; rounding up would show 0.3.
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
    // The digest case is well formed apart from its length, so the length alone must cause the
    // refusal.
    const Case cases[] = {
        { "no manifest", {} },
        { "63-character digest", manifestFor ({ "p" }, 10, 10, kAnyDigest.dropLastCharacters (1)) },
        { "not JSON", "<html>oops</html>" },
    };
    for (auto& c : cases)
    {
        // Without this the first case could find a manifest, and each later one the text of the
        // case before.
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
    fx.root.getFile().getChildFile ("secret").replaceWithText ("0123456789");
    fx.remote.getChildFile ("a").createDirectory();
    fx.remote.getChildFile ("a/b").replaceWithText ("0123456789");
    for (auto* name : { "../secret", "a/b", "x?y", "%2e%2e%2fsecret" })
    {
        // Size and part size match the 10-byte files above, so a name that was followed would find
        // data of the promised length. The last name is "../secret" in percent encoding.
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
    // The part "p" is not published, so the attempt has to stop at the disk check to give the
    // error below.
    fx.writeManifest (manifestFor ({ "p" }, 10, 10, kAnyDigest));
    auto disk = fx.root.getFile().getChildFile ("unplugged");
    ASSERT_EQ (::symlink (disk.getFullPathName().toRawUTF8(), fx.large.getFullPathName().toRawUTF8()), 0);

    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
    EXPECT_EQ (d.error(), "ITS DISK IS NOT CONNECTED");
    // The total is known although the attempt failed: the manifest is read before the disk is
    // checked.
    EXPECT_EQ (d.bytesTotal.load(), 10);
    // Neither the link's target may be created nor the link itself replaced by a real folder.
    EXPECT_FALSE (disk.exists());
    EXPECT_TRUE (fx.large.isSymbolicLink());
}

TEST (LargeDownload, NotEnoughSpaceCountsWhatIsStillMissing)
{
    LargeFixture fx;
    // Five full parts and a last one of 465,642,136 bytes, hence six names.
    const juce::int64 size = 5465642136, partSize = 1000000000;
    fx.writeManifest (manifestFor ({ "a", "b", "c", "d", "e", "f" }, size, partSize, kAnyDigest));
    fx.large.createDirectory();
    // 1 GB already here: 4,465,642,136 bytes missing, plus the spare 209,715,200.
    auto partial = fx.large.getChildFile ("model.safetensors.download");
    ASSERT_TRUE (partial.create());
    ASSERT_EQ (::truncate (partial.getFullPathName().toRawUTF8(), 1000000000), 0);  // sparse: takes no real space
    // One byte below what is needed, which pins the limit. Counting the whole size instead of the
    // missing part would show 5.7 in the message.
    fx.free = 4465642136 + 209715200 - 1;

    vd::LargeDownload d (fx.options());
    LargeFixture::runToEnd (d);
    EXPECT_EQ (d.state.load(), vd::LargeDownload::failed);
    EXPECT_EQ (d.error(), "NOT ENOUGH DISK SPACE (4.7 GB NEEDED)");
    EXPECT_EQ (d.bytesDone.load(), 1000000000);
    EXPECT_EQ (d.bytesTotal.load(), size);
}
