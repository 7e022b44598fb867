/*
 * Turns mouse and file-drag events into parameter changes, callbacks and screen state. A press
 * closes any open gesture, finds its hit and branches on the hit's kind: 1 and 2 are knobs, 3 is a
 * settings row, 0 is a button. Knobs and draggable rows keep dragParam set until the release, and
 * mouseDrag moves that parameter; without one, mouseDrag may start a MIDI drag instead. Knob wheel
 * turns, knob double-clicks and toggles go through setParam, which makes each change a complete
 * gesture.
 */
#include "ui/screen/CrtScreen.h"

#include "core/ExactCompare.h"
#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "ui/screen/MidiDragFiles.h"
#include "ui/text/ChromeRules.h"

// Mouse input. Every handler works in logical units of the 320 x 200 screen and looks the point up
// in the hits the last frame registered. A knob press keeps a copy of its hit and the parameter
// whose gesture it opened, so the drag and the gesture's end never depend on the hit list, which
// is rebuilt every frame and may have changed meanwhile.

namespace
{
double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

/** The parameter a knob hit turns, or nothing. */
const char* knobParameter (int type)
{
    return type == 6 ? vd::param::mix : type == 7 ? vd::param::volume : nullptr;
}
} // namespace

juce::RangedAudioParameter* CrtScreen::param (const juce::String& id) const
{
    return processor.apvts.getParameter (id);
}

// Takes the normalised value, 0..1, not the parameter's own units. An unknown id is ignored. Do
// not call it for a parameter whose press gesture is still open, as it begins and ends a gesture
// itself.
void CrtScreen::setParam (const juce::String& id, float normalised)
{
    auto* p = param (id);
    if (p == nullptr)
        return;
    const float v = juce::jlimit (0.0f, 1.0f, normalised);
    p->beginChangeGesture();
    p->setValue (v);
    p->sendValueChangedMessageToListeners (v);
    p->endChangeGesture();
}

// Each axis is scaled on its own: in a 960 x 600 window the point (480, 150) becomes (160, 50).
// The jmax avoids a division by zero while the component has no size.
juce::Point<float> CrtScreen::logicalPosition (juce::Point<float> p) const
{
    return { p.x * 320.0f / (float) juce::jmax (1, getWidth()), p.y * 200.0f / (float) juce::jmax (1, getHeight()) };
}

// The pointer leads into the hit list, so it must not be kept once the list is rebuilt; mouseDown
// copies its hit for that reason.
const CrtScreen::Hit* CrtScreen::hitAt (juce::Point<float> q) const
{
    const int i = vd::chrome::hitIndexAt (hits, q.x, q.y);
    return i < 0 ? nullptr : &hits[(size_t) i];
}

void CrtScreen::mouseMove (const juce::MouseEvent& e)
{
    const auto q = logicalPosition (e.position);
    const double now = nowSeconds();
    mousePos = q;
    mouseInside = true;
    lastActivity = now;
    const auto* hit = hitAt (q);
    const int type = hit != nullptr ? hit->type : 0;
    // Any move within the first second restarts the wait, so the mouse has to rest. After a full
    // second, moves inside the same area leave hoverSince alone and an open help box can stay; a
    // move to another type starts again.
    if (type != hovered || now - hoverSince < 1.0)
        hoverSince = now;
    hovered = type;
    setMouseCursor (vd::chrome::cursorFor (type, ! shaped.empty()));
}

void CrtScreen::mouseExit (const juce::MouseEvent&)
{
    hovered = 0;
    mouseInside = false;
}

void CrtScreen::mouseDown (const juce::MouseEvent& e)
{
    // A press whose release never came closes its gesture before a new one opens.
    endPressGesture();
    const auto q = logicalPosition (e.position);
    mousePos = pressPos = q;
    // A press restarts the hover wait too.
    hoverSince = nowSeconds();
    dragStarted = false;
    pressTravel = 0;

    const int index = vd::chrome::hitIndexAt (hits, q.x, q.y);
    if (index < 0)
    {
        pressed = 0;
        return;
    }
    const Hit hit = hits[(size_t) index];
    pressed = hit.type;

    if (hit.kind == 1 || hit.kind == 2)
    {
        auto* id = knobParameter (hit.type);
        auto* p = id != nullptr ? param (id) : nullptr;
        if (p == nullptr)
            return;
        // The gesture begins before applyKnob so that the value set by the press itself already
        // lies inside it.
        dragHit = index;
        dragControl = hit;
        dragParam = p;
        p->beginChangeGesture();
        applyKnob (q);
        return;
    }
    if (hit.kind == 3)
    {
        pressRow (index, hit, q);
        return;
    }
    if (hit.kind == 0)
        pressButton (hit.type, q);
}

