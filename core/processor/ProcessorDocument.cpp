// Sample loading, tempo sources and the engine's results landing in the document.
#include "core/processor/PluginProcessor.h"

#include "core/input/SampleFile.h"
#include "core/notes/NoteBounds.h"
#include "core/notes/NotesRecord.h"
#include "core/notes/TempoBounds.h"
#include "core/notes/TempoName.h"

namespace
{
std::optional<double> tempoOfName (const juce::File& file)
{
    auto name = file.getFileNameWithoutExtension().toLowerCase();
    // The UTF-32 text lives in storage owned by name, so name has to outlast the copy into the
    // u32string. The extension is already gone and cannot contribute digits.
    return vd::tempoFromFileName (std::u32string (reinterpret_cast<const char32_t*> (name.toUTF32().getAddress())));
}
} // namespace

bool VardelloProcessor::loadSample (const juce::File& file, bool detect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto loaded = vd::readSample (formatManager, file);
    // Nothing in the document has been written yet, so a failed read leaves the previous sample,
    // notes and tempo in place.
    if (loaded.buffer == nullptr)
        return false;

    // Runs before the new values are set, because cancelling writes CANCELLED into status and
    // errorText and rebuilds from the old sample.
    cancelTranscription();
    transcribing = false;

    sampleBuffer = std::move (loaded.buffer);
    sampleRate = loaded.rate;
    sampleLength = loaded.length;
    samplePath = file.getFullPathName();

    notes.clear();
    grid = vd::Grid {};
    bpmFrom = 0;
    askTempo = false;
    errorText = {};
    status = "SAMPLE LOADED";
    progress = 0.0f;

    // Path, notes and tempo change in one edit, so a save from a host's thread cannot pair the new
    // path with the old sample's notes.
    editUi (
        [this] (juce::ValueTree& ui)
        {
            ui.setProperty ("samplePath", samplePath, nullptr);
            ui.setProperty ("notes", juce::String(), nullptr);
            for (auto* key : { "bpm", "downbeat", "bpb", "bpmFrom" })
                ui.removeProperty (key, nullptr);
        });

    tempoJob.stop();
    detectingTempo = false;

    if (detect)
    {
        if (auto t = tempoOfName (file))
        {
            grid.bpm = *t;
            grid.found = true;
            // 2 marks a tempo taken from the file name. Both engineGrid handlers leave it alone,
            // and no detection is started for it.
            bpmFrom = 2;
            storeGrid();
        }
        else if (EngineJob::isInstalled() && EngineJob::hasModels())
        {
            // A copy the engine can read whatever the original format; no copy, no detection.
            auto copy = tempFile ("tempo");
            if (vd::writeWav16 (copy, *sampleBuffer, sampleLength, sampleRate))
            {
                // Set before the start: TempoListener::engineFinished returns at once without this
                // flag, and the user would never be asked for a tempo.
                detectingTempo = true;
                status = "DETECTING TEMPO";
                tempoJob.start (copy, {}, {}, true);
            }
        }
    }

    // Comes last because it hands the audio thread a snapshot of the notes, grid, buffer and rate
    // set above.
    rebuildPlayback();
    return true;
}

void VardelloProcessor::storeGrid()
{
    editUi (
        [this] (juce::ValueTree& ui)
        {
            if (grid.found)
            {
                ui.setProperty ("bpm", grid.bpm, nullptr);
                ui.setProperty ("downbeat", grid.downbeat, nullptr);
                ui.setProperty ("bpb", grid.beatsPerBar, nullptr);
            }
            else
            {
                // A tempo that was never found is not saved as one: the project then comes back
                // without a tempo and finds it again, instead of claiming a steady 120 BPM.
                for (auto* key : { "bpm", "downbeat", "bpb" })
                    ui.removeProperty (key, nullptr);
            }
            // Saved in both cases, so a project without a tempo records 0 as its source.
            ui.setProperty ("bpmFrom", bpmFrom, nullptr);
        });
}

