#include "setup/NetworkAnswer.h"

namespace vd
{
int jsonNestingDepth (const juce::String& text)
{
    // The framework's parser takes strings in single quotes too: a '"' inside one must not hide
    // the brackets after it.
    int depth = 0, deepest = 0;
    juce::juce_wchar quote = 0;  // the open string's quote character, 0 outside strings
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;
        if (quote != 0)
        {
            if (c == '\\')
            {
                if ((++p).isEmpty())
                    break;
            }
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
            deepest = juce::jmax (deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

juce::String readAnswer (juce::InputStream& in, int maxBytes)
{
    juce::MemoryOutputStream body;
    // One byte beyond the bound tells an answer of exactly maxBytes from a longer one.
    body.writeFromInputStream (in, (juce::int64) maxBytes + 1);
    if (body.getDataSize() > (size_t) maxBytes)
        return {};
    auto text = body.toString();
    return jsonNestingDepth (text) > maxAnswerNesting ? juce::String() : text;
}
} // namespace vd
