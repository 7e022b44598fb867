// Test builds only (VARDELLO_TEST_HOOKS): a stand-alone test run hands the installer archives of
// its own. "VD_TEST_CATALOG" names a JSON object whose members replace those of the built-in
// catalog, with the same names as EngineCatalog's fields:
//   {"uvArchives": [{"target": ..., "name": ..., "size": n, "sha256": ...}],
//    "mediumParts": [...], "mediumPartSize": n, "mediumSize": n, "mediumSha256": ...,
//    "installSpaceNeeded": n, ...}
// A release build compiles EngineCatalogInUse_release.cpp instead and has none of this.

#include "setup/EngineCatalog.h"
#include "setup/NetworkAnswer.h"

namespace vd
{
namespace
{
void readText (const juce::var& json, const char* key, juce::String& field)
{
    if (json.hasProperty (key))
        field = json[key].toString();
}

/** A size that is no whole number within 64 bits reads as 0, which no download accepts. */
juce::int64 sizeOf (const juce::var& value) { return wholeNumber (value).value_or (0); }

void readSize (const juce::var& json, const char* key, juce::int64& field)
{
    if (json.hasProperty (key))
        field = sizeOf (json[key]);
}

juce::StringArray textsOf (const juce::var& list)
{
    juce::StringArray out;
    if (auto* items = list.getArray())
        for (auto& item : *items)
            out.add (item.toString());
    return out;
}

EngineCatalog overridden (const juce::var& json, EngineCatalog c)
{
    readText (json, "productVersion", c.productVersion);
    readText (json, "uvReleaseAddress", c.uvReleaseAddress);
    if (auto* archives = json["uvArchives"].getArray())
    {
        c.uvArchives.clear();
        for (auto& a : *archives)
            c.uvArchives.push_back ({ a["target"].toString(), a["name"].toString(), sizeOf (a["size"]),
                                      a["sha256"].toString() });
    }
    readText (json, "pythonVersion", c.pythonVersion);
    readText (json, "package", c.package);
    readText (json, "torchBackend", c.torchBackend);
    readText (json, "modelsAddress", c.modelsAddress);
    readText (json, "mediumArchiveName", c.mediumArchiveName);
    if (json.hasProperty ("mediumParts"))
        c.mediumParts = textsOf (json["mediumParts"]);
    readSize (json, "mediumPartSize", c.mediumPartSize);
    readSize (json, "mediumSize", c.mediumSize);
    readText (json, "mediumSha256", c.mediumSha256);
    readSize (json, "installSpaceNeeded", c.installSpaceNeeded);
    return c;
}
} // namespace

EngineCatalog EngineCatalog::inUse()
{
    auto path = juce::SystemStats::getEnvironmentVariable ("VD_TEST_CATALOG", {});
    if (path.isEmpty())
        return builtIn();
    auto json = parseOutsideJson (juce::File::createFileWithoutCheckingPath (path).loadFileAsString());
    if (! json.isObject())
    {
        // The built-in catalog has no digests yet, so the installer refuses every download.
        juce::Logger::writeToLog ("VD_TEST_CATALOG: " + path + " is not a JSON object; the built-in catalog is used");
        return builtIn();
    }
    return overridden (json, builtIn());
}
} // namespace vd
