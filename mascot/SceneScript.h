#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/notes/Notes.h"
#include "mascot/EggPose.h"
#include "ui/pixel/Palette.h"

// The mascot's staging as a pure function of the frame: where the egg stands, its pose and the
// drawings around it. The screen runs the result (mascot/Scene.cpp); tests read it directly.
namespace vd::mascot
{
/** The reaction names of the TOXIC EGG click, by index. */
extern const std::array<const char*, 6> kReact;
enum Reaction { jump, giggle, love, surprise, boing, dance };

/** One drawing of the scene, in panel units. What the fields mean depends on the kind. */
struct Draw
{
    enum Kind
    {
        rect,       // x, y, w, h, colour
        text,       // text at x, y, colour, size
        poop,       // x, colour
        roll,       // reveal = a
        icon,       // x, y, age = a, scale = b, showName = flag
        chewMeter,  // egg x = x, progress = a
        glow,       // egg x = x, colour
        littleEgg,  // rise = a, crack = b
        heart,      // x, y, colour
        note        // x, y, colour
    };
    Kind kind = rect;
    double x = 0, y = 0, w = 0, h = 0;
    std::uint32_t colour = 0;
    juce::String label;
    int size = 1;
    double a = 0, b = 0;
    bool flag = false;
};

/** A drawing of a kind at (x, y) in a colour; the other fields are set by the caller. */
inline Draw drawOf (Draw::Kind kind, double x = 0, double y = 0, std::uint32_t colour = 0)
{
    Draw d;
    d.kind = kind;
    d.x = x;
    d.y = y;
    d.colour = colour;
    return d;
}

/** A text drawing. */
inline Draw textOf (const juce::String& label, double x, double y, std::uint32_t colour, int size = 1)
{
    auto d = drawOf (Draw::text, x, y, colour);
    d.label = label;
    d.size = size;
    return d;
}

/** The screen's mascot state that lives from frame to frame (members of the screen). */
struct SceneState
{
    std::optional<double> eggX;
    double eggTarget = 0;
    bool hurry = false;
    int reaction = -1;
    double reactionStart = 0;
    double lastWalkStep = 0;
    juce::String iconName;
    double iconSince = 0;
};

/** Everything one frame of the scene depends on. */
struct SceneInput
{
    std::optional<double> clock;    // the mascot clock T, empty when idle
    double progress = -1;           // the phase's progress
    char letter = 0;                // the scenario letter (forced or the screen's)
    double t = 0;                   // frame time, seconds of the high-resolution counter
    std::vector<int> families;      // the scene's family list (see familyList)
    double duration = 0;            // the sample's length in seconds
    int rollLo = 48, rollHi = 72;
    const std::vector<vd::ShapedNote>* notes = nullptr;  // shaped for display
    bool fileOver = false;
    bool sampleLoaded = false;
    bool hasRawNotes = false;
    juce::String sampleName;        // the sample's file name without extension
    bool snapIcon = false;          // "VD_SNAP_ICON": the idle icon shows at once
    bool mouseInside = false;
    float mouseX = 0;               // logical screen units
    juce::String force;             // "VD_CRT_FORCE"
    const vd::palette::Palette* palette = &vd::palette::P;
};

/** What a frame of the scene shows. */
struct SceneResult
{
    double x = 128;                 // the egg's final x
    int offset = 0;                 // its vertical offset
    EggSt pose;
    std::vector<Draw> under;        // drawn before the egg
    std::vector<Draw> over;         // drawn after it, in order
};

/** Width of a text at size 1 in panel units (the canvas's twf). */
using Measure = std::function<float (const juce::String&)>;

/** The families present in a mask, ascending; KEYS, DRUMS, BASS, SYNTH when none. */
std::vector<int> familyList (std::uint32_t mask);

/** The scenario letter of a frame: the first character of the forced string, else the screen's. */
char sceneLetter (const juce::String& force, char scenario);

/** Stages one frame: the job script or the idle staging, then free walking and reactions.
    Updates the persistent state. */
SceneResult stageScene (const SceneInput& in, SceneState& state, const Measure& measure);

// The stages one at a time (stageScene calls them in this order).
struct Stage;
void stageJob (Stage& s);
void stageIdle (Stage& s);
void stageWalking (Stage& s);

/** The working record of one call: scripted x, offset, pose and the two deferred lists, whose entries
    read the final x and offset when they are resolved at the end. */
struct Stage
{
    Stage (const SceneInput& i, SceneState& st, const Measure& m) : in (i), state (st), measure (m) {}

    const SceneInput& in;
    SceneState& state;
    const Measure& measure;
    double x = 128;
    int offset = 0;
    EggSt pose;
    std::vector<Draw> under;
    std::vector<std::function<void (std::vector<Draw>&)>> after;

    std::uint32_t slot (int n) const { return (*in.palette)[n]; }
    std::uint32_t familyColour (int entry) const;
    /** A caption centred on the egg (x follows the egg's final place), y 62. */
    void eggCaption (const juce::String& text, std::uint32_t colour);
    /** A caption with its left edge at (x, y). */
    void fixedCaption (const juce::String& text, double x, double y, std::uint32_t colour, int size = 1);
    /** A prop at the egg's drawn position: a = nearest(final x), b = 74 + final offset. */
    void reactionProp (std::function<void (int a, int b, std::vector<Draw>& out)> prop);
    /** The job and idle icons: at egg x + 16, y given. */
    void icon (double y, double age, double scale, bool showName);
};
} // namespace vd::mascot
