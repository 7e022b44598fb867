#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/notes/Notes.h"

// The chrome's small rules as plain functions: where a point lands, what a knob reads at a pointer,
// the texts of the button bar and the status line, which dropped file is a sample.
namespace vd::chrome
{
/** A clickable rectangle in logical units (the screen's Hit record has the same fields). */
struct Rect
{
    float x = 0, y = 0, w = 0, h = 0;
    bool contains (float px, float py) const { return x <= px && px < x + w && y <= py && py < y + h; }
};

/** floor(v + 0.5). */
inline int nearest (double v) { return (int) std::floor (v + 0.5); }

/** The index of the last rectangle that holds the point, or -1. */
template <typename HitList>
int hitIndexAt (const HitList& hits, float x, float y)
{
    for (int i = (int) hits.size() - 1; i >= 0; --i)
    {
        const auto& h = hits[(size_t) i];
        if (Rect { h.x, h.y, h.w, h.h }.contains (x, y))
            return i;
    }
    return -1;
}

/** The knob's normalised value for a pointer: kind 1 runs left to right from `at`, kind 2 bottom to
    top over [at, at + span]; limited to 0..1. */
float knobValue (int kind, float at, float span, float x, float y);

/** The wheel's direction: deltaY, or -deltaX when deltaY is 0, negated for a reversed wheel. */
float wheelDirection (const juce::MouseWheelDetails& wheel);

/** One wheel event moves a knob by 0.02 in the wheel's direction, limited to 0..1. */
float wheelStep (float normalised, float direction);

/** The MIX knob's text for a value of -100..100: "BOTH", "A n" towards the sample, "M n" towards the MIDI. */
juce::String mixLabel (float mix);

/** The tempo segment: "120.0 BPM", or "--- BPM" when no tempo was found. */
juce::String tempoText (const vd::Grid& grid);

/** The TRANSCRIBE face at pulse p (0..1): each channel moves from `face` towards a mix of 72 % face
    and 28 % `glow`. */
std::uint32_t pulseColour (std::uint32_t face, std::uint32_t glow, double p);

/** The pulse of the TRANSCRIBE face at frame time t. */
double transcribePulse (double t, bool eco, bool sampleLoaded);

/** The sample name shortened from its end until it fits `room` with "." after it; empty when not even
    one character fits. A name that fits is returned as it is. `width` measures a text. */
juce::String fitName (juce::String name, float room, const std::function<float (const juce::String&)>& width);

/** The segments of the status line after the model: (text, colour, hit type 0 for none). */
struct Segment
{
    juce::String text;
    std::uint32_t colour = 0;
    int type = 0;
};

/** What the status line shows, gathered from the processor, the workers and the frame. */
struct StatusInputs
{
    bool large = false;            // the model is LARGE
    bool largeRunning = false;     // the LARGE download's thread runs
    bool largeChecking = false;    // ... and checks the finished file
    double largeFraction = 0;      // bytes done / bytes total, 0..1
    bool installerRunning = false;
    double installerProgress = 0;  // 0..1
    bool installerFailed = false;
    bool engineReady = false;      // engine installed with its models
    bool transcribing = false;     // the frame's phase
    juce::String title;            // the frame's phase
    vd::Grid grid;
    bool sampleLoaded = false;
    int noteCount = 0;
    int look = 0;
};

/** The status line's segments in order, coloured from the live palette (the sample name excluded). */
std::vector<Segment> statusSegments (const StatusInputs& in);

/** The sample's name as the status line shows it: file name without extension, upper case. */
juce::String sampleTitle (const juce::String& samplePath);

/** The sample formats a drop accepts, as juce::File::hasFileExtension takes them. */
inline constexpr const char* sampleExtensions = "wav;aif;aiff;flac;mp3;ogg;m4a";

/** The index of the first path with a sample extension, or -1. */
int firstSampleFile (const juce::StringArray& paths);

/** The cursor over a hit type. */
juce::MouseCursor::StandardCursorType cursorFor (int hitType, bool hasNotes);

/** The outfit names of the "look" setting, 0..9. */
extern const std::array<const char*, 10> LOOKS;
} // namespace vd::chrome
