/*
 * Answers the screen's questions about its settings, which come from environment variables, the
 * project's state, the machine-wide preferences and a support file. Where a variable exists for a
 * setting, a non-empty value wins over what is stored.
 */
#include "ui/CrtUiSettings.h"

#include "core/EngineJob.h"
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "ui/CrtScreen.h"

namespace
{
/** Eco mode is machine-wide: -1 until the support folder's "eco-mode.txt" has been read. */
int ecoCache = -1;

juce::String env (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); }
} // namespace

namespace vd::crt
{
std::optional<bool> ecoFromEnvironment()
{
    auto value = env ("VD_ECO");
    if (value.isEmpty())
        return std::nullopt;
    // Only "1" means on; any other non-empty value forces eco mode off.
    return value == "1";
}
} // namespace vd::crt

int CrtScreen::uiInt (const juce::String& key, int defaultValue) const
{
    // Reading also creates the "UI" child when it is missing; no undo step is recorded.
    auto ui = processor.apvts.state.getOrCreateChildWithName ("UI", nullptr);
    return ui.hasProperty (key) ? (int) ui.getProperty (key) : defaultValue;
}

void CrtScreen::setUiInt (const juce::String& key, int value)
{
    processor.apvts.state.getOrCreateChildWithName ("UI", nullptr).setProperty (key, value, nullptr);
}

int CrtScreen::paletteIndex() const
{
    auto forced = env ("VD_COLORS");
    // Text that is not a number reads as 0 and so picks the first palette.
    if (forced.isNotEmpty())
        return juce::jlimit (0, 4, forced.getIntValue());
    return juce::jlimit (0, 4, prefs->settings().getIntValue ("colors", 0));
}

bool CrtScreen::ecoOn() const
{
    if (auto forced = vd::crt::ecoFromEnvironment())
        return *forced;
    // The file is read once per process for all screens, and a missing file counts as off.
    if (ecoCache == -1)
    {
        auto file = EngineJob::supportDir().getChildFile ("eco-mode.txt");
        ecoCache = (file.existsAsFile() ? file.loadFileAsString().trim() : juce::String()) == "1" ? 1 : 0;
    }
    return ecoCache == 1;
}

bool CrtScreen::want3D() const
{
    auto egg = env ("VD_EGG");
    // Any value but "2d" forces 3D, even in eco mode or after a 3D failure.
    if (egg.isNotEmpty())
        return egg != "2d";
    return ! ecoOn() && uiInt ("egg3d", 1) == 1 && ! egg3d.hasFailed();
}

juce::String CrtScreen::engineKey() const
{
    auto* model = processor.apvts.getRawParameterValue (vd::param::model);
    int index = model != nullptr ? juce::roundToInt (model->load()) : 1;
    return "engineRate" + juce::String (index);
}
