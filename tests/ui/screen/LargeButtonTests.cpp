#include <gtest/gtest.h>

#include <unistd.h>

#include "core/processor/Parameters.h"
#include "tests/ChromeTestHelpers.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

// The LRG button: the dialog while the model is missing, LARGE chosen once it is there, and a
// message instead of either when the model's folder is a link to a disk that is not connected.

namespace
{
struct LargeFolder
{
    vdtest::TempDir tmp { "vd_large" };
    juce::File root = tmp.path();
    juce::File large = root.getChildFile ("large");
    vdtest::ScopedEnv dir { "VD_LARGE_DIR", large.getFullPathName() };
};
} // namespace

TEST (LargeButton, DialogModelOrMissingDiskMessage)
{
    vdtest::ChromeScreen s;
    s.setValue (vd::param::model, 0.5f);  // MEDIUM
    LargeFolder folder;
    ASSERT_TRUE (folder.root.isDirectory());
    int dialogs = 0;
    s.screen.onLarge = [&] { ++dialogs; };

    enum class Setup
    {
        missing,
        unplugged,
        installed
    };
    struct Case
    {
        Setup setup;
        int dialogs;
        float model;
        const char* toast;
    };
    const Case cases[] = {
        { Setup::missing, 1, 0.5f, "" },
        { Setup::unplugged, 0, 0.5f, "LARGE MODEL: ITS DISK IS NOT CONNECTED - MEDIUM KEPT" },
        { Setup::installed, 0, 1.0f, "" },
    };
    for (const auto& c : cases)
    {
        folder.large.deleteRecursively();
        if (c.setup == Setup::unplugged)  // a link to a disk that is gone
        {
            ASSERT_EQ (::symlink (folder.root.getChildFile ("gone").getFullPathName().toRawUTF8(),
                                  folder.large.getFullPathName().toRawUTF8()),
                       0);
        }
        if (c.setup == Setup::installed)
        {
            ASSERT_TRUE (folder.large.getChildFile ("model.safetensors").create().wasOk());
        }

        dialogs = 0;
        s.screen.toastText = {};
        s.screen.toastError = false;
        s.setValue (vd::param::model, 0.5f);
        s.screen.renderNow();
        s.click (94, 165);
        EXPECT_EQ (dialogs, c.dialogs) << (int) c.setup;
        EXPECT_FLOAT_EQ (s.value (vd::param::model), c.model) << (int) c.setup;
        EXPECT_EQ (s.screen.toastText, juce::String (c.toast)) << (int) c.setup;
        EXPECT_EQ (s.screen.toastError, juce::String (c.toast).isNotEmpty()) << (int) c.setup;
        // The unplugged disk gets nothing written through its link.
        EXPECT_FALSE (folder.root.getChildFile ("gone").exists());
    }
    ::unlink (folder.large.getFullPathName().toRawUTF8());
}
