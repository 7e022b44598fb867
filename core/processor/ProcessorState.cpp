// Saving and restoring the plug-in state with the host's project.
#include "core/processor/PluginProcessor.h"

#include "core/ExactCompare.h"
#include "core/input/OutsideNumbers.h"
#include "core/input/StateText.h"
#include "core/notes/NoteBounds.h"
#include "core/notes/NotesRecord.h"
#include "core/notes/TempoBounds.h"

#include <cmath>
#include <limits>

namespace
{
/** Beats per bar as saved, or 4 when missing or outside what a time signature can hold. */
int beatsPerBarOf (const juce::ValueTree& ui)
{
    if (! ui.hasProperty ("bpb"))
        return 4;
    auto value = vd::readOutsideDouble (ui.getProperty ("bpb"));
    return vd::usableBeatsPerBar (value) ? (int) value : 4;
}

double downbeatOf (const juce::ValueTree& ui)
{
    auto value = vd::readOutsideDouble (ui.getProperty ("downbeat", 0.0));
    return vd::usableDownbeat (value) ? value : 0.0;
}

bool nameOfExistingFile (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

/** The parameter values of a restored state, set at once through the parameters themselves (as
    host automation sets them, from any thread), so that a host reads them back right after the
    restore; the tree's own copies follow from the parameters. A saved value that is missing or
    not a finite number counts as absent: the parameter's default. A parameter the state does not
    name keeps its value, as the framework's own restore leaves it. */
void applyParameters (juce::AudioProcessorValueTreeState& apvts, const juce::ValueTree& restored)
{
    for (const auto& child : restored)
    {
        if (! child.hasType ("PARAM"))
            continue;
        auto* param = apvts.getParameter (child.getProperty ("id").toString());
        if (param == nullptr)
            continue;
        const auto value = vd::readOutsideDouble (child.getProperty ("value", std::numeric_limits<double>::quiet_NaN()));
        // Checked as a double: a value beyond the float range has no float to become.
        const bool usable = std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
        const auto normalised = usable ? param->convertTo0to1 ((float) value) : param->getDefaultValue();
        // Exact: any other value, however close, is the project's and is applied.
        if (! vd::exactlyEqual (param->getValue(), normalised))
            param->setValueNotifyingHost (normalised);
    }
}
} // namespace

void VardelloProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A restored document that has not been applied completely yet is the project's already.
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (uiLock);
        state = stateHandOff.save ([this] { return apvts.copyState(); });
    }
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VardelloProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    // The framework's XML parser only ever sees a text that passed the check: on some damaged
    // texts it never returns, on others it reads memory the state does not hold.
    const auto text = vd::readableStateText (data, (std::size_t) sizeInBytes);
    if (! text)
        return;
    auto xml = juce::parseXML (juce::String::fromUTF8 (text->data(), (int) text->size()));
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;
    const auto restored = juce::ValueTree::fromXml (*xml);
    auto ui = restored.getChildWithName ("UI");
    if (! ui.isValid())
        ui = juce::ValueTree ("UI");

    // The parameters now, on the host's thread. The document, loadSample and the runners belong
    // to the message thread: a host thread's request is posted rather than waited for, since
    // waiting could deadlock a host whose message thread is itself waiting for that thread.
    stateHandOff.hold (ui, [&] { applyParameters (apvts, restored); });
    if (juce::MessageManager::existsAndIsCurrentThread())
        restoreWaitingDocument();
    else
        documentRestore.request();
}

void VardelloProcessor::editUi (const std::function<void (juce::ValueTree&)>& edit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::ScopedLock lock (uiLock);
    auto ui = apvts.state.getOrCreateChildWithName ("UI", nullptr);
    edit (ui);
}

juce::ValueTree VardelloProcessor::uiValues()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::ScopedLock lock (uiLock);  // making the child is a change too
    return apvts.state.getOrCreateChildWithName ("UI", nullptr);
}

void VardelloProcessor::setUiValue (const juce::Identifier& key, const juce::var& value)
{
    editUi ([&] (juce::ValueTree& ui) { ui.setProperty (key, value, nullptr); });
}

void VardelloProcessor::restoreWaitingDocument()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto document = stateHandOff.take())
    {
        restoreDocument (document->ui);
        stateHandOff.finish (document->number);
    }
}

void VardelloProcessor::restoreDocument (const juce::ValueTree& restoredUi)
{
    JUCE_ASSERT_MESSAGE_THREAD
    editUi ([&] (juce::ValueTree& ui) { ui.copyPropertiesAndChildrenFrom (restoredUi, nullptr); });

    const auto path = restoredUi.getProperty ("samplePath").toString();
    const auto notesText = restoredUi.getProperty ("notes").toString();
    const auto bpm = vd::readOutsideDouble (restoredUi.getProperty ("bpm", 120.0));
    const auto downbeat = downbeatOf (restoredUi);
    const auto beatsPerBar = beatsPerBarOf (restoredUi);
    // A saved tempo outside the usable range is no tempo at all, so a damaged project cannot
    // overflow the MIDI tempo field or the seconds-to-ticks arithmetic.
    const bool hasTempo = restoredUi.hasProperty ("bpm") && vd::usableTempo (bpm);
    const auto savedFrom = (int) restoredUi.getProperty ("bpmFrom", hasTempo ? 1 : 0);

    // A saved sample that is gone or unreadable drops the loaded one: the sample of the project
    // before must not go on playing and showing under this project's notes.
    const bool loaded = nameOfExistingFile (path) && loadSample (juce::File (path), ! hasTempo);
    if (! loaded && sampleLength > 0)
    {
        cancelTranscription();
        tempoJob.stop();
        detectingTempo = false;
        sampleBuffer.reset();
        sampleLength = 0;
        samplePath = {};
        notes.clear();
        grid = vd::Grid {};
        bpmFrom = 0;
        errorText = {};
        status = {};
        progress = 0.0f;
    }

    setUiValue ("notes", notesText);
    // The notes text stays as saved; the notes taken are those with a place in the sample now
    // loaded (any sample when none could be loaded), so their times stay in range downstream.
    notes = vd::readNotesRecord (notesText.toStdString());
    vd::keepBoundedNotes (notes, vd::noteTimeLimit (sampleLength, sampleRate));

    if (hasTempo)
    {
        grid = vd::Grid { bpm, downbeat, beatsPerBar, true, true };
        bpmFrom = savedFrom;
        storeGrid();
    }
    if (! notes.empty())
    {
        status = "DONE  " + juce::String ((int) notes.size()) + " NOTES";
        progress = 1.0f;
    }
    rebuildPlayback();
}
