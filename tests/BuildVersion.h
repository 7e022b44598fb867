#pragma once

#include <juce_core/juce_core.h>

#include <regex>

namespace vdtest
{
/** The version the build declares, read as text from the project's CMakeLists.txt (its
    "project(Vardello VERSION x.y.z" line); empty when there is none. */
inline juce::String declaredVersion()
{
    const auto text = juce::File (VARDELLO_SOURCE_DIR).getChildFile ("CMakeLists.txt").loadFileAsString().toStdString();
    static const std::regex declaration (R"(project\s*\(\s*Vardello\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+))");
    std::smatch m;
    return std::regex_search (text, m, declaration) ? juce::String (m[1].str()) : juce::String();
}
} // namespace vdtest
