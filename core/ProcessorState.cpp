// Saving and restoring the plug-in state with the host's project.
#include "core/PluginProcessor.h"

#include "core/NotesRecord.h"

#include <cmath>

namespace
{
// The range the tempo dialog accepts; a saved tempo outside it is taken as no tempo at all, so
// a damaged project cannot overflow the MIDI tempo field or the seconds-to-ticks arithmetic.
constexpr double lowestTempo = 20.0;
constexpr double highestTempo = 400.0;

bool usableTempo (double bpm) { return std::isfinite (bpm) && bpm >= lowestTempo && bpm <= highestTempo; }

/** Beats per bar as saved, or 4 when missing or outside what a time signature can hold. */
int beatsPerBarOf (const juce::ValueTree& ui)
{
    if (! ui.hasProperty ("bpb"))
        return 4;
    auto value = (double) ui.getProperty ("bpb");
    if (! std::isfinite (value) || value < 1.0 || value > 255.0)
        return 4;
    return (int) value;
}

double downbeatOf (const juce::ValueTree& ui)
{
    auto value = (double) ui.getProperty ("downbeat", 0.0);
    return std::isfinite (value) ? value : 0.0;
}

bool nameOfExistingFile (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}
} // namespace

void VardelloProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A restore the host asked for that has not run yet is the project's state already.
    if (stateHandOff.peek (destData))
        return;
    auto state = apvts.copyState();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VardelloProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    // The document, loadSample and the runners belong to the message thread. A host thread's
    // request is posted rather than waited for: waiting could deadlock a host whose message
    // thread is itself waiting for that thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        stateHandOff.discard();
        restoreState (data, (size_t) sizeInBytes);
    }
    else
    {
        stateHandOff.post (data, (size_t) sizeInBytes);
    }
}

void VardelloProcessor::restoreState (const void* data, size_t size)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto xml = getXmlFromBinary (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;
    apvts.replaceState (juce::ValueTree::fromXml (*xml));

    auto ui = apvts.state.getOrCreateChildWithName ("UI", nullptr);
    const auto path = ui.getProperty ("samplePath").toString();
    const auto notesText = ui.getProperty ("notes").toString();
    const auto bpm = (double) ui.getProperty ("bpm", 120.0);
    const auto downbeat = downbeatOf (ui);
    const auto beatsPerBar = beatsPerBarOf (ui);
    const bool hasTempo = ui.hasProperty ("bpm") && usableTempo (bpm);
    const auto savedFrom = (int) ui.getProperty ("bpmFrom", hasTempo ? 1 : 0);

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

    apvts.state.getOrCreateChildWithName ("UI", nullptr).setProperty ("notes", notesText, nullptr);
    notes = vd::readNotesRecord (notesText.toStdString());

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
