/*
 * Fixes what the help box says, when it appears and where it goes. Texts are keyed by the hit id
 * of the control under the pointer: the id picks a name, a description and sometimes a hint, the
 * description is wrapped to the box's width, and the counts of lines then give the box's height
 * and place. The functions take plain values, with the time and the text measure passed in, so no
 * screen, clock or font is needed.
 */
#include <gtest/gtest.h>

#include "tests/BuildVersion.h"
#include "ui/text/HelpText.h"

namespace help = vd::help;

namespace
{
/** The bitmap font at text scale 1: 4 units per character less the last gap, so a line of at most
    24 characters fits in 96 units. */
float bitmapWidth (const juce::String& s) { return s.isEmpty() ? 0.0f : 4.0f * (float) s.length() - 1.0f; }

// Starts with the colon so that a family's name can be put straight in front, as KEYS and DRUMS
// are below.
const juce::String kFamilyTail = ": click to keep only the lit instruments (none lit = everything). Only they are "
                                 "shown, played and saved; change it any time, no need to transcribe again.";
// Shared by the settings rows that change in place; 212 and 216, which open something, have a hint
// of their own.
const juce::String kRowHint = "Click the arrows, drag or use the wheel. Double-click the name: default.";
} // namespace

TEST (HelpText, NamesByHit)
{
    struct Case
    {
        int hit;
        // Hit 9 is the one id listed with both values: the same button reads SETTINGS while the
        // page is closed and BACK while it is open.
        bool settingsOpen;
        const char* name;
    };
    // Ids just outside the used ranges, such as 99, 108 and 199, must give an empty name and not
    // that of the nearest entry.
    const Case cases[] = {
        { 1, false, "LOAD" },          { 2, false, "MEDIUM MODEL" },   { 3, false, "LARGE MODEL" },
        { 4, false, "TRANSCRIBE" },    { 5, false, "PLAY" },           { 6, false, "MIX" },
        { 7, false, "VOLUME" },        { 8, false, "DRAG" },           { 9, false, "SETTINGS" },
        { 9, true, "BACK" },           { 10, false, "SCENE" },         { 11, false, "TOXIC EGG" },
        { 12, false, "RESULT" },       { 13, false, "TEMPO" },         { 14, false, "ENGINE" },
        { 17, false, "HELP" },         { 18, false, "VARDELLO" },      { 100, false, "KEYS" },
        { 101, false, "GUITAR" },      { 102, false, "BASS" },         { 103, false, "DRUMS" },
        { 104, false, "SYNTH" },       { 105, false, "STRINGS" },      { 106, false, "WINDS" },
        { 107, true, "VOICE" },        { 200, true, "COLORS" },        { 201, true, "PIXELS" },
        { 205, true, "ECO MODE" },     { 206, true, "QUANTIZE" },      { 208, true, "MIN LENGTH" },
        { 212, true, "TEMPO" },        { 213, true, "LOOK" },          { 214, true, "MIDI FILES" },
        // No name: empty space, the settings panel, ids nobody registers.
        { 0, false, "" },              { 15, false, "" },              { 16, true, "" },
        { 19, false, "" },             { 99, false, "" },              { 108, false, "" },
        { 199, true, "" },             { 215, true, "" },              { 217, true, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (help::name (c.hit, c.settingsOpen), juce::String (c.name)) << c.hit;
    // The VERSION row's box names the version the build declares.
    EXPECT_EQ (help::name (216, true), "VERSION " + vdtest::declaredVersion());
}

TEST (HelpText, DescriptionsByHit)
{
    struct Case
    {
        int hit;
        // transcribing changes the text of hit 4 and engineReady that of hit 14. The row for 103
        // sets both and still expects the ordinary family text.
        bool transcribing, engineReady;
        juce::String tip;
    };
    // Descriptions are kept in mixed case; the capitals of the wrapped lines come from wrap.
    const Case cases[] = {
        { 1, false, false, "Load a sample (wav, aiff, flac, mp3...). You can also drop a file anywhere on the screen." },
        { 2, false, false, "Medium model (307M): the default speed / accuracy trade-off." },
        { 3, false, false,
          "Large model (1.4B): the most accurate, slow without a strong GPU. First click: download it (5.5 GB, no "
          "account)." },
        { 4, false, false, "Transcribe the sample with MuScriptor (runs on this computer)." },
        { 4, true, false, "Click to cancel." },
        { 5, false, false, "Loop the sample and the transcribed MIDI through the plug-in's output." },
        { 6, false, false,
          "Preview balance: the original sample against the MIDI played by the built-in preview synth. "
          "Double-click: both." },
        { 7, false, false, "Preview volume (dB)." },
        { 8, false, false,
          "Drag into your DAW to drop the MIDI (SETTINGS > MIDI FILES: one file or one per instrument). Click to "
          "save it." },
        { 9, false, false, "Settings: colours, pixels, CRT, egg, frame rate, eco mode, MIDI shape, tempo, look, version." },
        { 10, false, false, "Drop a sample here. Click to make the egg walk." },
        { 11, false, false, "Click me!" },
        { 12, false, false, "Drag the result into your DAW to drop the MIDI file." },
        { 13, false, false, "Tempo of the sample. Click to change it." },
        { 14, false, true, "The AI engine (MuScriptor) is installed. Click to see where, or to uninstall it." },
        { 14, false, false,
          "The AI engine (MuScriptor) runs on this computer. Click to install it, or to see how far it is." },
        { 17, false, false, "Help on or off: rest the mouse 1 s on anything to see what it does." },
        { 18, false, false, "Free audio-to-MIDI by ZAMP. Transcription by MuScriptor (Kyutai x Mirelo), on this computer." },
        { 100, false, false, "KEYS" + kFamilyTail },
        { 103, true, true, "DRUMS" + kFamilyTail },
        { 107, false, false, "VOICE" + kFamilyTail },
        { 200, false, false,
          "Colours of the whole screen: LAB (blue, red actions), DARK (sober, blue actions), PHOSPHOR (green), AMBER, "
          "TOXIC (the egg's green and violet). Remembered on this computer." },
        { 201, false, false, "Pixel density of the screen: x1 = big pixels, x4 = fine (x3 by default)." },
        { 202, false, false, "Strength of the old TV effects (lines, glow). OFF uses the least CPU." },
        { 203, false, false,
          "The egg: HD (3D drawn by the graphics card, smooth), PIXEL (the same 3D egg in big pixels) or 2D (pixel "
          "art, no graphics card). 2D also when OpenGL is missing. The LOOK outfits are 2D only for now." },
        { 204, false, false,
          "Images per second of the screen: 30 (lighter, default) or 60 (smoother). 20 when nothing moves. "
          "Remembered on this computer. The sound is not changed." },
        { 205, false, false,
          "Lightest on the computer: the 2D egg, no CRT effects, x2 pixels, 15 images/s. Remembered on this "
          "computer for every project. The sound is never touched." },
        { 206, false, false, "Snap notes to the grid: 0 % = as played, 100 % = exactly on the grid." },
        { 207, false, false, "Quantize grid, from the detected tempo." },
        { 208, false, false, "Drop notes shorter than this (cleans up ghost notes). Drums are kept." },
        { 209, false, false, "Hold each note until the next one of the same instrument when the gap is at most this many beats." },
        { 210, false, false, "Velocity from the audio's loudness: 0 % = every note at 100, 100 % = full dynamics." },
        { 211, false, false, "Transpose the MIDI (drums are never transposed)." },
        { 212, false, false, "Tempo of the sample: sets the quantize grid and the tempo of the MIDI file. Click to change it." },
        { 213, false, false, "The egg's look." },
        { 214, false, false,
          "Dragging the MIDI into your DAW gives one file with one track (every note in one clip) or one file per "
          "instrument." },
        { 216, false, false, "A newer version of Vardello is on zamp.audio. Click to open its page." },
        { 0, false, false, "" },
        { 15, false, false, "" },
        { 16, false, false, "" },
        { 108, false, false, "" },
        { 215, false, false, "" },
    };
    // The braces fill the state in order, transcribing then engineReady. Both are bool, so a swap
    // would still compile; the rows for hits 4 and 14 are what would catch it.
    for (const auto& c : cases)
        EXPECT_EQ (help::tip (c.hit, { c.transcribing, c.engineReady }), c.tip) << c.hit;
}

TEST (HelpText, HintsByHit)
{
    struct Case
    {
        int hit;
        juce::String hint;
    };
    const Case cases[] = {
        { 6, "Drag or use the wheel. Double-click: default." },
        { 7, "Drag or use the wheel. Double-click: default." },
        { 8, "Drag it onto a MIDI track." },
        { 11, "He walks where you click (when he is free)." },
        { 212, "Click to open." },
        { 216, "Click to open." },
        { 200, kRowHint }, { 205, kRowHint }, { 206, kRowHint }, { 211, kRowHint }, { 213, kRowHint },
        { 214, kRowHint },
        // No hint: no second block.
        { 1, "" }, { 4, "" }, { 9, "" }, { 14, "" }, { 17, "" }, { 100, "" }, { 215, "" }, { 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (help::hint (c.hit), c.hint) << c.hit;
}

TEST (HelpText, WrapFillsLinesUpToTheWidth)
{
    struct Case
    {
        juce::String text;
        juce::StringArray lines;
    };
    // The measure is a parameter, so bitmapWidth alone settles the breaks. In the first case "LOAD
    // A SAMPLE (WAV," has 19 characters; a space and "AIFF," would make 25, which is 99 units and
    // over 96, so the line ends there. The next line fills up to exactly 24.
    const Case cases[] = {
        // Lines of at most 24 characters (4 x 24 - 1 = 95 units; 25 make 99).
        { "Load a sample (wav, aiff, flac, mp3...). You can also drop a file anywhere on the screen.",
          { "LOAD A SAMPLE (WAV,", "AIFF, FLAC, MP3...). YOU", "CAN ALSO DROP A FILE", "ANYWHERE ON THE SCREEN." } },
        { "Click me!", { "CLICK ME!" } },
        { "", {} },
        { "abcdefghijklmnopqrstuvwx y", { "ABCDEFGHIJKLMNOPQRSTUVWX", "Y" } },  // exactly 24, then the next word
        // A word wider than the box stays whole on its own line.
        { "a supercalifragilisticexpialidocious b", { "A", "SUPERCALIFRAGILISTICEXPIALIDOCIOUS", "B" } },
        { "supercalifragilisticexpialidocious", { "SUPERCALIFRAGILISTICEXPIALIDOCIOUS" } },
        // Consecutive spaces give empty words, which only add their space.
        { "a  b", { "A  B" } },
        { "  a", { "A" } },
    };
    // An empty text gives an empty list and not one empty line, so it adds no line to the box.
    for (const auto& c : cases)
        EXPECT_EQ (help::wrap (c.text, bitmapWidth), c.lines) << c.text;
}

TEST (HelpText, BoxShowsOnlyAfterASecondOnAControl)
{
    const double now = 100.0;
    auto rested = [&] (int hovered)
    {
        // pressed and dragHit keep their defaults, which must mean idle, or the two accepted cases
        // would fail.
        help::HoverState h;
        h.helpOn = true;
        h.mouseInside = true;
        h.hovered = hovered;
        // Exactly one second counts as rested; 0.999 s, in the list of refusals, does not.
        h.hoverSince = now - 1.0;
        return h;
    };
    EXPECT_TRUE (help::wantsBox (rested (1), now));
    EXPECT_TRUE (help::wantsBox (rested (216), now));

    struct Case
    {
        const char* what;
        help::HoverState state;
    };
    // Copies an accepted state and changes one thing, so a refusal can be put down to that change
    // and nothing else.
    auto with = [&] (auto change)
    {
        auto h = rested (1);
        change (h);
        return h;
    };
    // A dragHit of 0 already means a drag, so 0 cannot stand for none in that field. Hit 17 has a
    // description of its own, yet resting on it opens no box.
    const Case refused[] = {
        { "help off", with ([] (help::HoverState& h) { h.helpOn = false; }) },
        { "mouse outside", with ([] (help::HoverState& h) { h.mouseInside = false; }) },
        { "a button pressed", with ([] (help::HoverState& h) { h.pressed = 4; }) },
        { "a knob dragged", with ([] (help::HoverState& h) { h.dragHit = 0; }) },
        { "rested less than a second", with ([&] (help::HoverState& h) { h.hoverSince = now - 0.999; }) },
        { "empty space", rested (0) },
        { "the settings panel", rested (16) },
        { "the help button", rested (17) },
    };
    for (const auto& c : refused)
        EXPECT_FALSE (help::wantsBox (c.state, now)) << c.what;
}

TEST (HelpText, BoxPlacement)
{
    struct Case
    {
        const char* what;
        // x, y, width and height of the control. Below it, n counts the description's lines and m
        // the hint's.
        juce::Rectangle<float> anchor;
        int n, m;
        float x, y, h;
    };
    // The box is 104 wide and stands 2 units off the control. For DRAG the right side would start
    // at 279 + 30 + 2 = 311 and end at 415, past 314, so it flips to 279 - 104 - 2 = 173. Its
    // height is 7 x (5 + 2) + 15 + 2 + 2 = 68; from 156 it would end at 224, so y is pulled up to
    // 194 - 68 = 126.
    const Case cases[] = {
        // LOAD: to the right; 4 lines: 7 x 4 + 15 + 2 = 45 high, pulled up to end at 194.
        { "LOAD", { 11, 156, 30, 25 }, 4, 0, 43, 149, 45 },
        // DRAG near the right edge: on its left; a hint adds 2 more units.
        { "DRAG", { 279, 156, 30, 25 }, 5, 2, 173, 126, 68 },
        // The settings button at the top right: on its left, at its own height.
        { "SETTINGS", { 270, 7, 43, 13 }, 2, 0, 164, 7, 31 },
        // Near the top: never above 3.
        { "top", { 7, 1, 10, 10 }, 1, 0, 19, 3, 24 },
        // Flipped past the left edge: kept at 3.
        { "wide", { 5, 50, 300, 10 }, 1, 1, 3, 50, 33 },
        // Flipped and still too far right: at most 210, so the box ends at 314.
        { "far right", { 318, 50, 1, 1 }, 1, 0, 210, 50, 24 },
        // Exactly fitting on the right: 210 + 104 = 314 is not past the edge.
        { "fits", { 198, 60, 10, 10 }, 1, 0, 210, 60, 24 },
    };
    for (const auto& c : cases)
    {
        // The limits come after the flip: "wide" flips to 5 - 106 = -101 and is raised to 3, "far
        // right" flips to 318 - 106 = 212 and is lowered to 210.
        const auto b = help::place (c.anchor, c.n, c.m);
        EXPECT_FLOAT_EQ (b.x, c.x) << c.what;
        EXPECT_FLOAT_EQ (b.y, c.y) << c.what;
        EXPECT_FLOAT_EQ (b.w, 104.0f) << c.what;
        EXPECT_FLOAT_EQ (b.h, c.h) << c.what;
        // These bounds are checked apart from the expected numbers, so a wrong row in the table
        // cannot quietly allow a box outside them.
        EXPECT_GE (b.x, 3.0f) << c.what;
        EXPECT_LE (b.x + b.w, 314.0f) << c.what;
        EXPECT_LE (b.y + b.h, 194.0f) << c.what;
    }
    // Lines: the description from 14 below the top, 7 apart; the hint 2 further down.
    EXPECT_FLOAT_EQ (help::tipLineY (126, 0), 140);
    // 126 is the y of the DRAG case; its fifth line, index 4, lies at 126 + 14 + 4 x 7 = 168.
    EXPECT_FLOAT_EQ (help::tipLineY (126, 4), 168);
    // The hint starts after five description lines, at 126 + 14 + 5 x 7 + 2 = 177, and its second
    // line at 184 still lies above the box's end at 194.
    EXPECT_FLOAT_EQ (help::hintLineY (126, 5, 0), 177);
    EXPECT_FLOAT_EQ (help::hintLineY (126, 5, 1), 184);
}
