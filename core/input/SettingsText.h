#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string_view>

// The text of the machine-wide settings file: the framework's properties-file XML form,
// <PROPERTIES> holding one <VALUE name="..." val="..."/> per setting, which earlier releases
// wrote through the framework and still read. The framework's XML parser loops forever, overflows
// its stack or takes time that grows with the square of the entries on damaged text, and a
// settings file is read whenever an editor opens: so a text is checked before any parser sees it.
// Pure functions; any thread.
namespace vd
{
/** Largest settings text read. The plug-in writes a few hundred bytes; a larger file is damaged. */
constexpr std::size_t maxSettingsBytes = 64 * 1024;

/** Most values a settings text may hold. The plug-in writes about a dozen. */
constexpr int maxSettingsValues = 256;

/** The values of a settings text, or nothing when it is damaged: longer than maxSettingsBytes,
    failing the saved state's text check (isSafeXmlText), holding more than maxSettingsValues
    elements below its root, or whose root is not <PROPERTIES>. A <VALUE> without a name is
    skipped; one that holds an element has that element's single-line XML as its value; of two
    values with one name the later wins. Names keep their case. */
std::optional<juce::StringPairArray> readSettingsText (std::string_view text);

/** The text that readSettingsText reads back as these values (declaration, then <PROPERTIES>). */
juce::String writeSettingsText (const juce::StringPairArray& values);
} // namespace vd
