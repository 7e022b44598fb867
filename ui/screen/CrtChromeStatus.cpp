/*
 * Gathers model, worker, phase and processor state into one StatusInputs record, lets
 * statusSegments turn it into coloured texts, and lays these out from left to right. The running x
 * then tells how much room remains for the sample name.
 */
#include "ui/screen/CrtScreen.h"

#include <cmath>

#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "ui/pixel/Palette.h"
#include "ui/text/ChromeRules.h"

using namespace vd::palette;

// The status line: model, downloads and engine, tempo, note count, outfit, and the sample's name
// right-aligned at its end.

void CrtScreen::drawStatus (const Phase& phase, const vd::crt::WorkerView& workers)
{
    auto W = [this] (const juce::String& s) { return (float) std::ceil (canvas.twf (s)); };
    pan (7, 184, 306, 9, 'k', 0);

    vd::chrome::StatusInputs in;
    auto* model = param (vd::param::model);
    // getValue is normalised to 0..1, so it is converted to the parameter's own range before the
    // comparison with 2.
    in.large = model != nullptr && vd::chrome::nearest (model->convertFrom0to1 (model->getValue())) == 2;
    in.largeRunning = workers.largeRunning;
    in.largeChecking = workers.largeChecking;
    in.largeFraction = workers.largeFraction;
    in.installerRunning = workers.installerRunning;
    in.installerProgress = workers.installerProgress;
    in.installerFailed = workers.installerState == 3;
    in.engineReady = workers.engineReady;
    in.transcribing = phase.transcribing;
    in.title = phase.title;
    in.grid = processor.grid;
    in.sampleLoaded = processor.sampleLength >= 1;
    in.noteCount = (int) shaped.size();
    in.look = uiInt ("look", 0);

    float x = 11;
    for (const auto& s : vd::chrome::statusSegments (in))
    {
        const float w = W (s.text);
        // Type 0 marks plain text without a mouse area. The others reach 2 units past the text on
        // both sides, which with the step of w + 9 leaves 5 units between neighbouring areas.
        if (s.type != 0)
            hits.push_back ({ s.type, x - 2, 184, w + 4, 9 });
        // The test for 0 matters: hovered is 0 when nothing is under the mouse, and plain segments
        // would light up then.
        canvas.text (s.text, x, 186, s.type != 0 && s.type == hovered ? P[13] : s.colour, 1);
        x += w + 9;
    }

    if (in.sampleLoaded)
    {
        // The loop has already added the gap after the last segment, so 309 - x is the room left
        // for the name.
        auto name = vd::chrome::fitName (vd::chrome::sampleTitle (processor.samplePath), 309 - x, W);
        if (name.isNotEmpty())
            canvas.text (name, 309 - W (name), 186, P[16], 1);
    }
}
