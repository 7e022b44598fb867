/*
 * Drives the settings page through the calls that `CrtScreen` itself uses: `stepRow` moves a row's
 * value by a direction, `resetRow` puts it back, and `drawSettings` lays out the rows and their
 * hit areas. Depending on the row, a value ends up in a processor parameter, the preferences file,
 * the project's "UI" child or the Eco file, and the tests look in that store as well as asking the
 * screen. Other tests cover the caching of the Eco answer and the search for the LARGE model's
 * weights. Tests with a screen create the sandbox first, so it outlives the processor and the
 * screen.
 */
#include <gtest/gtest.h>

#include "core/engine/EngineJob.h"

#include "core/processor/PluginProcessor.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TempDir.h"
#include "tests/TestHelpers.h"
#include "ui/screen/CrtScreen.h"
#include "ui/screen/CrtUiSettings.h"

namespace
{
/** Counts the change gestures a parameter announces. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0;
    void parameterValueChanged (int, float) override {}
    // `starting` is true when a gesture opens and false when it closes, so a complete gesture adds
    // one to each counter.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
};

// The parameter's value in its own units (100, -24) instead of the host's 0 to 1.
float valueOf (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }

// Takes the value in the parameter's own units; it opens no gesture of its own.
void setValueOf (juce::RangedAudioParameter& p, float v) { p.setValueNotifyingHost (p.convertTo0to1 (v)); }
} // namespace

TEST (SettingsPage, ParameterRowsStepWithinTheirRangesAsGestures)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    CrtScreen screen (p);
    struct Case
    {
        int row;
        const char* id;
        float from;
        int d;
        float to;
    };
    // Each row is pushed past an end, where it must stop and not wrap; some also take a step
    // inside the range, which pins the step size: quantize 40 to 45, legato 0.2 to 0.25, transpose
    // 3 to 2.
    for (const auto& c : { Case { 6, "quantize", 100, +1, 100 }, Case { 6, "quantize", 0, -1, 0 },
                           Case { 6, "quantize", 40, +1, 45 },   Case { 7, "grid", 5, +1, 5 },
                           Case { 7, "grid", 0, -1, 0 },         Case { 7, "grid", 3, -1, 2 },
                           Case { 8, "minLen", 250, +1, 250 },   Case { 8, "minLen", 0, -1, 0 },
                           Case { 9, "legato", 1, +1, 1 },       Case { 9, "legato", 0, -1, 0 },
                           Case { 9, "legato", 0.2f, +1, 0.25f }, Case { 10, "dynamics", 100, +1, 100 },
                           Case { 10, "dynamics", 0, -1, 0 },    Case { 11, "transpose", 24, +1, 24 },
                           Case { 11, "transpose", -24, -1, -24 }, Case { 11, "transpose", 3, -1, 2 } })
    {
        auto* param = p.apvts.getParameter (c.id);
        ASSERT_NE (param, nullptr);
        setValueOf (*param, c.from);
        GestureCounter counter;
        // Listens only around `stepRow`; the counter is a local of this pass, so it must be
        // removed before the pass ends.
        param->addListener (&counter);
        screen.stepRow (c.row, c.d);
        param->removeListener (&counter);
        // The value goes through 0 to 1 and back, so it is compared with a small tolerance.
        EXPECT_NEAR (valueOf (*param), c.to, 1e-4) << c.id << " " << c.from << " " << c.d;
        // Holds for the steps stopped at an end too: quantize 100 with +1 stays 100 and still
        // announces one whole gesture.
        EXPECT_EQ (counter.begins, 1);
        EXPECT_EQ (counter.ends, 1);
    }

    auto* quantize = p.apvts.getParameter ("quantize");
    setValueOf (*quantize, 55);
    screen.resetRow (6);
    // Both sides are in the 0 to 1 form, so no conversion is needed.
    EXPECT_FLOAT_EQ (quantize->getValue(), quantize->getDefaultValue());
}

TEST (SettingsPage, ColorsStepIsSavedInThePreferencesFile)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    CrtScreen screen (p);
    EXPECT_EQ (screen.paletteIndex(), 0);
    // Unlike the parameter rows, the colors wrap: one step back from 0 gives 4.
    screen.stepRow (0, -1);
    EXPECT_EQ (screen.paletteIndex(), 4);

    auto file = vd::GlobalPrefs::settingsFileUnder (sandbox.home);
    ASSERT_TRUE (file.existsAsFile());
    // Read back by the framework's own reader, as earlier releases read the file.
    juce::PropertiesFile::Options frameworkReader;
    frameworkReader.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile onDisk (file, frameworkReader);
    EXPECT_EQ (onDisk.getIntValue ("colors", -1), 4);

    screen.resetRow (0);
    EXPECT_EQ (screen.paletteIndex(), 0);
    // A `PropertiesFile` loads its values when it is built, so `onDisk` still holds 4 and a new
    // reader is needed after each change.
    juce::PropertiesFile afterReset (file, frameworkReader);
    EXPECT_EQ (afterReset.getValue ("colors", "unset"), "");

    screen.stepRow (4, 1);
    juce::PropertiesFile afterFps (file, frameworkReader);
    EXPECT_EQ (afterFps.getIntValue ("fps"), 60);
}

TEST (SettingsPage, ProjectRowsWriteTheUiChildAndForgetTheOverlay)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    CrtScreen screen (p);
    screen.setEco (false);
    EXPECT_EQ (screen.uiInt ("pixels", 3), 3);
    EXPECT_TRUE (p.apvts.state.getChildWithName ("UI").isValid()); // made on reading

    screen.crtKey = "key";
    screen.stepRow (1, +1);
    EXPECT_EQ (screen.uiInt ("pixels", 3), 4);
    EXPECT_TRUE (screen.crtKey.isEmpty());
    // 4 is the upper end: the second step changes nothing.
    screen.stepRow (1, +1);
    EXPECT_EQ (screen.uiInt ("pixels", 3), 4);
    screen.resetRow (1);
    // The fallback is 0 here, so the 3 cannot come from the fallback.
    EXPECT_EQ (screen.uiInt ("pixels", 0), 3);

    screen.stepRow (13, -1);
    EXPECT_EQ (screen.uiInt ("look", 0), 9);
    screen.stepRow (14, +1);
    EXPECT_EQ (screen.uiInt ("midifiles", 1), 2);

    int tempoOpened = 0;
    screen.onTempo = [&] { ++tempoOpened; };
    // The tempo row calls back to open its dialog.
    screen.stepRow (12, 1);
    EXPECT_EQ (tempoOpened, 1);
}

TEST (SettingsPage, EcoRefusalToastAndFile)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    CrtScreen screen (p);
    screen.setEco (true);
    EXPECT_TRUE (screen.ecoOn());
    EXPECT_EQ (vd::crt::EcoMode::fileIn (sandbox.support).loadFileAsString(), "1");

    screen.setUiInt ("crt", 0);
    screen.stepRow (2, +1);
    // The fallback 1 differs from the stored 0, so a lost value would show as well as a changed
    // one.
    EXPECT_EQ (screen.uiInt ("crt", 1), 0);
    EXPECT_EQ (screen.toastText, "ECO MODE IS ON");
    EXPECT_FALSE (screen.toastError);
    // With Eco on, 3D may be wanted only when VD_EGG is set, so the check also holds on a machine
    // that sets it.
    EXPECT_FALSE (screen.want3D() && juce::SystemStats::getEnvironmentVariable ("VD_EGG", {}).isEmpty());

    screen.stepRow (5, -1);
    EXPECT_FALSE (screen.ecoOn());
    EXPECT_EQ (vd::crt::EcoMode::fileIn (sandbox.support).loadFileAsString(), "0");
    // The same step that was refused above goes through once Eco is off.
    screen.stepRow (2, +1);
    EXPECT_EQ (screen.uiInt ("crt", 1), 1);

    {
        // The file says "0" at this point, so the variable outranks the stored choice.
        vdtest::ScopedEnv forced ("VD_ECO", "1");
        EXPECT_TRUE (screen.ecoOn());
    }
    {
        vdtest::ScopedEnv forced ("VD_ECO", "yes");
        screen.setEco (true);
        EXPECT_FALSE (screen.ecoOn()); // any other non-empty value forces it off
    }
    // The choice made while the variable forced Eco off was stored all the same, and shows once
    // the variable is restored.
    EXPECT_TRUE (screen.ecoOn());
    screen.setEco (false);
}

TEST (SettingsPage, EcoModeFileReadOnceAndEnvironmentNeverCached)
{
    vdtest::TempDir folder ("vd_eco");
    auto support = folder.child ("support");
    struct Case
    {
        const char* text; // nullptr: no file
        bool on;
    };
    // Only "1" counts as on, with surrounding white space ignored; a missing file means off.
    for (const auto& c : { Case { "1", true }, Case { " 1\n", true }, Case { "0", false }, Case { "", false },
                           Case { "yes", false }, Case { nullptr, false } })
    {
        support.deleteRecursively();
        support.createDirectory();
        if (c.text != nullptr)
            vd::crt::EcoMode::fileIn (support).replaceWithText (c.text);
        // The answer is kept in the object, so each case needs a new one.
        vd::crt::EcoMode mode;
        EXPECT_EQ (mode.on (std::nullopt, support), c.on) << (c.text ? c.text : "none");
        // Read once: a later change of the file is not seen by this process.
        vd::crt::EcoMode::fileIn (support).replaceWithText (c.on ? "0" : "1");
        EXPECT_EQ (mode.on (std::nullopt, support), c.on);
    }

    vd::crt::EcoMode mode;
    vd::crt::EcoMode::fileIn (support).replaceWithText ("0");
    EXPECT_TRUE (mode.on (true, support));
    EXPECT_FALSE (mode.on (std::nullopt, support)); // the forced answer was not cached

    // set makes the folder, writes no line end; an unwritable place still changes the cache.
    auto fresh = support.getChildFile ("new/support");
    mode.set (true, fresh);
    EXPECT_EQ (vd::crt::EcoMode::fileIn (fresh).loadFileAsString(), "1");
    auto blocked = support.getChildFile ("blocked");
    blocked.replaceWithText ("a file where the folder should be");
    mode.set (false, blocked);
    EXPECT_FALSE (mode.on (std::nullopt, blocked));
    // Nothing can be read below a plain file, and a missing file means off, so this true can only
    // come from the cache.
    mode.set (true, blocked);
    EXPECT_TRUE (mode.on (std::nullopt, blocked));
    support.deleteRecursively();

    {
        vdtest::ScopedEnv env ("VD_ECO", std::nullopt);
        EXPECT_FALSE (vd::crt::ecoFromEnvironment().has_value());
    }
    {
        vdtest::ScopedEnv env ("VD_ECO", "");
        EXPECT_FALSE (vd::crt::ecoFromEnvironment().has_value());
    }
    {
        vdtest::ScopedEnv env ("VD_ECO", "1");
        EXPECT_EQ (vd::crt::ecoFromEnvironment(), std::optional<bool> (true));
    }
    {
        vdtest::ScopedEnv env ("VD_ECO", "0");
        EXPECT_EQ (vd::crt::ecoFromEnvironment(), std::optional<bool> (false));
    }
}

TEST (SettingsPage, LargeModelInTheHuggingFaceCache)
{
    vdtest::TempDir folder ("vd_hf");
    auto hub = folder.path();
    EXPECT_FALSE (EngineJob::cachedWeights (hub, "large"));
    auto snapshots = hub.getChildFile ("models--MuScriptor--muscriptor-large/snapshots");
    // A snapshot folder without the weights is not enough.
    snapshots.getChildFile ("abc123").createDirectory();
    EXPECT_FALSE (EngineJob::cachedWeights (hub, "large"));
    snapshots.getChildFile ("model.safetensors").replaceWithText ("not inside a snapshot");
    EXPECT_FALSE (EngineJob::cachedWeights (hub, "large"));
    snapshots.getChildFile ("abc123/model.safetensors").replaceWithText ("w");
    EXPECT_TRUE (EngineJob::cachedWeights (hub, "large"));
}

TEST (SettingsPage, LargeCheckFollowsTheHubCacheOfTheEnvironment)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    CrtScreen screen (p);
    const auto weights = "models--MuScriptor--muscriptor-large/snapshots/abc/model.safetensors";
    sandbox.folder.child ("xdg/huggingface/hub").getChildFile (weights).create();
    // The weights exist, but no variable leads to their folder yet.
    EXPECT_FALSE (screen.largeInstalled());

    vdtest::ScopedEnv env ("XDG_CACHE_HOME", sandbox.folder.child ("xdg").getFullPathName());
    EXPECT_TRUE (screen.largeInstalled());
    env.set ("HF_HOME", "");
    EXPECT_TRUE (screen.largeInstalled()) << "an empty HF_HOME counts as unset";
    // HF_HUB_CACHE outranks XDG_CACHE_HOME: the weights are still in the xdg folder, yet that
    // folder is no longer searched.
    env.set ("HF_HUB_CACHE", sandbox.folder.child ("elsewhere").getFullPathName());
    EXPECT_FALSE (screen.largeInstalled());
}

TEST (SettingsPage, DrawsEveryRowWithItsHit)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    CrtScreen screen (p);
    screen.canvas.beginFrame (2, false, 1.0f);
    // Drawing adds to `hits`, so it is emptied to leave only the areas of the settings page.
    screen.hits.clear();
    screen.drawSettings (178, 24, 132, 128);
    screen.canvas.endFrame();

    ASSERT_FALSE (screen.hits.empty());
    // The panel's background comes first, before the rows that lie on it.
    EXPECT_EQ (screen.hits.front().type, 16);
    int rowsSeen = 0;
    for (const auto& h : screen.hits)
        if (h.type >= 200)
        {
            // A row's hit type is 200 plus its index, so 208 is MIN LENGTH.
            const int row = h.type - 200;
            EXPECT_LT (row, 15); // VERSION is up to date here: not clickable
            EXPECT_EQ (h.kind, 3);
            EXPECT_FLOAT_EQ (h.x, 180);
            // Seventeen row heights share 110 units, about 6.47 each, and the area starts 2 above
            // the row's own position: row 0 at 36.5, row 2 at about 49.44.
            EXPECT_NEAR (h.y, 38.5f + (float) row * 110.0f / 17.0f - 2.0f, 1e-4);
            EXPECT_FLOAT_EQ (h.at + h.span, 306.0f); // the value is right-aligned on 306
            ++rowsSeen;
        }
    EXPECT_EQ (rowsSeen, 15);
    EXPECT_STREQ (CrtScreen::rowName (8), "MIN LENGTH");
    EXPECT_STREQ (CrtScreen::rowName (15), "");
}
