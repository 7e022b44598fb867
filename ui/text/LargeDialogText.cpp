/*
 * Turns the downloader's state into the LARGE dialog's choice and texts, and its answer into an
 * effect. chooseForm picks the dialog, and progressDialog or offerDialog fills the text. The box's
 * result then goes through answer with the Form that was shown, because the same code means
 * different things per form. Only apply touches the downloader.
 */
#include "ui/text/LargeDialogText.h"

#include <cmath>
#include <cstdio>

#include "setup/LargeDownload.h"

namespace vd::largedialog
{
namespace
{
juce::String oneDecimal (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", value);
    // The return copies the characters into a juce::String, so the local buffer may end here.
    return text;
}
} // namespace

Form chooseForm (bool engineInstalled, bool engineHasModels, bool downloadRunning)
{
    // Checked before the download: with the engine missing, even a running download gives
    // Form::engine.
    if (! engineInstalled || ! engineHasModels)
        return Form::engine;
    return downloadRunning ? Form::progress : Form::offer;
}

double fraction (juce::int64 bytesDone, juce::int64 bytesTotal)
{
    if (bytesTotal < 1)
        return 0.0;
    // The cast comes before the division, since whole-number division would stay 0 until the end.
    // The limit holds a count above the total at 1.
    return juce::jlimit (0.0, 1.0, (double) bytesDone / (double) bytesTotal);
}

DialogText progressDialog (juce::int64 bytesDone, juce::int64 bytesTotal)
{
    // One fraction drives both figures: at half, "50 %" and "2.7 of 5.5 GB".
    const double f = fraction (bytesDone, bytesTotal);
    DialogText d;
    d.icon = vd::enginedialog::Icon::info;
    d.title = "Downloading the LARGE model";
    // nearbyint follows the default rounding mode, which rounds halves to the even neighbour.
    d.message = juce::String ((int) std::nearbyint (f * 100.0)) + " % (" + oneDecimal (f * kSizeGb) + " of "
                + oneDecimal (kSizeGb) + " GB). It goes on in the background: you can keep using MEDIUM.\n\n"
                + "If you stop it (or close your DAW), it continues from there next time.";
    d.first = "Keep going";
    d.second = "Stop";
    return d;
}

DialogText offerDialog (bool partial, const juce::String& host)
{
    DialogText d;
    d.icon = vd::enginedialog::Icon::info;
    d.title = partial ? "Continue the LARGE model download?" : "Download the LARGE model?";
    d.message = juce::String ("LARGE (1.4B) is the most accurate model, but it is big (5.5 GB) and slow without a "
                              "strong graphics card. ")
                + "MEDIUM stays the default.\n\n" + "It downloads in the background from " + host
                + " (no account needed): the bottom line of the screen shows how far it is, "
                + "and you can keep transcribing with MEDIUM meanwhile. When it is ready, LRG is selected by itself.\n\n"
                + "Model: MuScriptor by Kyutai x Mirelo, CC BY-NC 4.0 (non-commercial).";
    d.first = partial ? "Continue" : "Download";
    d.second = "Not now";
    return d;
}

Action answer (Form form, int result)
{
    switch (form)
    {
        // Here 0 is the Stop button, so it acts; in the offer, 0 is "Not now" and changes nothing.
        case Form::progress: return result == 0 ? Action::stop : Action::nothing;
        case Form::offer: return result == 1 ? Action::start : Action::nothing;
        case Form::engine: break;
    }
    return Action::nothing;
}

void apply (Action action, vd::LargeDownload& download)
{
    switch (action)
    {
        case Action::start: download.start(); break;  // start itself does nothing while the thread runs
        case Action::stop: download.cancel(); break;  // the partial file stays for the next start
        case Action::nothing: break;
    }
}
} // namespace vd::largedialog
