/*
 * Builds the vector outlines of a few symbols as JUCE paths: symbolPath picks the shape by code
 * point, and its two helpers scale fractions of the size L around the centre.
 */
#include "ui/pixel/PixelSymbols.h"

namespace px
{
namespace
{
    void addArrow (juce::Path& p, juce::Point<float> from, juce::Point<float> to, float L)
    {
        // The shaft stays at least one device pixel thick at small L; the head is 0.7 L wide and
        // takes half the arrow's length.
        p.addArrow ({ from, to }, juce::jmax (1.0f, 0.16f * L), 0.7f * L, L / 2.0f);
    }

    void addTriangleAround (juce::Path& p, float cx, float cy, float L, float ax, float ay, float bx, float by,
                            float tx, float ty)
    {
        p.addTriangle (cx + ax * L, cy + ay * L, cx + bx * L, cy + by * L, cx + tx * L, cy + ty * L);
    }
} // namespace

juce::Path symbolPath (juce::juce_wchar code, float cx, float cy, float L)
{
    juce::Path p;
    const float h = L / 2.0f;
    switch (code)
    {
        case 0x2192: addArrow (p, { cx - h, cy }, { cx + h, cy }, L); break;
        case 0x2191: addArrow (p, { cx, cy + h }, { cx, cy - h }, L); break;
        case 0x25A0: p.addRectangle (cx - 0.4f * L, cy - 0.4f * L, 0.8f * L, 0.8f * L); break;
        case 0x25B6: addTriangleAround (p, cx, cy, L, -0.39f, -0.5f, 0.39f, 0.0f, -0.39f, 0.5f); break;
        case 0x25C0: addTriangleAround (p, cx, cy, L, 0.39f, -0.5f, -0.39f, 0.0f, 0.39f, 0.5f); break;
        // Reaches 0.312 L above cy and 0.468 L below it, so at L = 10 it is 7.8 pixels high and
        // sits slightly low.
        case 0x25BC: addTriangleAround (p, cx, cy, L, -0.5f, -0.312f, 0.5f, -0.312f, 0.0f, 0.468f); break;
        default: break;
    }
    return p;
}
} // namespace px
