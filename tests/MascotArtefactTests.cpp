/*
 * Puts the screen into a series of fixed states, draws one frame for each and lays the frames out
 * as a grid in one PNG per test. Each frame is cropped and copied into a SceneSheet straight after
 * renderNow, and write is called once at the end. The checks cover only that the file can be
 * written and read back at the right width, so a wrong picture does not fail a test.
 */
#include <gtest/gtest.h>

#include "tests/ChromeTestHelpers.h"
#include "tests/TestHelpers.h"
#include "tests/PngFiles.h"

// Renders frames of the mascot's scene into PNG sheets in the build folder (artefacts/mascot-*.png)
// so the staging and the outfits can be looked at; checks the files are written and readable.
namespace
{
vd::Note note (int pitch, double start, const char* inst)
{
    vd::Note n;
    n.pitch = pitch;
    n.start = start;
    n.end = start + 0.3;
    n.inst = inst;
    return n;
}

// The cell size comes from the first panel, so the panels of one sheet must share one canvas
// density.
struct SceneSheet
{
    int columns;
    std::vector<juce::Image> panels;

    void add (const px::Canvas& c)
    {
        // The crop is given in canvas units and scaled to pixels: density 2 gives 612 by 260. A
        // clipped image shares its pixels with the source, so without the copy later drawing could
        // change panels already taken.
        const int d = c.density;
        panels.push_back (c.image.getClippedImage ({ 7 * d, 23 * d, 306 * d, 130 * d }).createCopy());
    }

    void write (const juce::String& name) const
    {
        ASSERT_FALSE (panels.empty());
        const int w = panels[0].getWidth(), h = panels[0].getHeight();
        // Rounds up, so 19 panels in 4 columns take 5 rows and leave one cell black.
        const int rows = ((int) panels.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::ARGB, columns * (w + 4), rows * (h + 4), true);
        {
            // The block ends the drawing context before the sheet is written.
            juce::Graphics g (sheet);
            g.fillAll (juce::Colours::black);
            for (size_t i = 0; i < panels.size(); ++i)
                g.drawImageAt (panels[i], (int) (i % (size_t) columns) * (w + 4), (int) (i / (size_t) columns) * (h + 4));
        }
        const auto out = vdtest::artefactFile (name);
        ASSERT_TRUE (vdtest::writePng (sheet, out));
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (out).getWidth(), sheet.getWidth());
    }
};
} // namespace

TEST (MascotArtefacts, EveryScenarioAtItsStretchesIntoAPng)
{
    // Declared before the screen, so the variable is set while the screen is built and until it is
    // destroyed.
    vdtest::ScopedEnv snap ("VD_SNAP_ICON", juce::String ("1"));
    vdtest::ChromeScreen s;
    s.loadSample ("/music/Funky Loop 120.wav");
    s.p.notes = { note (60, 0.5, "acoustic_piano"), note (64, 1.5, "acoustic_piano"), note (40, 2.0, "bass"),
                  note (38, 3.0, "drums"),          note (72, 5.0, "synth_lead"),     note (67, 7.5, "violin") };
    s.p.version++;
    s.screen.renderNow();

    SceneSheet sheet { 4, {} };
    // Forced times: below 3.2 the clock is t; 3.2..7.2 is the chew; above, T = t - 1.2.
    for (char letter : { 'A', 'B', 'C', 'D', 'E' })
        for (double t : { 0.5, 1.4, 2.2, 2.9, 5.0, 7.7, 8.6, 9.2, 9.6, 10.8, 11.6, 13.5 })
        {
            // Gives texts such as "A:0.5". Twelve times in four columns make three rows for each
            // letter.
            s.screen.force = juce::String::charToString (letter) + ":" + juce::String (t);
            s.screen.renderNow();
            sheet.add (s.screen.canvas);
        }
    sheet.write ("mascot-scenarios.png");
}

TEST (MascotArtefacts, TheTenOutfitsAndTheIdleStatesIntoAPng)
{
    vdtest::ScopedEnv snap ("VD_SNAP_ICON", juce::String ("1"));
    vdtest::ChromeScreen s;
    SceneSheet sheet { 4, {} };
    // The order matters: this frame has to be drawn before loadSample.
    s.screen.renderNow();
    sheet.add (s.screen.canvas);  // no sample
    s.loadSample ("/music/A Very Long Sample Name That Does Not Fit.wav");
    s.screen.renderNow();
    sheet.add (s.screen.canvas);
    s.screen.fileOver = true;
    s.screen.renderNow();
    sheet.add (s.screen.canvas);
    s.screen.fileOver = false;
    for (int look = 0; look < 10; ++look)
    {
        s.screen.setUiInt ("look", look);
        // Runs from 20 to 218 over the ten looks. The target is set to the same place, so no
        // distance is left between the two.
        s.screen.eggX = 20.0 + 22.0 * look;
        s.screen.eggTarget = *s.screen.eggX;
        s.screen.renderNow();
        sheet.add (s.screen.canvas);
    }
    s.screen.setUiInt ("look", 0);
    for (int r = 0; r < 6; ++r)
    {
        s.screen.reaction = r;
        // Set back by 0.3 seconds for each frame, so none shows the first instant of its reaction.
        s.screen.reactionStart = juce::Time::getMillisecondCounterHiRes() / 1000.0 - 0.3;
        s.screen.renderNow();
        sheet.add (s.screen.canvas);
    }
    sheet.write ("mascot-outfits.png");
}
