#include "setup/LargeManifest.h"

#include "setup/Download.h"

namespace vd
{
bool isManifestPartName (const juce::String& name)
{
    if (! isPlainPartName (name) || name.containsChar ('%'))
        return false;
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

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
            if (! p.isString() || ! isManifestPartName (p.toString()))
            {
                result.problem = "part name not plain: " + p.toString();
                return result;
            }
            m.parts.add (p.toString());
        }

    if (m.parts.isEmpty())
        result.problem = "no parts";
    else if (m.size <= 0 || m.partSize <= 0)
        result.problem = "size or part size not above 0";
    else if ((m.size - 1) / m.partSize + 1 != m.parts.size())
        result.problem = "part count does not fit size and part size";
    else if (! isSha256Text (m.sha256))
        result.problem = "digest not 64 hexadecimal digits";
    return result;
}
} // namespace vd
