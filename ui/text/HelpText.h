#pragma once

#include <juce_graphics/juce_graphics.h>
#include "core/Version.h"
#include "setup/MakerService.h"

#include <functional>

// Help mode: what each clickable area of the screen is called and what it does, keyed by its hit
// id, and where the help box goes. Pure functions, so texts and geometry are checked without a
// window; the screen draws the box (CrtHelpBox.cpp).
namespace vd::help
{
/** The maker's web site named in the VERSION row's description. */
inline constexpr const char* kMakerSite = vd::maker::site;

/** The lines of a description and of a hint may be at most this wide (logical units). */
inline constexpr float kWrapWidth = 96.0f;
inline constexpr float kBoxWidth = 104.0f;

/** What the descriptions depend on at the moment they are shown. */
struct TipContext
{
    bool transcribing = false; // the processor's transcribing flag
    bool engineReady = false;  // installed with its models, and the installer's thread not running
};

/** The box title (not yet upper-cased); empty for ids without one. */
juce::String name (int hit, bool settingsOpen);
/** The description; empty for ids without one. */
juce::String tip (int hit, const TipContext& context);
/** The hint in the second colour; empty for most ids. */
juce::String hint (int hit);

/** Width of a text in logical units, as the screen measures it (W(s) = ceil of its width). */
using Measure = std::function<float (const juce::String&)>;

/** Upper-cases the text and fills lines word by word up to kWrapWidth; a word wider than that
    stays whole on its own line. */
juce::StringArray wrap (const juce::String& text, const Measure& width);

/** The hover state that decides whether a box shows. */
struct HoverState
{
    bool helpOn = false;
    bool mouseInside = false;
    int pressed = 0;
    int dragHit = -1;
    int hovered = 0;
    double hoverSince = 0.0;
};

/** Help on, mouse inside, nothing pressed or dragged, rested a second on an area that is not
    empty space, the settings panel (16) or the help button itself (17). */
bool wantsBox (const HoverState& h, double now);

/** Where the box for an anchor rectangle goes, with n description and m hint lines. */
struct BoxPlace
{
    float x = 0, y = 0, w = kBoxWidth, h = 0;
};
BoxPlace place (juce::Rectangle<float> anchor, int tipLines, int hintLines);

/** The y of line k of the description and of the hint in a box at y. */
inline float tipLineY (float boxY, int k) { return boxY + 14.0f + 7.0f * (float) k; }
inline float hintLineY (float boxY, int tipLines, int k) { return boxY + 14.0f + 7.0f * (float) (tipLines + k) + 2.0f; }
} // namespace vd::help
