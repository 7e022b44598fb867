#pragma once

#include "core/processor/PluginProcessor.h"
#include "tests/MessagePump.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/MidiFileCheck.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

// One framework instance and one processor for the whole process: making a processor costs far
// more than one input. Every input starts from the state a new processor saves, restored the way
// a host restores a project, so nothing of one input's document survives into the next one.
namespace vdfuzz
{
class ProcessorFixture
{
public:
    /** Call from LLVMFuzzerInitialize, on the thread that stays the message thread. */
    static ProcessorFixture& make()
    {
        isolateFromTheUsersFolders();
        static std::unique_ptr<ProcessorFixture> fixture (new ProcessorFixture());
        return *fixture;
    }

    /** Back to the state a new processor saves (see the class comment). */
    void restoreFresh()
    {
        processor->setStateInformation (fresh.getData(), (int) fresh.getSize());
        vdtest::runPendingMessages();
    }

    /** Makes `saved` the state each input starts from (a fixture that needs a sample loaded). */
    void startInputsFrom (const juce::MemoryBlock& saved) { fresh = saved; }

    juce::MemoryBlock save() const
    {
        juce::MemoryBlock m;
        processor->getStateInformation (m);
        return m;
    }

    /** A saved state must read back as the plug-in's own XML, whatever was restored before. */
    void requireReadableSave() const
    {
        auto saved = save();
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        require (xml != nullptr && xml->hasTagName ("Vardello"), "the saved state is not the plug-in's XML");
    }

    /** Builds the MIDI file of the document both ways the product does (the framework's MidiFile
        of the track layout, and the bytes a save writes) and checks that both are valid files. */
    void requireValidMidiFiles() const
    {
        for (bool oneTrack : { true, false })
        {
            juce::MemoryOutputStream out;
            require (processor->buildMidiFile ({}, oneTrack).writeTo (out, 1), "the MIDI file cannot be written");
            const auto* data = static_cast<const std::uint8_t*> (out.getData());
            std::vector<std::uint8_t> bytes (data, data + out.getDataSize());
            if (auto* problem = MidiFileCheck::problemOf (bytes))
                fail (problem);
        }
        const auto file = scratchFolder().getChildFile ("saved.mid");
        require (processor->writeMidiFile (file).isNotEmpty(), "the MIDI file was not saved");
        juce::MemoryBlock saved;
        require (file.loadFileAsData (saved), "the saved MIDI file cannot be read");
        const auto* data = static_cast<const std::uint8_t*> (saved.getData());
        if (auto* problem = MidiFileCheck::problemOf (std::vector<std::uint8_t> (data, data + saved.getSize())))
            fail (problem);
    }

    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<VardelloProcessor> processor = std::make_unique<VardelloProcessor>();

private:
    ProcessorFixture() : fresh (save()) {}

    juce::MemoryBlock fresh;
};
} // namespace vdfuzz
