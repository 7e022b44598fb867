#pragma once

#include <juce_core/juce_core.h>
#include "setup/MakerService.h"

#include "ui/text/EngineDialogText.h"

namespace vd
{
class LargeDownload;
}

// What the LARGE model dialog shows and what its answers do, from the downloader's values at the
// moment it opens, so the texts and buttons can be checked without a window. The box itself is
// the same two-button message box as the engine dialog's.
namespace vd::largedialog
{
using DialogText = vd::enginedialog::DialogText;

/** The host name of the maker's download service, named in the offer. */
inline constexpr const char* kDownloadHost = vd::maker::downloadHost;
/** The model's size in GB as the texts show it (5,465,642,136 bytes). */
inline constexpr double kSizeGb = 5.465642136;

/** Which dialog the LRG action opens. */
enum class Form
{
    engine,   // the engine or its models are missing: the engine dialog instead
    progress, // the download's thread runs
    offer     // anything else
};

/** What an answer asks of the downloader. */
enum class Action
{
    nothing,
    start,
    stop
};

Form chooseForm (bool engineInstalled, bool engineHasModels, bool downloadRunning);

/** Bytes done over bytes total kept within 0..1; 0 when the total is below 1. */
double fraction (juce::int64 bytesDone, juce::int64 bytesTotal);

DialogText progressDialog (juce::int64 bytesDone, juce::int64 bytesTotal);
/** partial: an unfinished download file exists; host: the download service's host name. */
DialogText offerDialog (bool partial, const juce::String& host = kDownloadHost);

/** Result 1 is the first button (Return), 0 the second (Escape). */
Action answer (Form form, int result);

/** Does what the answer asks: start (nothing while its thread runs) or ask the thread to exit. */
void apply (Action action, vd::LargeDownload& download);
} // namespace vd::largedialog
