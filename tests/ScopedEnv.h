#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vdtest
{
/** Sets (or unsets) one environment variable for the life of the object, then puts back what
    was there. Only while no other thread of the test reads the environment. */
class ScopedEnv
{
public:
    ScopedEnv (std::string variable, std::optional<std::string> value) : name (std::move (variable))
    {
        if (const char* old = std::getenv (name.c_str()))
            previous = old;
        set (value);
    }

    ~ScopedEnv() { set (previous); }

    void set (const std::optional<std::string>& value)
    {
        if (value)
            ::setenv (name.c_str(), value->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    ScopedEnv (const ScopedEnv&) = delete;
    ScopedEnv& operator= (const ScopedEnv&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};
} // namespace vdtest
