// Fuzz target settings: the input is the machine-wide settings file as it lies on the disk. It is
// opened as an editor opens it; a text that passes the check must give its values, any other must
// be moved aside whole and give defaults, and a save afterwards must leave a file that reads back
// with every value, the new one among them.
#include "tests/fuzz/FuzzSupport.h"

#include "core/input/SettingsFile.h"
#include "core/input/SettingsText.h"

#include <cstring>
#include <string_view>

namespace
{
bool sameBytes (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && bytes.getSize() == size &&
           (size == 0 || std::memcmp (bytes.getData(), data, size) == 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto folder = vdfuzz::scratchFolder().getChildFile ("settings");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto path = folder.getChildFile ("Vardello.settings");
    // An empty input too is a file (the framework's replaceWithData would delete it).
    if (!path.create() || (size > 0 && !path.appendData (data, size)))
        vdfuzz::fail ("cannot write the input");

    const auto expected = vd::readSettingsText ({reinterpret_cast<const char*> (data), size});
    {
        vd::SettingsFile settings (path);
        if (expected)
        {
            vdfuzz::require (settings.getAllProperties() == *expected, "the values read are not the text's");
            vdfuzz::require (sameBytes (path, data, size), "a readable file was changed by opening it");
            vdfuzz::require (!settings.damagedCopy().exists(), "a readable file was kept as damaged");
        }
        else
        {
            vdfuzz::require (settings.getAllProperties().size() == 0, "a damaged file gave values");
            vdfuzz::require (!path.exists(), "a damaged file stayed in place");
            vdfuzz::require (sameBytes (settings.damagedCopy(), data, size), "the damaged copy is not the file");
        }

        settings.setValue ("fuzzMark", "1");
        vdfuzz::require (settings.save(), "the save failed");
        auto reread = vd::readSettingsFile (path);
        vdfuzz::require (reread.has_value(), "the saved file does not read back");
        vdfuzz::require (*reread == settings.getAllProperties(), "the saved file lost a value");
        vdfuzz::require ((*reread)["fuzzMark"] == "1", "the saved file lost the new value");
    }
    return 0;
}
