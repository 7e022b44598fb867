#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <vector>

#include "core/Notes.h"

// The preview synthesiser's pieces: the play list entries, the voices, the gain ramps and the
// sound of each voice. Plain functions of plain values, so the audio callback stays a short
// loop and everything here can be tested sample by sample. Nothing here allocates, except
// makePlayList (message thread).
namespace vd
{
/** One entry of the preview's play list. */
struct PlayNote
{
    double start = 0.0;  // seconds in the sample
    double end = 0.0;
    int pitch = 60;
    float gain = 0.0f;   // velocity / 127
    int family = 0;
    bool drum = false;   // the instrument is "drums"
};

/** One voice of the preview synthesiser. */
struct Voice
{
    bool active = false;
    double phase = 0.0;      // cycles, 0 to 1
    double increment = 0.0;  // phase advance per output sample
    double age = 0.0;        // seconds since the voice started
    double duration = 0.0;   // seconds held before the release
    float gain = 0.0f;
    int family = 0;
    bool drum = false;
    int pitch = 60;
    float lastNoise = 0.0f;
    double releaseStart = -1.0;  // age when the release began; below 0: not released
    // e^(-3 age) of the pitched envelope, kept by advanceVoice so the callback needs no exp per
    // sample: one multiplication by e^(-3 dt) per step.
    double decay = 1.0;
    double decayStep = 1.0;
};

/** A linear gain ramp. */
struct Ramp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int length = 0;
};

constexpr int numVoices = 48;
using Voices = std::array<Voice, (size_t) numVoices>;

/** The shaped notes as a play list, in their order. */
std::vector<PlayNote> makePlayList (const std::vector<ShapedNote>& shaped);

/** Ramp length in samples for a device rate: 30 ms, rounded down. */
int rampLengthFor (double deviceRate);

/** Sets the ramp's length and ends any ramp in progress at its target. */
void resetRamp (Ramp& ramp, int length);

/** Takes a new target when it differs from the current one beyond float tolerance, restarting
    the ramp from the current value (or jumping when the length is 0). */
void setRampTarget (Ramp& ramp, float target);

/** Advances the ramp by one sample and returns its value. */
float nextRampValue (Ramp& ramp);

/** Target gains of the sample and the synthesiser for "mix" (-100..100) and "volume" (dB).
    Non-finite parameter values count as mix 0 and silence. */
struct PreviewGains
{
    float audio = 0.0f;
    float synth = 0.0f;
};
PreviewGains previewGains (float mix, float volumeDb);

/** The voice a new note takes: the first inactive one, else the oldest (lowest index among equals). */
int pickVoice (const Voices& voices);

/** Restarts a voice for a play-list note at the given device rate. */
void startVoice (Voice& voice, const PlayNote& note, double deviceRate);

/** Ages a voice by one output sample of dt seconds (the step startVoice was given). */
inline void advanceVoice (Voice& voice, double dt)
{
    voice.age += dt;
    voice.decay *= voice.decayStep;
}

/** The voice's next output value before its loudness weighting; advances its oscillator and
    envelope state (not its age) and deactivates it when it has died away. */
float voiceValue (Voice& voice, juce::Random& random);

/** Sum of every active voice's weighted value for one sample; each voice ages by dt. */
float mixVoices (Voices& voices, juce::Random& random, double dt);

/** The index of the first note of a play list that starts at or after the given position. */
size_t firstNoteFrom (const std::vector<PlayNote>& list, double position);

/** At the end of the loop: pitched voices are released at once, drums ring on. */
void releaseForLoop (Voices& voices);

/** The sample's value at a position in frames, linearly interpolated; 0 past the end. */
inline float sampleAt (const float* channel, int frames, double framePosition)
{
    auto k = (int) framePosition;
    if (k < 0 || k + 1 >= frames)
        return 0.0f;
    auto f = (float) (framePosition - k);
    return channel[k] + f * (channel[k + 1] - channel[k]);
}
} // namespace vd
