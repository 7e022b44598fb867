// The preview: the play-list hand-over and the audio callback.
#include "core/processor/PluginProcessor.h"

#include "core/notes/Shaping.h"

#include <algorithm>
#include <utility>

namespace
{
/** Drops every retired object that nobody but the retired list holds any more; this frees it
    here, on the message thread, never on the audio thread. */
template <typename Pointer>
void pruneRetired (std::vector<Pointer>& retired)
{
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [] (const Pointer& p) { return p == nullptr || p.use_count() <= 1; }),
                   retired.end());
}

/** Keeps a replaced hand-over object until nobody else holds it. Each object is replaced once
    (a list is new with every rebuild; a sample is handed over only when it changed, and a loaded
    sample is always a new buffer), so each has one entry and goes as soon as the audio thread
    lets it go. */
template <typename Pointer>
void retire (std::vector<Pointer>& retired, Pointer replaced)
{
    if (replaced != nullptr)
        retired.push_back (std::move (replaced));
    pruneRetired (retired);
}
} // namespace

void VardelloProcessor::prepareToPlay (double rate, int)
{
    deviceRate = rate > 0.0 ? rate : 44100.0;
    vd::resetRamp (audioGain, vd::rampLengthFor (deviceRate));
    vd::resetRamp (synthGain, vd::rampLengthFor (deviceRate));
    for (auto& v : voices)
        v.active = false;
}

void VardelloProcessor::releaseResources() {}

void VardelloProcessor::rebuildPlayback()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto list = std::make_shared<std::vector<PlayNote>> (
        vd::makePlayList (vd::shape (notes, vd::shapingGrid (grid), shapeSettings())));
    decltype (playSample) sample;
    {
        const juce::SpinLock::ScopedLockType lock (playLock);
        std::swap (playList, list);
        if (playSample != sampleBuffer)
            sample = std::exchange (playSample, sampleBuffer);
        playRate = sampleRate > 0.0 ? sampleRate : 44100.0;
        ++playListGeneration;
    }
    retire (retiredLists, std::move (list));
    retire (retiredSamples, std::move (sample));
    ++version;
}

void VardelloProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    midi.clear();

    if (auto* head = getPlayHead())
        if (auto info = head->getPosition())
            if (auto bpm = info->getBpm())
                hostBpm.store (*bpm);

    const int n = buffer.getNumSamples();
    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, n);

    const bool playOn = playValue->load() > 0.5f;

    std::shared_ptr<std::vector<PlayNote>> list;
    std::shared_ptr<juce::AudioBuffer<float>> sample;
    double rate = 44100.0;
    std::uint64_t listGeneration = 0;
    {
        const juce::SpinLock::ScopedTryLockType lock (playLock);
        if (! lock.isLocked())
            return;  // the message thread is swapping: this block stays as it came
        list = playList;
        sample = playSample;
        rate = playRate;
        listGeneration = playListGeneration;
    }

    if (! playOn || sample == nullptr || sample->getNumSamples() == 0 || sample->getNumChannels() == 0)
    {
        if (playing)
        {
            for (auto& v : voices)
                v.active = false;
            playing = false;
        }
        position = 0.0;
        playPosition.store (0.0);
        return;
    }

    if (! playing)
    {
        position = 0.0;
        nextNote = 0;
        lastListGeneration = 0;
        playing = true;
    }

    auto gains = vd::previewGains (mixValue->load(), volumeValue->load());
    vd::setRampTarget (audioGain, gains.audio);
    vd::setRampTarget (synthGain, gains.synth);

    const int frames = sample->getNumSamples();
    const float* left = sample->getReadPointer (0);
    const float* right = sample->getReadPointer (sample->getNumChannels() > 1 ? 1 : 0);
    const double sampleSeconds = frames / rate;
    const double dt = 1.0 / deviceRate;
    float* out0 = buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr;
    float* out1 = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // New notes start and the loop wraps on single samples; between those the voices are rendered a
    // run at a time, each over the whole run, into a small buffer on the stack.
    constexpr int maxRun = 256;
    float synth[maxRun];
    vd::NoiseSource noise ((std::uint64_t) random.nextInt64());

    if (list != nullptr && listGeneration != lastListGeneration)
    {
        lastListGeneration = listGeneration;
        nextNote = vd::firstNoteFrom (*list, position);
    }
    auto noteStartsBefore = [&] (double limit)
    { return list != nullptr && nextNote < list->size() && (*list)[nextNote].start < limit; };

    for (int i = 0; i < n;)
    {
        while (noteStartsBefore (position + dt))
            vd::startVoice (voices[(size_t) vd::pickVoice (voices)], (*list)[nextNote++], deviceRate);

        // The run ends after the sample that wraps the loop, or before the one that starts a note.
        int run = 0;
        bool wraps = false;
        for (double next = position; run < std::min (n - i, maxRun);)
        {
            ++run;
            next += dt;  // the same sums as position takes below, so both agree on the wrap
            wraps = next >= sampleSeconds;
            if (wraps || noteStartsBefore (next + dt))
                break;
        }

        std::fill (synth, synth + run, 0.0f);
        vd::renderVoices (voices, synth, run, noise);

        for (int k = 0; k < run; ++k, ++i)
        {
            const double p = position * rate;
            const float l = vd::sampleAt (left, frames, p);
            const float r = vd::sampleAt (right, frames, p);
            const float a = vd::nextRampValue (audioGain);
            const float b = vd::nextRampValue (synthGain);
            if (out0 != nullptr)
                out0[i] += synth[k] * b + l * a;
            if (out1 != nullptr)
                out1[i] += synth[k] * b + r * a;
            position += dt;
        }

        if (wraps)
        {
            position = 0.0;
            nextNote = 0;
            vd::releaseForLoop (voices);
        }
    }

    playPosition.store (position);
}
