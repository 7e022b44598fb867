/*
 * Screen options are read here from three stores: the project's UI values, the preferences, and
 * the eco file in the support folder. A non-empty VD_COLORS, VD_ECO or VD_EGG wins over what is
 * stored. Eco mode lives in one object per process, so a change made on one screen is seen by the
 * others.
 */
#include "ui/screen/CrtUiSettings.h"

#include "core/engine/EngineJob.h"
#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "setup/LargeDownload.h"
#include "ui/screen/CrtScreen.h"

namespace
{
juce::String env (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); }
} // namespace

namespace vd::crt
{
std::optional<bool> ecoFromEnvironment()
{
    auto value = env ("VD_ECO");
    if (value.isEmpty())
        return std::nullopt;
    // Any other text, such as "0" or "yes", forces eco off.
    return value == "1";
}

bool EcoMode::on (std::optional<bool> forced, const juce::File& supportDir)
{
    if (forced)
        return *forced;
    // -1 means not read yet. A missing file is kept as 0, so a file that appears later is not
    // noticed by this process.
    if (cache.load() == -1)
    {
        auto file = fileIn (supportDir);
        auto text = file.existsAsFile() ? file.loadFileAsString().trim() : juce::String();
        cache = text == "1" ? 1 : 0;
    }
    return cache.load() == 1;
}

void EcoMode::set (bool enabled, const juce::File& supportDir)
{
    cache = enabled ? 1 : 0;
    supportDir.createDirectory();
    fileIn (supportDir).replaceWithText (enabled ? "1" : "0", false, false, nullptr);
}

EcoMode& processEcoMode()
{
    static EcoMode mode;
    return mode;
}

} // namespace vd::crt

int CrtScreen::uiInt (const juce::String& key, int defaultValue) const
{
    auto ui = processor.uiValues();
    return ui.hasProperty (key) ? (int) ui.getProperty (key) : defaultValue;
}

void CrtScreen::setUiInt (const juce::String& key, int value)
{
    processor.setUiValue (key, value);
}

int CrtScreen::paletteIndex() const
{
    auto forced = env ("VD_COLORS");
    // The text is clamped to the palettes: "9" gives 4, and text without a leading number gives 0.
    if (forced.isNotEmpty())
        return juce::jlimit (0, 4, forced.getIntValue());
    return juce::jlimit (0, 4, prefs->settings().getIntValue ("colors", 0));
}

bool CrtScreen::ecoOn() const
{
    return vd::crt::processEcoMode().on (vd::crt::ecoFromEnvironment(), EngineJob::supportDir());
}

void CrtScreen::setEco (bool on) { vd::crt::processEcoMode().set (on, EngineJob::supportDir()); }

bool CrtScreen::want3D() const
{
    auto egg = env ("VD_EGG");
    // Any value but "2d" asks for 3D, even in eco mode or after the 3D egg has failed.
    if (egg.isNotEmpty())
        return egg != "2d";
    return ! ecoOn() && uiInt ("egg3d", 1) == 1 && ! egg3d.hasFailed();
}

juce::String CrtScreen::engineKey() const
{
    auto* model = processor.apvts.getRawParameterValue (vd::param::model);
    // The raw value is the unnormalised one, so 2.0 gives "engineRate2"; without the parameter the
    // index is 1.
    int index = model != nullptr ? juce::roundToInt (model->load()) : 1;
    return "engineRate" + juce::String (index);
}
