/*
 * Checks two JUCE compatibility helpers: one must write JSON as pure ASCII that parses back, the
 * other must build a font of the requested height with or without a typeface.
 */
#include "core/platform/JuceCompat.h"
#include "tests/JucePrinters.h"

#include <VardelloData.h>

#include <gtest/gtest.h>

#include <algorithm>

// Expected texts are Python's json.dumps (ensure_ascii, its default), which escapes exactly the
// characters outside ASCII, those beyond the first plane as a surrogate pair.
TEST (JuceCompat, JsonTextEscapesEverythingOutsideAscii)
{
    struct Case
    {
        const char* what;
        juce::var value;
        const char* expected;
        bool readsBack = true;  // JUCE 7's reader leaves a surrogate pair as two lone halves
    };
    // The unique_ptr owns the object only until release() in the table hands it to a
    // reference-counting juce::var; object is null from then on.
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("name", juce::String (juce::CharPointer_UTF8 ("M\xc3\xbcnchen")));
    object->setProperty ("n", 3);
    // The four-byte case is U+1F600: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
    // d83d and lower ten 0x200 give de00.
    const Case cases[] = {
        { "plain ASCII", juce::var ("abc"), "\"abc\"" },
        { "Latin-1 and a symbol",
          juce::var (juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xe2\x98\x83"))), "\"caf\\u00e9 \\u2603\"" },
        { "beyond the first plane", juce::var (juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80"))),
          "\"\\ud83d\\ude00\"", false },
        { "inside an object, on one line", juce::var (object.release()), "{\"name\": \"M\\u00fcnchen\", \"n\": 3}" },
    };
    for (const auto& c : cases)
    {
        const auto text = vd::compat::jsonText (c.value, true);
        EXPECT_EQ (text, juce::String (c.expected)) << c.what;
        const auto bytes = text.toStdString();
        // Without the cast, a platform with signed char would read byte 0xc3 as -61, and it would
        // pass as below 0x80.
        EXPECT_TRUE (std::all_of (bytes.begin(), bytes.end(), [] (char b) { return (unsigned char) b < 0x80; }))
            << c.what;
        if (! c.readsBack)
            continue;
        // The escapes read back as the original text.
        const auto back = juce::JSON::fromString (text);
        // For the object only the name is read back; n is covered by the text comparison above.
        if (c.value.isString())
            EXPECT_EQ (back.toString(), c.value.toString()) << c.what;
        else
            EXPECT_EQ (back["name"].toString(), juce::String (juce::CharPointer_UTF8 ("M\xc3\xbcnchen"))) << c.what;
    }
}

TEST (JuceCompat, LegacyFontKeepsTheTypefaceAndHeight)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (VardelloData::IBMPlexSansCondensedSemiBold_ttf,
                                                             (size_t) VardelloData::IBMPlexSansCondensedSemiBold_ttfSize);
    // Stops the test here on null, since getName() is called through the pointer below.
    ASSERT_NE (typeface, nullptr);

    const auto embedded = vd::compat::legacyFont (typeface, 13.5f);
    EXPECT_FLOAT_EQ (embedded.getHeight(), 13.5f);
    EXPECT_EQ (embedded.getTypefaceName(), typeface->getName());

    // A null typeface must still give the requested height, under JUCE's default sans-serif name.
    const auto fallback = vd::compat::legacyFont (nullptr, 9.0f);
    EXPECT_FLOAT_EQ (fallback.getHeight(), 9.0f);
    EXPECT_EQ (fallback.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}
