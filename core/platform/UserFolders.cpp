/*
 * Reads the process's own variables, with empty text as the default.
 */
#include "core/platform/UserFolders.h"

namespace vd::platform
{
juce::String processEnvironment (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); }
} // namespace vd::platform
