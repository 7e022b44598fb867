#include "setup/LargeManifest.h"

#include "setup/Download.h"
#include "setup/NetworkAnswer.h"

namespace vd
{
ManifestParse parseLargeManifest (const juce::String& jsonText)
{
    ManifestParse result;
    auto& m = result.manifest;
    auto json = parseOutsideJson (jsonText);

    auto parts = json.getProperty ("parts", {});
    // A size that is no whole number within 64 bits (1e300, an infinity, 1.5, a text) is refused
    // here: converted, it would be undefined behaviour or a size the file does not have.
    auto size = wholeNumber (json.getProperty ("size", 0));
    auto partSize = wholeNumber (json.getProperty ("partSize", 0));
    if (! size || ! partSize)
    {
        result.problem = "size or part size not a whole number";
        return result;
    }
    m.size = *size;
    m.partSize = *partSize;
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
