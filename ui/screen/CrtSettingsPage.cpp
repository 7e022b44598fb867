/*
 * Drawing the settings page also records its click areas, so what is shown and what can be clicked
 * share the same coordinates. Rows come in two kinds. Parameter rows read and write the
 * processor's parameters directly. The others work on a snapshot from settingsValues(), which
 * rows::step or rows::reset turns into a Change, and applySettingsChange() then writes that to the
 * project's UI values, the preferences or the eco mode.
 */
#include "ui/screen/CrtScreen.h"

#include <cmath>

#include "core/Version.h"
#include "core/processor/PluginProcessor.h"
#include "ui/pixel/Palette.h"
#include "ui/text/SettingsRows.h"

using namespace vd::palette;
namespace rows = vd::settings;

// The settings page: one row per option, drawn over the right part of the scene, and the steps
// and resets its rows make.

namespace
{
/** Sets a parameter's normalised value as one change gesture, so the host records it. */
void setAsGesture (juce::RangedAudioParameter& p, float normalised)
{
    // setValue() by itself tells no listener, so the message has to follow it, and both must sit
    // between begin and end to count as one gesture.
    p.beginChangeGesture();
    p.setValue (normalised);
    p.sendValueChangedMessageToListeners (normalised);
    p.endChangeGesture();
}
} // namespace

const char* CrtScreen::rowName (int row)
{
    // The range is checked before the cast, because a row of -1 would become a huge index as
    // size_t.
    return row >= 0 && row < rows::numRows ? rows::kRowName[(size_t) row] : "";
}

void CrtScreen::drawSettings (float x, float y, float w, float h)
{
    // Widths are rounded up, so text aligned to the right edge at 306 starts on a whole unit.
    auto W = [this] (const juce::String& s) { return std::ceil (canvas.twf (s)); };
    // Line thickness: 1 at density 1, 0.5 at density 2, and no thinner at higher densities.
    const float tl = std::max (0.5f, 1.0f / (float) canvas.density);

    hits.push_back ({ 16, x, y, w, h, 0, 0, 0 });
    pan (x, y, w, h, 'b', 0);

    canvas.fill (179, 25, 130, 10, P[7]);
    canvas.text ("SETTINGS", 182, 28, P[13], 1);
    const juce::String saved = "SAVED WITH YOUR PROJECT";
    // The note is dropped unless more than 6 units stay free after the title: with a title 50
    // wide, the note must be narrower than 68.
    if (W ("SETTINGS") + 182 + 6 + W (saved) < 306)
        canvas.text (saved, 306 - W (saved), 28, P[8], 1);

    const juce::String newer = updateCheck->available().first;
    const auto values = settingsValues();

    auto drawRow = [&] (int row, float ry, const juce::String& name, const juce::String& value, bool clickable,
                        juce::uint32 colour)
    {
        const float vx = 306 - W (value);
        if (clickable)
        {
            // The area starts 2 units above the text and spans 180 to 308, the same rectangle as
            // the highlight below. Its last two numbers pass on where the value starts and how
            // wide it is.
            hits.push_back ({ rows::hitBase + row, 180, ry - 2, 128, rows::rowPitch, 3, vx, W (value) });
            if (selectedRow == row || hovered == rows::hitBase + row)
            {
                canvas.fill (180, ry - 2, 128, rows::rowPitch, P[10]);
                canvas.text (juce::String::fromUTF8 ("\xe2\x96\xb6"), 181, ry, P[14], 1);
            }
        }
        canvas.text (name, 187, ry, P[13], 1);
        if (row == rows::versionRow && newer.isNotEmpty())
        {
            // The badge is 6 wide and ends 3 units left of the value, with the mark centred in it.
            canvas.fill (vx - 9, ry - 1, 6, rows::rowPitch - 1, P[18]);
            canvas.text ("!", vx - 9 + (6 - W ("!")) / 2, ry, P[13], 1);
        }
        canvas.text (value, vx, ry, colour, 1);
    };

    for (int row = 0; row < rows::numRows; ++row)
    {
        juce::String value;
        if (rows::isParameterRow (row))
        {
            // A parameter that is not found leaves the text empty but still draws its row.
            auto* p = processor.apvts.getParameter (rows::kRowParam[(size_t) (row - rows::firstParamRow)]);
            value = rows::withArrows (p != nullptr ? p->getCurrentValueAsText().toUpperCase() : juce::String());
        }
        else if (row == rows::tempoRow)
            value = rows::tempoText (processor.grid.found, processor.grid.bpm);
        else
            value = rows::withArrows (rows::valueText (row, values));
        drawRow (row, 38.5f + (float) row * rows::rowPitch, rowName (row), value, true, P[14]);
    }

    // Half the thickness is subtracted so the line stays centred on the same height at every
    // density.
    canvas.fill (182, 38.5f + 15.0f * rows::rowPitch - tl / 2, 124, tl, P[15]);
    // The version row sits 4 units below the regular spacing, and without a newer version it gets
    // no click area and no highlight.
    drawRow (rows::versionRow, 38.5f + 16.0f * rows::rowPitch + 4.0f, vd::kVersionTitle, rows::versionText (newer),
             newer.isNotEmpty(), newer.isNotEmpty() ? P[14] : P[15]);
}

