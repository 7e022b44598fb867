/*
 * Checks that stored state bytes yield XML text only when both their binary wrapping and the text
 * itself are acceptable. A helper builds the binary form, with a length that can be made false,
 * for the reader that takes the text out again. The scan of the text is tested alone on tables of
 * strings, then for its limit on nesting. The last test runs reader and scan together and shows
 * that the scan judges what the reader returns, not what was stored.
 */
#include <gtest/gtest.h>

#include "core/input/StateText.h"

#include <string>
#include <vector>

namespace
{
/** The framework's binary form of a text: magic, length (the text's size unless given), text, zero. */
std::vector<unsigned char> wrapped (const std::string& text, long long claimedLength = -1)
{
    // A negative claim stands for none, so the real size is used; 0 is a claim of its own and
    // stays 0. The parameter is a long long because 0x80000000 and 0xffffffff have to reach this
    // cast unchanged.
    auto length = (std::uint32_t) (claimedLength < 0 ? (long long) text.size() : claimedLength);
    std::vector<unsigned char> bytes { 0x56, 0x43, 0x32, 0x21 };  // "VC2!"
    // Lowest byte first: the 11 characters of "<Vardello/>" give 0B 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back ((unsigned char) (length >> shift));
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    return bytes;
}
} // namespace

TEST (StateText, TextsTheFrameworksParserReadsSafely)
{
    struct Case
    {
        std::string text;
        bool safe;
    };
    // Several cases sit on both sides of a limit. &#1114111; is U+10FFFF, the last code point, and
    // passes, while &#x110000; is one above it and fails. Twelve decimal or eight hex digits pass
    // and one more fails, however small the value is.
    const Case cases[] = {
        // What the framework's writer makes of a state, and its variations.
        { R"(<?xml version="1.0" encoding="UTF-8"?> <Vardello><PARAM id="quantize" value="0.25"/><UI samplePath="/tmp/a b.wav" notes="60 1.0000 2.0000 bass 0.500;"/></Vardello>)",
          true },
        { "<Vardello/>", true },
        { "  \r\n<Vardello />", true },
        { "<Vardello a='1'\tb = \"2\"></Vardello >", true },
        { "<UI samplePath=\"/tmp/caf&#233; &amp; &lt;x&gt; &quot;q&quot; &apos;\"/>", true },
        { "<UI a=\"&#x1F600;&#X41;&#1114111;&#000000000065;&#x0010FFFF;\"/>", true },
        { "<Vardello>text &amp; more<UI/>tail</Vardello>", true },
        { "<Vardello>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</Vardello>", true },  // 2-, 3- and 4-byte UTF-8
        { "<a><b/></a> trailing text", true },

        // A processing instruction inside an element makes the framework's parser loop forever.
        { "<Vardello><?x?>a</Vardello>", false },
        { "<?xml version=\"1.0\"?><?x?><Vardello/>", false },
        { "<Vardello/><?x?>", false },
        { "<?xml version=\"1.0\"", false },  // a declaration that never closes
        { "<Vardello><?xml version=\"1.0\"?></Vardello>", false },
        // Document types, comments and CDATA: none of them comes from the writer.
        { "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", false },
        { "<Vardello><!-- note --></Vardello>", false },
        { "<Vardello><![CDATA[x]]></Vardello>", false },

        // Entities: an unclosed character entity makes the parser read past its text.
        { "<Vardello>&#x", false },
        { "<Vardello>&#x41</Vardello>", false },
        { "<Vardello>&#65</Vardello>", false },
        { "<Vardello>&#;</Vardello>", false },
        { "<Vardello>&#x;</Vardello>", false },
        { "<Vardello>&#0;</Vardello>", false },
        { "<Vardello>&#x110000;</Vardello>", false },
        { "<Vardello>&#xD800;</Vardello>", false },
        { "<Vardello>&#0000000000065;</Vardello>", false },  // 13 digits
        { "<Vardello>&#x000000041;</Vardello>", false },     // 9 hex digits
        { "<Vardello>&#99999999999;</Vardello>", false },
        { "<Vardello>&#6x;</Vardello>", false },
        { "<Vardello>&amp</Vardello>", false },
        { "<Vardello>&;</Vardello>", false },
        { "<Vardello>a & b</Vardello>", false },
        { "<UI a=\"&lt\"/>", false },

        // Tags of another form than the writer's.
        { "<Vardello", false },
        { "<Vardello a=\"1\"", false },
        { "<Vardello a=\"1></Vardello>", false },
        { "<UI a=\"<x>\"/>", false },
        { "<UI a=1/>", false },
        { "<UI a/>", false },
        { "< Vardello/>", false },
        { "<Vardello></ Vardello>", false },
        { "<Vardello></Vardello", false },
        { "<Vardello/ >", false },
        { "<Vardello>a <</Vardello>", false },
        { "<Vardello>a <", false },
        { "<Vard\xc3\xa9llo/>", false },  // names are ASCII

        // Not well-formed UTF-8: the parser reads past its text on a lone lead byte.
        { "<I>\xff", false },
        { "<I>\xc3", false },
        { "<I>\xe2\x82", false },
        { "<I>\x80</I>", false },
        { "<I>\xc0\xaf</I>", false },          // overlong "/"
        { "<I>\xe0\x80\xaf</I>", false },      // overlong, three bytes
        { "<I>\xed\xa0\x80</I>", false },      // a surrogate
        { "<I>\xf4\x90\x80\x80</I>", false },  // above U+10FFFF
        { "<I>\xf8\x88\x80\x80\x80</I>", false },
        { std::string ("<I>a\0b</I>", 10), false },
    };
    for (auto& c : cases)
        EXPECT_EQ (vd::isSafeXmlText (c.text), c.safe) << c.text;
}

