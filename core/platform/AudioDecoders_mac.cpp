#include "core/platform/AudioDecoders.h"

namespace vd::platform
{
void registerSystemDecoders (juce::AudioFormatManager& formats)
{
    // registerBasicFormats has already added the Core Audio format, which reads mp3 and m4a.
    jassert (formats.findFormatForFileExtension (".m4a") != nullptr);
    juce::ignoreUnused (formats);
}
} // namespace vd::platform
