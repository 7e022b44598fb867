/*
 * Checks where the machine-wide settings file lies, how its values are kept across instances, and
 * how older settings are carried over. Each test gets its own home folder through HOME, so a
 * GlobalPrefs made without arguments opens a file in there. Many tests close one instance in a
 * block and open another, because only a fresh instance proves that a value came from disk. Two
 * older sources are covered: a settings file from an earlier place, copied on Linux, and a colour
 * value stored in a project, moved over by migrateColours().
 */
#include "ui/screen/GlobalPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace
{
// Points HOME at a fresh temporary folder for the length of a test, and puts it back afterwards.
class GlobalPrefsTest : public ::testing::Test
{
protected:
    juce::File settingsFile() const { return vd::GlobalPrefs::settingsFileUnder (home); }

    // The order of these members matters: home needs homeFolder, and homeEnv needs home.
    // Destruction runs backwards, so the variables are put back before the folder object goes.
    vdtest::TempDir homeFolder { "vd-prefs-home" };
    juce::File home = homeFolder.path();
    vdtest::ScopedEnv homeEnv { "HOME", home.getFullPathName() };
    // Unset for the test, since on Linux a value from the user's own session would lead the
    // settings file out of the temporary home.
    vdtest::ScopedEnv configEnv { "XDG_CONFIG_HOME", std::nullopt };
};

// Without a value the tree has no UI child at all, which is a different case from a UI child that
// lacks "colors".
juce::ValueTree projectState (std::optional<int> oldColours)
{
    juce::ValueTree state ("PARAMS");
    if (oldColours)
    {
        juce::ValueTree ui ("UI");
        ui.setProperty ("colors", *oldColours, nullptr);
        state.appendChild (ui, nullptr);
    }
    return state;
}
} // namespace

TEST_F (GlobalPrefsTest, FileLiesInTheUsersFolder)
{
#if JUCE_MAC
    const auto expected = home.getChildFile ("Library/Application Support/Halvorix/Vardello.settings");
#elif JUCE_LINUX
    const auto expected = home.getChildFile (".config/Halvorix/Vardello.settings");
#else
    // Elsewhere no fixed path is expected; the test then only shows that GlobalPrefs opens the
    // file that settingsFileUnder() names.
    const auto expected = settingsFile();
#endif
    EXPECT_EQ (settingsFile(), expected);
    vd::GlobalPrefs prefs; // found through $HOME
    EXPECT_EQ (prefs.settings().getFile(), expected);

    // The screens of one process share one instance.
    juce::SharedResourcePointer<vd::GlobalPrefs> a, b;
    // Equal addresses prove that there is one settings object, where two separate ones could
    // overwrite each other's values. The prefs above is an instance of its own.
    EXPECT_EQ (&a->settings(), &b->settings());
    EXPECT_EQ (a->settings().getFile(), expected);
}