TEST (StateText, NestingIsLimited)
{
    // nested (2) gives "<a><a></a></a>", which is well-formed at every depth, so a refusal can
    // only come from the limit.
    auto nested = [] (int depth)
    {
        std::string open, close;
        for (int i = 0; i < depth; ++i)
        {
            open += "<a>";
            close += "</a>";
        }
        return open + close;
    };
    EXPECT_TRUE (vd::isSafeXmlText (nested (vd::maxStateNesting)));
    EXPECT_FALSE (vd::isSafeXmlText (nested (vd::maxStateNesting + 1)));
    EXPECT_FALSE (vd::isSafeXmlText (nested (100000)));

    // Siblings and closed elements do not add up.
    std::string siblings = "<Vardello>";
    // Two thousand elements are added, but no more than two are open at once.
    for (int i = 0; i < 1000; ++i)
        siblings += "<PARAM id=\"x\" value=\"1\"/><b></b>";
    EXPECT_TRUE (vd::isSafeXmlText (siblings + "</Vardello>"));
    // "/>" in a text or a value closes nothing.
    std::string fake = "<a>";
    // Each round leaves one b open: the first "/>" is inside the quoted value, the tag ends at the
    // plain ">", and the second "/>" is text. Forty rounds stand 41 deep with the outer a, while a
    // scan that took either for a closing would be back at depth 1 each time.
    for (int i = 0; i < 40; ++i)
        fake += "<b x=\"/>\">/>";
    EXPECT_FALSE (vd::isSafeXmlText (fake));
}

TEST (StateText, BinaryFormTextIsTheFrameworksReading)
{
    const std::string text = "<Vardello/>";
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        std::optional<std::string> expected;
    };
    auto good = wrapped (text);
    auto otherMagic = good;
    otherMagic[0] = 0x57;
    // Eight bytes are magic and length, so no text is left. The ninth is the first byte of text,
    // and 12 bytes end after "<Var" with no zero byte to stop at.
    std::vector<unsigned char> headerOnly (good.begin(), good.begin() + 8);
    std::vector<unsigned char> nineBytes (good.begin(), good.begin() + 9);
    std::vector<unsigned char> cutShort (good.begin(), good.begin() + 12);
    // The text ends at whichever comes first: the claimed length, a zero byte or the end of the
    // data. The length is read as a signed 32-bit number, so 2^31 and above give nothing. 2^31 - 1
    // is still accepted, although adding the 8 header bytes to it would overflow an int.
    const Case cases[] = {
        { "as the framework writes it", good, text },
        { "another magic", otherMagic, std::nullopt },
        { "only the header", headerOnly, std::nullopt },
        { "nine bytes", nineBytes, "<" },
        { "length 0", wrapped (text, 0), std::nullopt },
        { "length below the text", wrapped (text, 4), "<Var" },
        { "length claims more than the data: up to the zero byte", wrapped (text, 1000000), text },
        { "length claims more, data cut short", cutShort, "<Var" },
        { "length of 2^31 reads as negative", wrapped (text, 0x80000000LL), std::nullopt },
        { "length of 2^32 - 1", wrapped (text, 0xffffffffLL), std::nullopt },
        { "length 2^31 - 1", wrapped (text, 0x7fffffffLL), text },
        { "a zero byte inside the text ends it", wrapped (std::string ("<a/>\0<b", 7)), "<a/>" },
        { "a text that starts with a zero byte", wrapped (std::string ("\0<a/>", 5)), std::nullopt },
    };
    for (auto& c : cases)
    {
        auto got = vd::binaryXmlText (c.bytes.data(), c.bytes.size());
        // Stops the test when only one side has a value, since the comparison below reads both.
        ASSERT_EQ (got.has_value(), c.expected.has_value()) << c.what;
        if (got)
        {
            EXPECT_EQ (std::string (*got), *c.expected) << c.what;
        }
    }
    EXPECT_FALSE (vd::binaryXmlText (nullptr, 100));
}

TEST (StateText, ReadableStateNeedsBothChecks)
{
    // These texts are wrapped correctly, so the binary reader hands them over and the refusal has
    // to come from the scan.
    for (auto* text : { "<Vardello><?x?>a</Vardello>", "<Vardello>&#x", "<I>\xff" })
    {
        auto bytes = wrapped (text);
        EXPECT_FALSE (vd::readableStateText (bytes.data(), bytes.size())) << text;
        // With a length that claims more than the data, too.
        auto longer = wrapped (text, 1 << 20);
        EXPECT_FALSE (vd::readableStateText (longer.data(), longer.size())) << text;
    }
    auto fine = wrapped ("<Vardello><UI notes=\"\"/></Vardello>");
    auto got = vd::readableStateText (fine.data(), fine.size());
    ASSERT_TRUE (got);
    EXPECT_EQ (std::string (*got), "<Vardello><UI notes=\"\"/></Vardello>");
    // The length cuts a UTF-8 sequence in two.
    auto split = wrapped ("<I>\xc3\xa9</I>", 4);
    // The claim of 4 leaves "<I>" and the lead byte C3, although the stored text is well-formed.
    // The scan therefore has to run on the text after the cut.
    EXPECT_FALSE (vd::readableStateText (split.data(), split.size()));
}
