/*
 * Sets the screen up, takes it down and runs its frame timer. A tick on a showing screen takes the
 * workers' outcomes, chooses the frame rate, renders, and then asks for a repaint of what changed.
 */
#include "ui/screen/CrtScreen.h"

#include "core/Version.h"
#include "core/processor/PluginProcessor.h"
#include "ui/screen/CrtFrameRate.h"
#include "ui/screen/CrtUiSettings.h"

namespace
{
double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }
} // namespace

CrtScreen::CrtScreen (VardelloProcessor& p) : processor (p)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);
    force = juce::SystemStats::getEnvironmentVariable ("VD_CRT_FORCE", {});
    processor.uiValues();  // the "UI" child, made under the processor's save lock when missing
    prefs->migrateColours (processor.apvts.state);
    vd::UpdateCheck::PropertiesRecord record (prefs->settings());
    updateCheck->begin (record, vd::kVersion);
    vd::crt::resumeLargeDownload (*largeDownload);
    // Needs `force` and the settings prepared above. The screen is not showing yet, so
    // updateEggAttachment leaves the 3D egg for a later frame.
    renderNow();
    startTimer (vd::crt::frameIntervalMs (fps));
}

CrtScreen::~CrtScreen()
{
    stopTimer();
    // The window may close between a knob's press and its release: the host still gets the end.
    endPressGesture();
    egg3d.detach();
}

void CrtScreen::resized() { crtKey = {}; }

void CrtScreen::setLiveResize (bool live)
{
    liveResize = live;
    if (! live)
    {
        crtKey = {};
        repaint();
    }
}

void CrtScreen::timerCallback()
{
    // The timer keeps running while the screen is hidden, but worker outcomes and job changes wait
    // until it shows again.
    if (! isShowing())
        return;
    double now = nowSeconds();
    showWorkerOutcomes();
    adjustFrameRate (now);
    renderNow();
    repaintChanges();
}

void CrtScreen::adjustFrameRate (double now)
{
    vd::crt::FrameActivity a;
    a.transcribing = processor.transcribing;
    a.hovered = hovered;
    a.fileOver = fileOver;
    a.dragHit = dragHit;
    a.reaction = reaction;
    a.eggX = eggX;
    a.eggTarget = eggTarget;
    a.toastUntil = toastUntil;
    a.scenario = scenario;
    a.instantResult = instantResult;
    // resultAt is negative until a result arrives; 0 or more counts as arrived.
    a.resultIn = resultAt >= 0.0;
    a.clock = clock;
    a.forced = force.isNotEmpty();
    a.lastActivity = lastActivity;

    int rate = vd::crt::chooseFrameRate (a, now, ecoOn(), prefs->settings().getIntValue ("fps", 30));
    // Restarting a running timer begins its interval again, so it is done only when the rate
    // differs.
    if (rate != fps)
    {
        fps = rate;
        startTimer (vd::crt::frameIntervalMs (rate));
    }
}
