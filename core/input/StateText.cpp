/*
 * Decides whether XML text may go to the framework's parser, and cuts that text out of the binary
 * form of a saved state. A text is checked twice: first its bytes as UTF-8, then its tags,
 * attributes and entities in one forward pass that builds no tree. The pass keeps a position and a
 * nesting depth that its methods share, and whatever a method accepts it moves the position past.
 * The first refusal ends the check.
 */
#include "core/input/StateText.h"

namespace vd
{
namespace
{
    constexpr std::uint32_t highestCodePoint = 0x10ffff;

    bool isSurrogate (std::uint32_t c) { return c >= 0xd800 && c <= 0xdfff; }

    /** Well-formed UTF-8 as the standard defines it: shortest forms only, no surrogates, nothing
        above U+10FFFF, every sequence complete. A zero byte is refused too: the framework's
        strings end there. */
    bool isWellFormedUtf8 (std::string_view t)
    {
        std::size_t i = 0;
        while (i < t.size())
        {
            const auto lead = (unsigned char) t[i];
            if (lead == 0)
                return false;
            if (lead < 0x80)
            {
                ++i;
                continue;
            }
            // The lead byte's top bits give the length and its low bits start the code point;
            // shortest is the smallest value that needs that many bytes. For E2 82 AC, c goes from
            // 0x2 to 0x82 to 0x20AC.
            std::size_t length;
            std::uint32_t c, shortest;
            if ((lead & 0xe0) == 0xc0)
                length = 2, c = lead & 0x1fu, shortest = 0x80;
            else if ((lead & 0xf0) == 0xe0)
                length = 3, c = lead & 0x0fu, shortest = 0x800;
            else if ((lead & 0xf8) == 0xf0)
                length = 4, c = lead & 0x07u, shortest = 0x10000;
            else
                return false;  // a continuation byte or 0xf8..0xff where a character must start
            // i is below the size here, so the subtraction cannot wrap, and each t[i + k] read
            // below stays inside the text.
            if (t.size() - i < length)
                return false;
            for (std::size_t k = 1; k < length; ++k)
            {
                const auto next = (unsigned char) t[i + k];
                if ((next & 0xc0) != 0x80)
                    return false;
                c = (c << 6) | (next & 0x3fu);
            }
            // C0 AF, for example, decodes to 0x2F, which is below the 0x80 where two-byte forms
            // begin, so it is refused as overlong.
            if (c < shortest || c > highestCodePoint || isSurrogate (c))
                return false;
            i += length;
        }
        return true;
    }

    bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }

