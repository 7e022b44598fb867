#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/engine/EngineJob.h"
#include "core/engine/MessageGate.h"
#include "core/notes/Notes.h"
#include "core/preview/PreviewSynth.h"
#include "core/processor/StateHandOff.h"
#include "setup/EngineSetup.h"
#include "setup/LargeDownload.h"

/** The plug-in instance: parameters, the document (sample, notes, tempo, texts), the two engine
    runners and the preview synthesiser.

    Threads: every member of the document belongs to the message thread; the engine runners reach
    it only through posted listener calls. The preview's hand-over members are guarded by
    `playLock`; the audio thread only ever tries that lock. */
class VardelloProcessor : public juce::AudioProcessor,
                          private EngineJob::Listener,
                          private juce::AudioProcessorValueTreeState::Listener
{
public:
    VardelloProcessor();
    ~VardelloProcessor() override;

    //==============================================================================================
    // Host-facing operations.
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;  // the double-precision one keeps the framework's behaviour
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    //==============================================================================================
    // The document (message thread).
    bool loadSample (const juce::File& file, bool detect);
    void storeGrid();
    void cancelTranscription();
    juce::File tempFile (const juce::String& tag) const;
    /** Restores the document that setStateInformation handed over, if one is waiting. */
    void restoreWaitingDocument();
    /** Restores the document (sample, notes, tempo, interface values) of a saved "UI" child. */
    void restoreDocument (const juce::ValueTree& restoredUi);
    /** Message thread: changes the project's "UI" values (the child is made when missing). A
        host may save on its own thread at any moment: the save waits for the edit to be whole. */
    void editUi (const std::function<void (juce::ValueTree&)>& edit);
    void setUiValue (const juce::Identifier& key, const juce::var& value);
    /** The project's "UI" values to read, the child made when missing. Message thread. */
    juce::ValueTree uiValues();

    // Shaping and export.
    vd::ShapeSettings shapeSettings() const;
    std::uint32_t detectedFamilies() const;
    juce::MidiFile buildMidiFile (const std::string& instrument, bool oneTrack) const;
    juce::String writeMidiFile (const juce::File& file) const;

    // Preview.
    void rebuildPlayback();

    //==============================================================================================
    // The preview's plain values (core/preview/PreviewSynth.h): play-list entries, voices, gain ramps.
    using PlayNote = vd::PlayNote;
    using Voice = vd::Voice;
    using Ramp = vd::Ramp;

    /** Listener of the tempo-only runner: only the grid and the end of a detection matter. */
    class TempoListener : public EngineJob::Listener
    {
    public:
        explicit TempoListener (VardelloProcessor& p) : processor (p) {}
        ~TempoListener() override {}
        void engineStatus (const juce::String&) override;
        void engineProgress (float) override;
        void engineGrid (const vd::Grid&) override;
        void engineNotes (std::vector<vd::Note>) override;
        void engineFinished (bool ok, const juce::String& message) override;

    private:
        VardelloProcessor& processor;
    };

    //==============================================================================================
    // Members, in construction order. Message thread unless noted.
    juce::AudioProcessorValueTreeState apvts;
    juce::SharedResourcePointer<vd::EngineSetup> engineSetup;
    juce::SharedResourcePointer<vd::LargeDownload> largeDownload;
    juce::AudioFormatManager formatManager;
    juce::String samplePath;
    std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer;
    double sampleRate = 0.0;
    int sampleLength = 0;
    juce::File jobFile;
    juce::String instanceId;
    std::vector<vd::Note> notes;
    vd::Grid grid;
    bool transcribing = false;
    float progress = 0.0f;
    juce::String status;
    juce::String errorText;
    std::atomic<int> version { 0 };
    int bpmFrom = 0;
    bool detectingTempo = false;
    bool askTempo = false;
    std::atomic<double> hostBpm { 0.0 };   // written by the audio thread
    // A restored document on its way to the message thread, and held for saves until applied.
    vd::StateHandOff stateHandOff;
    // Held by every change of the "UI" child and by every save, so a save on a host's thread
    // never reads the tree while the message thread rewrites it.
    juce::CriticalSection uiLock;
    // The processor's own calls to the message thread (restores, rebuilds) pass this gate, which
    // the destructor closes first: a host may destroy the processor on its own thread at any time.
    vd::MessageGate messageGate;
    // The rebuild that parameter changes ask for, from whichever thread sets them.
    vd::GatedCall parameterRebuild { messageGate, [this] { rebuildPlayback(); } };
    // The restore of a document that a host's thread handed over (the newest one waits).
    vd::GatedCall documentRestore { messageGate, [this] { restoreWaitingDocument(); } };

    // Preview hand-over, guarded by playLock (the audio thread only tries it).
    juce::SpinLock playLock;
    std::shared_ptr<std::vector<PlayNote>> playList;
    std::shared_ptr<juce::AudioBuffer<float>> playSample;
    double playRate = 44100.0;
    // Raised with every list handed over: a freed list's address can come back for the next one,
    // so the audio thread tells lists apart by this count, never by address.
    std::uint64_t playListGeneration = 0;
    // Replaced hand-over objects, kept until nobody else holds them (message thread only).
    std::vector<std::shared_ptr<std::vector<PlayNote>>> retiredLists;
    std::vector<std::shared_ptr<juce::AudioBuffer<float>>> retiredSamples;
    std::atomic<double> playPosition { 0.0 };  // written by the audio thread, seconds

private:
    // The preview's parameters, looked up once (the audio thread must not search by name).
    std::atomic<float>* playValue = apvts.getRawParameterValue ("play");
    std::atomic<float>* mixValue = apvts.getRawParameterValue ("mix");
    std::atomic<float>* volumeValue = apvts.getRawParameterValue ("volume");

    // Audio thread only.
    double deviceRate = 44100.0;
    double position = 0.0;
    size_t nextNote = 0;
    std::uint64_t lastListGeneration = 0;  // of the list the last block played; 0: none yet
    bool playing = false;
    Ramp audioGain, synthGain;
    juce::Random random;
    vd::Voices voices {};

public:
    TempoListener tempoListener { *this };
    EngineJob tempoJob { tempoListener };
    EngineJob job { *this };

private:
    void engineStatus (const juce::String& text) override;
    void engineProgress (float fraction) override;
    void engineGrid (const vd::Grid& g) override;
    void engineNotes (std::vector<vd::Note> batch) override;
    void engineFinished (bool ok, const juce::String& message) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VardelloProcessor)
};
