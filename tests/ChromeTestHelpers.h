#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/processor/PluginProcessor.h"
#include "tests/ScreenTestHelpers.h"
#include "ui/screen/CrtScreen.h"

namespace vdtest
{
/** A screen drawn with the bitmap font (so widths are (4 n - 1) x text scale and colours exact) at
    density 2, over a processor the test sets up. The screen is 640 x 400 component pixels, two per
    logical unit. */
struct ChromeScreen
{
    ScreenSandbox sandbox;
    ScopedEnv font { "VD_FONT", "px" };
    ScopedEnv text;
    VardelloProcessor p;
    CrtScreen screen { p };

    explicit ChromeScreen (const char* textScale = nullptr)
        : text ("VD_TEXT", textScale != nullptr ? std::optional<juce::String> (textScale) : std::nullopt)
    {
        screen.setUiInt ("pixels", 2);
        screen.setSize (640, 400);
        screen.renderNow();
    }

    void loadSample (const juce::String& path = "/music/Loop.wav")
    {
        p.samplePath = path;
        p.sampleRate = 44100.0;
        p.sampleLength = 441000;
    }

    /** The canvas colour at the centre of a device pixel given in logical units. */
    std::uint32_t at (float x, float y) const
    {
        const int d = screen.canvas.density;
        return screen.canvas.image.getPixelAt ((int) std::floor (x * (float) d), (int) std::floor (y * (float) d)).getARGB();
    }

    /** Device pixels of a logical rectangle that have a colour. */
    int count (float x, float y, float w, float h, std::uint32_t colour) const
    {
        const int d = screen.canvas.density;
        int n = 0;
        for (int j = (int) (y * (float) d); j < (int) ((y + h) * (float) d); ++j)
            for (int i = (int) (x * (float) d); i < (int) ((x + w) * (float) d); ++i)
                n += screen.canvas.image.getPixelAt (i, j).getARGB() == colour ? 1 : 0;
        return n;
    }

    float value (const char* id) { return p.apvts.getParameter (id)->getValue(); }
    void setValue (const char* id, float normalised) { p.apvts.getParameter (id)->setValueNotifyingHost (normalised); }

    /** A mouse event at a logical position. */
    juce::MouseEvent event (float x, float y, bool dragged = false, int clicks = 1)
    {
        auto pos = juce::Point<float> (x * 2.0f, y * 2.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys(),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &screen, &screen,
                                 juce::Time::getCurrentTime(), pressAt, juce::Time::getCurrentTime(), clicks, dragged);
    }

    void press (float x, float y) { pressAt = { x * 2.0f, y * 2.0f }; screen.mouseDown (event (x, y)); }
    void drag (float x, float y) { screen.mouseDrag (event (x, y, true)); }
    void release (float x, float y, bool dragged = false) { screen.mouseUp (event (x, y, dragged)); }
    void click (float x, float y) { press (x, y); release (x, y); }

    juce::Point<float> pressAt;
};

/** Width of a text of n characters in the bitmap font at a text scale: ceil((4 n - 1) x scale). */
inline float bitmapWidth (int n, float scale = 1.25f) { return std::ceil ((4.0f * (float) n - 1.0f) * scale); }

/** Records one parameter's gestures and value changes as "begin", "end" and "=<value>". */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float v) override { events.add ("=" + juce::String (v, 3)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
    int countOf (const juce::String& e) const
    {
        int n = 0;
        for (auto& s : events)
            n += s == e ? 1 : 0;
        return n;
    }

    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
};
} // namespace vdtest
