/*
 * Draws one frame of the button bar straight onto the canvas in logical units. Each block calls
 * pan for its rectangle first and then draws marks and label over it, so the order within a block
 * matters. What is shown follows from the parameters, the phase, the worker view, the processor
 * and the hover and press state. The two knobs also append their areas to hits, which is not
 * cleared here.
 */
#include "ui/screen/CrtScreen.h"

#include <cmath>

#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "ui/pixel/Palette.h"
#include "ui/text/ChromeRules.h"

using namespace vd::palette;
using vd::chrome::nearest;

// The button bar: LOAD, the two model dials, TRANSCRIBE with its pulse and progress, PLAY/STOP,
// the MIX and VOL knobs and DRAG. Every button is 25 units high at y 156.

void CrtScreen::drawButtonBar (double t, const Phase& phase, const vd::crt::WorkerView& workers)
{
    // Widths are rounded up to whole units before centring: a label 13.75 wide counts as 14 and
    // starts 8 units into a 30-unit button.
    auto W = [this] (const juce::String& s) { return (float) std::ceil (canvas.twf (s)); };
    auto centred = [&] (const juce::String& label, float bx, float bw, float y, std::uint32_t colour)
    { canvas.text (label, (float) nearest ((bw - W (label)) / 2) + bx, y, colour, 1); };
    // Gives the normalised 0..1 value, used for knob travel and the play switch, while plain gives
    // the parameter in its own units. A missing parameter reads as 0.
    auto value = [this] (const char* id) { auto* p = param (id); return p != nullptr ? p->getValue() : 0.0f; };
    auto plain = [this] (const char* id) { auto* p = param (id); return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f; };

    // LOAD.
    pan (11, 156, 30, 25, 'r', 1);
    for (float x : { 18.0f, 23.0f, 28.0f, 33.0f })
        canvas.fill (x, 160, 1, 10, P[22]);
    for (float y : { 160.0f, 164.0f, 168.0f })
        canvas.fill (18, y, 16, 1, P[22]);
    centred ("LOAD", 11, 30, 173, P[13]);

    // The two model dials; SMALL shows as MEDIUM.
    const int m = nearest (plain (vd::param::model));
    const int e = m < 2 ? 1 : m;
    // Transcribing outranks eco mode: the chosen dial gets 3.0 even when eco is on. The other dial
    // gets 0.
    const double speed = phase.transcribing ? 3.0 : ecoOn() ? 0.0 : 0.6;
    pan (45, 156, 30, 25, 'b', 2);
    dial (60, 165, 7, t, e == 1, e == 1 ? speed : 0.0);
    centred ("MED", 45, 30, 173, e == 1 ? P[14] : P[15]);
    pan (79, 156, 30, 25, 'b', 3);
    dial (94, 165, 7, t, e == 2, e == 2 ? speed : 0.0);
    centred ("LRG", 79, 30, 173, e == 2 ? P[14] : P[15]);
    if (workers.largeRunning)
    {
        canvas.fill (82, 177, 24, 2, P[20]);
        const int n = nearest (24.0 * workers.largeFraction);
        if (n > 0)
            canvas.fill (82, 177, (float) n, 2, P[17]);
    }

    // TRANSCRIBE.
    pan (113, 156, 60, 25, 'r', 4);
    juce::String label ("TRANSCRIBE");
    if (phase.transcribing)
    {
        canvas.fill (115, 158, 56, 21, P[9]);
        // The phase can still say transcribing when the processor no longer does; the live
        // progress is used while the processor runs, otherwise the phase's own value.
        double q = processor.transcribing ? (double) processor.progress : phase.progress;
        q = std::max (0.0, q);
        canvas.fill (119, 161, 48, 4, 0xff000000u);
        const int columns = nearest (48.0 * q);
        // For progress up to 1 the 48 columns pass through P[35] to P[40], eight to a colour;
        // column 20 gives floor (2.5) = 2 and so P[37].
        for (int c = 0; c < columns; ++c)
            canvas.fill (119.0f + (float) c, 161, 1, 4, P[35 + (int) std::floor ((double) c / 48.0 * 6.0)]);
        label = juce::String (nearest (100.0 * q)) + "%";
    }
    else
    {
        const double p = vd::chrome::transcribePulse (t, ecoOn(), processor.sampleLength >= 1);
        canvas.fill (115, 158, 56, 21, vd::chrome::pulseColour (P[7], P[8], p));
        canvas.fill (140, 161, 6, 1, P[14]);
        canvas.fill (141, 162, 4, 1, P[14]);
        canvas.fill (142, 163, 2, 1, P[14]);
    }
    centred (label, 113, 60, 172, P[13]);

    // PLAY / STOP.
    const bool playing = value (vd::param::play) > 0.5f;
    pan (177, 156, 30, 25, 'r', 5);
    canvas.text (playing ? juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xa0")) : juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb6")),
                 190, 162, P[14], 1);
    centred (playing ? "STOP" : "PLAY", 177, 30, 173, P[13]);

    // MIX, a horizontal knob.
    pan (211, 156, 30, 25, 'b', 0);
    // The last two numbers match the left edge and width of the track drawn below, and 6 is the id
    // that hovered and pressed are compared with, so they have to change together.
    hits.push_back ({ 6, 211, 156, 30, 25, 1, 215, 22 });
    {
        const int n = nearest (22.0 * value (vd::param::mix));
        canvas.fill (215, 162, 22, 4, 0xff000000u);
        if (n >= 1)
            canvas.fill (215, 162, (float) n, 4, P[14]);
        // Starts one unit left of the bar's end, so the handle, two units wide, straddles it.
        canvas.fill (214.0f + (float) n, 160, 2, 8, P[13]);
        // The second condition keeps the value visible during a drag after the pointer has left
        // the knob.
        const bool showValue = hovered == 6 || (pressed == 6 && dragHit >= 0);
        centred (showValue ? vd::chrome::mixLabel (plain (vd::param::mix)) : juce::String ("MIX"), 211, 30, 173,
                 hovered == 6 ? P[14] : P[13]);
    }

    // VOL, a vertical knob.
    pan (245, 156, 30, 25, 'b', 0);
    hits.push_back ({ 7, 245, 156, 30, 25, 2, 159, 16 });
    {
        // Full volume puts the handle at 160 and zero at 176; at 0.5 it is at 168 and the bar from
        // there down is 9 units high.
        const int top = nearest ((1.0 - value (vd::param::volume)) * 16.0) + 160;
        canvas.fill (249, 159, 6, 19, 0xff000000u);
        if (177 - top > 0)
            canvas.fill (250, (float) top, 4, (float) (177 - top), P[14]);
        canvas.fill (248, (float) top, 8, 2, P[13]);
        canvas.text ("VOL", 258, 161, hovered == 7 ? P[14] : P[13], 1);
        canvas.text (juce::String (nearest (plain (vd::param::volume))), 258, 170, P[14], 1);
    }

    // DRAG.
    pan (279, 156, 30, 25, 'r', 8);
    canvas.fill (291, 160, 6, 1, P[14]);
    canvas.fill (292, 161, 4, 1, P[14]);
    canvas.fill (293, 162, 2, 1, P[14]);
    canvas.fill (293, 158, 2, 2, P[14]);
    centred ("DRAG", 279, 30, 173, shaped.empty() ? P[22] : P[13]);
}
