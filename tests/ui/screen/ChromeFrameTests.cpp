#include <gtest/gtest.h>

#include "core/ExactCompare.h"
#include "core/processor/Parameters.h"
#include "tests/ChromeTestHelpers.h"
#include "ui/pixel/Palette.h"

using namespace vd::palette;
using vdtest::bitmapWidth;
using Hit = CrtScreen::Hit;

namespace
{
vd::Note pianoNote (int pitch)
{
    vd::Note n;
    n.pitch = pitch;
    n.start = 0.5;
    n.end = 1.0;
    n.inst = "acoustic_piano";
    return n;
}

/** The hits every frame registers before the scene, with the bitmap font at text scale 1.25:
    "SETTINGS" is 39 wide and "◀ BACK" 29, so the settings button is 49 wide at 264 and the help
    button at 248; the logo box is twf("VARDELLO") + 23 = 38.75 + 23 wide; the chip panel runs from
    71.75 to 245, 173.25 wide, one chip per eighth. */
std::vector<Hit> headerHits()
{
    std::vector<Hit> h { { 18, 7, 7, 61.75f, 13 } };
    const float x0 = 71.75f, cw = 173.25f / 8;
    for (int i = 0; i < 8; ++i)
    {
        float xi = std::floor ((float) i * cw + x0 + 3 + 0.5f);
        h.push_back ({ 100 + i, xi - 2, 8, cw - 1, 11 });
    }
    h.push_back ({ 17, 248, 7, 13, 13 });
    h.push_back ({ 9, 264, 7, 49, 13 });
    return h;
}

std::vector<Hit> buttonHits()
{
    return { { 1, 11, 156, 30, 25 },  { 2, 45, 156, 30, 25 },  { 3, 79, 156, 30, 25 },
             { 4, 113, 156, 60, 25 }, { 5, 177, 156, 30, 25 }, { 6, 211, 156, 30, 25, 1, 215, 22 },
             { 7, 245, 156, 30, 25, 2, 159, 16 }, { 8, 279, 156, 30, 25 } };
}

// Status line: "MED" is 14 wide, so the engine segment starts at 11 + 14 + 9 = 34 and
// "NO ENGINE: CLICK TO INSTALL" (27 characters) is 134 wide; the tempo "--- BPM" (34) follows at 177.
const Hit engineHit { 14, 32, 184, 138, 9 };
const Hit tempoHit { 13, 175, 184, 38, 9 };
const Hit sceneHit { 10, 7, 23, 306, 130 };
const Hit resultHit { 12, 13, 29, 252, 114 };
const Hit eggHit { 11, 141, 93, 38, 60 };  // the egg rests at x 128

std::vector<Hit> join (std::initializer_list<std::vector<Hit>> parts)
{
    std::vector<Hit> all;
    for (auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

void expectHits (const std::vector<Hit>& got, const std::vector<Hit>& expected, const char* state)
{
    ASSERT_EQ (got.size(), expected.size()) << state;
    for (size_t i = 0; i < got.size(); ++i)
    {
        const auto &g = got[i], &e = expected[i];
        EXPECT_EQ (g.type, e.type) << state << " #" << i;
        EXPECT_FLOAT_EQ (g.x, e.x) << state << " type " << e.type;
        EXPECT_FLOAT_EQ (g.y, e.y) << state << " type " << e.type;
        EXPECT_FLOAT_EQ (g.w, e.w) << state << " type " << e.type;
        EXPECT_FLOAT_EQ (g.h, e.h) << state << " type " << e.type;
        EXPECT_EQ (g.kind, e.kind) << state << " type " << e.type;
        EXPECT_FLOAT_EQ (g.at, e.at) << state << " type " << e.type;
        EXPECT_FLOAT_EQ (g.span, e.span) << state << " type " << e.type;
    }
}
} // namespace

TEST (ChromeFrame, HitsInEachState)
{
    {
        vdtest::ChromeScreen s;
        expectHits (s.screen.hits, join ({ headerHits(), { sceneHit, eggHit }, buttonHits(), { engineHit } }), "no sample");
    }
    {
        vdtest::ChromeScreen s;
        s.loadSample();
        s.screen.renderNow();
        expectHits (s.screen.hits, join ({ headerHits(), { sceneHit, eggHit }, buttonHits(), { engineHit, tempoHit } }),
                    "sample loaded");
    }
    {
        // While the mascot clock runs below 10.6 the scene takes no clicks.
        vdtest::ChromeScreen s;
        s.loadSample();
        s.p.transcribing = true;
        s.p.progress = 0.4f;
        s.screen.renderNow();
        ASSERT_TRUE (s.screen.scenario != 0);
        expectHits (s.screen.hits, join ({ headerHits(), buttonHits(), { engineHit, tempoHit } }), "transcribing");
    }
    {
        vdtest::ChromeScreen s;
        s.loadSample();
        s.p.notes = { pianoNote (60), pianoNote (64) };
        s.p.version++;
        s.screen.renderNow();
        ASSERT_FALSE (s.screen.shaped.empty());
        // The restored result shows the scene's end: the egg has walked off to the right and, coming
        // from its idle place at 128, is held no further left than 254 - 60 on its way to 254.
        ASSERT_TRUE (s.screen.eggX.has_value());
        const Hit walkedOff { 11, 7.0f + (float) std::floor (*s.screen.eggX + 0.5) + 6.0f, 93, 38, 60 };
        EXPECT_GE (*s.screen.eggX, 194.0);
        expectHits (s.screen.hits,
                    join ({ headerHits(), { sceneHit, resultHit, walkedOff }, buttonHits(), { engineHit, tempoHit } }),
                    "result shown");
    }
}

TEST (ChromeFrame, BezelBoxesAndBordersInPaletteColours)
{
    vdtest::ChromeScreen s;
    struct Probe
    {
        float x, y;
        std::uint32_t colour;
        const char* what;
    };
    // Half-unit probes sit inside one device pixel at density 2; a border is half a unit thick.
    for (const auto& p : { Probe { 5.5f, 100.5f, P[0], "background" }, Probe { 4.5f, 100.5f, P[1], "grid line" },
                           Probe { 5.5f, 104.5f, P[1], "grid row" }, Probe { 0.5f, 100.5f, 0xff000000u, "outer band" },
                           Probe { 1.5f, 100.5f, P[2], "bezel line" }, Probe { 2.5f, 100.5f, 0xff000000u, "band" },
                           Probe { 3.5f, 100.5f, P[3], "inner bezel" }, Probe { 100.5f, 198.5f, P[2], "bottom bezel" },
                           Probe { 13, 158, P[7], "LOAD face" }, Probe { 11.25f, 156.25f, P[8], "LOAD border" },
                           Probe { 41.5f, 170, P[9], "LOAD shadow" }, Probe { 47, 158, P[4], "MED face" },
                           Probe { 45.25f, 156.25f, P[5], "MED border" }, Probe { 75.5f, 170, P[6], "MED shadow" },
                           Probe { 8.5f, 18.5f, P[10], "logo box face" }, Probe { 7.25f, 7.25f, P[11], "logo box border" },
                           Probe { 8.5f, 190.5f, P[10], "status face" }, Probe { 249, 8.5f, P[7], "help off" },
                           Probe { 100.5f, 22.5f, P[2], "scene frame" }, Probe { 6.5f, 100, P[2], "scene frame left" },
                           Probe { 215.5f, 163, P[14], "MIX fill to the middle" }, Probe { 230, 163, 0xff000000u, "MIX track" },
                           Probe { 226, 161, P[13], "MIX thumb" }, Probe { 252, 176, P[14], "VOL fill" },
                           Probe { 252, 160, 0xff000000u, "VOL track" }, Probe { 294, 158.5f, P[14], "DRAG arrow stem" },
                           Probe { 143, 161.5f, P[14], "TRANSCRIBE arrow" } })
        EXPECT_EQ (s.at (p.x, p.y), p.colour) << p.what;

    // Texts: MED is the shown model, LRG not; VOL's dB value; DRAG has nothing to drag.
    EXPECT_GT (s.count (53, 173, 14, 5, P[14]), 0);
    EXPECT_EQ (s.count (87, 173, 14, 5, P[14]), 0);
    EXPECT_GT (s.count (87, 173, 14, 5, P[15]), 0);
    EXPECT_GT (s.count (258, 170, bitmapWidth (2), 5, P[14]), 0);  // "-6"
    EXPECT_GT (s.count (285, 173, 19, 5, P[22]), 0);
    EXPECT_GT (s.count (11, 186, 14, 5, P[14]), 0);                  // status "MED"
    EXPECT_GT (s.count (34, 186, 134, 5, P[18]), 0);                 // no engine

    // Hover borders, help mode, a file over the screen, LARGE chosen.
    s.screen.hovered = 1;
    s.screen.fileOver = true;
    s.screen.setUiInt ("help", 1);
    s.setValue (vd::param::model, 1.0f);
    s.screen.renderNow();
    EXPECT_EQ (s.at (11.25f, 156.25f), P[13]);
    EXPECT_EQ (s.at (45.25f, 156.25f), P[5]);
    EXPECT_EQ (s.at (100.5f, 22.5f), P[14]);
    EXPECT_EQ (s.at (249, 8.5f), P[42]);
    EXPECT_GT (s.count (248, 11, 13, 5, P[45]), 0);
    EXPECT_GT (s.count (87, 173, 14, 5, P[14]), 0);
    EXPECT_EQ (s.count (53, 173, 14, 5, P[14]), 0);
    EXPECT_GT (s.count (11, 186, 14, 5, P[14]), 0);  // status "LRG"
}

TEST (ChromeFrame, TranscribeFaceProgressAndPulse)
{
    struct Case
    {
        const char* what;
        bool processorRuns;
        const char* force;
        int columns;
    };
    // The processor's 40 % fills nearest(19.2) = 19 columns; a forced chew at 4 s has progress
    // (4 - 3.2) x 0.25 = 0.2, 10 columns.
    for (const auto& c : { Case { "engine at 40 %", true, "", 19 }, Case { "forced chew", false, "B:4", 10 } })
    {
        vdtest::ChromeScreen s;
        s.loadSample();
        s.p.transcribing = c.processorRuns;
        s.p.progress = 0.4f;
        s.screen.force = c.force;
        s.screen.renderNow();
        EXPECT_EQ (s.at (116, 176), P[9]) << c.what;
        for (int m = 0; m < 48; ++m)
        {
            auto expected = m < c.columns ? P[35 + m / 8] : 0xff000000u;
            EXPECT_EQ (s.at (119.5f + (float) m, 163), expected) << c.what << " column " << m;
        }
        EXPECT_EQ (s.count (140, 161, 6, 3, P[14]), 0) << c.what << ": no arrow while transcribing";
    }

    // Eco mode holds the pulse at half way: (176 + 198) / 2 and (20 + 50) / 2 in LAB.
    vdtest::ChromeScreen s;
    vdtest::ScopedEnv eco ("VD_ECO", "1");
    s.loadSample();
    s.screen.renderNow();
    EXPECT_EQ (s.at (116, 176), 0xffbb2323u);
}

TEST (ChromeFrame, FamilyChipsLitAndPresent)
{
    vdtest::ChromeScreen s;
    s.setValue (vd::param::family (2).toRawUTF8(), 1.0f);
    s.loadSample();
    s.p.notes = { pianoNote (60) };
    s.p.version++;
    s.screen.renderNow();
    ASSERT_NE (s.screen.presentFamilies, 0u);
    const auto hits = headerHits();
    for (int i = 0; i < 8; ++i)
    {
        const float xi = hits[(size_t) i + 1].x + 2;
        const bool lit = i == 2, present = (s.screen.presentFamilies >> i & 1u) != 0;
        EXPECT_EQ (s.at (xi - 1.5f, 17.5f), lit ? P[19] : P[4]) << "chip " << i;
        EXPECT_EQ (s.at (xi + 1, 11), present ? FAM[(size_t) i] : P[20]) << "chip " << i;
        EXPECT_EQ (s.count (xi + 6, 16, bitmapWidth (3), 1, P[14]) > 0, lit) << "chip " << i;
        EXPECT_GT (s.count (xi + 6, 10, bitmapWidth (3), 5, (lit || present) ? P[13] : P[21]), 0) << "chip " << i;
    }
}

TEST (ChromeFrame, SampleNameRightAlignedAndCut)
{
    struct Case
    {
        const char* what;
        const char* scale;
        const char* file;
        float left;  // where the name starts; 0 = not drawn
    };
    // At text scale 0.75 the segments end at 221: MED 9, the engine 81, "--- BPM" 21, "0 NOTES" 21 and
    // "LOOK NATURE" 33 wide, each followed by 9. "LOOP" (ceil(15 x 0.75) = 12) ends at 309. The long name
    // keeps 28 characters and ".", ceil(115 x 0.75) = 87 wide. At 1.25 the line is full already.
    for (const auto& c : { Case { "short", "0.75", "/music/Loop.wav", 297 },
                           Case { "long", "0.75", "/music/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD.wav", 222 },
                           Case { "no room", nullptr, "/music/Loop.wav", 0 } })
    {
        vdtest::ChromeScreen s (c.scale);
        s.loadSample (c.file);
        s.screen.renderNow();
        const int inName = s.count (c.left, 186, 309 - c.left, 5, P[16]);
        const int all = s.count (7, 184, 306, 9, P[16]);
        if (vd::exactlyEqual (c.left, 0.0f)) // the table's mark for "not drawn"
            EXPECT_EQ (all, 0) << c.what;
        else
        {
            EXPECT_GT (inName, 0) << c.what;
            EXPECT_EQ (inName, all) << c.what;
            EXPECT_GT (s.count (c.left, 186, 1, 5, P[16]), 0) << c.what << ": starts at its left edge";
        }
    }
}

TEST (ChromeFrame, ToastBoxAndResultHint)
{
    vdtest::ChromeScreen s;
    // "HELLO" is 24 wide: the box is 34 wide at 160 - 17.
    s.screen.toast ("hello", false, 5.0);
    EXPECT_EQ (s.screen.toastText, "HELLO");
    s.screen.renderNow();
    EXPECT_EQ (s.at (143.5f, 48.5f), P[46]);
    EXPECT_EQ (s.at (142.5f, 48.5f), P[2]);  // the scene panel beside it
    EXPECT_GT (s.count (148, 51, 24, 5, 0xff06140au), 0);
    s.screen.toast ("hello", true, 5.0);
    s.screen.renderNow();
    EXPECT_EQ (s.at (143.5f, 48.5f), P[7]);
    EXPECT_GT (s.count (148, 51, 24, 5, P[13]), 0);

    s.screen.toastUntil = 0;
    s.loadSample();
    s.p.notes = { pianoNote (60) };
    s.p.version++;
    s.screen.hovered = 12;
    s.screen.renderNow();
    EXPECT_EQ (s.at (13.25f, 80), P[13]);
    EXPECT_EQ (s.at (264.75f, 80), P[13]);
    EXPECT_GT (s.count (13, 32, 252, 5, P[13]), 0);
}
