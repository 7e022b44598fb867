#include "tests/SettingsWriter.h"

#include "core/input/SettingsFile.h"

namespace vdtest
{
int settingsWriterMain (int argc, char** argv)
{
    if (argc != 7)
        return 2;
    const juce::File file (argv[2]), ready (argv[3]), go (argv[4]);
    const juce::String prefix (argv[5]);
    const int rounds = juce::String (argv[6]).getIntValue();

    vd::SettingsFile settings (file);
    if (!ready.create())
        return 3;
    // The barrier: the test creates the file once every writer is ready. A test that fails
    // before then kills this process.
    while (!go.exists())
        juce::Thread::sleep (1);
    for (int i = 0; i < rounds; ++i)
    {
        settings.setValue (prefix + juce::String (i), i);
        if (!settings.save())
            return 4;
    }
    return 0;
}
} // namespace vdtest
