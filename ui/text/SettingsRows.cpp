/*
 * Works out what the settings rows show and what a click changes, from a Values snapshot alone.
 * step and reset store nothing: they return a Change that the caller must carry out. Parameter
 * rows go through steppedParameter instead, which moves a normalised value. Display and stepping
 * share the same limits, so a stored number out of range is shown and stepped from as the same
 * legal value.
 */
#include "ui/text/SettingsRows.h"

#include "ui/pixel/Palette.h"

namespace vd::settings
{
// Indexed by row number, so the order must match the case numbers in valueText, step and reset.
const std::array<const char*, numRows> kRowName { "COLORS",   "PIXELS",     "CRT",      "EGG",      "FRAME RATE",
                                                  "ECO MODE", "QUANTIZE",   "GRID",     "MIN LENGTH", "LEGATO",
                                                  "DYNAMICS", "TRANSPOSE",  "TEMPO",    "LOOK",     "MIDI FILES" };
const std::array<const char*, 10> LOOKS { "NATURE", "SHADES", "INTELLO", "LOVER",    "CYBER",
                                          "3D",     "POP STAR", "VACANCES", "SKATER", "COZY" };
const std::array<const char*, 6> kRowParam { "quantize", "grid", "minLen", "legato", "dynamics", "transpose" };
// Runs parallel to kRowParam, both indexed by row - firstParamRow: row 9 is index 3, "legato",
// with a step of 0.05.
const std::array<float, 6> kRowStep { 5.0f, 1.0f, 5.0f, 0.05f, 5.0f, 1.0f };

namespace
{
// These go through fromUTF8 because String's plain char constructor expects ASCII.
const juce::String ecoMark = juce::String::fromUTF8 (" \xc2\xb7 ECO");
const juce::String leftArrow = juce::String::fromUTF8 ("\xe2\x97\x80 ");
const juce::String rightArrow = juce::String::fromUTF8 (" \xe2\x96\xb6");

// Adding count before the remainder keeps a step back from going negative: wrap (0, -1, 5) is 4.
// value must already lie in 0..count - 1.
int wrap (int value, int d, int count) { return (value + d + count) % count; }
int pixelsOf (const Values& v) { return juce::jlimit (1, 4, v.pixels); }
int crtOf (const Values& v) { return juce::jlimit (0, 2, v.crt); }
int lookOf (const Values& v) { return juce::jlimit (0, 9, v.look); }
/** 0 HD, 1 PIXEL, 2 2D. */
int eggChoice (const Values& v) { return v.egg3d != 1 ? 2 : v.eggpx == 1 ? 1 : 0; }
} // namespace

juce::String valueText (int row, const Values& v)
{
    switch (row)
    {
        case 0: return vd::palette::kPal[(size_t) juce::jlimit (0, 4, v.colors)].name;
        case 1:
            // Eco mode caps the shown size at 2 and marks it only where the cap bites: a stored 3
            // reads "X2 · ECO", a stored 1 plain "X1".
            if (v.eco)
                return "X" + juce::String (juce::jmin (pixelsOf (v), 2)) + (pixelsOf (v) >= 3 ? ecoMark : juce::String());
            return "X" + juce::String (pixelsOf (v));
        case 2: return v.eco ? "OFF" + ecoMark : juce::String (vd::palette::kCrt[(size_t) crtOf (v)]);
        case 3:
            if (v.eco)
                return "2D" + ecoMark;
            // Tested before glFailed, so "NO GPU" appears only when the 3D egg is switched on.
            if (v.egg3d != 1)
                return "2D";
            if (v.glFailed)
                return "2D (NO GPU)";
            return v.eggpx == 1 ? "PIXEL" : "HD";
        case 4:
            if (v.eco)
                return "15-30" + ecoMark;
            return v.fps == 60 ? "60 FPS" : "30 FPS";
        case 5: return v.eco ? "ON" : "OFF";
        case 13: return LOOKS[(size_t) lookOf (v)];
        case 14: return v.midifiles == 2 ? "1 PER INSTRUMENT" : "1 FILE";
        default: return {};
    }
}

juce::String tempoText (bool found, double bpm)
{
    return (found ? juce::String (bpm, 1) : juce::String ("?")) + " BPM" + rightArrow;
}

juce::String versionText (const juce::String& newerVersion)
{
    if (newerVersion.isEmpty())
        return "UP TO DATE";
    return newerVersion + " AVAILABLE  " + rightArrow;
}

juce::String withArrows (const juce::String& value) { return leftArrow + value + rightArrow; }

Change step (int row, int d, const Values& v, bool newerVersion)
{
    Change c;
    const bool ecoGuarded = row >= 1 && row <= 4;
    // Rows 1 to 4 are refused before anything is filled in, so the Change carries no other
    // request. COLORS and ECO MODE itself still step.
    if (ecoGuarded && v.eco)
    {
        c.refused = true;
        return c;
    }
    switch (row)
    {
        case 0: c.colors = wrap (juce::jlimit (0, 4, v.colors), d, 5); break;
        // Stops at the ends instead of wrapping: 4 with d = +1 stays 4.
        case 1: c.ui.push_back ({ "pixels", juce::jlimit (1, 4, pixelsOf (v) + d) }); break;
        case 2: c.ui.push_back ({ "crt", wrap (crtOf (v), d, 3) }); break;
        case 3:
        {
            // From HD (0), d = -1 gives 2, which is 2D, and +1 gives 1, PIXEL.
            const int e = wrap (eggChoice (v), d, 3);
            c.ui.push_back ({ "egg3d", e == 2 ? 0 : 1 });
            // For 2D, eggpx keeps its old value; that is harmless because eggChoice looks at egg3d
            // first.
            if (e != 2)
                c.ui.push_back ({ "eggpx", e });
            break;
        }
        // Rows with two values ignore d and flip either way. A stored rate other than 60 counts as
        // 30.
        case 4: c.fps = v.fps == 60 ? 30 : 60; break;
        case 5: c.eco = ! v.eco; break;
        case tempoRow: c.openTempo = true; break;
        case 13: c.ui.push_back ({ "look", wrap (lookOf (v), d, 10) }); break;
        case 14: c.ui.push_back ({ "midifiles", v.midifiles == 2 ? 1 : 2 }); break;
        case versionRow: c.openVersion = newerVersion; break;
        default: break;
    }
    // Eco mode belongs here because it also changes the effective PIXELS and CRT values.
    c.forgetOverlay = row == 1 || row == 2 || row == ecoRow;
    return c;
}

// Unlike step, this does not refuse in eco mode: resetting PIXELS still stores 3, while the row
// goes on showing "X2 · ECO". Only the frame rate is left alone then.
Change reset (int row, const Values& v)
{
    Change c;
    switch (row)
    {
        case 0: c.clearColors = true; break;
        case 1: c.ui.push_back ({ "pixels", 3 }); break;
        case 2: c.ui.push_back ({ "crt", 1 }); break;
        case 3:
            c.ui.push_back ({ "egg3d", 1 });
            c.ui.push_back ({ "eggpx", 0 });
            break;
        case 4:
            if (! v.eco)
                c.fps = 30;
            break;
        case 5: c.eco = false; break;
        case 13: c.ui.push_back ({ "look", 0 }); break;
        case 14: c.ui.push_back ({ "midifiles", 1 }); break;
        default: break;
    }
    c.forgetOverlay = row == 1 || row == 2 || row == ecoRow;
    return c;
}

float steppedParameter (const juce::NormalisableRange<float>& range, float normalised, float stepSize, int d)
{
    // The step is taken in the range's own units, so a click moves the value equally even if the
    // range is skewed. In a linear 0..100 range, 0.5 with step 5 and d = -1 goes 50, 45, 0.45.
    float value = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
    value = juce::jlimit (range.start, range.end, value + stepSize * (float) d);
    value = range.snapToLegalValue (value);
    return range.convertTo0to1 (value);
}
} // namespace vd::settings
