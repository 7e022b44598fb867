#pragma once

#include <juce_core/juce_core.h>
#include "setup/MakerService.h"

// What the engine dialog shows, built from a snapshot of the installer and the engine folder, so
// the texts and buttons can be checked without a window. The editor turns a DialogText into the
// framework's message box.
namespace vd::enginedialog
{
/** The maker's support address named in the failure text. */
inline constexpr const char* kSupportEmail = vd::maker::supportEmail;

enum class Icon
{
    info,
    warning,
    question
};

/** Which of the three dialogs opens. */
enum class Form
{
    progress, // the installer's thread runs
    ready,    // installed with its models
    install   // anything else
};

/** The installer's values at the moment the dialog opens. */
struct InstallerSnapshot
{
    bool threadRunning = false;
    int state = 0; // 0 idle, 1 running, 2 done, 3 failed
    int step = 0;
    double progress = 0.0;
    juce::int64 bytesDone = 0, bytesTotal = 0;
    juce::String errorText;
    bool started = false; // an earlier installation began and is not complete
};

/** A two-button message box: result 1 for the first button (Return), 0 for the second (Escape). */
struct DialogText
{
    juce::String title, message;
    Icon icon = Icon::info;
    juce::String first, second;
};

Form chooseForm (bool threadRunning, bool installed, bool hasModels);

/** The installer's progress as a whole percentage, ties to the even neighbour (0.125 -> 12). */
int progressPercent (double progress);

/** The upper-case name of an installer step; step 3 carries the model's megabytes. */
juce::String stepName (int step, juce::int64 bytesDone, juce::int64 bytesTotal);

DialogText progressDialog (const InstallerSnapshot& s);
DialogText readyDialog (const juce::File& supportDir);
DialogText installDialog (const InstallerSnapshot& s, const juce::File& supportDir);
DialogText uninstallConfirmation();

/** Texts of the single-button warning boxes (title "Vardello", one "OK"). */
juce::String uninstallBusyText();
juce::String partialDeleteText (const juce::File& supportDir);

/** What an answer of the install dialog does: true when the installer is to be started. */
inline bool installAnswerStarts (int result, bool threadRunning) { return result == 1 && ! threadRunning; }
} // namespace vd::enginedialog