vd::settings::Values CrtScreen::settingsValues() const
{
    // Colours and eco come through paletteIndex() and ecoOn(), so the page shows a value forced by
    // the environment rather than the stored one. The numbers given to uiInt() apply while the
    // project has no such key; the egg3d default must agree with the one in want3D().
    rows::Values v;
    v.colors = paletteIndex();
    v.pixels = uiInt ("pixels", 3);
    v.crt = uiInt ("crt", 1);
    v.egg3d = uiInt ("egg3d", 1);
    v.eggpx = uiInt ("eggpx", 0);
    v.look = uiInt ("look", 0);
    v.midifiles = uiInt ("midifiles", 1);
    v.fps = prefs->settings().getIntValue ("fps", 30);
    v.eco = ecoOn();
    v.glFailed = egg3d.hasFailed();
    return v;
}

void CrtScreen::stepRow (int row, int direction)
{
    if (rows::isParameterRow (row))
    {
        const auto i = (size_t) (row - rows::firstParamRow);
        if (auto* p = processor.apvts.getParameter (rows::kRowParam[i]))
            setAsGesture (*p, rows::steppedParameter (p->getNormalisableRange(), p->getValue(), rows::kRowStep[i],
                                                      direction));
        return;
    }
    // The version row's step depends on whether an update is known, so that is passed in beside
    // the snapshot.
    const bool newer = updateCheck->available().first.isNotEmpty();
    applySettingsChange (rows::step (row, direction, settingsValues(), newer));
}

void CrtScreen::resetRow (int row)
{
    if (rows::isParameterRow (row))
    {
        if (auto* p = processor.apvts.getParameter (rows::kRowParam[(size_t) (row - rows::firstParamRow)]))
            setAsGesture (*p, p->getDefaultValue());
        return;
    }
    applySettingsChange (rows::reset (row, settingsValues()));
}

void CrtScreen::applySettingsChange (const vd::settings::Change& c)
{
    // A refused change returns before anything is written, so none of its other parts take effect.
    if (c.refused)
    {
        toast ("ECO MODE IS ON", false, 1.8);
        return;
    }
    for (const auto& [key, value] : c.ui)
        setUiInt (key, value);

    auto& file = prefs->settings();
    if (c.colors)
        file.setValue ("colors", *c.colors);
    // This runs after the block above, so clearing wins if a change carries both.
    if (c.clearColors)
        file.setValue ("colors", juce::String());
    if (c.fps)
        file.setValue ("fps", *c.fps);
    // Colours and fps share one save; changes that touch neither leave the preferences file alone.
    if (c.colors || c.clearColors || c.fps)
        file.saveIfNeeded();

    if (c.eco)
        setEco (*c.eco);
    if (c.forgetOverlay)
        crtKey = {};
    if (c.openTempo && onTempo)
        onTempo();
    if (c.openVersion)
    {
        auto page = updateCheck->available().second;
        if (page.isNotEmpty())
            juce::URL (page).launchInDefaultBrowser();
    }
}
