/*
 * Drives the settings screen with simulated mouse input and checks which values change. A render
 * fills the screen's hit list, a test looks up the row's clickable area there, and clicks, wheel
 * moves and drags are then placed relative to it. Because the areas come from the last render,
 * settingsOpen must be set and renderNow called before the lookup.
 */
#include <gtest/gtest.h>

#include "tests/ChromeTestHelpers.h"
#include "ui/text/SettingsRows.h"

namespace
{
// Returns a pointer into the screen's own hit list, valid only until that list changes, or null
// when the row has no area.
const CrtScreen::Hit* rowHit (CrtScreen& screen, int row)
{
    for (const auto& h : screen.hits)
        if (h.type == 200 + row)
            return &h;
    return nullptr;
}

// Rows lie 110 / 17, about 6.47 units apart, so row 13 is at roughly 122.6.
float rowY (int row) { return 38.5f + (float) row * 110.0f / 17.0f; }
} // namespace

TEST (SettingsInput, ClicksStepByHalfDoubleClickResetsWheelSteps)
{
    vdtest::ChromeScreen c;
    c.screen.settingsOpen = true;
    c.screen.renderNow();
    const auto* look = rowHit (c.screen, 13);
    ASSERT_NE (look, nullptr);
    const float at = look->at, span = look->span;

    c.click (at + 1, rowY (13)); // the left half: one step back, wrapping
    EXPECT_EQ (c.screen.uiInt ("look", 0), 9);
    EXPECT_EQ (c.screen.selectedRow, 13);
    c.screen.renderNow();
    // Looked up again after the render, because the earlier pointer went into the old hit list.
    look = rowHit (c.screen, 13);
    c.click (look->at + look->span - 1, rowY (13));
    EXPECT_EQ (c.screen.uiInt ("look", 0), 0);
    c.click (190, rowY (13)); // on the name: no step
    EXPECT_EQ (c.screen.uiInt ("look", 0), 0);
    juce::ignoreUnused (at, span);

    c.screen.renderNow();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    c.screen.mouseWheelMove (c.event (250, rowY (1)), wheel);
    EXPECT_EQ (c.screen.uiInt ("pixels", 3), 3); // 2 set by the helper, one step up

    // Starts from 1 so that the reset to 3 cannot be mistaken for a value left over or for a
    // single step up to 2.
    c.screen.setUiInt ("pixels", 1);
    c.press (190, rowY (1));
    c.screen.mouseDoubleClick (c.event (190, rowY (1), false, 2));
    c.release (190, rowY (1));
    EXPECT_EQ (c.screen.uiInt ("pixels", 0), 3);

    int tempoOpened = 0;
    c.screen.onTempo = [&] { ++tempoOpened; };
    c.click (190, rowY (12));
    EXPECT_EQ (tempoOpened, 1);
}

TEST (SettingsInput, ParameterRowDragIsOneGesture)
{
    vdtest::ChromeScreen c;
    c.screen.settingsOpen = true;
    c.setValue ("quantize", 0.5f);
    c.screen.renderNow();
    const auto* row = rowHit (c.screen, 6);
    ASSERT_NE (row, nullptr);
    auto* quantize = c.p.apvts.getParameter ("quantize");
    vdtest::GestureLog log (*quantize);

    const float x = row->at + row->span - 1; // the right half: +5 %
    c.press (x, rowY (6));
    // The press itself makes the step, before any release: 50 becomes 55, and the drag goes on
    // from there.
    EXPECT_NEAR (quantize->convertFrom0to1 (quantize->getValue()), 55.0f, 1e-3);
    c.screen.hits.clear(); // the hit list may change under a drag
    c.drag (x + 1.5f, rowY (6)); // within 2 units: nothing
    EXPECT_NEAR (quantize->getValue(), 0.55f, 1e-4);
    c.drag (x + 12.0f, rowY (6));
    EXPECT_NEAR (quantize->getValue(), 0.65f, 1e-4);
    c.release (x + 12.0f, rowY (6), true);
    EXPECT_EQ (log.countOf ("begin"), 2); // the step's own gesture, then the drag's
    EXPECT_EQ (log.countOf ("end"), 2);
    EXPECT_EQ (c.screen.dragHit, -1);
}
