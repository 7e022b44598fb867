#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

#include "core/notes/Notes.h"
#include "core/preview/PreviewVoice.h"

// The preview synthesiser's pieces: the play list entries, the gain ramps and the sample reader
// (the voices are in PreviewVoice.h). Plain functions of plain values, so the audio callback stays
// a short loop and everything here can be tested sample by sample. Nothing here allocates, except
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

/** A linear gain ramp. */
struct Ramp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int length = 0;
};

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

/** The index of the first note of a play list that starts at or after the given position. */
size_t firstNoteFrom (const std::vector<PlayNote>& list, double position);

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
