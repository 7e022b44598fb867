/*
 * Checks that a manifest describing a large file split into parts is accepted only when its fields
 * agree with each other. The tests build JSON text with a small helper, pass it to the parser, and
 * look at whether the result is usable and, for good input, at the values read. Refused inputs
 * mostly break one rule at a time, so the remaining fields have to stay consistent when a case is
 * changed. No test touches the network or the disk, and none depends on another.
 */
#include <gtest/gtest.h>

#include "setup/Download.h"
#include "setup/LargeManifest.h"

#include <limits>
#include <tuple>

namespace
{
const juce::String kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";  // sha256("test")

/** A manifest text with the given fields; each argument is inserted as JSON as it stands. */
juce::String manifest (juce::String parts, juce::String size, juce::String partSize, juce::String sha,
                       juce::String extra = {})
{
    // Nothing is escaped or checked here, so callers can pass malformed or odd values on purpose.
    // Text arguments need quoted() first, and extra must bring its own leading comma.
    return "{\"parts\": " + parts + ", \"size\": " + size + ", \"partSize\": " + partSize + ", \"sha256\": " + sha
           + extra + "}";
}

juce::String quoted (const juce::String& s) { return juce::JSON::toString (s); }
} // namespace

TEST (LargeManifest, ReadsAUsableManifest)
{
    // 5465642136 bytes in parts of 2000000000 make two full parts and a shorter third, hence three
    // names. The digest goes in as upper case to show that the parser folds it.
    auto parse = vd::parseLargeManifest (manifest (R"(["w.part-a", "w.part-b", "w.part-c"])", "5465642136",
                                                   "2000000000", quoted (kDigest.toUpperCase()),
                                                   R"(, "config": {"dim": 1024, "name": "large"})"));
    // ASSERT ends the test here, so the fields of a refused manifest are not compared.
    ASSERT_TRUE (parse.usable()) << parse.problem;
    auto& m = parse.manifest;
    EXPECT_EQ (m.parts, juce::StringArray ({ "w.part-a", "w.part-b", "w.part-c" }));
    // This size exceeds 32 bits, so a narrower type anywhere on the way would fail here.
    EXPECT_EQ (m.size, 5465642136);
    EXPECT_EQ (m.partSize, 2000000000);
    EXPECT_EQ (m.sha256, kDigest);  // compared in lower case
    EXPECT_EQ ((int) m.config.getProperty ("dim", 0), 1024);
}

TEST (LargeManifest, MissingConfigIsVoid)
{
    auto parse = vd::parseLargeManifest (manifest (R"(["a"])", "10", "10", quoted (kDigest)));
    ASSERT_TRUE (parse.usable()) << parse.problem;
    EXPECT_TRUE (parse.manifest.config.isVoid());
}

TEST (LargeManifest, RefusesUnusableManifests)
{
    const auto digest63 = quoted (kDigest.dropLastCharacters (1));
    // Replacing one character keeps the length at 64, so only the check of the digits can refuse
    // it.
    const auto notHex = quoted (kDigest.replaceSection (10, 1, "g"));
    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        { "empty text", "" },
        { "not JSON", "<html>503</html>" },
        { "not an object", "[1, 2]" },
        { "no parts key", R"({"size": 10, "partSize": 10, "sha256": ")" + kDigest + "\"}" },
        { "empty parts", manifest ("[]", "10", "10", quoted (kDigest)) },
        { "parts not an array", manifest (quoted ("a"), "10", "10", quoted (kDigest)) },
        { "size 0", manifest (R"(["a"])", "0", "10", quoted (kDigest)) },
        { "negative part size", manifest (R"(["a"])", "10", "-10", quoted (kDigest)) },
        { "63-character digest", manifest (R"(["a"])", "10", "10", digest63) },
        { "65-character digest", manifest (R"(["a"])", "10", "10", quoted (kDigest + "0")) },
        { "non-hexadecimal digest", manifest (R"(["a"])", "10", "10", notHex) },
        { "missing digest", R"({"parts": ["a"], "size": 10, "partSize": 10})" },
        // 25 bytes in parts of 10 need exactly three names.
        { "too few parts", manifest (R"(["a", "b"])", "25", "10", quoted (kDigest)) },
        { "too many parts", manifest (R"(["a", "b", "c", "d"])", "25", "10", quoted (kDigest)) },
        { "one part too many at an exact fit", manifest (R"(["a", "b", "c"])", "20", "10", quoted (kDigest)) },
        { "part name that is a number", manifest (R"(["a", 7])", "20", "10", quoted (kDigest)) },
        { "part name that is an object", manifest (R"([{"n": "a"}])", "10", "10", quoted (kDigest)) },
    };
    for (auto& c : cases)
        EXPECT_FALSE (vd::parseLargeManifest (c.text).usable()) << c.what;

    // The counterparts of the count cases above: 25 bytes in tens need three parts (10, 10, 5),
    // and 20 need exactly two. They show that the refusals come from the number of names.
    EXPECT_TRUE (vd::parseLargeManifest (manifest (R"(["a", "b", "c"])", "25", "10", quoted (kDigest))).usable());
    EXPECT_TRUE (vd::parseLargeManifest (manifest (R"(["a", "b"])", "20", "10", quoted (kDigest))).usable());
}

