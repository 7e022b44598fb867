/*
 * Builds and tears down the plug-in instance, declares its parameters and answers the host's fixed
 * questions. The layout exists before the constructor body runs, which then makes the processor a
 * listener of the shaping parameters. A change to one of them passes from parameterChanged through
 * parameterRebuild to rebuildPlayback on the message thread. The destructor works in the opposite
 * direction: it shuts out posted calls and runner reports first, then drops the listeners, stops
 * the runners and deletes the temporary files last.
 */
#include "core/processor/PluginProcessor.h"

#include "core/input/OutsideNumbers.h"
#include "core/notes/Families.h"
#include "core/platform/AudioDecoders.h"
#include "core/processor/Parameters.h"
#include "ui/editor/PluginEditor.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using Attributes = juce::AudioParameterFloatAttributes;

juce::String percentText (float v, int) { return juce::String (juce::roundToInt (v)) + " %"; }

std::unique_ptr<juce::AudioParameterChoice> onOff (const juce::String& id, const juce::String& name)
{
    // Index 0, OFF, is the default. The raw value of a choice is its index, so processBlock can
    // test play against 0.5.
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name,
                                                         juce::StringArray { "OFF", "ON" }, 0);
}

std::unique_ptr<juce::AudioParameterFloat> floatParam (const juce::String& id, const juce::String& name,
                                                       float lo, float hi, float step, float def,
                                                       std::function<juce::String (float, int)> text)
{
    // A host's text field hands over whatever was typed: read through the guard and held to the
    // range (as the range would hold it anyway) so that no double beyond a float becomes one.
    auto typed = [lo, hi] (const juce::String& t)
    { return (float) juce::jlimit ((double) lo, (double) hi, vd::readOutsideDouble (t)); };
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (lo, hi, step), def,
        Attributes().withStringFromValueFunction (std::move (text)).withValueFromStringFunction (typed));
}

/** The per-instance id: 64 random bits from the process-wide generator, high half first. */
juce::String drawInstanceId()
{
    auto& r = juce::Random::getSystemRandom();
    auto high = (juce::uint64) (juce::uint32) r.nextInt();
    // The step through uint32 prevents sign extension: a low half of -1 would otherwise widen to
    // 64 one-bits and wipe out the high half in the OR.
    auto low = (juce::uint64) (juce::uint32) r.nextInt();
    return juce::String::toHexString ((juce::int64) ((high << 32) | low));
}
} // namespace

// Members are built in the header's order, not this list's: apvts comes before playValue, mixValue
// and volumeValue, whose initialisers look their parameters up in it.
VardelloProcessor::VardelloProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Vardello", createLayout()),
      instanceId (drawInstanceId()),
      random (juce::Random::getSystemRandom().nextInt64())
{
    formatManager.registerBasicFormats();
    vd::platform::registerSystemDecoders (formatManager);
    // Fourteen ids: six shaping controls and eight families. Play, mix and volume are left out
    // because processBlock reads their atomics itself.
    for (auto& id : vd::param::shapingIds())
        apvts.addParameterListener (id, this);
}

VardelloProcessor::~VardelloProcessor()
{
    // First of all: a posted restore, rebuild or engine report that is running ends, and none
    // starts later (the runners' own reports pass gates of their own).
    messageGate.close();
    job.endCalls();
    tempoJob.endCalls();
    // Until this loop ends a host thread can still reach parameterChanged; the closed gate keeps
    // its request from starting a rebuild.
    for (auto& id : vd::param::shapingIds())
        apvts.removeParameterListener (id, this);

    // The runners stop before the files go: tempoJob is started on the very copy deleted below.
    job.stop();
    tempoJob.stop();

    if (jobFile.existsAsFile())
        jobFile.deleteFile();
    tempFile ("tempo").deleteFile();
    // Only this instance's subfolder is removed; the shared parent may hold folders of other
    // instances.
    juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("Vardello")
        .getChildFile (instanceId)
        .deleteRecursively();
}

