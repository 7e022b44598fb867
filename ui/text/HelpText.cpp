/*
 * Supplies the title, description and hint of the help box for a hit id, and works out when and
 * where the box appears. name and tip sort an id first as an instrument family, then as a settings
 * row, and last as a fixed area of the screen. wantsBox says whether a box is due, wrap breaks its
 * texts into lines, and the line counts go to place, whose height has to agree with tipLineY and
 * hintLineY in the header. Text widths come from the caller's Measure, so the wrapping needs no
 * font.
 */
#include "ui/text/HelpText.h"

#include <algorithm>
#include <array>

#include "core/notes/Families.h"
#include "ui/text/SettingsRows.h"

namespace vd::help
{
namespace
{
// Hits 100 to 107 stand for the families 0 to 7, so 103 asks for the name of family 3.
constexpr int familyBase = 100;
constexpr int numFamilyHits = 8;

bool isFamily (int hit) { return hit >= familyBase && hit < familyBase + numFamilyHits; }

/** The settings rows 0..14, by row. */
const std::array<const char*, vd::settings::numRows> kRowTips {
    "Colours of the whole screen: LAB (blue, red actions), DARK (sober, blue actions), PHOSPHOR (green), AMBER, "
    "TOXIC (the egg's green and violet). Remembered on this computer.",
    "Pixel density of the screen: x1 = big pixels, x4 = fine (x3 by default).",
    "Strength of the old TV effects (lines, glow). OFF uses the least CPU.",
    "The egg: HD (3D drawn by the graphics card, smooth), PIXEL (the same 3D egg in big pixels) or 2D (pixel art, "
    "no graphics card). 2D also when OpenGL is missing. The LOOK outfits are 2D only for now.",
    "Images per second of the screen: 30 (lighter, default) or 60 (smoother). 20 when nothing moves. Remembered "
    "on this computer. The sound is not changed.",
    "Lightest on the computer: the 2D egg, no CRT effects, x2 pixels, 15 images/s. Remembered on this computer for "
    "every project. The sound is never touched.",
    "Snap notes to the grid: 0 % = as played, 100 % = exactly on the grid.",
    "Quantize grid, from the detected tempo.",
    "Drop notes shorter than this (cleans up ghost notes). Drums are kept.",
    "Hold each note until the next one of the same instrument when the gap is at most this many beats.",
    "Velocity from the audio's loudness: 0 % = every note at 100, 100 % = full dynamics.",
    "Transpose the MIDI (drums are never transposed).",
    "Tempo of the sample: sets the quantize grid and the tempo of the MIDI file. Click to change it.",
    "The egg's look.",
    "Dragging the MIDI into your DAW gives one file with one track (every note in one clip) or one file per "
    "instrument.",
};

/** The row of a settings-row hit, or -1. */
int rowOf (int hit)
{
    const int row = hit - vd::settings::hitBase;
    // Both bounds matter: name and tip use the row as a table index without checking it again. An
    // id below hitBase gives a negative row and so -1.
    return row >= 0 && row < vd::settings::numRows ? row : -1;
}
} // namespace

// Family and row ids return early, so only the remaining ids reach the switch; one without a case
// gets an empty title.
juce::String name (int hit, bool settingsOpen)
{
    if (isFamily (hit))
        return vd::familyName (hit - familyBase);
    if (const int row = rowOf (hit); row >= 0)
        return vd::settings::kRowName[(size_t) row];
    switch (hit)
    {
        case 1: return "LOAD";
        case 2: return "MEDIUM MODEL";
        case 3: return "LARGE MODEL";
        case 4: return "TRANSCRIBE";
        case 5: return "PLAY";
        case 6: return "MIX";
        case 7: return "VOLUME";
        case 8: return "DRAG";
        // The same button opens and closes the settings, so its title depends on which view is
        // showing.
        case 9: return settingsOpen ? "BACK" : "SETTINGS";
        case 10: return "SCENE";
        case 11: return "TOXIC EGG";
        case 12: return "RESULT";
        case 13: return "TEMPO";
        case 14: return "ENGINE";
        case 17: return "HELP";
        case 18: return "VARDELLO";
        case vd::settings::hitBase + vd::settings::versionRow: return kVersionTitle;
        default: return {};
    }
}

// Only hits 4 and 14 read the context. Their text goes out of date when the flags change, so it
// has to be fetched again then; the others are fixed for each id.
juce::String tip (int hit, const TipContext& context)
{
    if (isFamily (hit))
        return juce::String (vd::familyName (hit - familyBase))
               + ": click to keep only the lit instruments (none lit = everything). Only they are shown, played and "
                 "saved; change it any time, no need to transcribe again.";
    // The table is read by position, so a row inserted in the middle needs its text at the same
    // place, or the descriptions after it shift by one. Too few texts still compile and leave null
    // pointers at the end.
    if (const int row = rowOf (hit); row >= 0)
        return kRowTips[(size_t) row];
    switch (hit)
    {
        case 1: return "Load a sample (wav, aiff, flac, mp3...). You can also drop a file anywhere on the screen.";
        case 2: return "Medium model (307M): the default speed / accuracy trade-off.";
        case 3:
            return "Large model (1.4B): the most accurate, slow without a strong GPU. First click: download it "
                   "(5.5 GB, no account).";
        case 4:
            return context.transcribing ? "Click to cancel."
                                        : "Transcribe the sample with MuScriptor (runs on this computer).";
        case 5: return "Loop the sample and the transcribed MIDI through the plug-in's output.";
        case 6:
            return "Preview balance: the original sample against the MIDI played by the built-in preview synth. "
                   "Double-click: both.";
        case 7: return "Preview volume (dB).";
        case 8:
            return "Drag into your DAW to drop the MIDI (SETTINGS > MIDI FILES: one file or one per instrument). "
                   "Click to save it.";
        case 9:
            return "Settings: colours, pixels, CRT, egg, frame rate, eco mode, MIDI shape, tempo, look, version.";
        case 10: return "Drop a sample here. Click to make the egg walk.";
        case 11: return "Click me!";
        case 12: return "Drag the result into your DAW to drop the MIDI file.";
        case 13: return "Tempo of the sample. Click to change it.";
        case 14:
            return context.engineReady
                       ? "The AI engine (MuScriptor) is installed. Click to see where, or to uninstall it."
                       : "The AI engine (MuScriptor) runs on this computer. Click to install it, or to see how far it "
                         "is.";
        case 17: return "Help on or off: rest the mouse 1 s on anything to see what it does.";
        case 18:
            return "Free audio-to-MIDI by ZAMP. Transcription by MuScriptor (Kyutai x Mirelo), on this computer.";
        case vd::settings::hitBase + vd::settings::versionRow:
            return juce::String ("A newer version of Vardello is on ") + kMakerSite + ". Click to open its page.";
        default: return {};
    }
}

juce::String hint (int hit)
{
    const int row = rowOf (hit);
    if (hit == 6 || hit == 7)
        return "Drag or use the wheel. Double-click: default.";
    if (hit == 8)
        return "Drag it onto a MIDI track.";
    if (hit == 11)
        return "He walks where you click (when he is free).";
    // Has to stand before the general row test: the tempo row also passes row >= 0 and would get
    // the hint about the arrows.
    if (row == vd::settings::tempoRow || hit == vd::settings::hitBase + vd::settings::versionRow)
        return "Click to open.";
    if (row >= 0)
        return "Click the arrows, drag or use the wheel. Double-click the name: default.";
    return {};
}

// Fills each line greedily. If every character were 4 units wide, 24 would fit: "DRAG IT ONTO A
// MIDI" takes 76, adding "TRACK." would make 104, so that word starts the second line.
juce::StringArray wrap (const juce::String& text, const Measure& width)
{
    juce::StringArray words;
    words.addTokens (text.toUpperCase(), " ", {});  // consecutive spaces give empty words
    juce::StringArray lines;
    juce::String current;
    for (const auto& word : words)
    {
        // An empty word adds just its separating space, so a double space inside a line survives.
        const auto candidate = current.isNotEmpty() ? current + " " + word : word;
        // A line is closed only when it already holds something; otherwise a word wider than the
        // limit would put an empty line before itself.
        if (current.isNotEmpty() && width (candidate) > kWrapWidth)
        {
            lines.add (current);
            current = word;
        }
        else
            current = candidate;
    }
    // The last line is still open after the loop. An empty text gives no lines at all.
    if (current.isNotEmpty())
        lines.add (current);
    return lines;
}

// Both times must come from the same clock, in seconds: with hoverSince 10.0 there is no box at
// 10.9 and there is one at 11.0. No timer runs here, so the caller has to ask again while the
// pointer rests.
bool wantsBox (const HoverState& h, double now)
{
    return h.helpOn && h.mouseInside && h.pressed == 0 && h.dragHit < 0 && now - h.hoverSince >= 1.0
           && h.hovered != 0 && h.hovered != 16 && h.hovered != 17;
}

BoxPlace place (juce::Rectangle<float> anchor, int tipLines, int hintLines)
{
    BoxPlace b;
    // Seven units for each line, 17 fixed ones, and 2 more when a hint follows, the same gap that
    // hintLineY adds. Three description lines and one hint line give 28 + 17 + 2 = 47.
    b.h = 7.0f * (float) (tipLines + hintLines) + 15.0f + 2.0f + (hintLines > 0 ? 2.0f : 0.0f);
    b.x = anchor.getRight() + 2.0f;
    // The right side is preferred. An anchor from 200 to 220 would put the box at 222 and its
    // right edge at 326, past 314, so it goes to the left side at 200 - 2 - 104 = 94.
    if (b.x + kBoxWidth > 314.0f)
        b.x = anchor.getX() - 2.0f - kBoxWidth;
    // A wide anchor may leave room on neither side: one from 50 to 300 gives -56 on the left and
    // ends at 3, over part of the anchor. The limit 210 is 314 minus kBoxWidth and has to change
    // with it.
    b.x = b.x < 3.0f ? 3.0f : std::min (b.x, 210.0f);
    // The top lines up with the anchor unless the bottom would pass 194: an anchor at 170 with a
    // height of 47 puts the box at 147.
    b.y = anchor.getY() < 3.0f ? 3.0f : std::min (anchor.getY(), 194.0f - b.h);
    return b;
}
} // namespace vd::help
