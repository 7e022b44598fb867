/*
 * Checks the SHA-256 code against published digests and two independent tools, hashlib and
 * openssl. One path hashes bytes in memory, whole or in pieces through update() and finish(); the
 * other hashes files by path. The helpers above the tests run the outside tools on the same files,
 * so a mistake shared by our two paths would still show. Digests are compared as lower-case hex
 * text, and an empty string stands for no digest.
 */
#include <gtest/gtest.h>

#include "setup/Download.h"
#include "setup/Sha256.h"
#include "tests/SetupFixtures.h"
#include "tests/TestHelpers.h"

using vdtest::TempDir;

namespace
{
/** hashlib's digests of the files, in their order (one Python run for all). */
juce::StringArray hashlibDigests (const juce::Array<juce::File>& files)
{
    // With -c, Python puts the arguments after the script into sys.argv from index 1, so each file
    // path added below gives one printed line, in the same order.
    juce::StringArray args { "-c", "import hashlib,sys\n"
                                   "for p in sys.argv[1:]: print(hashlib.sha256(open(p,'rb').read()).hexdigest())" };
    for (auto& f : files)
        args.add (f.getFullPathName());
    juce::StringArray lines;
    lines.addLines (vdtest::runPython (args));
    lines.removeEmptyStrings();
    return lines;
}

/** The first field of `openssl dgst -sha256 -r`; empty when openssl did not run. */
juce::String opensslDigest (const juce::File& f)
{
    // With -r the digest comes first and a space ends it. Only standard output is taken, so a
    // message on the error stream cannot end up in the digest.
    auto run = vdtest::runTool ({ "openssl", "dgst", "-sha256", "-r", f.getFullPathName() }, 60000,
                                juce::ChildProcess::wantStdOut);
    EXPECT_TRUE (run.ok) << run.output;
    return run.output.upToFirstOccurrenceOf (" ", false, false).trim();
}

} // namespace

TEST (Sha256, PublishedExamples)
{
    // The FIPS 180-2 examples.
    struct Case
    {
        juce::String message;
        const char* digest;
    };
    // The third message is 56 bytes long, so its padding spills into a second block. The million
    // letters fill exactly 15625 blocks, which leaves the padding a block of its own.
    const Case cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { juce::String::repeatedString ("a", 1000000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    for (auto& c : cases)
        EXPECT_EQ (vd::Sha256::of (c.message.toRawUTF8(), c.message.getNumBytesAsUTF8()), c.digest)
            << c.message.substring (0, 20);
}

TEST (Sha256, FilesAcrossBlockAndBufferBoundariesMatchHashlibAndOpenssl)
{
    // SHA-256 works in 64-byte blocks and pads from 56 bytes on; the file is read in 1 MiB blocks.
    TempDir tmp { "vd sha test" };
    // Padding takes at least 9 bytes: 55 + 9 fills one block, while 56 needs a second. 119 and 120
    // repeat that one block later. The last size ends with a short read of 17 bytes.
    const juce::int64 sizes[] = { 0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 1000,
                                  1048575, 1048576, 1048577, 3 * 1048576 + 17 };
    juce::Array<juce::File> files;
    for (auto size : sizes)
    {
        auto f = tmp.child ("x" + juce::String (size) + ".bin");
        vdtest::writeNoise (f, size, (int) size + 5);
        files.add (f);
    }
    auto expected = hashlibDigests (files);
    // The loop pairs digests with files by index, so a missing line has to stop the test here.
    ASSERT_EQ (expected.size(), files.size());
    for (int i = 0; i < files.size(); ++i)
    {
        auto ours = vd::sha256OfFile (files[i]);
        EXPECT_EQ (ours, expected[i]) << sizes[i];
        EXPECT_EQ (ours, opensslDigest (files[i])) << sizes[i];
    }
}

TEST (Sha256, PiecesGiveTheDigestOfTheWhole)
{
    TempDir tmp { "vd sha test" };
    auto f = tmp.child ("whole.bin");
    vdtest::writeNoise (f, 300, 9);
    juce::MemoryBlock data;
    ASSERT_TRUE (f.loadFileAsData (data));
    ASSERT_EQ (data.getSize(), 300u);
    const auto whole = vdtest::pythonSha256 (f);

    struct Case
    {
        const char* name;
        std::vector<size_t> cuts;  // piece lengths before the rest
    };
    const Case cases[] = {
        { "one block", {} },
        { "one byte, then the rest", { 1 } },
        { "a block less one", { 63 } },
        { "exactly a block", { 64 } },
        { "a block and one", { 65 } },
        { "empty pieces between", { 0, 10, 0, 0, 100 } },
        { "many small pieces", std::vector<size_t> (299, 1) },
    };
    for (auto& c : cases)
    {
        vd::Sha256 digest;
        auto* bytes = static_cast<const char*> (data.getData());
        size_t at = 0;
        for (auto n : c.cuts)
        {
            digest.update (bytes + at, n);
            at += n;
        }
        // The rest can be long or short: cuts of 0, 10, 0, 0 and 100 leave 190 of the 300 bytes,
        // 299 single bytes leave one.
        digest.update (bytes + at, data.getSize() - at);
        EXPECT_EQ (digest.finish(), whole) << c.name;
    }

    // The digest is taken once.
    vd::Sha256 once;
    once.update (data.getData(), data.getSize());
    EXPECT_EQ (once.finish(), whole);
    once.update ("more", 4);
    EXPECT_EQ (once.finish(), "");
}

// An empty digest means the file could not be read. A readable file of 0 bytes still has a real
// digest, as the size list above checks.
TEST (Sha256, UnreadableFilesHaveNoDigest)
{
    TempDir tmp { "vd sha test" };
    auto folder = tmp.child ("a folder");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_EQ (vd::sha256OfFile (tmp.child ("missing")), "");
    EXPECT_EQ (vd::sha256OfFile (folder), "");
}
