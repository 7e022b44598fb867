#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "setup/EngineCatalog.h"
#include "tests/BuildVersion.h"
#include "tests/ScopedEnv.h"
#include "tests/ScreenTestHelpers.h"
#include "ui/pixel/Palette.h"
#include "ui/screen/CrtScreen.h"
#include "ui/screen/GlobalPrefs.h"
#include "ui/text/SettingsRows.h"

// One version everywhere: the one the build declares (the project's VERSION, read here from
// CMakeLists.txt as text) is what the help box and the settings page show, what the update check
// compares a stored version with and what the installer's log names.
namespace
{
/** The same version with its last number one higher: 1.2.2 gives 1.2.3. */
juce::String nextMicro (const juce::String& version)
{
    auto parts = juce::StringArray::fromTokens (version, ".", "");
    parts.set (2, juce::String (parts[2].getIntValue() + 1));
    return parts.joinIntoString (".");
}

/** A screen (bitmap font, two device pixels a unit) whose machine-wide preferences hold an update
    check made today that found `stored`. */
struct ScreenWithStoredCheck
{
    vdtest::ScreenSandbox sandbox;
    vdtest::ScopedEnv font { "VD_FONT", "px" };
    vdtest::ScopedEnv text { "VD_TEXT", std::nullopt };
    vdtest::ScopedEnv url { "VD_UPDATE_URL", std::nullopt };
    bool stored;
    VardelloProcessor p;
    CrtScreen screen { p };

    explicit ScreenWithStoredCheck (const juce::String& version) : stored (store (sandbox, version))
    {
        screen.setUiInt ("pixels", 2);
        screen.setSize (640, 400);
    }

    static bool store (const vdtest::ScreenSandbox& box, const juce::String& version)
    {
        vd::GlobalPrefs earlier (box.home);
        auto& s = earlier.settings();
        s.setValue ("updateChecked", juce::String (juce::Time::currentTimeMillis() - 60000));
        s.setValue ("updateVersion", version);
        return s.saveIfNeeded();
    }
};

/** The device pixels of a logical rectangle of the screen's last frame. */
std::vector<juce::uint32> pixelsOf (const CrtScreen& screen, float x, float y, float w, float h)
{
    const int d = screen.canvas.density;
    std::vector<juce::uint32> out;
    for (int j = (int) std::floor (y * (float) d); j < (int) std::ceil ((y + h) * (float) d); ++j)
        for (int i = (int) std::floor (x * (float) d); i < (int) std::ceil ((x + w) * (float) d); ++i)
            out.push_back (screen.canvas.image.getPixelAt (i, j).getARGB());
    return out;
}
} // namespace

TEST (Version, TheScreenTheUpdateCheckAndTheInstallerUseTheVersionTheBuildDeclares)
{
    const auto version = vdtest::declaredVersion();
    ASSERT_TRUE (version.isNotEmpty()) << "no project VERSION in CMakeLists.txt";
    EXPECT_EQ (vd::EngineCatalog::builtIn().productVersion, version) << "the installer's log";

    // A stored version a step above the running one is newer.
    {
        ScreenWithStoredCheck newer (nextMicro (version));
        ASSERT_TRUE (newer.stored);
        EXPECT_EQ (newer.screen.updateCheck->available().first, nextMicro (version));
    }
    // One equal to it is not.
    ScreenWithStoredCheck s (version);
    ASSERT_TRUE (s.stored);
    EXPECT_TRUE (s.screen.updateCheck->available().first.isEmpty()) << "the same version counted as newer";

    // The help box's title of the VERSION row, and the row itself on the settings page: its name,
    // drawn in P[13] at x 187 of row 16, is the text "VERSION " and the declared version.
    auto& screen = s.screen;
    EXPECT_EQ (screen.helpName (vd::settings::hitBase + vd::settings::versionRow), "VERSION " + version);
    screen.settingsOpen = true;
    screen.renderNow();
    const float y = 38.5f + 16.0f * vd::settings::rowPitch + 4.0f;
    const juce::String name = "VERSION " + version;
    const float w = std::ceil (screen.canvas.twf (name));
    const auto shown = pixelsOf (screen, 186, y - 1, w + 2, 6);

    // The same place with that text alone drawn on the row's background.
    screen.canvas.beginFrame (2);
    const auto background = screen.canvas.image.getPixelAt (186 * 2, (int) std::floor ((y - 1) * 2)).getARGB();
    screen.canvas.fill (186, y - 1, w + 2, 6, background);
    screen.canvas.text (name, 187, y, vd::palette::P[13], 1);
    screen.canvas.endFrame();
    EXPECT_EQ (shown, pixelsOf (screen, 186, y - 1, w + 2, 6)) << "the settings page's VERSION row does not read " << name;
}
