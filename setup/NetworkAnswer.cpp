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
    juce::HeapBlock<char> block (65536);
    // One byte beyond the bound tells an answer of exactly maxBytes from a longer one.
    while (body.getDataSize() <= (size_t) maxBytes)
    {
        auto want = (int) juce::jmin<size_t> (65536, (size_t) maxBytes + 1 - body.getDataSize());
        auto got = in.read (block.get(), want);
        if (got < 1)
            break;
        body.write (block.get(), (size_t) got);
    }
    if (body.getDataSize() > (size_t) maxBytes)
        return {};
    auto text = body.toString();
    return jsonNestingDepth (text) > maxAnswerNesting ? juce::String() : text;
}
} // namespace vd
