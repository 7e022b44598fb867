/*
 * Turns pointer positions, wheel events and processor values into knob values, texts, colours and
 * cursors for the screen. The functions keep no state of their own; statusSegments also reads the
 * live palette P, so its segments have to be built again after a palette change. Rounding to whole
 * numbers goes through nearest(), which sends halves up, and knob values stay within 0..1.
 */
#include "ui/text/ChromeRules.h"

#include "core/ExactCompare.h"
#include "ui/pixel/Palette.h"

namespace vd::chrome
{
using namespace vd::palette;

const std::array<const char*, 10> LOOKS { "NATURE", "SHADES", "INTELLO", "LOVER", "CYBER",
                                          "3D",     "POP STAR", "VACANCES", "SKATER", "COZY" };

float knobValue (int kind, float at, float span, float x, float y)
{
    // A knob without length would divide by zero below.
    if (span <= 0.0f)
        return 0.0f;
    // Screen y grows downwards, so kind 2 measures from the bottom edge: with at 10 and span 40, y
    // = 20 gives (50 - 20) / 40 = 0.75, while x = 20 on a kind 1 knob gives 0.25.
    float v = kind == 2 ? (at + span - y) / span : (x - at) / span;
    return juce::jlimit (0.0f, 1.0f, v);
}

float wheelDirection (const juce::MouseWheelDetails& wheel)
{
    // Exact zero: the wheel reported no vertical movement at all.
    float d = ! exactlyEqual (wheel.deltaY, 0.0f) ? wheel.deltaY : -wheel.deltaX;
    return wheel.isReversed ? -d : d;
}

float wheelStep (float normalised, float direction)
{
    if (exactlyEqual (direction, 0.0f)) // exact zero: no movement
        return normalised;
    return juce::jlimit (0.0f, 1.0f, normalised + (direction > 0.0f ? 0.02f : -0.02f));
}

juce::String mixLabel (float mix)
{
    // Rounded before the sign is looked at, so -0.4 reads "BOTH" and not "A 0"; -30 reads "A 30".
    int k = nearest (mix);
    if (k == 0)
        return "BOTH";
    return k < 0 ? "A " + juce::String (-k) : "M " + juce::String (k);
}

juce::String tempoText (const vd::Grid& grid)
{
    return grid.found ? juce::String (grid.bpm, 1) + " BPM" : juce::String ("--- BPM");
}

std::uint32_t pulseColour (std::uint32_t face, std::uint32_t glow, double p)
{
    // Starts opaque, and the loop fills in red, green and blue only, so the alpha of both inputs
    // is ignored.
    std::uint32_t out = 0xff000000u;
    for (int shift : { 16, 8, 0 })
    {
        double a = (double) ((face >> shift) & 0xffu);
        // The target is rounded before the blend: face 100 and glow 200 give 128, and p = 0.5 then
        // gives 114.
        double b = (double) nearest (0.72 * a + 0.28 * (double) ((glow >> shift) & 0xffu));
        out |= (std::uint32_t) juce::jlimit (0, 255, nearest (a * (1.0 - p) + b * p)) << shift;
    }
    return out;
}

// Without a sample the face rests at 0.15, and in eco mode at 0.5, so neither animates. Otherwise
// a sine swings between 0 and 1, once in about 1.26 units of t. The missing sample is tested first
// and wins over eco.
double transcribePulse (double t, bool eco, bool sampleLoaded)
{
    if (! sampleLoaded)
        return 0.15;
    if (eco)
        return 0.5;
    return 0.5 * std::sin (5.0f * (float) t) + 0.5;
}

juce::String fitName (juce::String name, float room, const std::function<float (const juce::String&)>& width)
{
    if (width (name) <= room)
        return name;
    // The dot is measured with the name, so the result fits including it. The loop ends at the
    // latest with an empty name, which is returned without a lone dot.
    while (name.isNotEmpty() && width (name + ".") > room)
        name = name.dropLastCharacters (1);
    return name.isEmpty() ? juce::String() : name + ".";
}

std::vector<Segment> statusSegments (const StatusInputs& in)
{
    std::vector<Segment> out;
    out.push_back ({ in.large ? "LRG" : "MED", P[14], 0 });
    if (in.largeRunning)
        out.push_back ({ in.largeChecking ? juce::String ("LRG CHECK")
                                          : "LRG " + juce::String (nearest (100.0 * in.largeFraction)) + "%",
                         P[17], 3 });
    // A running installer hides the engine's own state, even a ready one. During a transcription
    // the title has hit type 0 and cannot be clicked; in the other cases the segment has type 14.
    if (in.installerRunning)
        out.push_back ({ "INSTALLING ENGINE " + juce::String (nearest (100.0 * in.installerProgress)) + "%", P[17], 14 });
    else if (in.engineReady)
        out.push_back (in.transcribing ? Segment { in.title, P[17], 0 } : Segment { in.title, P[13], 14 });
    else
        out.push_back ({ in.installerFailed ? "ENGINE NOT INSTALLED: CLICK" : "NO ENGINE: CLICK TO INSTALL", P[18], 14 });
    out.push_back ({ tempoText (in.grid), P[15], in.sampleLoaded ? 13 : 0 });
    out.push_back ({ juce::String (in.noteCount) + " NOTES", P[15], 0 });
    // The clamp keeps a look outside 0..9 from reading past the table.
    out.push_back ({ juce::String ("LOOK ") + LOOKS[(size_t) juce::jlimit (0, 9, in.look)], P[15], 0 });
    return out;
}

juce::String sampleTitle (const juce::String& samplePath)
{
    return juce::File::createFileWithoutCheckingPath (samplePath).getFileNameWithoutExtension().toUpperCase();
}

int firstSampleFile (const juce::StringArray& paths)
{
    // The first match wins, and hasFileExtension ignores case, so "KICK.WAV" counts too.
    for (int i = 0; i < paths.size(); ++i)
        if (juce::File::createFileWithoutCheckingPath (paths[i]).hasFileExtension (sampleExtensions))
            return i;
    return -1;
}

juce::MouseCursor::StandardCursorType cursorFor (int hitType, bool hasNotes)
{
    switch (hitType)
    {
        case 0:
        case 10:
        case 16: return juce::MouseCursor::NormalCursor;
        case 12: return juce::MouseCursor::DraggingHandCursor;
        case 8: return hasNotes ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::PointingHandCursor;
        default: return juce::MouseCursor::PointingHandCursor;
    }
}
} // namespace vd::chrome
