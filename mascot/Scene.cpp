/*
 * Paints one frame of the panel: a background grid, then whatever stageScene decides. drawScene
 * packs the screen's members into a SceneInput and a SceneState, copies the updated state back,
 * and sends the two drawing lists through drawSceneItem with the egg between them. While it works,
 * the canvas offset and clip point at the panel, so the item code can use panel coordinates.
 */
#include "ui/screen/CrtScreen.h"

#include <algorithm>
#include <cmath>

#include "core/processor/PluginProcessor.h"
#include "mascot/SceneProps.h"
#include "ui/pixel/Palette.h"

using namespace vd::palette;

// The scene panel of each frame: the floor, then the staging of mascot/SceneScript.h carried out
// (what lies under the egg, the egg, what lies over it), in panel units.

namespace
{
constexpr float panelX = 7, panelY = 23, panelW = 306, panelH = 130;
} // namespace

bool CrtScreen::snapIconWanted()
{
    // Read once, on the first call; changing the environment variable while the process runs has
    // no effect.
    static const bool snap = juce::SystemStats::getEnvironmentVariable ("VD_SNAP_ICON", {}).isNotEmpty();
    return snap;
}

juce::Point<int> CrtScreen::drawScene (float, float, float, float, const Phase& phase, double t)
{
    using vd::mascot::nearest;
    const int d = canvas.density;
    const int savedClip[] { canvas.clipX, canvas.clipY, canvas.clipW, canvas.clipH };
    const int imageW = canvas.image.isValid() ? canvas.image.getWidth() : 0;
    const int imageH = canvas.image.isValid() ? canvas.image.getHeight() : 0;
    canvas.offsetX = panelX;
    canvas.offsetY = panelY;
    // The offset stays in screen units, but the clip is in device pixels: at density 2 the left
    // edge is 14 and the top edge 46.
    canvas.clipX = nearest (panelX * d);
    canvas.clipY = nearest (panelY * d);
    // The right edge is cut to the image before the left is subtracted: at density 2 it is min
    // (626, imageW) - 14, at most 612. With no valid image the width and height are 0, so the clip
    // is empty.
    canvas.clipW = std::max (0, std::min (nearest ((panelX + panelW) * d), imageW) - canvas.clipX);
    canvas.clipH = std::max (0, std::min (nearest ((panelY + panelH) * d), imageH) - canvas.clipY);

    canvas.fill (0, 0, panelW, panelH, P[2]);
    for (int x = 3; x < 306; x += 10)
        canvas.fill ((float) x, 0, 1, panelH, P[3]);
    for (int y = 7; y < 130; y += 10)
        canvas.fill (0, (float) y, panelW, 1, P[3]);

    vd::mascot::SceneInput in;
    in.clock = phase.clock;
    in.progress = phase.progress;
    in.letter = vd::mascot::sceneLetter (force, scenario);
    in.t = t;
    in.families = vd::mascot::familyList (presentFamilies);
    // A sample rate of zero gives a duration of 0 instead of a division by zero.
    in.duration = processor.sampleRate > 0.0 ? processor.sampleLength / processor.sampleRate : 0.0;
    in.rollLo = rollLo;
    in.rollHi = rollHi;
    // Only a pointer is passed, so the list must not change until stageScene returns.
    in.notes = &shaped;
    in.fileOver = fileOver;
    in.sampleLoaded = processor.sampleLength > 0;
    in.hasRawNotes = ! processor.notes.empty();
    in.sampleName = juce::File (processor.samplePath).getFileNameWithoutExtension();
    in.snapIcon = snapIcon;
    in.mouseInside = mouseInside;
    in.mouseX = mousePos.x;
    in.force = force;

    // The values are matched by position, so this list must keep the member order of SceneState.
    // They are copies, which is why each one is written back after staging; a field added to the
    // struct needs a line in both places.
    vd::mascot::SceneState state { eggX, eggTarget, hurry, reaction, reactionStart, lastWalkStep, iconName, iconSince };
    const auto staged = vd::mascot::stageScene (in, state, [this] (const juce::String& s) { return canvas.twf (s); });
    eggX = state.eggX;
    eggTarget = state.eggTarget;
    hurry = state.hurry;
    reaction = state.reaction;
    reactionStart = state.reactionStart;
    lastWalkStep = state.lastWalkStep;
    iconName = state.iconName;
    iconSince = state.iconSince;

    // Painter's order: later fills cover earlier ones. The state was written back above because
    // the icon drawing reads the member iconName, not the staged copy.
    for (const auto& item : staged.under)
        drawSceneItem (item, t);
    drawEgg (nearest (staged.x), 74 + staged.offset, staged.pose, t);
    for (const auto& item : staged.over)
        drawSceneItem (item, t);

    // The offset returns to zero rather than to a saved value, unlike the clip, so a caller must
    // set its own offset again.
    canvas.offsetX = canvas.offsetY = 0;
    canvas.clipX = savedClip[0];
    canvas.clipY = savedClip[1];
    canvas.clipW = savedClip[2];
    canvas.clipH = savedClip[3];
    // The vertical offset is left out, so the returned point stays on the resting row while the
    // egg moves up or down.
    return { nearest (staged.x), 74 };
}

void CrtScreen::drawSceneItem (const vd::mascot::Draw& item, double t)
{
    using Draw = vd::mascot::Draw;
    const auto x = (float) item.x, y = (float) item.y;
    switch (item.kind)
    {
        case Draw::rect: canvas.fill (x, y, (float) item.w, (float) item.h, item.colour); break;
        case Draw::text: canvas.text (item.label, x, y, item.colour, item.size); break;
        case Draw::poop: poop (item.x, item.colour); break;
        case Draw::roll:
        {
            // The roll draws at the canvas offset and sets its own opacity; the panel's clip stays.
            drawRoll ((float) vd::mascot::clamp01 (item.a));
            canvas.opacity = 1.0f;
            break;
        }
        case Draw::icon: sampleIcon (item.x, item.y, t, item.a, item.b, item.flag); break;
        case Draw::chewMeter:
        {
            const double p = vd::mascot::clamp01 (item.a);
            const auto label = "MIAM " + juce::String (vd::mascot::nearest (100.0 * p)) + "%";
            // Centred on the egg's middle, x + 25: a label 30 wide with the egg at 128 starts at
            // 128 + 25 - 15 = 138.
            canvas.text (label, (float) vd::mascot::nearest (item.x + 25.0 - std::ceil (canvas.twf (label)) / 2.0), 59,
                         0xff8fe9ffu, 1);
            canvas.fill (x + 4, 66, 42, 3, P[25]);
            // At p = 0.5 the bar is 21 of 42 units long; a value that rounds to zero draws no bar
            // at all.
            if (const int filled = vd::mascot::nearest (42.0 * p); filled > 0)
                canvas.fill (x + 4, 66, (float) filled, 3, P[18]);
            break;
        }
        case Draw::glow:
            canvas.opacity = 0.55f;
            canvas.fill (x + 14, 115, 22, 10, item.colour);
            // Opacity belongs to the canvas, so without this reset the following items would be
            // translucent too.
            canvas.opacity = 1.0f;
            break;
        case Draw::littleEgg:
            for (const auto& b : vd::mascot::littleEggBoxes (item.x, item.y, item.a, item.b))
                canvas.fill ((float) b.x, (float) b.y, (float) b.w, (float) b.h, b.colour);
            break;
        case Draw::heart: heart (x, y, item.colour); break;
        case Draw::note: noteSign (x, y, item.colour); break;
    }
}
