#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's size rules, kept apart from the editor so they can be checked without a window.
namespace vd::editor
{
inline constexpr double kAspect = 1.6;   // width / height, the width is the master
inline constexpr int kMinWidth = 480;
inline constexpr int kMaxWidth = 1920;
inline constexpr int kMinHeight = 300;
inline constexpr int kMaxHeight = 1200;
inline constexpr int kDefaultWidth = 960;

/** Nearest whole number, ties to the even neighbour (500 / 1.6 = 312.5 gives 312). */
int roundHalfEven (double v);

/** The height that goes with a width at the fixed ratio. */
int heightForWidth (int width, double ratio = kAspect);

/** The width the window opens at: the project's "crtW" (960 when absent), kept within the limits. */
int openingWidth (const juce::var& storedCrtW);

/** Which edges of the window the user is dragging. */
struct DraggedEdges
{
    bool top = false, left = false, bottom = false, right = false;
};

/** The bounds the window may take instead of the proposed ones, for a fixed ratio above 0:
    the width is taken from the height when only the top or bottom edge moves, or when code set
    a new height (more than 1 pixel off) with an unchanged width; the height always follows the
    width; the dragged left or top edge moves so that the opposite edge stays put. */
juce::Rectangle<int> keepRatio (juce::Rectangle<int> proposed, juce::Rectangle<int> previous,
                                DraggedEdges edges, double ratio, int minWidth, int maxWidth);
} // namespace vd::editor