TEST (LargeManifest, PartNamesMustStayUnderTheBaseAddress)
{
    // Percent-encoded dots and slashes are listed beside the plain ones, since decoding a name
    // later would turn them into a path.
    const char* refused[] = { "../x", "a/b", "x?y", "x#y", "a\\b", "..", "x..y", "%2e%2e%2fetc", "/etc/passwd",
                              "", "a\nb" };
    for (auto* name : refused)
    {
        EXPECT_FALSE (vd::isPlainPartName (name)) << name;
        // Two names fit 20 bytes in tens, so only the bad name can cause the refusal. It stands
        // second, so checking just the first name would not pass. quoted() escapes the backslash
        // and the newline, keeping the JSON valid.
        auto text = manifest ("[\"ok\", " + quoted (name) + "]", "20", "10", quoted (kDigest));
        EXPECT_FALSE (vd::parseLargeManifest (text).usable()) << name;
    }
    const char* accepted[] = { "model.safetensors.part-a", "x", "part 1", "a.b.c", "~name" };
    for (auto* name : accepted)
        EXPECT_TRUE (vd::isPlainPartName (name)) << name;
}

TEST (LargeManifest, SizesMustBeWholeNumbersWithin64Bits)
{
    // Each size is inserted as JSON as it stands. A size that is no whole number within 64 bits is
    // refused whatever the part list says; the parts given would fit the size read by truncation
    // or by an overflowing parse.
    struct Case
    {
        const char* parts;
        const char* size;
        const char* partSize;
    };
    // For example, 15.5 cut to 15 would need two parts of 10, and 10.5 cut to 10 would need three
    // for 21 bytes, just as many as are listed.
    const Case refused[] = {
        { R"(["a"])", "1e300", "1e300" },
        { R"(["a"])", "1e999", "10" },  // an infinity
        { R"(["a"])", "-1e300", "10" },
        { R"(["a"])", "1e19", "1e19" },
        { R"(["a"])", "9223372036854775808", "9223372036854775808" },
        { R"(["a"])", "99999999999999999999", "99999999999999999999" },
        { R"(["a", "b"])", "15.5", "10" },
        { R"(["a", "b", "c"])", "21", "10.5" },
        { R"(["a"])", "10", "1e19" },
        { R"(["a", "b"])", R"("20")", "10" },
        { R"(["a"])", "true", "true" },
    };
    for (auto& c : refused)
        EXPECT_FALSE (vd::parseLargeManifest (manifest (c.parts, c.size, c.partSize, quoted (kDigest))).usable())
            << c.size << " / " << c.partSize;

    // Whole numbers in any notation are sizes; one near 2^63 is for the free-space check to judge.
    const std::tuple<const char*, const char*, const char*, juce::int64, juce::int64> accepted[] = {
        { R"(["a", "b"])", "5e9", "2.5e9", 5000000000, 2500000000 },
        { R"(["a"])", "9223372036854775807", "9223372036854775807", std::numeric_limits<juce::int64>::max(),
          std::numeric_limits<juce::int64>::max() },
    };
    // With both values at the 64-bit maximum one part is enough, but rounding up by adding
    // partSize - 1 to size before dividing would overflow.
    for (auto& [parts, size, partSize, expectedSize, expectedPartSize] : accepted)
    {
        auto parse = vd::parseLargeManifest (manifest (parts, size, partSize, quoted (kDigest)));
        ASSERT_TRUE (parse.usable()) << size << ": " << parse.problem;
        EXPECT_EQ (parse.manifest.size, expectedSize);
        EXPECT_EQ (parse.manifest.partSize, expectedPartSize);
    }
}
