#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// The settings page's rows as a table: what each row shows and what one step or reset changes,
// worked out from the current values so the screen only applies the result.
namespace vd::settings
{
inline constexpr int numRows = 15;   // rows 0..14 stand in a column; VERSION (16) sits apart
inline constexpr int ecoRow = 5;
inline constexpr int firstParamRow = 6, lastParamRow = 11;
inline constexpr int tempoRow = 12;
inline constexpr int versionRow = 16;
inline constexpr int hitBase = 200;  // hit id 200 + row
inline constexpr float rowPitch = 110.0f / 17.0f;

extern const std::array<const char*, numRows> kRowName;
/** The outfit names by "look" value. */
extern const std::array<const char*, 10> LOOKS;
/** The shaping parameters of rows 6 to 11 and one click's step in their own units. */
extern const std::array<const char*, 6> kRowParam;
extern const std::array<float, 6> kRowStep;

inline bool isParameterRow (int row) { return row >= firstParamRow && row <= lastParamRow; }

/** The values the rows read, as stored (the "UI" integers with their defaults, the machine-wide
    preferences, eco mode). */
struct Values
{
    int colors = 0; // the palette index in use, 0..4
    int pixels = 3, crt = 1, egg3d = 1, eggpx = 0, look = 0, midifiles = 1;
    int fps = 30;
    bool eco = false;
    bool glFailed = false; // the 3D egg's OpenGL set-up failed
};

/** What a step or a reset asks of the screen. */
struct Change
{
    bool refused = false;                             // eco mode: "ECO MODE IS ON", nothing else
    std::vector<std::pair<const char*, int>> ui;      // "UI" values to set
    std::optional<int> colors;                        // machine-wide palette, saved at once
    bool clearColors = false;                         // "colors" emptied (palette 0), saved
    std::optional<int> fps;                           // machine-wide frame rate, saved at once
    std::optional<bool> eco;                          // eco mode to set
    bool openTempo = false;                           // the tempo dialog
    bool openVersion = false;                         // the newer version's page
    bool forgetOverlay = false;                       // the CRT overlay is rebuilt at the next paint
};

/** The value text of a non-parameter row 0..5, 13 or 14, without its arrows. */
juce::String valueText (int row, const Values& v);
/** The TEMPO row: "120.0 BPM", or "? BPM" without a found tempo, then " ▶". */
juce::String tempoText (bool found, double bpm);
/** The VERSION row: the newer version + " AVAILABLE  ▶", else "UP TO DATE". */
juce::String versionText (const juce::String& newerVersion);
/** A row value as shown with both arrows: "◀ " + value + " ▶". */
juce::String withArrows (const juce::String& value);

/** One click, wheel notch or arrow (d = +1 or -1) on a row other than the parameter rows. */
Change step (int row, int d, const Values& v, bool newerVersion);
/** A double-click on the row's name (rows other than the parameter rows). */
Change reset (int row, const Values& v);

/** A parameter row's step: the value in the range's units plus step x d, kept within the range
    (no wrap), snapped to its interval; the result as a normalised value. */
float steppedParameter (const juce::NormalisableRange<float>& range, float normalised, float stepSize, int d);
} // namespace vd::settings
