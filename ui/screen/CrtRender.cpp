/*
 * Makes one frame from start to finish and keeps the job state behind it. renderNow first brings
 * that state up to date: followJob turns changes of the processor's transcribing flag into a new,
 * finished or cleared job, stepMascotClock moves the animation on, and refreshDisplayCopy reshapes
 * the notes when their version has changed. Then it draws the frame, the boxes on top and the
 * composite. The steps share one `now` and pass results through members such as resultAt, shaped,
 * drew3d and mask, so their order matters.
 */
#include "ui/screen/CrtScreen.h"

#include <cstdio>

#include "core/ExactCompare.h"
#include "core/input/OutsideNumbers.h"
#include "core/notes/Shaping.h"
#include "core/processor/PluginProcessor.h"
#include "ui/pixel/Palette.h"
#include "ui/screen/CrtDisplayCopy.h"
#include "ui/screen/CrtJobClock.h"

namespace
{
// Gives 0 without a sample rate, which keeps the division from running on an unset rate.
double sampleSeconds (const VardelloProcessor& p)
{
    return p.sampleRate > 0.0 ? (double) p.sampleLength / p.sampleRate : 0.0;
}
} // namespace

void CrtScreen::renderNow()
{
    const double now = juce::Time::getMillisecondCounterHiRes() / 1000.0;

    followJob (now);
    // A restored result has no running animation, so its clock is left alone; framePhase puts it
    // at the end by itself.
    if (scenario != 0 && ! instantResult)
        stepMascotClock (now);
    refreshDisplayCopy();

    if (force.contains ("set"))
        settingsOpen = true;
    if (force.contains ("help"))
    {
        setUiInt ("help", 1);
        hovered = 4;
        mouseInside = true;
        // Set again on each forced frame, so the hover looks exactly two seconds old however long
        // the screen runs.
        hoverSince = now - 2.0;
    }

    vd::palette::selectLivePalette (paletteIndex());
    updateEggAttachment();
    // Sizes the image for the density, takes the font choice and opens the pixels for the frame.
    canvas.beginFrame (frameDensity());
    // The hit areas are registered anew while drawing, so they have to be emptied before drawFrame
    // and not after it.
    hits.clear();

    auto phase = vd::crt::framePhase (force, jobState(), processor.progress,
                                      { processor.sampleLength >= 1, processor.detectingTempo });
    // Cleared before drawing because keepDrawnOverEgg relies on it: a value left from an earlier
    // frame would make it edit a mask that does not belong to this one.
    drew3d = false;
    drawFrame (now, phase);
    drawOnTop (now);

    canvas.endFrame();
    composite (now);
    renderTime = now;
}

// The values are given by position, so their order has to follow the fields of JobState. A new
// field must be added here and in setJobState, or stepMascotClock loses it on the way back.
vd::crt::JobState CrtScreen::jobState() const
{
    return { scenario, jobStart, resultAt, instantResult, clock, lastStep, eta };
}

void CrtScreen::setJobState (const vd::crt::JobState& s)
{
    scenario = s.scenario;
    jobStart = s.jobStart;
    resultAt = s.resultAt;
    instantResult = s.instantResult;
    clock = s.clock;
    lastStep = s.lastStep;
    eta = s.eta;
}

void CrtScreen::followJob (double now)
{
    using vd::crt::JobEvent;
    const bool transcribing = processor.transcribing;
    const auto event = vd::crt::jobEvent (transcribing, wasTranscribing, ! processor.notes.empty(),
                                          processor.errorText.isEmpty(), scenario);
    auto& file = prefs->settings();
    switch (event)
    {
        case JobEvent::succeeded:
        {
            resultAt = now;
            auto key = engineKey();
            // The stored rate goes in as 0.0 when this engine has none yet. The settings file is
            // written only when learnedRate returns a value.
            if (auto rate = vd::crt::learnedRate (vd::readOutsideDouble (file, key, 0.0), now - jobStart, sampleSeconds (processor)))
            {
                file.setValue (key, *rate);
                file.saveIfNeeded();
            }
            break;
        }
        case JobEvent::failed:
            setJobState ({});
            eggTarget = 128.0;
            toast (processor.errorText.isNotEmpty() ? processor.errorText : juce::String ("NO NOTES FOUND"), true, 3.0);
            break;
        case JobEvent::notesGone:
            setJobState ({});
            eggTarget = 128.0;
            hurry = true;
            break;
        case JobEvent::restored:
            scenario = 'D';
            instantResult = true;
            break;
        case JobEvent::started:
        {
            auto candidates = vd::crt::scenarioCandidates (lastScenario);
            // Must come before the lines below, as it resets the very fields they fill. It also
            // puts eta back to its default, which then stands when no rate has been learned.
            setJobState ({});
            // The list must not be empty: nextInt needs a bound above 0, and the result is used as
            // an index unchecked.
            auto pick = candidates[(size_t) juce::Random::getSystemRandom().nextInt ((int) candidates.size())];
            scenario = lastScenario = pick;
            jobStart = lastStep = now;
            double rate = vd::readOutsideDouble (file, engineKey(), 0.0);
            // A stored rate of 0.5 and a 20 s sample give an eta of 10. Samples under a second
            // count as one second, so 0.2 s gives 0.5.
            if (rate > 0.0)
                eta = rate * juce::jmax (1.0, sampleSeconds (processor));
            eggX.reset();
            reaction = -1;
            break;
        }
        case JobEvent::none: break;
    }
    // Updated last, because jobEvent above needs the flag of the previous frame beside the current
    // one.
    wasTranscribing = transcribing;
}

