/*
 * Asks for the tempo and writes an accepted answer into the processor. showBpmDialog builds the
 * window from the current grid and the host tempo and returns at once; the modal callback later
 * passes the button's result to answerTempo. That closes the window and, when the answer yields a
 * grid, stores it and rebuilds playback; otherwise the processor stays as it was.
 */
#include "ui/editor/PluginEditor.h"

#include "core/processor/PluginProcessor.h"
#include "ui/text/TempoAnswer.h"

// The tempo dialog: the editor owns the window in tempoWindow until the answer (or the editor's
// destruction) deletes it, so at most one is open.

namespace
{
void answerTempo (VardelloEditor& editor, int result, double hostBpmAtOpening)
{
    if (editor.tempoWindow == nullptr)
        return;
    auto& p = editor.processorRef;
    // The text has to be read before the reset below, which destroys the field together with the
    // window.
    const double typed = vd::tempo::readField (editor.tempoWindow->getTextEditorContents ("bpm"));
    const vd::Grid current = p.grid;
    editor.tempoWindow.reset();

    auto grid = vd::tempo::answer (result, typed, hostBpmAtOpening, current, p.bpmFrom);
    if (! grid)
        return;
    p.grid = *grid;
    p.bpmFrom = 3;
    p.askTempo = false;
    p.storeGrid();
    p.rebuildPlayback();
}

juce::KeyPress keyOf (const vd::tempo::Button& b)
{
    if (b.returnKey)
        return juce::KeyPress (juce::KeyPress::returnKey);
    if (b.escapeKey)
        return juce::KeyPress (juce::KeyPress::escapeKey);
    return {};
}
} // namespace

void VardelloEditor::showBpmDialog (bool asked)
{
    auto& p = processorRef;
    if (tempoWindow != nullptr || p.sampleLength < 1)
        return;
    // Read once and kept for the callback, so the answer is judged by the host tempo the field and
    // buttons were built from, even if the host changes it meanwhile.
    const double hostBpm = p.hostBpm.load();
    const auto name = juce::File (p.samplePath).getFileNameWithoutExtension();

    tempoWindow = std::make_unique<juce::AlertWindow> ("Tempo (BPM)",
                                                       vd::tempo::message (asked, p.bpmFrom, p.grid.bpm, name),
                                                       juce::MessageBoxIconType::QuestionIcon, this);
    tempoWindow->addTextEditor ("bpm", vd::tempo::initialText (p.grid, hostBpm), "BPM");
    if (auto* field = tempoWindow->getTextEditor ("bpm"))
        field->setInputRestrictions (vd::tempo::kFieldLength, vd::tempo::kFieldChars);
    for (const auto& b : vd::tempo::buttons (p.grid, hostBpm))
        tempoWindow->addButton (b.label, b.result, keyOf (b));

    // The false that ends the enterModalState call keeps the framework from deleting a window that
    // tempoWindow will delete.
    juce::Component::SafePointer<VardelloEditor> safe (this);
    tempoWindow->enterModalState (true, juce::ModalCallbackFunction::create ([safe, hostBpm] (int result)
    {
        if (safe != nullptr)
            answerTempo (*safe, result, hostBpm);
    }), false);
}
