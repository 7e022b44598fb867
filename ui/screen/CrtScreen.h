#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

#include "core/notes/Notes.h"
#include "mascot/Egg3D.h"
#include "mascot/EggPose.h"
#include "mascot/SceneScript.h"
#include "setup/EngineSetup.h"
#include "setup/LargeDownload.h"
#include "setup/UpdateCheck.h"
#include "ui/pixel/PixelCanvas.h"
#include "ui/screen/CrtFrameChanges.h"
#include "ui/screen/CrtPhase.h"
#include "ui/screen/CrtWorkerView.h"
#include "ui/screen/GlobalPrefs.h"
#include "ui/text/SettingsRows.h"

class VardelloProcessor;
namespace juce
{
class RangedAudioParameter;
}

/** The pixel screen that fills the plug-in window: draws every frame into a 320 x 200 pixel
    canvas, runs the CRT composite and shows the result scaled to the window. Owns the frame loop,
    the clickable areas, the mouse state, the job animation and the mascot's state.
    Message thread only. */
class CrtScreen : public juce::Component,
                  public juce::FileDragAndDropTarget,
                  public juce::SettableTooltipClient,
                  private juce::Timer
{
public:
    using GlobalPrefs = vd::GlobalPrefs;
    using Phase = vd::crt::Phase;

    /** A clickable rectangle registered while drawing (logical units). */
    struct Hit
    {
        int type = 0;
        float x = 0, y = 0, w = 0, h = 0;
        int kind = 0;  // 0 button or panel, 1 horizontal knob, 2 vertical knob, 3 settings row
        float at = 0, span = 0;
    };

    explicit CrtScreen (VardelloProcessor& p);
    ~CrtScreen() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The user is dragging the window edge (true) or the drag has settled (false). */
    void setLiveResize (bool live);

    /** Draws one frame into the canvas and composites it into frameImage. */
    void renderNow();

    // Per-project and machine-wide settings.
    int uiInt (const juce::String& key, int defaultValue) const;
    void setUiInt (const juce::String& key, int value);
    int paletteIndex() const;
    bool want3D() const;
    bool ecoOn() const;
    juce::String engineKey() const;
    // Settings page (CrtSettingsPage.cpp) and the rest of its accessors (CrtUiSettings.cpp).
    void setEco (bool on);
    static const char* rowName (int row);
    void drawSettings (float x, float y, float w, float h);
    void stepRow (int row, int direction);
    void resetRow (int row);
    vd::settings::Values settingsValues() const;
    void applySettingsChange (const vd::settings::Change& change);
    // End of the settings page's block.

    /** Takes the background workers' finished runs and shows them (the frame timer, each tick
        while the screen is showing). */
    void showWorkerOutcomes();

    /** Shows a short message box for some seconds. */
    void toast (const juce::String& text, bool error, double seconds);

    /** Draws everything of a frame that is not the mascot, help box or message box. */
    void drawFrame (double t, const Phase& phase);
    /** Draws the help box of the frame, or nothing. */
    void drawHelp (double now);
    /** The help box and the message box, then the 3D egg's mask without whatever now covers it. */
    void drawOnTop (double now);
    /** The CRT composite of the drawn canvas into frameImage (and the 3D egg's image). */
    void composite (double now);
    // --- help mode (CrtHelpBox.cpp): the box's title, description and hint for a hit id.
    juce::String helpName (int hit) const;
    juce::String tipFor (int hit) const;
    juce::String helpHint (int hit) const;
    // ---

    // --- chrome and input -----------------------------------------------------------------------
    /** A box in a style ('b', 'r', 'y', else 'k'); a type other than 0 registers it as a hit. */
    void pan (float x, float y, float w, float h, char style, int type);
    /** A model dial of radius r whose bright sector turns at `speed` radians per second. */
    void dial (float cx, float cy, float r, double t, bool on, double speed);
    void drawHeader (const Phase& phase, const vd::crt::WorkerView& workers);
    void drawButtonBar (double t, const Phase& phase, const vd::crt::WorkerView& workers);
    void drawStatus (const Phase& phase, const vd::crt::WorkerView& workers);
    // --- the mascot's scene, sprites and egg (mascot/Scene.cpp, SceneSprites.cpp, EggDraw.cpp, EggHandOver.cpp)
    using EggSt = vd::mascot::EggSt;
    /** Stages the mascot on the scene panel; returns where the egg stands. */
    juce::Point<int> drawScene (float x, float y, float w, float h, const Phase& phase, double t);
    /** The egg at (x, y) in the pose: the 3D renderer's image when it has one, else the 2D egg. */
    void drawEgg (double x, double y, const EggSt& pose, double t);
    void poop (double x, juce::uint32 colour);
    void noteSign (float x, float y, juce::uint32 colour);
    void heart (float x, float y, juce::uint32 colour);
    void sampleIcon (double x, double y, double t, double age, double scale, bool showName);
    /** Runs one drawing the staging made (in panel units, canvas origin at the panel). */
    void drawSceneItem (const vd::mascot::Draw& d, double t);
    // ---
    /** The processor's parameter of an id, or null. */
    juce::RangedAudioParameter* param (const juce::String& id) const;
    /** One whole change gesture to a normalised value (limited to 0..1); nothing for an unknown id. */
    void setParam (const juce::String& id, float normalised);
    /** TRANSCRIBE: starts a transcription or cancels the running one. */
    void transcribeClicked();
    // --- result roll and MIDI drag (CrtRollDraw.cpp, CrtDrag.cpp)
    /** Draws the result roll at the canvas offset; `fade` 0..1. Leaves the opacity at 1. */
    void drawRoll (float fade);
    /** Writes the MIDI files of the result and drags them out to the DAW; once per press. */
    void startMidiDrag();
    // ---
    /** Whether the LARGE model's weights are on this machine. */
    bool largeInstalled() const;
    // --- 3D egg hand-over (CrtEgg3D.cpp)
    /** The 3D branch of the egg: when 3D is wanted and the renderer is attached and has not failed,
        hands the pose to `egg3d`, takes its newest frame and draws it with its reference point at
        (x, y). False (nothing drawn: draw the 2D egg) otherwise or while no frame has arrived. */
    bool drawEgg3D (double x, double y, const vd::egg3d::Pose& pose, double t);
    // ---
    // --------------------------------------------------------------------------------------------

    //==============================================================================================
    // Members, in declaration order.
    std::function<void()> onLoad, onSave, onTempo, onEngine, onLarge;
    std::function<void (const juce::File&)> onFile;
    juce::SharedResourcePointer<GlobalPrefs> prefs;
    juce::SharedResourcePointer<vd::UpdateCheck> updateCheck;
    juce::SharedResourcePointer<vd::LargeDownload> largeDownload;
    juce::SharedResourcePointer<vd::EngineSetup> engineSetup;
    VardelloProcessor& processor;
    px::Canvas canvas;
    juce::Image frameImage;
    std::vector<float> glowGrid;
    std::vector<float> glowScratch;
    std::vector<std::uint8_t> glowPixels;
    int glowTick = 0;
    int glowKey = -1;
    // --- what the frame loop keeps so that unchanged rows are not made or shown again (CrtPaint.cpp)
    vd::crt::FrameMemory frameMemory;
    std::vector<vd::crt::RowSpan> frameChanges;          // rows of frameImage changed since the last repaint asked for
    juce::String shownKey;                               // sizes, level and scale the last repaint was asked for
    std::optional<vd::crt::RowSpan> bandShown, eggShown; // the band's and the 3D egg's rows asked for then
    vd::crt::Merge3DMemory merge3dMemory;                // what image3d was last made from
    bool merged3d = false;                               // image3d was made anew since the last repaint asked for
    // ---
    juce::Image crtOverlay;
    juce::String crtKey;
    bool liveResize = false;
    std::vector<Hit> hits;
    int hovered = 0;
    int pressed = 0;
    int dragHit = -1;
    // --- kept with the press: the knob or row under drag and the parameter whose gesture it opened,
    // so the drag and the gesture's end act on it even when the hit list changes meanwhile.
    Hit dragControl;
    juce::RangedAudioParameter* dragParam = nullptr;
    // ---
    juce::Point<float> mousePos;
    bool mouseInside = false;
    bool fileOver = false;
    bool dragStarted = false;
    // Farthest the pointer got from the press, in whole component pixels: tells a click from a drag.
    int pressTravel = 0;
    bool settingsOpen = false;
    int selectedRow = -1;
    float rowDragX = 0.0f, rowDragValue = 0.0f;
    juce::Point<float> pressPos;
    char scenario = 0;
    double jobStart = 0.0;
    double resultAt = -1.0;
    bool instantResult = false;
    double clock = 0.0;
    double lastStep = 0.0;
    double eta = -1.0;
    char lastScenario = 0;
    bool wasTranscribing = false;
    std::optional<double> eggX;
    double eggTarget = 0.0;
    double lastWalkStep = 0.0;
    bool hurry = false;
    int reaction = -1;
    double reactionStart = 0.0;
    int lastReaction = -1;
    juce::String toastText;
    double toastUntil = 0.0;
    bool toastError = false;
    juce::String iconName;
    double iconSince = 0.0;
    /** The idle sample icon is drawn as if shown for 5 s: "VD_SNAP_ICON" not empty, read once per
        process (a test sets it on its own screen, whatever the process read). */
    static bool snapIconWanted();
    bool snapIcon = snapIconWanted();
    double renderTime = 0.0;
    double lastActivity = 0.0;
    double hoverSince = 0.0;
    int fps = 30;
    int seenVersion = -1;
    std::vector<vd::ShapedNote> shaped;
    int rollLo = 48, rollHi = 72;
    std::uint32_t presentFamilies = 0;
    Egg3D egg3d;
    int frame3dW = 0, frame3dH = 0;
    int frame3dNumber = -1;
    std::vector<std::uint8_t> frame3d;
    bool drew3d = false;
    int place3dX = 0, place3dY = 0, place3dW = 0, place3dH = 0;
    std::vector<juce::uint32> maskColours;
    std::vector<std::uint8_t> mask;
    juce::Image image3d;
    float hdScale = 2.0f;
    juce::String force;
    // The engine's files, looked at no more than once a second (the frame loop and the help box ask).
    mutable vd::crt::FilesCheck engineFiles;

private:
    void timerCallback() override;

    // Frame timer (CrtScreen.cpp).
    void adjustFrameRate (double now);

    // Render pass steps (CrtRender.cpp).
    vd::crt::JobState jobState() const;
    void setJobState (const vd::crt::JobState& s);
    void followJob (double now);
    void stepMascotClock (double now);
    void refreshDisplayCopy();
    int frameDensity() const;
    void updateEggAttachment();
    void keepDrawnOverEgg();
    void drawToast();

    // --- input helpers (CrtInput.cpp)
    juce::Point<float> logicalPosition (juce::Point<float> componentPosition) const;
    const Hit* hitAt (juce::Point<float> logical) const;
    void applyKnob (juce::Point<float> logical);
    void endPressGesture();
    void pressButton (int type, juce::Point<float> logical);
    void pressRow (int index, const Hit& hit, juce::Point<float> logical);
    // ---

    // CRT composite (CrtPaint.cpp).
    int crtLevel() const;
    /** Asks for a repaint of what the last frame changed on the window; nothing when nothing did. */
    void repaintChanges();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrtScreen)
};
