#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vdtest
{
/** Environment variables changed for the life of the object (std::nullopt unsets one), each put
    back as it was when the object goes, the last change first. Only while no other thread of the
    test reads the environment. */
class ScopedEnv
{
public:
    ScopedEnv() = default;
    ScopedEnv (const juce::String& name, const std::optional<juce::String>& value) { set (name, value); }
    ~ScopedEnv()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            apply (it->first, it->second);
    }

    void set (const juce::String& name, const std::optional<juce::String>& value)
    {
        std::optional<std::string> previous;
        if (const char* old = std::getenv (name.toRawUTF8()))
            previous = old;
        saved.emplace_back (name.toStdString(), std::move (previous));
        apply (name.toStdString(), value ? std::optional<std::string> (value->toStdString()) : std::nullopt);
    }

    void unset (const juce::String& name) { set (name, std::nullopt); }

    ScopedEnv (const ScopedEnv&) = delete;
    ScopedEnv& operator= (const ScopedEnv&) = delete;

private:
    static void apply (const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv (name.c_str(), value->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
} // namespace vdtest
