/*
 * Covers the tempo question from its texts to its effect on the processor. The first tests call
 * the vd::tempo functions directly: message, start value, buttons, reading of the field, and the
 * grid that an answer produces. The last one drives the same path through the editor's real
 * window, where a button's result number and the typed text end up in p.grid and p.bpmFrom. It
 * clicks real buttons, so it needs a display and has to pump messages until the window is gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ExactCompare.h"
#include "core/processor/PluginProcessor.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TestHelpers.h"
#include "tests/WindowTestHelpers.h"
#include "ui/editor/PluginEditor.h"
#include "ui/text/TempoAnswer.h"

namespace tempo = vd::tempo;

namespace
{
// Steady is false and the bar has 3 beats on purpose: an answer must turn steady on and carry the
// 3 over, and both would go unnoticed with the more usual values.
vd::Grid grid (double bpm, bool found, double downbeat = 0.0)
{
    vd::Grid g;
    g.bpm = bpm;
    g.found = found;
    g.steady = false;
    g.downbeat = downbeat;
    g.beatsPerBar = 3;
    return g;
}

const juce::String tail = "\nIt sets the quantize grid and the tempo of the MIDI file.";
} // namespace

TEST (TempoDialog, MessagesForAskedAndOnDemand)
{
    // The tempo in the text is rounded to one decimal, 97.46 to 97.5.
    EXPECT_EQ (tempo::message (true, 1, 97.46, "loop"),
               "Detected about 97.5 BPM, but not for sure (it may be half or double). What is the tempo of \"loop\"?"
                   + tail);
    EXPECT_EQ (tempo::message (true, 0, 120.0, "loop"), "The tempo of \"loop\" could not be detected. What is it?" + tail);
    struct Case
    {
        int from;
        const char* source;
    };
    // A source number outside 1..3, such as 9, reads as "unknown" just like 0.
    for (const auto& c : { Case { 1, "detected" }, Case { 2, "from its file name" }, Case { 3, "set by hand" },
                           Case { 0, "unknown" }, Case { 9, "unknown" } })
        EXPECT_EQ (tempo::message (false, c.from, 120.0, "drum take"),
                   "Tempo of \"drum take\" (" + juce::String (c.source) + ")." + tail)
            << c.from;
}

TEST (TempoDialog, InitialValueAndItsFormat)
{
    struct Case
    {
        double bpm;
        const char* text;
    };
    // One decimal is the rule, but a second is kept where rounding would make an uneven tempo look
    // whole. 119.83 becomes 119.8, while 119.97 would round to 120.0 and 87.96 to 88.0, so these
    // keep both digits. A truly whole tempo has no decimals.
    for (const auto& c : { Case { 120.0, "120" }, Case { 120.03, "120.03" }, Case { 119.83, "119.8" },
                           Case { 119.97, "119.97" }, Case { 119.9, "119.9" }, Case { 98.5, "98.5" },
                           Case { 87.96, "87.96" }, Case { 140.26, "140.3" } })
        EXPECT_EQ (tempo::formatBpm (c.bpm), juce::String (c.text)) << c.bpm;

    // A found grid wins over the host tempo. Without one the host tempo is offered if it is above
    // zero, and otherwise 120; the grid's own 119.97 is then ignored.
    EXPECT_EQ (tempo::initialText (grid (119.97, true), 128.0), "119.97");
    EXPECT_EQ (tempo::initialText (grid (119.97, false), 128.44), "128.4");
    EXPECT_EQ (tempo::initialText (grid (119.97, false), 0.0), "120");
    EXPECT_EQ (tempo::initialText (grid (119.97, false), -1.0), "120");
}

TEST (TempoDialog, ButtonsDependOnTheGridAndTheHostTempo)
{
    auto all = tempo::buttons (grid (120.0, true), 128.44);
    // Stops here on a wrong count, since the loop below indexes both lists by the same i.
    ASSERT_EQ (all.size(), 5u);
    struct Expect
    {
        const char* label;
        int result;
        bool ret, esc;
    };
    // The result numbers are not positions: the DAW button stands fourth but answers 2. Return and
    // Escape belong to OK and Cancel alone.
    const Expect expected[] = { { "OK", 1, true, false }, { "x2 (240.0)", 3, false, false },
                                { "/2 (60.0)", 4, false, false }, { "DAW tempo (128.4)", 2, false, false },
                                { "Cancel", 0, false, true } };
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ (all[i].label, juce::String (expected[i].label));
        EXPECT_EQ (all[i].result, expected[i].result);
        EXPECT_EQ (all[i].returnKey, expected[i].ret);
        EXPECT_EQ (all[i].escapeKey, expected[i].esc);
    }

    // Doubling and halving need a found grid and the DAW button a host tempo above zero, so only
    // OK and Cancel remain.
    auto bare = tempo::buttons (grid (120.0, false), 0.0);
    ASSERT_EQ (bare.size(), 2u);
    EXPECT_EQ (bare[0].label, "OK");
    EXPECT_EQ (bare[1].label, "Cancel");

    auto hostOnly = tempo::buttons (grid (120.0, false), 90.0);
    ASSERT_EQ (hostOnly.size(), 3u);
    EXPECT_EQ (hostOnly[1].label, "DAW tempo (90.0)");
}

TEST (TempoDialog, FieldReadsCommaAndLeadingNumber)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // A comma counts as the decimal point and reading stops at a second one, so "1.2.3" gives 1.2.
    // The range is not checked at this stage: "12" is read as 12 and refused later by the answer.
    for (const auto& c : { Case { "98,5", 98.5 }, Case { "98.5", 98.5 }, Case { "", 0.0 }, Case { "12", 12.0 },
                           Case { ",5", 0.5 }, Case { "1.2.3", 1.2 }, Case { "120,", 120.0 },
                           // An exponent no int holds overflowed the framework's reader.
                           Case { "1e99999999999", std::numeric_limits<double>::infinity() },
                           Case { "1,5e-99999999999", 0.0 } })
        EXPECT_DOUBLE_EQ (tempo::readField (c.text), c.value) << c.text;
}

TEST (TempoDialog, AnswersAndTheirRange)
{
    const auto g = grid (120.0, true);
    struct Case
    {
        int result;
        double typed, host, current;
        double expected; // 0: no change
    };
    // NaN makes every ordered comparison false, so a test for "below 20 or above 400" alone would
    // let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The range 20..400 includes both ends and holds for the computed tempo, not just the typed
    // one. Doubling 240 gives 480 and is refused, 200 gives 400 and passes; halving 30 gives 15
    // and is refused, 40 gives 20 and passes. Result 2 takes the host tempo, and both 0 and the
    // unknown 7 change nothing.
    for (const auto& c : { Case { 1, 98.5, 0, 120, 98.5 },  Case { 1, 12, 0, 120, 0 },     Case { 1, 0, 0, 120, 0 },
                           Case { 1, 20, 0, 120, 20 },      Case { 1, 400, 0, 120, 400 }, Case { 1, 400.01, 0, 120, 0 },
                           Case { 1, 19.99, 0, 120, 0 },    Case { 1, nan, 0, 120, 0 },    Case { 2, 0, 133.3, 120, 133.3 },
                           Case { 2, 0, 0, 120, 0 },        Case { 3, 0, 0, 240, 0 },      Case { 3, 0, 0, 200, 400 },
                           Case { 4, 0, 0, 30, 0 },         Case { 4, 0, 0, 40, 20 },      Case { 0, 98, 0, 120, 0 },
                           Case { 7, 98, 0, 120, 0 } })
    {
        auto current = g;
        current.bpm = c.current;
        auto out = tempo::answer (c.result, c.typed, c.host, current, 2);
        if (vd::exactlyEqual (c.expected, 0.0)) // the table's mark for "no change"
            EXPECT_FALSE (out.has_value()) << c.result << " " << c.typed;
        else
        {
            ASSERT_TRUE (out.has_value()) << c.result << " " << c.typed;
            EXPECT_DOUBLE_EQ (out->bpm, c.expected);
            EXPECT_TRUE (out->found);
            EXPECT_TRUE (out->steady);
            EXPECT_EQ (out->beatsPerBar, 3);
        }
    }
}

TEST (TempoDialog, DetectedDownbeatKeptOnlyForSmallCorrections)
{
    struct Case
    {
        int bpmFrom;
        double typed;
        double downbeat;
    };
    // The downbeat of 0.37 survives only if the old tempo was detected (source 1) and the new one
    // lies within 0.5 of it, ends included. 120.5 keeps it and 120.6 resets it to 0; from source 2
    // even 120.2 resets it.
    for (const auto& c : { Case { 1, 120.5, 0.37 }, Case { 1, 119.5, 0.37 }, Case { 1, 120.0, 0.37 },
                           Case { 1, 120.6, 0.0 }, Case { 1, 60.0, 0.0 }, Case { 2, 120.2, 0.0 },
                           Case { 3, 120.0, 0.0 }, Case { 0, 120.0, 0.0 } })
    {
        auto out = tempo::answer (1, c.typed, 0.0, grid (120.0, true, 0.37), c.bpmFrom);
        ASSERT_TRUE (out.has_value());
        EXPECT_DOUBLE_EQ (out->downbeat, c.downbeat) << c.bpmFrom << " " << c.typed;
    }
}

//==================================================================================================
namespace
{
// Looks at direct children only and returns the first exact match, or null. The window owns the
// button, so the pointer must not be used after the window closes.
juce::Button* buttonLabelled (juce::Component& window, const juce::String& label)
{
    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == label)
            return b;
    return nullptr;
}
} // namespace

TEST (TempoDialog, WindowOpensOnlyWithASampleAndAnswersOnce)
{
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display (scripts/test.sh gives one)";
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    VardelloEditor editor (p);

    editor.showBpmDialog (true);
    EXPECT_EQ (editor.tempoWindow, nullptr); // no sample loaded
    editor.showBpmDialog (false);
    EXPECT_EQ (editor.tempoWindow, nullptr);

    p.sampleRate = 44100.0;
    p.sampleLength = 44100;
    p.samplePath = "/music/groove 98bpm.wav";
    // The downbeat is not zero so that its reset after the answer can be seen. The tempo of 97
    // also gives the labels checked below, 194.0 and 48.5.
    p.grid = grid (97.0, true, 0.25);
    p.bpmFrom = 1;
    p.askTempo = true;
    editor.showBpmDialog (true);
    ASSERT_NE (editor.tempoWindow, nullptr);
    auto* window = editor.tempoWindow.get();
    EXPECT_EQ (window->getName(), "Tempo (BPM)");
    EXPECT_EQ (window->getTextEditorContents ("bpm"), "97");
    auto* field = window->getTextEditor ("bpm");
    ASSERT_NE (field, nullptr);
    EXPECT_NE (buttonLabelled (*window, "x2 (194.0)"), nullptr);
    EXPECT_NE (buttonLabelled (*window, "/2 (48.5)"), nullptr);
    EXPECT_EQ (buttonLabelled (*window, "DAW tempo (0.0)"), nullptr);

    // A second question while one is open is dropped.
    editor.showBpmDialog (false);
    EXPECT_EQ (editor.tempoWindow.get(), window);

    // The field keeps only digits, "." and ",", at most 6 of them.
    field->setText ({});
    // Inserted at the caret because that passes through the field's input filter, which setText
    // does not.
    field->insertTextAtCaret ("9a8,5x");
    EXPECT_EQ (field->getText(), "98,5");
    field->setText ({});
    field->insertTextAtCaret ("1234567");
    EXPECT_EQ (field->getText(), "123456");
    field->setText ("98,5");

    auto* ok = buttonLabelled (*window, "OK");
    ASSERT_NE (ok, nullptr);
    // The click is delivered later as a message, so nothing has changed yet when this returns.
    ok->triggerClick();
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return editor.tempoWindow == nullptr; }, 5000));
    // Let the modal manager finish with the deleted window.
    vdtest::runATurn();
    EXPECT_DOUBLE_EQ (p.grid.bpm, 98.5);
    EXPECT_DOUBLE_EQ (p.grid.downbeat, 0.0); // a change of more than 0.5 from a detected tempo
    EXPECT_TRUE (p.grid.found);
    EXPECT_TRUE (p.grid.steady);
    EXPECT_EQ (p.bpmFrom, 3);
    EXPECT_FALSE (p.askTempo);

    // Out of range: the window closes, the tempo stays.
    editor.showBpmDialog (false);
    ASSERT_NE (editor.tempoWindow, nullptr);
    // The field and buttons are looked up again, as the pointers from the first window died with
    // it. 12 lies below the lowest accepted tempo of 20.
    editor.tempoWindow->getTextEditor ("bpm")->setText ("12");
    buttonLabelled (*editor.tempoWindow, "OK")->triggerClick();
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return editor.tempoWindow == nullptr; }, 5000));
    vdtest::runATurn();
    EXPECT_DOUBLE_EQ (p.grid.bpm, 98.5);

    // The host tempo shown at opening is the one used.
    p.hostBpm = 133.26;
    editor.showBpmDialog (false);
    ASSERT_NE (editor.tempoWindow, nullptr);
    // Changed while the window is open, so an answer that read the host tempo anew would give 90.
    p.hostBpm = 90.0;
    auto* daw = buttonLabelled (*editor.tempoWindow, "DAW tempo (133.3)");
    ASSERT_NE (daw, nullptr);
    daw->triggerClick();
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return editor.tempoWindow == nullptr; }, 5000));
    vdtest::runATurn();
    // The label shows 133.3, but the unrounded tempo is stored.
    EXPECT_DOUBLE_EQ (p.grid.bpm, 133.26);
}
