/*
 * Turns settings text into name and value pairs and back. Reading refuses text over the size
 * bound, then text the shared XML scan rejects, then text with too many tags, and only what is
 * left reaches the framework's parser. Writing builds the same two-level form, one element per
 * pair.
 */
#include "core/input/SettingsText.h"

#include "core/input/StateText.h"

namespace vd
{
namespace
{
    const char* const fileTag = "PROPERTIES";
    const char* const valueTag = "VALUE";

    /** Start tags in a text that passed isSafeXmlText: there every "<" opens a tag, and only the
        declaration's opens with "<?". */
    int startTagsIn (std::string_view text)
    {
        int tags = 0;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '<' && text[i + 1] != '/' && text[i + 1] != '?')
                ++tags;
        return tags;
    }
} // namespace

std::optional<juce::StringPairArray> readSettingsText (std::string_view text)
{
    // The count comes last because it is right only for text the scan has passed. The limit is 257
    // start tags: one for the root and 256 for everything below it, nested elements included.
    if (text.size() > maxSettingsBytes || !isSafeXmlText (text) || startTagsIn (text) > maxSettingsValues + 1)
        return std::nullopt;
    // The cast to int loses nothing, as at most 65536 bytes get this far.
    auto root = juce::parseXML (juce::String::fromUTF8 (text.data(), (int)text.size()));
    if (root == nullptr || !root->hasTagName (fileTag))
        return std::nullopt;

    juce::StringPairArray values (false);
    for (auto* e : root->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute ("name");
        if (name.isEmpty())
            continue;
        if (auto* inner = e->getFirstChildElement())
            values.set (name, inner->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            values.set (name, e->getStringAttribute ("val"));
    }
    return values;
}

juce::String writeSettingsText (const juce::StringPairArray& values)
{
    juce::XmlElement root (fileTag);
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = root.createNewChildElement (valueTag);
        e->setAttribute ("name", values.getAllKeys()[i]);
        e->setAttribute ("val", values.getAllValues()[i]);
    }
    return root.toString();
}
} // namespace vd