void VardelloProcessor::cancelTranscription()
{
    if (! transcribing)
        return;
    // Only the transcription stops; a tempo detection in tempoJob carries on.
    job.stop();
    transcribing = false;
    notes.clear();
    status = "CANCELLED";
    errorText = "CANCELLED";
    rebuildPlayback();
}

juce::File VardelloProcessor::tempFile (const juce::String& tag) const
{
    // The tag "tempo" with id ab12 gives Vardello_tempo_ab12.wav. It lies directly in the
    // temporary directory, outside the instance's folder, so the destructor deletes it separately.
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("Vardello_" + tag + "_" + instanceId + ".wav");
}

//==================================================================================================
// The transcription runner.
void VardelloProcessor::engineStatus (const juce::String& text) { status = text; }
void VardelloProcessor::engineProgress (float fraction) { progress = fraction; }

// A grid outside the usable tempo range counts as none found: the user is asked instead.
void VardelloProcessor::engineGrid (const vd::Grid& g)
{
    // The first tempo wins here: with any source already recorded, the transcription's grid is
    // ignored.
    if (bpmFrom != 0 || ! vd::usableFoundGrid (g))
        return;
    grid = g;
    bpmFrom = 1;
    storeGrid();
    rebuildPlayback();
}

void VardelloProcessor::engineNotes (std::vector<vd::Note> batch)
{
    if (! transcribing)
        return;
    // The engine promises notes inside the sample; one that is not has no place in the document.
    vd::keepBoundedNotes (batch, vd::noteTimeLimit (sampleLength, sampleRate));
    // Batches accumulate, and the rebuild below shapes the whole list again for each one.
    notes.insert (notes.end(), std::make_move_iterator (batch.begin()), std::make_move_iterator (batch.end()));
    rebuildPlayback();
}

void VardelloProcessor::engineFinished (bool ok, const juce::String& message)
{
    // After a cancel the flag is already down, so a late end cannot overwrite the CANCELLED texts.
    if (! transcribing)
        return;
    transcribing = false;
    if (ok)
    {
        progress = 1.0f;
        status = "DONE  " + juce::String ((int) notes.size()) + " NOTES";
        // The record is written only on success. After a failure the notes received so far stay in
        // the document but are not saved here.
        setUiValue ("notes", juce::String (vd::writeNotesRecord (notes)));
        storeGrid();
    }
    else
    {
        errorText = message;
        status = message;
    }
    rebuildPlayback();
}

//==================================================================================================
// The tempo-only runner: only its grid and its end matter.
void VardelloProcessor::TempoListener::engineStatus (const juce::String&) {}
void VardelloProcessor::TempoListener::engineProgress (float) {}
void VardelloProcessor::TempoListener::engineNotes (std::vector<vd::Note>) {}

void VardelloProcessor::TempoListener::engineGrid (const vd::Grid& g)
{
    auto& p = processor;
    // Sources 2 and 3 are kept, but unlike the transcription's handler this one may replace an
    // engine tempo, source 1.
    if (p.bpmFrom == 2 || p.bpmFrom == 3 || ! vd::usableFoundGrid (g))
        return;
    p.grid = g;
    p.bpmFrom = 1;
    p.storeGrid();
    p.rebuildPlayback();
}

void VardelloProcessor::TempoListener::engineFinished (bool, const juce::String&)
{
    auto& p = processor;
    if (! p.detectingTempo)
        return;
    p.detectingTempo = false;
    // A status set by something else in the meantime is kept.
    if (p.status == "DETECTING TEMPO")
        p.status = "SAMPLE LOADED";
    // Asks when no tempo was found or when the engine's grid is not steady; a tempo from the file
    // name never asks.
    if (p.bpmFrom == 0 || (p.bpmFrom == 1 && ! p.grid.steady))
        p.askTempo = true;
    // The play list is unchanged, so raising the version is enough and no rebuild is needed.
    ++p.version;
}
