#pragma once

// The few calls whose meaning differs between JUCE 7 (Debian's package) and JUCE 8: callers use
// these so the product builds against either and behaves the same with both.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace vd::compat
{
/** JSON text of a value with every character outside ASCII written as a \u escape, as JUCE 7
    does; JUCE 8 writes UTF-8 unless asked otherwise. A file written by either build reads the
    same byte for byte. */
inline juce::String jsonText (const juce::var& value, bool allOnOneLine)
{
#if JUCE_MAJOR_VERSION >= 8
    using Json = juce::JSON;
    return Json::toString (value, Json::FormatOptions{}
                                      .withSpacing (allOnOneLine ? Json::Spacing::singleLine : Json::Spacing::multiLine)
                                      .withMaxDecimalPlaces (15)
                                      .withEncoding (Json::Encoding::ascii));
#else
    return juce::JSON::toString (value, allOnOneLine);
#endif
}

/** A font `height` units tall in `typeface` (the default sans-serif when null) with JUCE 7's
    legacy metrics; JUCE 8's FontOptions default to portable metrics, which change the size of
    text drawn at the same height. */
inline juce::Font legacyFont (const juce::Typeface::Ptr& typeface, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    const auto options = typeface != nullptr ? juce::FontOptions (typeface) : juce::FontOptions();
    return juce::Font (options.withHeight (height).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height);
#endif
}
} // namespace vd::compat
