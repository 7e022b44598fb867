#pragma once

#include <cstdint>
#include <string>

// The plain values that travel between the engine runner, the document, shaping, the preview,
// the MIDI writer and the screen. No JUCE types here, so pure logic can use them freely.
namespace vd
{
/** One raw transcribed note, as the engine delivered it. */
struct Note
{
    int pitch = 60;       // MIDI note number
    double start = 0.0;   // seconds in the sample
    double end = 0.1;     // seconds in the sample
    std::string inst;     // the engine's instrument name, e.g. "acoustic_piano", "drums"
    float loud = 0.5f;    // loudness 0 to 1
};

/** The tempo grid of a sample. */
struct Grid
{
    double bpm = 120.0;
    double downbeat = 0.0;  // seconds of the first downbeat
    int beatsPerBar = 4;
    bool found = false;
    bool steady = true;
};

/** What the shaping parameters ask of the raw notes. */
struct ShapeSettings
{
    float quantize = 0.0f;        // 0 off, 1 fully on the grid
    int grid = 3;                 // grid choice 0..5: 1/4, 1/8, 1/8T, 1/16, 1/16T, 1/32
    float minLen = 30.0f;         // ms; shorter pitched notes are dropped
    float legato = 0.0f;          // largest gap closed, in beats; 0 off
    float dynamics = 0.7f;        // 0: every velocity 100, 1: velocity fully from loudness
    int transpose = 0;            // semitones for every pitched note
    std::uint32_t familyMask = 0; // bit i keeps family i; 0 keeps all
};

/** One note ready for playing, drawing and writing. */
struct ShapedNote
{
    int pitch = 60;
    double start = 0.0;
    double end = 0.1;
    int velocity = 100;  // 1..127
    int family = 4;      // 0..7
    std::string inst;
};

/** The grid every consumer of shaping uses: 120 BPM from 0 s when no usable tempo is known. */
inline Grid shapingGrid (Grid g)
{
    if (! g.found || ! (g.bpm > 0.0))
    {
        g.bpm = 120.0;
        g.downbeat = 0.0;
    }
    return g;
}
} // namespace vd