    int digitValue (char c, bool hex)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (hex && c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    /** Reads over the text; every step either moves on or refuses, so the scan always ends. */
    class Scanner
    {
    public:
        explicit Scanner (std::string_view text) : t (text) {}

        bool safe()
        {
            skipSpace();
            // This is the one place where "<?" is let through. Any later one reaches markup(),
            // which refuses it because '?' cannot start a name.
            if (t.compare (i, 5, "<?xml") == 0)
            {
                auto close = t.find ("?>", i + 5);
                if (close == std::string_view::npos)
                    return false;
                i = close + 2;
            }
            while (i < t.size())
            {
                if (t[i] == '&')
                {
                    if (! entity())
                        return false;
                }
                else if (t[i] == '<')
                {
                    if (! markup())
                        return false;
                }
                else
                    ++i;
            }
            // End tags are not matched with start tags by name, and elements may still be open
            // here: the scan judges form and depth, not whether the document is complete.
            return true;
        }

    private:
        bool atEnd() const { return i >= t.size(); }
        // A zero can only mean the end, since text with zero bytes was refused before the scan.
        // Callers can therefore compare with the character they expect without a bounds test of
        // their own.
        char at() const { return atEnd() ? '\0' : t[i]; }

        void skipSpace()
        {
            while (! atEnd() && isSpace (t[i]))
                ++i;
        }

        bool name()
        {
            const auto start = i;
            while (! atEnd() && isNameChar (t[i]))
                ++i;
            return i > start;
        }

        bool closingSemicolon()
        {
            if (at() != ';')
                return false;
            ++i;
            return true;
        }

        /** "&name;", "&#digits;" or "&#xhex;" for a character the framework can hold. */
        bool entity()
        {
            ++i;  // the '&'
            if (at() != '#')
                return name() && closingSemicolon();
            ++i;
            const bool hex = at() == 'x' || at() == 'X';
            if (hex)
                ++i;
            // The framework's own limits; beyond them it skips characters it should not.
            const std::size_t mostDigits = hex ? 8 : 12;
            const auto start = i;
            std::uint32_t value = 0;
            for (int d; ! atEnd() && (d = digitValue (t[i], hex)) >= 0; ++i)
            {
                // Leading zeros count as digits too, so a 13th decimal digit or a 9th hex digit is
                // refused whatever the value.
                if (i - start == mostDigits)
                    return false;
                // Once past the highest code point the value stops growing, so it stays refused
                // and cannot wrap back into range. The largest product is 0x10FFFF * 16 + 15,
                // which fits in 32 bits.
                value = value > highestCodePoint ? value : value * (hex ? 16u : 10u) + (std::uint32_t) d;
            }
            if (i == start || ! closingSemicolon())
                return false;
            return value != 0 && value <= highestCodePoint && ! isSurrogate (value);
        }

        /** A start tag with its attributes, or an end tag; nothing else may follow a '<'. */
        bool markup()
        {
            ++i;  // the '<'
            if (at() == '/')
            {
                ++i;
                if (! name())
                    return false;
                skipSpace();
                if (at() != '>')
                    return false;
                ++i;
                // A stray end tag leaves the depth at 0. If it went negative, later elements could
                // nest deeper than the limit.
                depth = depth > 0 ? depth - 1 : 0;
                return true;
            }
            // The depth goes up only once a name was read. With 32 elements open, the next start
            // tag makes it 33 and is refused, even if it would close itself.
            if (! name() || ++depth > maxStateNesting)
                return false;
            for (;;)
            {
                skipSpace();
                if (at() == '>')
                {
                    ++i;
                    return true;
                }
                if (at() == '/')
                {
                    ++i;
                    if (at() != '>')
                        return false;
                    ++i;
                    // An element that closes itself has no end tag to lower the depth, so its
                    // level is given back here.
                    --depth;
                    return true;
                }
                if (! name())
                    return false;
                skipSpace();
                if (at() != '=')
                    return false;
                ++i;
                skipSpace();
                if (! quotedValue())
                    return false;
            }
        }

        bool quotedValue()
        {
            const auto quote = at();
            if (quote != '"' && quote != '\'')
                return false;
            ++i;
            // Only the quote that opened the value ends it; the other kind, and '>', may stand
            // inside. entity() moves past its own semicolon, so the loop goes on right after it.
            while (! atEnd() && t[i] != quote)
            {
                if (t[i] == '<')
                    return false;
                if (t[i] == '&')
                {
                    if (! entity())
                        return false;
                }
                else
                    ++i;
            }
            if (atEnd())
                return false;
            ++i;
            return true;
        }

        std::string_view t;
        std::size_t i = 0;
        int depth = 0;
    };
} // namespace

std::optional<std::string_view> binaryXmlText (const void* data, std::size_t size)
{
    // Eight header bytes and at least one byte of text.
    if (data == nullptr || size < 9)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*> (data);
    // Built byte by byte, so the data needs no alignment and the result is the same on any
    // processor.
    auto littleEndian32 = [bytes] (std::size_t at)
    {
        return (std::uint32_t) bytes[at] | (std::uint32_t) bytes[at + 1] << 8 | (std::uint32_t) bytes[at + 2] << 16
               | (std::uint32_t) bytes[at + 3] << 24;
    };
    const auto length = littleEndian32 (4);
    // The framework reads the length as a signed int: from 2^31 on it is negative there.
    if (littleEndian32 (0) != binaryXmlMagic || length == 0 || length > 0x7fffffffu)
        return std::nullopt;
    const auto available = size - 8;
    // The view points into the caller's data and is valid only as long as that is. The smaller
    // length wins: with 20 bytes in all and a stated length of 50, the text is the 12 bytes that
    // are there.
    std::string_view text (reinterpret_cast<const char*> (bytes + 8), length < available ? length : available);
    if (auto zero = text.find ('\0'); zero != std::string_view::npos)
        text = text.substr (0, zero);
    if (text.empty())
        return std::nullopt;
    return text;
}

// The order matters: the scanner takes a zero character for the end of the text, which holds only
// after the UTF-8 check has refused zero bytes.
bool isSafeXmlText (std::string_view text) { return isWellFormedUtf8 (text) && Scanner (text).safe(); }

std::optional<std::string_view> readableStateText (const void* data, std::size_t size)
{
    auto text = binaryXmlText (data, size);
    if (! text || ! isSafeXmlText (*text))
        return std::nullopt;
    return text;
}
} // namespace vd
