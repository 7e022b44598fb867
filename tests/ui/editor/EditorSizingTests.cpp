/*
 * Checks the arithmetic that holds the editor window at 16:10 between 480 and 1920 pixels wide. A
 * saved width is clamped and gives the height, while a resize goes through keepRatio(), which
 * picks the side to follow from the dragged edges. Both round halves to even, so a width of 500
 * gives 312 in either path.
 */
#include <gtest/gtest.h>

#include "ui/editor/EditorSizing.h"

using namespace vd::editor;

TEST (EditorSizing, OpeningSizeFromSavedWidth)
{
    struct Case
    {
        juce::var crtW;
        int width, height;
    };
    // An empty value opens at 960, numbers outside the range are clamped, and a width saved as
    // text is read as a number.
    for (const auto& c : { Case { juce::var(), 960, 600 }, Case { 300, 480, 300 }, Case { 5000, 1920, 1200 },
                           Case { 500, 500, 312 }, Case { 1000, 1000, 625 }, Case { "1200", 1200, 750 } })
    {
        int w = openingWidth (c.crtW);
        EXPECT_EQ (w, c.width) << c.crtW.toString();
        EXPECT_EQ (heightForWidth (w), c.height) << c.crtW.toString();
    }
}

TEST (EditorSizing, RoundsHalvesToEven)
{
    // Rounding halves up would give 313 for the first; 313.5 goes up because 314 is even.
    EXPECT_EQ (roundHalfEven (312.5), 312);
    EXPECT_EQ (roundHalfEven (313.5), 314);
    EXPECT_EQ (roundHalfEven (312.49), 312);
    EXPECT_EQ (roundHalfEven (312.51), 313);
}

TEST (EditorSizing, ConstrainerKeepsTheRatio)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> proposed, previous;
        DraggedEdges edges;
        juce::Rectangle<int> expected;
    };
    const juce::Rectangle<int> was { 0, 0, 960, 600 };
    // The flags stand in the order top, left, bottom, right.
    DraggedEdges corner { false, false, true, true };
    DraggedEdges bottom { false, false, true, false };
    DraggedEdges top { true, false, false, false };
    DraggedEdges left { false, true, false, false };
    DraggedEdges none;

    // With no edge dragged, the side that changed leads: height 650 gives width 1040, but a height
    // only 1 pixel off counts as rounding and the width stays. The edge opposite the dragged one
    // stays put even when clamped: a top drag ending at 550 asks for 400 by 250, becomes 480 by
    // 300, and so starts at 250.
    const Case cases[] = {
        { "corner: height follows width", { 0, 0, 1000, 700 }, was, corner, { 0, 0, 1000, 625 } },
        { "bottom edge: width from height", { 0, 0, 960, 700 }, was, bottom, { 0, 0, 1120, 700 } },
        { "host sets a new height", { 0, 0, 960, 650 }, was, none, { 0, 0, 1040, 650 } },
        { "host height 1 pixel off", { 0, 0, 960, 601 }, was, none, { 0, 0, 960, 600 } },
        { "host sets a new width", { 0, 0, 1200, 600 }, was, none, { 0, 0, 1200, 750 } },
        { "never narrower than 480", { 0, 0, 300, 200 }, was, corner, { 0, 0, 480, 300 } },
        { "never wider than 1920", { 0, 0, 3000, 1900 }, was, corner, { 0, 0, 1920, 1200 } },
        { "left edge keeps the right edge", { 600, 0, 400, 300 }, was, left, { 520, 0, 480, 300 } },
        { "top edge keeps the bottom edge", { 0, 100, 960, 500 }, was, top, { 0, 100, 800, 500 } },
        { "top edge clamped", { 0, 300, 400, 250 }, was, top, { 0, 250, 480, 300 } },
        { "half pixel rounds to even", { 0, 0, 500, 400 }, was, corner, { 0, 0, 500, 312 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (keepRatio (c.proposed, c.previous, c.edges, kAspect, kMinWidth, kMaxWidth), c.expected) << c.what;
}
