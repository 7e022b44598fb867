#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <optional>

namespace vd
{
class LargeDownload;
}

namespace vd::crt
{
/** Resumes an interrupted LARGE download when its partial file exists, its thread is not running
    and "VD_SNAP_WINDOW" is empty. */
void resumeLargeDownload (vd::LargeDownload& download);

/** Eco mode as written in the environment's "VD_ECO" (set and not empty), else nothing. */
std::optional<bool> ecoFromEnvironment();

/** Eco mode of the machine: "VD_ECO" when set (never cached), else the support folder's
    "eco-mode.txt" ("1" or "0"), read once and then kept. Message thread; the cache is atomic
    because every screen of the process shares it. */
class EcoMode
{
public:
    /** forced is what "VD_ECO" says (ecoFromEnvironment). */
    bool on (std::optional<bool> forced, const juce::File& supportDir);
    /** Keeps the value and writes "1" or "0" (no line end) into the file, making the folder;
        a failed write is not reported, the cache holds the value for this process. */
    void set (bool enabled, const juce::File& supportDir);

    static juce::File fileIn (const juce::File& supportDir) { return supportDir.getChildFile ("eco-mode.txt"); }

private:
    std::atomic<int> cache { -1 };
};

/** The one eco mode of the process, shared by all screens. */
EcoMode& processEcoMode();
} // namespace vd::crt
