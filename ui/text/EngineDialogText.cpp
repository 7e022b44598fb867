/*
 * Builds the texts and buttons of the engine dialogs as plain values, without opening a window.
 * chooseForm picks the form, and the matching builder fills a DialogText from an
 * InstallerSnapshot, the support folder or both. A dialog therefore shows the values of the moment
 * it was built and does not follow the installer afterwards.
 */
#include "ui/text/EngineDialogText.h"

#include <cmath>

namespace vd::enginedialog
{
// The order decides: a running thread wins even over an installed engine, and an engine without
// its models gets the install form, not the ready one.
Form chooseForm (bool threadRunning, bool installed, bool hasModels)
{
    if (threadRunning)
        return Form::progress;
    if (installed && hasModels)
        return Form::ready;
    return Form::install;
}

// 0.125 gives 12 and 0.375 gives 38, whereas the status line's nearest() would show 13 and 38.
// From just above 0.995 it already reads 100, before the work is complete.
int progressPercent (double progress)
{
    // nearbyint follows the default rounding mode, which rounds halves to the even neighbour.
    return (int) std::nearbyint (progress * 100.0);
}

juce::String stepName (int step, juce::int64 bytesDone, juce::int64 bytesTotal)
{
    switch (step)
    {
        case 0: return "PYTHON TOOLS";
        case 1: return "PYTHON 3.12";
        case 2: return "AI LIBRARIES (PYTORCH)";
        case 3:
            // Integer division cuts off instead of rounding: 1,999,999 bytes show as 1 MB.
            return "MODELS " + juce::String (bytesDone / 1000000) + " / " + juce::String (bytesTotal / 1000000)
                   + " MB";
        case 4: return "TEST RUN";
        default: return {};
    }
}

DialogText progressDialog (const InstallerSnapshot& s)
{
    DialogText d;
    d.icon = Icon::info;
    d.title = "Installing the engine: " + juce::String (progressPercent (s.progress)) + " %";
    // Step names are upper case and are lowered here to fit the sentence: step 3 with 250 of 1300
    // million bytes reads "Now: models 250 / 1300 mb."
    d.message = "Now: " + stepName (s.step, s.bytesDone, s.bytesTotal).toLowerCase() + ".\n\n"
                + "It goes on in the background (about 10 minutes in all). The bottom line of the screen shows "
                  "how far it is.\n\n"
                + "If you stop it (or close your DAW), it continues from there next time.";
    d.first = "Keep going";
    d.second = "Stop";
    return d;
}

DialogText readyDialog (const juce::File& supportDir)
{
    DialogText d;
    d.icon = Icon::info;
    d.title = "Engine ready";
    d.message = "The MuScriptor engine and its models are installed. Load a sample and press TRANSCRIBE.\n\n"
                "They are all in this folder, nothing else was changed on this computer:\n"
                + supportDir.getFullPathName();
    d.first = "OK";
    d.second = "Uninstall the engine";
    return d;
}

DialogText installDialog (const InstallerSnapshot& s, const juce::File& supportDir)
{
    // A failure takes precedence over an unfinished earlier installation, in the title and on the
    // button: state 3 with started set offers "Try again", not "Continue".
    const bool failed = s.state == 3;
    DialogText d;
    d.icon = failed ? Icon::warning : Icon::question;
    d.title = failed      ? "The engine is not installed yet"
              : s.started ? "Continue installing the engine?"
                          : "Install the engine?";
    // Only a failure puts a paragraph in front. Without one the message is still empty here, and
    // the += below supplies the whole text.
    if (failed)
        d.message = "The last try stopped: " + s.errorText.toLowerCase() + ".\n"
                    + "Check your internet connection and the free disk space, then click Try again. It continues "
                      "from where it stopped.\n"
                    + "Still stuck? Send this file to " + kSupportEmail + ":\n"
                    + supportDir.getChildFile ("install-log.txt").getFullPathName() + "\n\n";
    // The explicit juce::String makes the chain join strings; C++ cannot add two bare literals
    // with +.
    d.message += juce::String ("Vardello turns audio into MIDI with an AI engine (MuScriptor by Kyutai x Mirelo) that "
                               "runs on this computer. ")
                 + "It needs to be installed once:\n\n"
                 + "- about 2 to 3 GB downloaded (Python, PyTorch and the models), about 10 minutes\n"
                 + "- it all goes into one folder, nothing else is changed on your computer:\n   "
                 + supportDir.getFullPathName() + "\n"
                 + "- no account, no window to watch: it runs in the background, the bottom line of the screen "
                   "shows how far it is\n\n"
                 + "Model licence: CC BY-NC 4.0 (non-commercial).";
    d.first = failed ? "Try again" : s.started ? "Continue" : "Install";
    d.second = "Later";
    return d;
}

// The first button is the one that deletes here, while in readyDialog uninstalling is the second.
// The same result number thus means the opposite in the two dialogs, and the caller has to know
// which one it showed.
DialogText uninstallConfirmation()
{
    DialogText d;
    d.icon = Icon::warning;
    d.title = "Uninstall the engine?";
    d.message = "This deletes the engine and its models (about 2 GB) from this computer. Vardello cannot "
                "transcribe until you install it again (click NO ENGINE at the bottom of the screen).";
    d.first = "Uninstall";
    d.second = "Cancel";
    return d;
}

juce::String uninstallBusyText() { return "Wait for the transcription or the LARGE download to finish first."; }

juce::String partialDeleteText (const juce::File& supportDir)
{
    return "Some files could not be deleted. Close your DAW and delete this folder:\n" + supportDir.getFullPathName();
}
} // namespace vd::enginedialog
