#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// What is checked before a saved state's XML reaches the framework's XML parser. That parser
// loops forever on a processing instruction inside an element, reads past the end of its text
// on an unclosed character entity or a broken UTF-8 sequence, and recurses once per nesting
// level. A state is XML that this plug-in wrote, so a text outside the little that its writer
// produces is refused as unreadable instead. Pure functions; any thread.
namespace vd
{
/** The magic number at the start of the framework's binary XML form ("VC2!" in memory). */
constexpr std::uint32_t binaryXmlMagic = 0x21324356;

/** Deepest element nesting accepted; the plug-in's own states nest two levels. */
constexpr int maxStateNesting = 32;

/** The XML text inside the framework's binary form: magic, 32-bit little-endian length, text.
    The text is the first min (length, size - 8) bytes after the header, up to its first zero
    byte (where the framework's string ends). Nothing for fewer than 9 bytes, another magic, a
    length of 0 or above 2^31 - 1, or an empty text. */
std::optional<std::string_view> binaryXmlText (const void* data, std::size_t size);

/** True when the bytes are text the framework's parser reads safely: well-formed UTF-8 (no
    overlong form, surrogate or code point above U+10FFFF) without zero bytes; at most one XML
    declaration "<?xml ... ?>", at the very start (after white space); no other "<?" or "<!"
    anywhere (processing instructions, document types, comments, CDATA); tags of the plain form
    <name attr="value" ...> or <name .../> and </name>, with ASCII names and quoted values
    that hold no "<"; every "&" opening an entity closed by ";": &name;, &#digits; (at most 12)
    or &#xhex; (at most 8) naming a character from U+0001 to U+10FFFF that is not a surrogate;
    elements nested at most maxStateNesting deep. */
bool isSafeXmlText (std::string_view text);

/** The text of a saved state when it passes both checks, else nothing. */
std::optional<std::string_view> readableStateText (const void* data, std::size_t size);
} // namespace vd