juce::AudioProcessorValueTreeState::ParameterLayout VardelloProcessor::createLayout()
{
    Layout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { vd::param::model, 1 }, "Model",
                                                              juce::StringArray { "SMALL", "MEDIUM", "LARGE" }, 1));
    // Has to cover at least fam0 to fam7, which shapingIds() counts with its own literal 8.
    for (int f = 0; f < vd::numFamilies; ++f)
        layout.add (onOff (vd::param::family (f), "Only " + juce::String (vd::familyName (f)).toLowerCase()));

    layout.add (floatParam (vd::param::quantize, "Quantize", 0.0f, 100.0f, 1.0f, 0.0f, percentText));
    // Choice defaults are indices counted from 0, so 3 selects 1/16.
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { vd::param::grid, 1 }, "Grid",
        juce::StringArray { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" }, 3));
    layout.add (floatParam (vd::param::minLen, "Min length", 0.0f, 250.0f, 1.0f, 30.0f,
                            [] (float v, int) { return juce::String (juce::roundToInt (v)) + " ms"; }));
    layout.add (floatParam (vd::param::legato, "Legato", 0.0f, 1.0f, 0.01f, 0.0f,
                            [] (float v, int)
                            { return v <= 0.0f ? juce::String ("OFF") : juce::String (v, 2) + " beat"; }));
    layout.add (floatParam (vd::param::dynamics, "Dynamics", 0.0f, 100.0f, 1.0f, 70.0f, percentText));
    layout.add (std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { vd::param::transpose, 1 }, "Transpose", -24, 24, 0,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (
            [] (int v, int) { return (v > 0 ? "+" : "") + juce::String (v) + " st"; })));
    layout.add (onOff (vd::param::play, "Preview"));
    layout.add (floatParam (vd::param::mix, "Audio / MIDI", -100.0f, 100.0f, 1.0f, 0.0f,
                            [] (float v, int)
                            {
                                auto n = juce::roundToInt (v);
                                if (n == 0)
                                    return juce::String ("BOTH");
                                // The word carries the side, so the sign is dropped: -40 reads
                                // AUDIO 40 and 25 reads MIDI 25.
                                return n < 0 ? "AUDIO " + juce::String (-n) : "MIDI " + juce::String (n);
                            }));
    layout.add (floatParam (vd::param::volume, "Preview volume", -36.0f, 6.0f, 0.1f, -6.0f,
                            [] (float v, int) { return juce::String (v, 1) + " dB"; }));
    return layout;
}

const juce::String VardelloProcessor::getName() const { return "Vardello"; }
double VardelloProcessor::getTailLengthSeconds() const { return 0.0; }
bool VardelloProcessor::acceptsMidi() const { return false; }
bool VardelloProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* VardelloProcessor::createEditor() { return new VardelloEditor (*this); }
bool VardelloProcessor::hasEditor() const { return true; }
// One nameless program stands for having none, since some hosts cope badly with a count of 0.
int VardelloProcessor::getNumPrograms() { return 1; }
int VardelloProcessor::getCurrentProgram() { return 0; }
void VardelloProcessor::setCurrentProgram (int) {}
const juce::String VardelloProcessor::getProgramName (int) { return {}; }
void VardelloProcessor::changeProgramName (int, const juce::String&) {}

bool VardelloProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    // An enabled input must match the output, so mono into stereo is refused. With the input
    // disabled there are no input channels, and processBlock clears every channel not already
    // marked clear before adding the preview.
    auto in = layouts.getMainInputChannelSet();
    return in.isDisabled() || in == out;
}

void VardelloProcessor::parameterChanged (const juce::String&, float)
{
    // Any thread, the audio thread included; a burst of changes before the message thread gets to
    // it costs one rebuild.
    parameterRebuild.request();
}

// The JUCE plug-in entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VardelloProcessor(); }
