#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "tests/TestHelpers.h"

// Message boxes seen from a test. The framework may open a box one turn of the message loop after
// it was asked for, so a test waits for a box to be there, and looks for a box that must not be
// there only after that turn.
namespace vdtest
{
/** The message box that is modal now, or nullptr. */
inline juce::AlertWindow* openBox()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            return box;
    return nullptr;
}

/** Runs the message loop until a box is open, at most timeoutMs; the box, or nullptr. */
inline juce::AlertWindow* waitForBox (int timeoutMs = 5000)
{
    pumpUntil ([] { return openBox() != nullptr; }, timeoutMs);
    return openBox();
}

/** The box that is open once every message posted so far has run, or nullptr: a box asked for
    before this call is open by then. */
inline juce::AlertWindow* boxAfterATurn()
{
    runATurn();
    return openBox();
}

/** Dismisses the open boxes as their Escape key would and lets their answers run. */
inline void closeBoxes()
{
    for (int guard = 0; guard < 20; ++guard)
    {
        auto* box = boxAfterATurn();
        if (box == nullptr)
            return;
        box->exitModalState (0);
    }
}

/** Presses a button of the open box and waits until the box has gone and its answer has run;
    false when there was no such box or it did not go. */
inline bool answerBox (const juce::String& button)
{
    auto* box = openBox();
    if (box == nullptr)
        return false;
    // Watched through a safe pointer: the next box may take the dismissed one's address.
    juce::Component::SafePointer<juce::AlertWindow> safe (box);
    box->triggerButtonClick (button);
    const bool gone = pumpUntil ([safe] { return safe == nullptr || ! safe->isCurrentlyModal(); }, 5000);
    return runATurn() && gone;
}

/** Runs `call` and tells whether it waited for a box to be answered. A box that ran a message
    loop of its own would hold the caller (in a plug-in, the host's message thread) until it is
    dismissed: such a box is dismissed from a timer inside that loop, so the call still returns.
    A call that runs the message loop itself is seen waiting only when it keeps a box open for
    the timer's whole second. */
inline bool callWaitedForABox (const std::function<void()>& call)
{
    struct Dismisser : juce::Timer
    {
        bool found = false;
        void timerCallback() override
        {
            if (auto* box = openBox())
            {
                found = true;
                box->exitModalState (0);
            }
        }
    } dismisser;
    dismisser.startTimer (1000);
    call();
    dismisser.stopTimer();
    return dismisser.found;
}
} // namespace vdtest