#if JUCE_LINUX
TEST_F (GlobalPrefsTest, OnLinuxTheFileFollowsXdgConfigHome)
{
    struct Case
    {
        const char* what;
        std::optional<juce::String> value;
        juce::File expected;
    };
    const auto standard = home.getChildFile (".config/Halvorix/Vardello.settings");
    const Case cases[] = {
        { "unset", std::nullopt, standard },
        { "empty counts as unset", "", standard },
        { "a relative path is ignored", "conf", standard },
        { "so is one from the home folder's tilde", "~/conf", standard },
        { "an absolute path", "/srv/conf", juce::File ("/srv/conf/Halvorix/Vardello.settings") },
    };
    for (const auto& c : cases)
    {
        // Replaces the fixture's unset variable for one round. The path is worked out anew on each
        // call, so no GlobalPrefs has to be made here.
        vdtest::ScopedEnv config ("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ (settingsFile(), c.expected) << c.what;
    }
    EXPECT_EQ (vd::GlobalPrefs::earlierSettingsFileUnder (home), home.getChildFile ("Halvorix/Vardello.settings"));
}

TEST_F (GlobalPrefsTest, AnEarlierReleasesFileInTheHomeFolderIsCopiedOnce)
{
    const auto earlier = home.getChildFile ("Halvorix/Vardello.settings");
    const juce::String earlierText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                     "  <VALUE name=\"colors\" val=\"3\"/>\n  <VALUE name=\"fps\" val=\"60\"/>\n"
                                     "</PROPERTIES>\n";
    ASSERT_TRUE (earlier.getParentDirectory().createDirectory());
    // The explicit "\n" keeps the line ends as they are in earlierText, so the later comparisons
    // can be exact.
    ASSERT_TRUE (earlier.replaceWithText (earlierText, false, false, "\n"));
    {
        vd::GlobalPrefs prefs;
        EXPECT_EQ (prefs.settings().getIntValue ("colors", 0), 3);
        EXPECT_EQ (prefs.settings().getIntValue ("fps", 30), 60);
    }
    EXPECT_TRUE (settingsFile().existsAsFile()) << "saved at the new place";
    EXPECT_EQ (earlier.loadFileAsString(), earlierText) << "the earlier file stays as it was";

    {
        // The earlier file still says 3. Storing 1 makes the two files differ, so the next opening
        // shows which of them is read.
        vd::GlobalPrefs prefs;
        prefs.settings().setValue ("colors", 1);
        EXPECT_TRUE (prefs.settings().saveIfNeeded());
    }
    vd::GlobalPrefs again;
    EXPECT_EQ (again.settings().getIntValue ("colors", 0), 1) << "the new file wins once it exists";
    EXPECT_EQ (earlier.loadFileAsString(), earlierText);
}

TEST_F (GlobalPrefsTest, ADamagedEarlierFileIsLeftAloneAndGivesDefaults)
{
    const auto earlier = home.getChildFile ("Halvorix/Vardello.settings");
    ASSERT_TRUE (earlier.getParentDirectory().createDirectory());
    // The literal is split because two question marks followed by > form a trigraph, which older
    // C++ standards turn into a closing brace.
    ASSERT_TRUE (earlier.replaceWithText ("<PROPERTIES><?" "?>a"));
    {
        vd::GlobalPrefs prefs;
        EXPECT_EQ (prefs.settings().getIntValue ("colors", 0), 0);
    }
    EXPECT_EQ (earlier.loadFileAsString(), "<PROPERTIES><?" "?>a");
    EXPECT_FALSE (settingsFile().exists()) << "nothing to copy";
    // Unlike a damaged file at the current place, which is moved aside under this name (see
    // AnUnreadableFileGivesDefaultsAndAFailedSaveSaysSo).
    EXPECT_FALSE (earlier.getSiblingFile ("Vardello.settings.damaged").exists()) << "the earlier file is not ours to move";
}
#endif

// The defaults are not stored: each read passes its own fallback and gets it back when the key is
// missing. Callers therefore have to agree on the fallback for a key, such as 30 for "fps".
TEST_F (GlobalPrefsTest, DefaultsWhenThereIsNoFile)
{
    vd::GlobalPrefs prefs;
    auto& s = prefs.settings();
    EXPECT_EQ (s.getIntValue ("colors", 0), 0);
    EXPECT_EQ (s.getIntValue ("fps", 30), 30);
    EXPECT_EQ (s.getDoubleValue ("engineRate1", 0.0), 0.0);
    EXPECT_FALSE (s.containsKey ("updateChecked"));
    EXPECT_FALSE (settingsFile().exists()) << "opening alone writes nothing";
}

TEST_F (GlobalPrefsTest, ValuesSurviveAReopen)
{
    {
        vd::GlobalPrefs prefs;
        auto& s = prefs.settings();
        s.setValue ("colors", 3);
        s.setValue ("fps", 60);
        s.setValue ("engineRate2", 0.75);
        // Kept as text, since the number is far beyond what an int, and so getIntValue(), can
        // hold.
        s.setValue ("updateChecked", "1700000000000");
        s.setValue ("updateVersion", "1.3.0");
        EXPECT_TRUE (s.saveIfNeeded());
        EXPECT_TRUE (settingsFile().existsAsFile()) << "saved at once, not after the delay";
    }
    EXPECT_TRUE (settingsFile().loadFileAsString().startsWith ("<?xml"));

    // Opened with the folder given directly, which must lead to the same file as the way through
    // HOME.
    vd::GlobalPrefs again (home);
    auto& s = again.settings();
    EXPECT_EQ (s.getIntValue ("colors", 0), 3);
    EXPECT_EQ (s.getIntValue ("fps", 30), 60);
    EXPECT_DOUBLE_EQ (s.getDoubleValue ("engineRate2", 0.0), 0.75);
    EXPECT_EQ (s.getValue ("updateChecked"), "1700000000000");
    EXPECT_EQ (s.getValue ("updateVersion"), "1.3.0");
    EXPECT_FALSE (s.containsKey ("Colors")) << "key names keep their case";
}

TEST_F (GlobalPrefsTest, DeletingTheFileRestoresTheDefaults)
{
    {
        // Closed before the file is deleted: a PropertiesFile saves pending changes when it is
        // destroyed and could bring the file back.
        vd::GlobalPrefs prefs;
        prefs.settings().setValue ("colors", 2);
        prefs.settings().setValue ("fps", 60);
        prefs.settings().saveIfNeeded();
    }
    ASSERT_TRUE (settingsFile().deleteFile());
    vd::GlobalPrefs prefs;
    EXPECT_EQ (prefs.settings().getIntValue ("colors", 0), 0);
    EXPECT_EQ (prefs.settings().getIntValue ("fps", 30), 30);
}

// The old value is clamped and then used as an index into 0, 2, 3, 4. So 7 becomes 3 and gives 4,
// -2 becomes 0 and gives 0, and palette 1 never comes out of a migration.
TEST_F (GlobalPrefsTest, OldColourSettingMigratesOnce)
{
    // old project value -> machine-wide palette: clamp to 0..3, then 0 2 3 4.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 7, 4 }, { -2, 0 } };
    for (const auto& [old, expected] : cases)
    {
        SCOPED_TRACE (old);
        // A "colors" key left from the round before would count as a choice already made and stop
        // the migration.
        settingsFile().deleteFile();
        auto state = projectState (old);
        {
            vd::GlobalPrefs prefs;
            EXPECT_TRUE (prefs.migrateColours (state));
            // The fallback of -1 is no palette, so a missing key cannot pass for the expected 0.
            EXPECT_EQ (prefs.settings().getIntValue ("colors", -1), expected);
        }
        vd::GlobalPrefs reopened;
        EXPECT_EQ (reopened.settings().getIntValue ("colors", -1), expected) << "on disk at once";
        EXPECT_EQ ((int) state.getChildWithName ("UI").getProperty ("colors"), old) << "the project keeps its value";
        EXPECT_EQ (vd::GlobalPrefs::migratedColours (old), expected);
    }
}

// What counts is that the key is present, not what it holds. The project's 3 would have become 4,
// so reading 1 shows that nothing was replaced.
TEST_F (GlobalPrefsTest, MigrationLeavesAnExistingChoiceAlone)
{
    vd::GlobalPrefs prefs;
    prefs.settings().setValue ("colors", 1);
    auto state = projectState (3);
    EXPECT_FALSE (prefs.migrateColours (state));
    EXPECT_EQ (prefs.settings().getIntValue ("colors", -1), 1);

    prefs.settings().setValue ("colors", ""); // the COLORS row's reset: present, read as 0
    EXPECT_FALSE (prefs.migrateColours (state));
    EXPECT_EQ (prefs.settings().getIntValue ("colors", 0), 0);
}

TEST_F (GlobalPrefsTest, MigrationWithoutAnOldValueDoesNothing)
{
    vd::GlobalPrefs prefs;
    auto bare = projectState (std::nullopt);
    EXPECT_FALSE (prefs.migrateColours (bare));
    EXPECT_TRUE (bare.getChildWithName ("UI").isValid()) << "the UI child is made when missing";
    EXPECT_FALSE (prefs.settings().containsKey ("colors"));

    // The second way to have no old value: the UI child exists and holds another setting, but no
    // "colors".
    auto otherUi = projectState (std::nullopt);
    otherUi.getOrCreateChildWithName ("UI", nullptr).setProperty ("crt", 2, nullptr);
    EXPECT_FALSE (prefs.migrateColours (otherUi));
    EXPECT_FALSE (prefs.settings().containsKey ("colors"));
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (GlobalPrefsTest, AnUnreadableFileGivesDefaultsAndAFailedSaveSaysSo)
{
    // The folder does not exist yet in a fresh home, and the damaged file has to be written into
    // it.
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText ("not a settings file <<<"));
    {
        vd::GlobalPrefs prefs;
        EXPECT_EQ (prefs.settings().getIntValue ("colors", 0), 0);
    }
    // The unreadable text is moved aside unchanged, so a later save at the usual place does not
    // destroy it.
    EXPECT_EQ (settingsFile().getSiblingFile ("Vardello.settings.damaged").loadFileAsString(), "not a settings file <<<");

    // A plain file where the folder must be: the save fails and reports it.
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.deleteRecursively());
    // A file now has the folder's name, so the folder cannot be created and nothing can be written
    // below it.
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    vd::GlobalPrefs prefs;
    prefs.settings().setValue ("fps", 60);
    // The failure is reported through the return value alone, so code that must know whether a
    // setting was stored has to check it.
    EXPECT_FALSE (prefs.settings().saveIfNeeded());
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
}
