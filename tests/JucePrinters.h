#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// Readable failure messages for JUCE values (found by GoogleTest through argument lookup).
namespace juce
{
inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo (const StringArray& a, std::ostream* os)
{
    *os << "{ ";
    for (auto& s : a)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
} // namespace juce
