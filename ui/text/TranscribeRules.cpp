/*
 * Picks a request's model name and words the refusals.
 */
#include "ui/text/TranscribeRules.h"

namespace vd::transcribe
{
juce::String requestModel (int choice)
{
    static const juce::StringArray names { "SMALL", "MEDIUM", "LARGE" };
    return names[juce::jlimit (1, 2, choice)].toLowerCase();
}

juce::String engineRefusal (bool installed, bool hasModels)
{
    if (! installed)
        return notInstalledText;
    if (! hasModels)
        return modelsMissingText;
    return {};
}

juce::String refusalToast (const juce::String& errorText)
{
    // notInstalledText becomes "ENGINE NOT INSTALLED"; a text without a colon is kept whole.
    return errorText.upToFirstOccurrenceOf (":", false, false).toUpperCase();
}
} // namespace vd::transcribe
