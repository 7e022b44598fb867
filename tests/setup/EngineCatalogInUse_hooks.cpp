// The test catalog a build with test hooks reads from "VD_TEST_CATALOG" (the window test installs
// the engine with it).

#include <gtest/gtest.h>

#include "setup/EngineCatalog.h"
#include "setup/EngineSetup.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

#include <limits>
#include <utility>

namespace
{
// Has the form of a SHA-256 digest, 64 hex digits, and is only compared as text: no archive is
// hashed in these tests, so one value serves both archives.
const char* kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
} // namespace

TEST (EngineCatalogInUse, NamedFileReplacesItsMembersAndKeepsTheRest)
{
    vdtest::TempDir tmp;
    auto file = tmp.child ("catalog.json");
    // The numbers fit each other: 70000 bytes in parts of 40000 make two parts, 40000 + 30000, and
    // two part names are listed.
    file.replaceWithText (juce::String (R"({"uvArchives": [{"target": "x86_64-unknown-linux-gnu",
                                                           "name": "uv-test.tar.gz", "size": 1234, "sha256": ")")
                          + kDigest + R"("}],
                            "mediumParts": ["m.part-a", "m.part-b"], "mediumPartSize": 40000,
                            "mediumSize": 70000, "mediumSha256": ")" + kDigest + R"(",
                            "installSpaceNeeded": 1000})");
    vdtest::ScopedEnv env;
    env.set ("VD_TEST_CATALOG", file.getFullPathName());

    auto c = vd::EngineCatalog::inUse();
    // An ASSERT, since the lines below index the first entry. The file's list takes the place of
    // the built-in one and is not appended to it.
    ASSERT_EQ (c.uvArchives.size(), 1u);
    EXPECT_EQ (c.uvArchives[0].target, "x86_64-unknown-linux-gnu");
    EXPECT_EQ (c.uvArchives[0].name, "uv-test.tar.gz");
    EXPECT_EQ (c.uvArchives[0].size, 1234);
    EXPECT_EQ (c.uvArchives[0].sha256, kDigest);
    EXPECT_EQ (c.mediumParts, juce::StringArray ({ "m.part-a", "m.part-b" }));
    EXPECT_EQ (c.mediumPartSize, 40000);
    EXPECT_EQ (c.mediumSize, 70000);
    EXPECT_EQ (c.mediumSha256, kDigest);
    EXPECT_EQ (c.installSpaceNeeded, 1000);

    // Members the file does not name stay the release's.
    auto release = vd::EngineCatalog::builtIn();
    EXPECT_EQ (c.package, release.package);
    EXPECT_EQ (c.pythonVersion, release.pythonVersion);
    EXPECT_EQ (c.mediumArchiveName, release.mediumArchiveName);
    EXPECT_EQ (c.modelsAddress, release.modelsAddress);

    // The product's installer takes the catalog in use.
    EXPECT_EQ (vd::EngineSetup::productOptions().catalog.mediumSize, 70000);
}

TEST (EngineCatalogInUse, WithoutAUsableFileTheBuiltInCatalogStands)
{
    vdtest::TempDir tmp;
    auto malformed = tmp.child ("malformed.json");
    // Cut off after a valid member: if the text before the break were applied, mediumSize would be
    // 5 and differ from the release's.
    malformed.replaceWithText ("{\"mediumSize\": 5,");
    auto list = tmp.child ("list.json");
    list.replaceWithText ("[1, 2]");
    // In order: the variable unset, a path where nothing exists, text that does not parse, and
    // JSON that parses but is an array instead of an object.
    const juce::String cases[] = { {}, (tmp.child ("missing.json")).getFullPathName(), malformed.getFullPathName(),
                                   list.getFullPathName() };
    auto release = vd::EngineCatalog::builtIn();
    for (auto& path : cases)
    {
        vdtest::ScopedEnv env;
        if (path.isEmpty())
            env.unset ("VD_TEST_CATALOG");
        else
            env.set ("VD_TEST_CATALOG", path);
        auto c = vd::EngineCatalog::inUse();
        EXPECT_EQ (c.mediumSize, release.mediumSize) << path;
        EXPECT_EQ (c.mediumSha256, release.mediumSha256) << path;
        EXPECT_EQ (c.uvArchives.size(), release.uvArchives.size()) << path;
        EXPECT_EQ (c.installSpaceNeeded, release.installSpaceNeeded) << path;
    }
}

TEST (EngineCatalogInUse, SizesThatAreNoWholeNumberReadAsUnpublished)
{
    vdtest::TempDir tmp;
    auto file = tmp.child ("catalog.json");
    struct Case
    {
        const char* size;  // inserted as JSON as it stands
        juce::int64 read;
    };
    // The value counts, not the notation: 7e4 is whole and reads as 70000, while 1.5 is not and
    // reads as 0. 1e19 is whole but above the int64 maximum of about 9.22e18, and 1e999 is too
    // large even for a double. A quoted number and a boolean are not converted.
    const Case cases[] = { { "70000", 70000 }, { "7e4", 70000 }, { "1e300", 0 }, { "-1e300", 0 },  { "1e999", 0 },
                           { "1.5", 0 },       { "\"12\"", 0 },  { "true", 0 },  { "1e19", 0 } };
    for (auto& c : cases)
    {
        file.replaceWithText (juce::String (R"({"uvArchives": [{"target": "t", "name": "n", "size": )") + c.size
                              + R"(}], "mediumSize": )" + c.size + R"(, "mediumPartSize": )" + c.size
                              + R"(, "installSpaceNeeded": )" + c.size + "}");
        vdtest::ScopedEnv env;
        env.set ("VD_TEST_CATALOG", file.getFullPathName());
        auto catalog = vd::EngineCatalog::inUse();
        // An unreadable size costs the entry only its size; the entry itself stays in the list.
        ASSERT_EQ (catalog.uvArchives.size(), 1u) << c.size;
        EXPECT_EQ (catalog.uvArchives[0].size, c.read) << c.size;
        EXPECT_EQ (catalog.mediumSize, c.read) << c.size;
        EXPECT_EQ (catalog.mediumPartSize, c.read) << c.size;
        EXPECT_EQ (catalog.installSpaceNeeded, c.read) << c.size;
    }
}

TEST (EngineCatalog, MediumSpaceNeededSaturates)
{
    constexpr auto maxSize = std::numeric_limits<juce::int64>::max();
    // The maximum, 9223372036854775807, leaves a remainder of 1 when divided by 3. So maxSize / 3
    // is the largest size whose triple still fits, giving maxSize - 1, and one byte more would
    // give maxSize + 2. From there on the result must stay at maxSize, as a wrapped negative
    // figure would let any disk pass as large enough.
    const std::pair<juce::int64, juce::int64> cases[] = {
        { 979163460, 2937490380 },  // the release's archive, three times
        { maxSize / 3, maxSize / 3 * 3 },
        { maxSize / 3 + 1, maxSize },
        { 4000000000000000000, maxSize },
        { maxSize, maxSize },
    };
    for (auto& [size, needed] : cases)
    {
        vd::EngineCatalog c;
        c.mediumSize = size;
        EXPECT_EQ (c.mediumSpaceNeeded(), needed) << size;
    }
}
