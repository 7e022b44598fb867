#include "setup/LargeManifest.h"

#include "setup/Download.h"

namespace vd
{
ManifestParse parseLargeManifest (const juce::String& jsonText)
{
    ManifestParse result;
    auto& m = result.manifest;
    auto json = juce::JSON::parse (jsonText);

    auto parts = json.getProperty ("parts", {});
    m.size = (juce::int64) json.getProperty ("size", 0);
    m.partSize = (juce::int64) json.getProperty ("partSize", 0);
    m.sha256 = json.getProperty ("sha256", {}).toString().toLowerCase();
    m.config = json.getProperty ("config", {});

    if (auto* list = parts.getArray())
        for (auto& p : *list)
        {
            if (! p.isString())
            {
                result.problem = "part name not a text: " + p.toString();
                return result;
            }
            m.parts.add (p.toString());
        }

    // The same rules as every download: the names end up appended to the base address.
    DownloadPlan shape;
    shape.partNames = m.parts;
    shape.partSize = m.partSize;
    shape.totalSize = m.size;
    shape.expectedDigest = m.sha256;
    result.problem = planProblem (shape);
    return result;
}
} // namespace vd
