/*
 * Builds the plug-in window, routes the screen's callbacks to the editor's dialogs and file
 * actions, and keeps the window's width in the project. With a fixed ratio set, StableConstrainer
 * corrects proposed bounds; resized() then stores the width and puts a showing screen in
 * live-resize mode until settleTimer finds the mouse buttons released. A second timer, every 500
 * ms, looks for a tempo question raised by the processor.
 */
#include "ui/editor/PluginEditor.h"

#include "core/engine/EngineJob.h"
#include "core/processor/PluginProcessor.h"
#include "ui/editor/EditorSizing.h"
#include "ui/editor/EngineScriptRefresh.h"

bool VardelloEditor::helpShown = false;

VardelloEditor::VardelloEditor (VardelloProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p), screen (p)
{
    vd::refreshEngineScript (juce::SystemStats::getEnvironmentVariable ("VD_ENGINE", {}), EngineJob::pythonExe(),
                             EngineJob::supportDir().getChildFile ("vd_engine.py"), vd::storedEngineScript());

    screen.onLoad = [this] { chooseSample(); };
    screen.onFile = [this] (const juce::File& f) { loadFile (f); };
    screen.onSave = [this] { saveMidi(); };
    screen.onTempo = [this] { showBpmDialog (false); };
    screen.onEngine = [this] { showEngineHelp(); };
    screen.onLarge = [this] { showLargeModel(); };
    addAndMakeVisible (screen);

    settleTimer.onSettled = [this]
    {
        // A drag can pause with the button held, which brings no resize; looking again every 150
        // ms keeps live mode on until the release.
        auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
        if (mods.isLeftButtonDown() || mods.isRightButtonDown() || mods.isMiddleButtonDown())
            settleTimer.startTimer (150);
        else
            screen.setLiveResize (false);
    };

    constructing = true;
    setConstrainer (&constrainer);
    setResizable (true, true);
    constrainer.setSizeLimits (vd::editor::kMinWidth, vd::editor::kMinHeight, vd::editor::kMaxWidth,
                               vd::editor::kMaxHeight);
    constrainer.setFixedAspectRatio (vd::editor::kAspect);

    // A stored width of 3000 opens at 1920 x 1200. setSize leads to resized(), and while
    // constructing is true that limited width is not written back to the project.
    int width = vd::editor::openingWidth (p.uiValues().getProperty ("crtW"));
    setSize (width, vd::editor::heightForWidth (width));
    constructing = false;

    checkInstall();
    startTimer (500);
}

VardelloEditor::~VardelloEditor() = default;

void VardelloEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void VardelloEditor::resized()
{
    screen.setBounds (0, 0, getWidth(), getHeight());
    if (constructing || getWidth() < 1)
        return;
    processorRef.setUiValue ("crtW", getWidth());
    if (isShowing())
    {
        screen.setLiveResize (true);
        // Each resize restarts the countdown, so it runs out only 150 ms after the last one.
        settleTimer.startTimer (150);
    }
}

void VardelloEditor::timerCallback()
{
    bool asked = processorRef.askTempo;
    processorRef.askTempo = false;
    if (asked)
        showBpmDialog (true);
}

void VardelloEditor::checkInstall()
{
    bool ready = EngineJob::isInstalled() && EngineJob::hasModels();
    if (ready || helpShown)
        return;
    helpShown = true;
    juce::Component::SafePointer<VardelloEditor> safe (this);
    juce::Timer::callAfterDelay (400, [safe]
    {
        if (safe != nullptr)
            safe->showEngineHelp();
    });
}

void VardelloEditor::SettleTimer::timerCallback()
{
    // Stopped before the callback, because onSettled may start the timer again; the other order
    // would cancel that.
    stopTimer();
    if (onSettled)
        onSettled();
}

void VardelloEditor::StableConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                     const juce::Rectangle<int>& limits, bool top, bool left,
                                                     bool bottom, bool right)
{
    // keepRatio divides by the ratio, so a constrainer without a fixed ratio falls back to JUCE's
    // own rules.
    if (getFixedAspectRatio() <= 0.0)
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
        return;
    }
    bounds = vd::editor::keepRatio (bounds, previous, { top, left, bottom, right }, getFixedAspectRatio(),
                                    getMinimumWidth(), getMaximumWidth());
}