void CrtScreen::stepMascotClock (double now)
{
    auto s = jobState();
    vd::crt::stepClock (s, now, processor.progress);
    setJobState (s);

    static const bool logging = juce::SystemStats::getEnvironmentVariable ("VD_ANIM_LOG", {}).isNotEmpty();
    if (! logging)
        return;
    static juce::String lastPrinted;
    auto name = vd::crt::stretchName (clock, s.resultIn(), vd::crt::holdFor (scenario));
    // Exact comparison works here since followJob stored this same `now` in resultAt earlier in
    // the frame.
    if (name != lastPrinted || vd::exactlyEqual (resultAt, now)) // the result arrived this very frame
    {
        lastPrinted = name;
        std::fputs (vd::crt::animLogLine (now - jobStart, name, clock, s.resultIn(), eta).toRawUTF8(), stdout);
        std::fflush (stdout);
    }
}

void CrtScreen::refreshDisplayCopy()
{
    int v = processor.version.load();
    if (v == seenVersion)
        return;
    // Noted before the notes are read, so a version that changes during the work below differs
    // from it and brings another refresh on the next frame.
    seenVersion = v;
    shaped.clear();
    if (! processor.notes.empty())
        shaped = vd::shape (processor.notes, vd::shapingGrid (processor.grid), processor.shapeSettings());
    presentFamilies = processor.detectedFamilies();
    std::tie (rollLo, rollHi) = vd::crt::rollRange (shaped);
}

int CrtScreen::frameDensity() const
{
    // A stored 9 is limited to 4. Eco mode lowers 3 or 4 to 2 and leaves 1 as it is.
    int density = juce::jlimit (1, 4, uiInt ("pixels", 3));
    return ecoOn() ? juce::jmin (density, 2) : density;
}

void CrtScreen::updateEggAttachment()
{
    // Runs each frame, so an egg wanted while the screen is hidden is attached once it shows.
    // After a failure it is not attached again here.
    bool wanted = want3D();
    if (wanted && isShowing() && ! egg3d.attached() && ! egg3d.hasFailed())
        egg3d.attach (*this);
    else if (! wanted && egg3d.attached())
        egg3d.detach();
}

void CrtScreen::drawOnTop (double now)
{
    drawHelp (now);
    if (toastUntil > now)
        drawToast();
    // Last, so the help box and the message box count as drawn over the egg like the chrome does.
    keepDrawnOverEgg();
}

// Compares the canvas with the colours remembered for the egg's place; a pixel that has changed
// since was drawn over, and its mask entry becomes 0 so the egg does not cover it. Needs the
// canvas bitmap, hence the call before endFrame.
void CrtScreen::keepDrawnOverEgg()
{
    if (! drew3d || place3dW <= 0 || place3dH <= 0 || canvas.bitmap == nullptr)
        return;
    const size_t cells = (size_t) place3dW * (size_t) place3dH;
    // Both buffers are indexed by the egg's current size below, so a size that does not match ends
    // the work here.
    if (mask.size() != cells || maskColours.size() != cells)
        return;
    const auto& bits = *canvas.bitmap;
    for (int y = 0; y < place3dH; ++y)
    {
        int cy = place3dY + y;
        if (cy < 0 || cy >= bits.height)
            continue;
        auto* row = reinterpret_cast<const juce::uint32*> (bits.getLinePointer (cy));
        for (int x = 0; x < place3dW; ++x)
        {
            int cx = place3dX + x;
            auto i = (size_t) y * (size_t) place3dW + (size_t) x;
            if (cx >= 0 && cx < bits.width && mask[i] != 0 && row[cx] != maskColours[i])
                mask[i] = 0;
        }
    }
}
