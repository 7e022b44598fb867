#pragma once

#include <juce_data_structures/juce_data_structures.h>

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
} // namespace vd::crt