void CrtScreen::pressRow (int index, const Hit& hit, juce::Point<float> q)
{
    namespace rows = vd::settings;
    const int row = hit.type - rows::hitBase;
    selectedRow = row;
    if (row == rows::tempoRow || row == rows::versionRow)
    {
        stepRow (row, +1);
        return;
    }
    // A press left of hit.at just selects the row. From there the first half of the span steps
    // down and the rest steps up: with at 200 and span 40, x = 210 gives -1 and x = 220 gives +1.
    if (q.x >= hit.at)
        stepRow (row, q.x < hit.at + hit.span / 2 ? -1 : +1);
    // Every parameter row but GRID also follows a drag, as one gesture from press to release.
    if (! rows::isParameterRow (row) || row == 7)
        return;
    // The isParameterRow test above has to come first, since it guards this table index.
    auto* p = param (rows::kRowParam[(size_t) (row - rows::firstParamRow)]);
    if (p == nullptr)
        return;
    dragHit = index;
    dragControl = hit;
    dragParam = p;
    rowDragX = q.x;
    // Read after the step above, so a drag goes on from the value the click left behind.
    rowDragValue = p->getValue();
    p->beginChangeGesture();
}

void CrtScreen::pressButton (int type, juce::Point<float> q)
{
    // The callbacks are optional; an empty std::function would throw when called.
    auto call = [] (const std::function<void()>& f) { if (f) f(); };
    // Turns a choice index into the normalised value setParam expects; a missing parameter gives
    // 0, and setParam then ignores the call.
    auto modelValue = [this] (int choice)
    {
        auto* p = param (vd::param::model);
        return p != nullptr ? p->convertTo0to1 ((float) choice) : 0.0f;
    };

    // Eight consecutive hit types, 100 to 107, map to families 0 to 7, and a press flips that
    // family's switch.
    if (type >= 100 && type < 108)
    {
        const auto id = vd::param::family (type - 100);
        if (auto* p = param (id))
            setParam (id, p->getValue() > 0.5f ? 0.0f : 1.0f);
        return;
    }
    switch (type)
    {
        case 1: call (onLoad); break;
        case 2: setParam (vd::param::model, modelValue (1)); break;
        case 3:
            // The order matters: a missing disk is reported before anything else is tried. The
            // model is then selected if it is installed and no download is running, and in the
            // remaining cases onLarge takes over.
            if (vd::crt::largeDiskMissing())
                toast ("LARGE MODEL: ITS DISK IS NOT CONNECTED - MEDIUM KEPT", true, 3.0);
            else if (largeInstalled() && ! largeDownload->isThreadRunning())
                setParam (vd::param::model, modelValue (2));
            else
                call (onLarge);
            break;
        case 4: transcribeClicked(); break;
        case 5:
            if (auto* p = param (vd::param::play))
                setParam (vd::param::play, p->getValue() > 0.5f ? 0.0f : 1.0f);
            break;
        case 9:
            settingsOpen = ! settingsOpen;
            // No row stays selected when the settings open or close.
            selectedRow = -1;
            break;
        case 10:
            eggTarget = q.x - 32.0;
            // Sending the egg to a new place ends a reaction in progress; -1 means none.
            reaction = -1;
            break;
        case 11:
        {
            // Leaving out the last reaction prevents the same one twice in a row. At least five of
            // the six candidates remain, so nextInt never gets an empty range.
            juce::Array<int> candidates;
            for (int r = 0; r < 6; ++r)
                if (r != lastReaction)
                    candidates.add (r);
            const int r = candidates[juce::Random::getSystemRandom().nextInt (candidates.size())];
            lastReaction = reaction = r;
            reactionStart = nowSeconds();
            break;
        }
        case 13: call (onTempo); break;
        case 14: call (onEngine); break;
        case 17:
        {
            const bool wasOn = uiInt ("help", 0) == 1;
            setUiInt ("help", wasOn ? 0 : 1);
            if (! wasOn)
                toast ("REST THE MOUSE 1 S ON ANYTHING", false, 2.0);
            break;
        }
        default: break;  // DRAG acts on release, RESULT by dragging; the logo and panels take the click
    }
}

