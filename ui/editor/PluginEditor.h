#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "setup/EngineSetup.h"
#include "setup/LargeDownload.h"
#include "ui/screen/CrtScreen.h"

class VardelloProcessor;

/** The plug-in window: holds the pixel screen over its whole area, keeps a fixed aspect ratio of
    1.6 with the width as master, remembers the width in the project ("UI" "crtW"), refreshes the
    engine script on disk and opens the engine dialog once per process when the engine is missing.
    Message thread only. */
class VardelloEditor : public juce::AudioProcessorEditor,
                       public juce::DragAndDropContainer,
                       private juce::Timer
{
public:
    explicit VardelloEditor (VardelloProcessor& p);
    ~VardelloEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Dialogs and choosers.
    void showBpmDialog (bool asked);
    void showEngineHelp();
    void showLargeModel();
    void chooseSample();
    void loadFile (const juce::File& file);
    void saveMidi();
    // --- the save chooser's answer: writes the file, asking first when the forced ".mid" name
    // is another file that already exists (ui/editor/EditorFiles.cpp)
    void saveMidiTo (const juce::File& chosen);
    // ---

    /** One-shot timer that ends the live-resize mode. */
    class SettleTimer : public juce::Timer
    {
    public:
        std::function<void()> onSettled;
        void timerCallback() override;
    };

    /** Keeps the window at its fixed ratio, the width following the dragged edge. */
    class StableConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

    /** Set once the engine dialog has been scheduled in this process; never cleared. */
    static bool helpShown;

    juce::SharedResourcePointer<vd::LargeDownload> largeDownload;
    juce::SharedResourcePointer<vd::EngineSetup> engineSetup;
    VardelloProcessor& processorRef;
    CrtScreen screen;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> tempoWindow;
    SettleTimer settleTimer;
    bool constructing = true;
    StableConstrainer constrainer;

private:
    void timerCallback() override;
    void checkInstall();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VardelloEditor)
};
