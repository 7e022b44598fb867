#pragma once

// The running version. It is declared once, as the project's VERSION in the build, and reaches every
// target of the plug-in through the framework's plug-in definitions, so what the screen shows, what
// the update check compares and what hosts report are one and the same.
#ifndef JucePlugin_VersionString
  #error "JucePlugin_VersionString comes from the build's plug-in definitions"
#endif

namespace vd
{
inline constexpr const char* kVersion = JucePlugin_VersionString;
/** The settings page's VERSION row and its help box's title. */
inline constexpr const char* kVersionTitle = "VERSION " JucePlugin_VersionString;
} // namespace vd