// Sets the value from the pointer's position on the control copied at the press. It opens no
// gesture itself, because mouseDown has already done so.
void CrtScreen::applyKnob (juce::Point<float> q)
{
    if (dragParam == nullptr)
        return;
    const float v = vd::chrome::knobValue (dragControl.kind, dragControl.at, dragControl.span, q.x, q.y);
    dragParam->setValue (v);
    dragParam->sendValueChangedMessageToListeners (v);
}

// Leaves the parameter alone when no gesture is open, so both mouseDown and mouseUp can call it
// unconditionally. Clearing dragParam is what keeps endChangeGesture from being sent twice.
void CrtScreen::endPressGesture()
{
    if (dragParam != nullptr)
        dragParam->endChangeGesture();
    dragParam = nullptr;
    dragControl = {};
    dragHit = -1;
}

void CrtScreen::mouseDrag (const juce::MouseEvent& e)
{
    const auto q = logicalPosition (e.position);
    mousePos = q;
    // Keeps the farthest distance, not the current one: a press dragged 30 pixels away and back to
    // its start still counts as 30, so the release can tell it from a click.
    pressTravel = juce::jmax (pressTravel, e.getDistanceFromDragStart());
    if (dragParam != nullptr && (dragControl.kind == 1 || dragControl.kind == 2))
        applyKnob (q);
    else if (dragParam != nullptr && dragControl.kind == 3)
    {
        // Movement is measured from the press, and up to 2 units are ignored so that a slightly
        // shaky click does not change the value. The full range takes 120 units: from 0.25, a drag
        // of 30 to the right gives 0.25 + 30 / 120 = 0.5.
        const float dx = q.x - rowDragX;
        if (std::abs (dx) > 2.0f)
        {
            const float v = juce::jlimit (0.0f, 1.0f, rowDragValue + dx / 120.0f);
            dragParam->setValue (v);
            dragParam->sendValueChangedMessageToListeners (v);
        }
    }
    else if (vd::drag::dragMayStart (pressed, dragStarted, ! shaped.empty(), processor.transcribing,
                                     e.getDistanceFromDragStart()))
        startMidiDrag();
}

void CrtScreen::mouseUp (const juce::MouseEvent& e)
{
    endPressGesture();
    // Not the framework's "dragged" flag: it also turns true for a press merely held a while.
    pressTravel = juce::jmax (pressTravel, e.getDistanceFromDragStart());
    if (vd::drag::isDragClick (pressed, dragStarted, pressTravel))
    {
        if (shaped.empty())
            toast ("NOTHING TO DRAG YET", true, 1.4);
        else if (onSave)
            onSave();
    }
    // Cleared last, because isDragClick above still needs the pressed type.
    pressed = 0;
}

void CrtScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto* hit = hitAt (logicalPosition (e.position));
    if (hit == nullptr)
        return;
    const int row = hit->type - vd::settings::hitBase;
    if (hit->kind == 3 && row != vd::settings::tempoRow && row != vd::settings::versionRow)
    {
        // Both presses have already been through pressRow, so two quick clicks on the value part
        // are two steps and must not reset the row. The position of the last press decides which
        // part was meant.
        if (pressPos.x < hit->at) // on the row's name
            resetRow (row);
        return;
    }
    if (auto* id = knobParameter (hit->type))
        if (auto* p = param (id))
            setParam (id, p->getDefaultValue());
}

void CrtScreen::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto* hit = hitAt (logicalPosition (e.position));
    if (hit == nullptr)
        return;
    const float d = vd::chrome::wheelDirection (wheel);
    if (vd::exactlyEqual (d, 0.0f)) // exact zero: no movement
        return;
    if (hit->kind == 3)
    {
        const int row = hit->type - vd::settings::hitBase;
        // The tempo and version rows ignore the wheel.
        if (row != vd::settings::tempoRow && row != vd::settings::versionRow)
            stepRow (row, d > 0.0f ? +1 : -1);
        return;
    }
    if (auto* id = knobParameter (hit->type))
        if (auto* p = param (id))
            setParam (id, vd::chrome::wheelStep (p->getValue(), d));
}

bool CrtScreen::isInterestedInFileDrag (const juce::StringArray& files)
{
    return vd::chrome::firstSampleFile (files) >= 0;
}

void CrtScreen::fileDragEnter (const juce::StringArray&, int, int) { fileOver = true; }

void CrtScreen::fileDragExit (const juce::StringArray&) { fileOver = false; }

void CrtScreen::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared before the file is looked at, so the drop mark goes away even when no sample is
    // among the files.
    fileOver = false;
    const int i = vd::chrome::firstSampleFile (files);
    if (i >= 0 && onFile)
        onFile (juce::File (files[i]));
}
