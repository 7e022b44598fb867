/*
 * Draws the egg back to front into a small pixel grid, where later parts overwrite earlier ones,
 * so the call order in paintEgg decides what covers what. The parts write through set and span,
 * which clip at the grid's edge; rows count downwards and columns from the body's centre. Nothing
 * is kept between frames: equal arguments give equal pixels. A big head grows upwards by two rows,
 * and hats follow it by a lift of 2.
 */
#include "mascot/Egg2D.h"

#include <algorithm>
#include <cmath>

namespace vd::mascot
{
namespace
{
using namespace eggColour;

constexpr double headWidth[] { 0.55, 0.78, 0.9, 0.96, 1.0, 1.0, 0.98, 0.94, 0.86, 0.74, 0.6 };
constexpr int capTable[] { 4, 7, 8, 9, 10, 10 };
constexpr int skaterTable[] { 6, 10, 13, 15, 16, 16 };
constexpr int cozyTable[] { 7, 11, 14, 16, 17, 17, 18, 18 };
constexpr int chevron[][2] { { 0, -1 }, { 1, 0 }, { 2, 1 }, { 1, 2 }, { 0, 3 } };
constexpr int petals[][2] { { 0, -2 }, { -2, 0 }, { 2, 0 }, { 0, 2 }, { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };

// Floors before the cast, so -0.5 becomes -1 and counts as odd; the comparison is with 0 because
// the remainder of a negative odd number is -1, not 1.
bool odd (double v) { return ((long long) std::floor (v)) % 2 != 0; }

void body (EggArt& art)
{
    for (int k = 0; k < 12; ++k)
    {
        const double hw = 7.0 + 0.5 * std::min (k, 3);
        for (int col = -(int) hw; col <= (int) hw; ++col)
        {
            const auto colour = std::abs (col) > hw - 1.0 ? skinOutline : (col > hw - 3.0 ? skinShade : skinLight);
            art.set (col, 37 + k, colour);
        }
    }
}

// Covers rows 36 to 52. The head is painted later and reaches down to row 39, so the jagged rim
// shows only where it extends beyond the head's sides.
void lowerShell (EggArt& art)
{
    for (int r = -1; r <= 15; ++r)
    {
        const double u = (r - 2) / 13.6;
        // Straight sides down to r = 2, then a quarter ellipse: r = 15 gives u of about 0.956 and
        // a half-width of 4.
        const int hw = r <= 2 ? 15 : nearest (15.0 * std::sqrt (std::max (0.0, 1.0 - u * u)));
        for (int col = -hw; col <= hw; ++col)
        {
            // Adding 40 keeps the left operand of % positive for columns down to -15, so the tooth
            // pattern runs on evenly across the centre.
            const int tooth = (col + 40) % 6;
            if ((r <= 0 && tooth < 3) || (r == 1 && tooth >= 3))
                continue;
            // The first matching rule wins, so speckles appear only where outline, highlight and
            // shade have not claimed the pixel.
            std::uint32_t colour = shell;
            if (r == 15 || std::abs (col) == hw)
                colour = shellOutline;
            else if (r < 11 && col < 4 - hw)
                colour = shellHighlight;
            else if (col > hw - 5)
                colour = shellShade;
            else if ((((r % 5) + 5) % 5 == 2 && (col + 2) % 8 == 0) || (((r % 5) + 5) % 5 == 4 && (col + 6) % 8 == 0))
                colour = speckle;
            art.set (col, 37 + r, colour);
        }
    }
}

void feet (EggArt& art, const EggSt& pose, double t)
{
    for (int s : { -1, 1 })
    {
        // The parity of 10t changes every 0.1 of t, so exactly one foot is up at any moment of a
        // walk; arms uses the same test, which raises the arm on the side of the lifted foot.
        const bool lifted = pose.walk != 0 && (s < 0 ? odd (10.0 * t) : ! odd (10.0 * t));
        for (int i = 3; i <= 7; ++i)
            for (int row : { 52, 53 })
                art.set (i * s, row - (lifted ? 1 : 0), skinOutline);
    }
}

void head (EggArt& art, const EggSt& pose)
{
    // Both sizes end at row 39, so the join with the body stays put. H must not exceed 36, the
    // size of spans.
    const int H = pose.big ? 36 : 34, first = pose.big ? 4 : 6;
    const double scale = pose.big ? 20.0 : 18.0;
    std::array<std::pair<int, int>, 36> spans {};
    for (int k = 0; k < H; ++k)
    {
        const double m = (double) k / H * 10.0;
        const int i = std::min ((int) std::floor (m), 9);
        // For H = 34, k = 1 gives m of about 0.29, a blend of 0.55 and 0.78 near 0.62 and, times
        // 18, a half-width of 11. As k stays below H, m stays below 10 and i + 1 within the table.
        const double q = (headWidth[i] * (1.0 - (m - i)) + headWidth[i + 1] * (m - i)) * scale;
        spans[(size_t) k] = { nearest (-q), nearest (q) };
    }
    // Rows beyond the head count as outside, which turns the whole bottom row into outline and
    // keeps the lookups above and below within spans.
    auto inside = [&] (int k, int col) {
        return k >= 0 && k < H && col >= spans[(size_t) k].first && col <= spans[(size_t) k].second;
    };
    for (int k = 0; k < H; ++k)
    {
        const auto [from, to] = spans[(size_t) k];
        const double half = (to - from) / 4.0;
        for (int col = from; col <= to; ++col)
        {
            const bool edge = k == 0 || ! inside (k - 1, col) || ! inside (k + 1, col) || col == from || col == to;
            art.set (col, first + k, edge ? skinOutline : (col > half ? skinShade : skinLight));
        }
    }
}

/** A shaped hat: rows of half-widths from a first row around a centre column; outline on the first row
    and the edges, the rest coloured by `fillOf (row index, column offset, half-width)`. Only the pixels
    for which `keep (row index, column)` holds are drawn, edges included. */
template <typename Fill, typename Keep>
void hat (EggArt& art, const int* widths, int rows, int firstRow, int centre, std::uint32_t outline, Fill fillOf, Keep keep)
{
    for (int k = 0; k < rows; ++k)
    {
        const int hw = widths[k];
        for (int d = -hw; d <= hw; ++d)
        {
            if (! keep (k, centre + d))
                continue;
            // The first row and both ends never reach fillOf; a fill of 0 leaves the pixel below
            // as it was.
            const auto colour = (k == 0 || std::abs (d) == hw) ? outline : fillOf (k, d, hw);
            if (colour != 0)
                art.set (centre + d, firstRow + k, colour);
        }
    }
}

void shellCap (EggArt& art, int lift)
{
    // The last row is a zigzag edge: two columns drawn, two left out.
    const auto zigzag = [] (int k, int column) { return k != 5 || (column + 40) % 4 >= 2; };
    hat (art, capTable, 6, 2 - lift, 2, shellOutline, [] (int k, int d, int hw) -> std::uint32_t {
        if ((k == 2 && (d == 4 || d == 5)) || (k == 3 && (d == -3 || d == -2)))
            return speckle;
        return d > hw - 3 ? shellShade : shell;
    }, zigzag);
}

void eye (EggArt& art, int centre, int side, const EggSt& pose, double t)
{
    // Tested first, so a straining eye never blinks. The happy face and the blink share one closed
    // arc, the blink lasting the first 0.15 of every 4 units of t.
    if (pose.mood == moodStrain)
    {
        // side mirrors the chevron so that both tips point outwards: px = 2 lands on column 8 for
        // the right eye and -8 for the left.
        for (auto [px, py] : chevron)
            art.set (centre + (px - 1) * side, 19 + py, ink);
        return;
    }
    if (pose.mood == moodHappy || std::fmod (t, 4.0) < 0.15)
    {
        art.span (centre - 2, centre + 2, 19, ink);
        art.set (centre - 3, 20, ink);
        art.set (centre + 3, 20, ink);
        return;
    }
    for (int row = 18; row <= 22; ++row)
    {
        const int w = (row == 18 || row == 22) ? 2 : 3;
        art.span (centre - w, centre + w, row, 0xffffffffu);
    }
    // The pupil is not clipped to the white, which reaches 3 columns each way: a look from -2 to 2
    // keeps it inside.
    const int p = centre + pose.look;
    for (int row = 19; row <= 21; ++row)
        art.span (p - 1, p + 1, row, ink);
    art.set (p - 1, 19, 0xffffffffu);
}

void blushPatches (EggArt& art, const EggSt& pose)
{
    const int w = pose.cheek ? 4 : 3;
    for (int row : { 26, 27 })
    {
        art.span (10, 9 + w, row, blush);
        art.span (-9 - w, -10, row, blush);
    }
}

void mouth (EggArt& art, const EggSt& pose)
{
    const int hw = pose.cheek ? 5 : 4, n = std::clamp (pose.open, 0, 3);
    if (n == 0)
    {
        art.span (-hw, hw, 28, lips);
        art.span (-hw, hw, 29, lipShadow);
        art.set (-hw, 29, lips);
        art.set (hw, 29, lips);
        return;
    }
    art.span (-hw + 2, hw - 2, 28, lips);
    art.span (-hw + 2, hw - 2, 28 + n + 1, lipShadow);
    // With n = 2 and hw = 4, rows 29 and 30 are the inside, the teeth take columns -3, -1, 1 and 3
    // of row 29, the tongue lies on row 30 and the lower lip on row 31.
    for (int i = 0; i < n; ++i)
    {
        const int row = 29 + i;
        art.span (-hw + 1, hw - 1, row, mouthInside);
        art.set (-hw, row, lips);
        art.set (hw, row, lips);
        if (i == n - 1 && n >= 2)
            art.span (-hw + 2, hw - 2, row, tongue);
        if (i == 0)
            for (int col = -hw + 1; col <= hw - 1; col += 2)
                art.set (col, row, teeth);
    }
}

/** A pair of lens shapes 8 wide on rows 17 to 21 at c - 7 and c + 7 (columns -11..-4 and their mirror
    4..11), with the 7-pixel bridge on row 19 between them. `lens (side, dx, dy)` gives the colour at a
    lens pixel (dx 0..7 from its left, dy 0..4 from row 17), 0 none. */
template <typename Lens>
void eyewear (EggArt& art, std::uint32_t bridge, Lens lens)
{
    art.span (-3, 3, 19, bridge);
    for (int side : { -1, 1 })
    {
        // dx runs left to right in both lenses, so a highlight sits on the same side of each; only
        // the side argument can make the two differ.
        const int left = side < 0 ? -11 : 4;
        for (int dy = 0; dy < 5; ++dy)
            for (int dx = 0; dx < 8; ++dx)
                if (auto c = lens (side, dx, dy))
                    art.set (left + dx, 17 + dy, c);
    }
}

void sunglassesPair (EggArt& art)
{
    eyewear (art, sunglasses, [] (int, int dx, int dy) -> std::uint32_t {
        if ((dy == 0 || dy == 4) && (dx == 0 || dx == 7))
            return 0;
        if (dy == 1 && (dx == 1 || dx == 2))
            return sunglassesLight;
        return sunglasses;
    });
}

void outfit (EggArt& art, const EggSt& pose, int look)
{
    // Hats and the flower rise with the big head; eyewear does not, since eye draws on fixed rows.
    const int lift = pose.big ? 2 : 0;
    const auto whole = [] (int, int) { return true; };
    switch (look)
    {
        case shades: sunglassesPair (art); break;
        case intello:
            eyewear (art, 0xffffc83au, [] (int, int dx, int dy) -> std::uint32_t {
                if ((dy == 0 || dy == 4) && (dx == 0 || dx == 7))
                    return 0;
                return (dy == 0 || dy == 4 || dx == 0 || dx == 7) ? 0xffffc83au : 0;
            });
            break;
        case lover:
        {
            static const char* heartRows[] { ".##..##.", "########", "#o######", ".######.", "...##..." };
            eyewear (art, 0xffff3a8au, [] (int, int dx, int dy) -> std::uint32_t {
                const char c = heartRows[dy][dx];
                return c == '#' ? 0xffff3a8au : (c == 'o' ? 0xffffa0c8u : 0u);
            });
            break;
        }
        case cyber:  // a band 15 long over both eyes: a frame round a light strip
            for (int row = 17; row <= 21; ++row)
                art.span (-7, 7, row, 0xff0a6a8au);
            for (int row = 18; row <= 20; ++row)
                for (int col = -6; col <= 6; ++col)
                    art.set (col, row, (col + 6) % 9 == 0 ? 0xffffffffu : 0xff3ae8ffu);
            break;
        case glasses3d:
            eyewear (art, 0xfff4f0e8u, [] (int side, int dx, int dy) -> std::uint32_t {
                if (dy == 0 || dy == 4 || dx == 0 || dx == 7)
                    return 0xfff4f0e8u;
                return side < 0 ? 0xffff3a3au : 0xff3a8affu;
            });
            break;
        case popStar:
        {
            static const char* starRows[] { "...#....", "..###...", "#######.", ".#o###..", ".##.##.." };
            eyewear (art, 0xffffd23au, [] (int, int dx, int dy) -> std::uint32_t {
                const char c = starRows[dy][dx];
                return c == '#' ? 0xffffd23au : (c == 'o' ? 0xfffff7a0u : 0u);
            });
            break;
        }
        case vacances:
        {
            sunglassesPair (art);
            const int row = 11 - lift;
            for (auto [dx, dy] : petals)
                art.set (-15 + dx, row + dy, 0xffff3a6au);
            art.set (-15, row, 0xffffe83au);
            break;
        }
        case skater:
            sunglassesPair (art);
            hat (art, skaterTable, 6, 3 - lift, 0, 0xff0a1c5au, [] (int, int d, int hw) -> std::uint32_t {
                return d > hw - 4 ? 0xff1d47b0u : 0xff3a7bffu;
            }, whole);
            art.set (0, 4 - lift, 0xffffffffu);
            art.set (0, 5 - lift, 0xffffffffu);
            art.span (10, 24, 8 - lift, 0xff1d47b0u);
            art.span (10, 24, 9 - lift, 0xff0a1c5au);
            break;
        case cozy:
            hat (art, cozyTable, 8, 3 - lift, 0, 0xff6a0a1au, [] (int k, int d, int hw) -> std::uint32_t {
                if (k >= 6)
                    return (d + 40) % 2 == 0 ? 0xffff3a6au : 0xffd8204au;
                return d > hw - 4 ? 0xffd8204au : 0xffff6a8au;
            }, whole);
            // The bobble spans rows -1 to 2, just above the hat; with the lift it starts at row
            // -3, still inside the grid, whose top row is -4.
            for (int row = -1; row <= 2; ++row)
                for (int col = -2; col <= 1; ++col)
                    art.set (col, row - lift, (row == -1 || col == -2) ? 0xffffa0e0u : 0xffff4fb8u);
            break;
        default: break;
    }
}

void arms (EggArt& art, const EggSt& pose, double t)
{
    if (pose.hold)
    {
        const int h = *pose.hold;
        if (! pose.holding)
            for (int j = -7; j <= 7; ++j)
            {
                // The bar grows both ways from row h: hh runs from 0 to 2, so each column is 1 to
                // 5 pixels high, and adding 6t to the phase makes the wave travel.
                const int hh = nearest (2.4 * std::abs (std::sin (1.1 * j + 6.0 * t)));
                for (int row = h - hh; row <= h + hh; ++row)
                    art.set (j, row, wave);
            }
        for (int s : { -1, 1 })
            for (int row = h - 2; row <= h + 1; ++row)
            {
                for (int col = 8; col <= 10; ++col)
                    art.set (col * s, row, skinLight);
                art.set (11 * s, row, skinOutline);
            }
        return;
    }
    for (int s : { -1, 1 })
    {
        int swing = 0;
        if (pose.walk != 0)
            swing = (odd (10.0 * t) ? 1 : -1) * s;
        for (int row = 43; row <= 45; ++row)
        {
            art.set (13 * s, row + swing, skinLight);
            art.set (14 * s, row + swing, skinLight);
            art.set (15 * s, row + swing, skinOutline);
        }
    }
}
} // namespace

int walkBob (const EggSt& pose, double t)
{
    return pose.walk != 0 ? nearest (-1.5 * std::abs (std::sin (10.0 * t))) : 0;
}

void paintEgg (EggArt& art, const EggSt& pose, int look, double t)
{
    // set can only overwrite, so without this clear the pixels of an earlier pose would stay
    // visible.
    art.px.fill (0);
    body (art);
    lowerShell (art);
    feet (art, pose, t);
    head (art, pose);
    // Both hats begin one row below the cap's first row, so a cap painted under them would stick
    // out on top.
    const bool ownHat = look == skater || look == cozy;
    if (! ownHat)
        shellCap (art, pose.big ? 2 : 0);
    eye (art, -7, -1, pose, t);
    eye (art, 7, 1, pose, t);
    blushPatches (art, pose);
    mouth (art, pose);
    // Comes after eye so that glasses cover the eyes; a lens colour of 0 lets them show through.
    outfit (art, pose, look);
    arms (art, pose, t);
}
} // namespace vd::mascot
