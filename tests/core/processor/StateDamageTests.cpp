#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "tests/AudioFiles.h"
#include "tests/ScopedEnv.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using vdtest::TempDir;

namespace
{
/** The framework's binary state of a text, made by hand: it must hold bytes no parser has seen. */
juce::MemoryBlock wrapped (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Runs the restore on this (the message) thread; should it never return, as the framework's
    parser does on some texts, a watchdog ends the whole run with a message instead of hanging. */
void restoreWithWatchdog (VardelloProcessor& p, const juce::MemoryBlock& state, const std::string& what)
{
    std::mutex lock;
    std::condition_variable changed;
    bool returned = false;
    std::thread watchdog (
        [&]
        {
            std::unique_lock<std::mutex> l (lock);
            if (! changed.wait_for (l, std::chrono::seconds (60), [&] { return returned; }))
            {
                std::fprintf (stderr, "setStateInformation never returned for the state %s\n", what.c_str());
                std::fflush (stderr);
                std::_Exit (1);
            }
        });
    p.setStateInformation (state.getData(), (int) state.getSize());
    {
        std::lock_guard<std::mutex> l (lock);
        returned = true;
    }
    changed.notify_one();
    watchdog.join();
}
} // namespace

TEST (StateDamage, TextsThatBreakTheFrameworksParserAreUnreadableAndChangeNothing)
{
    TempDir files;
    vdtest::ScopedEnv noEngine { "VD_SUPPORT_DIR", files.path().getFullPathName() };
    ASSERT_TRUE (vdtest::makeTone (files.child ("plain.wav"), 8000, 1.0, "440"));

    const char* texts[] = {
        "<Vardello><?x?>a</Vardello>",  // the parser loops forever
        "<Vardello><UI notes=\"60 0 0.5 bass 0.5;\" bpm=\"100\"/><?x?>a</Vardello>",
        "<Vardello>&#x",                  // reads past the end of its text
        "<Vardello><UI notes=\"&#x\"/></Vardello>",
        "<I>\xff",                         // likewise, on a lone UTF-8 lead byte
        "<Vardello><UI notes=\"60 0 0.5 bass 0.5;\xff\"/></Vardello>",
    };
    VardelloProcessor p;
    ASSERT_TRUE (p.loadSample (files.child ("plain.wav"), false));
    p.notes.resize (2);
    p.status = "KEEP";
    p.apvts.getParameter ("quantize")->setValueNotifyingHost (0.25f);
    const auto before = p.apvts.copyState().toXmlString();
    for (auto* text : texts)
    {
        SCOPED_TRACE (text);
        restoreWithWatchdog (p, wrapped (text), text);
        EXPECT_EQ (p.sampleLength, 8000);
        EXPECT_EQ (p.notes.size(), 2u);
        EXPECT_EQ (p.status, "KEEP");
        EXPECT_FALSE (p.grid.found);
        EXPECT_EQ (p.apvts.copyState().toXmlString(), before);
    }

    // A readable state after them is restored as usual.
    restoreWithWatchdog (p, wrapped ("<Vardello><UI notes=\"60 0 0.5 bass 0.5;\" bpm=\"100\"/></Vardello>"), "fine");
    EXPECT_EQ (p.notes.size(), 1u);
    EXPECT_TRUE (p.grid.found);
}

TEST (StateDamage, RestoredNotesLieInTheLoadedSample)
{
    TempDir files;
    vdtest::ScopedEnv noEngine { "VD_SUPPORT_DIR", files.path().getFullPathName() };
    ASSERT_TRUE (vdtest::makeTone (files.child ("plain.wav"), 8000, 1.0, "440"));

    // A 1 s sample: the record rounds a note that ends with the sample to 1.0000x; one ends far
    // out; one starts after the sample; one at an unreadable 1e400.
    const juce::String notes = "60 0.5 1.00004 bass 0.5;61 0.25 3000000 bass 0.5;62 1.5 2 bass 0.5;"
                               "63 0.1 1e300 bass 0.5;64 0.2 1e400 bass 0.5;";
    VardelloProcessor p;
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<Vardello><UI samplePath=\"" + files.child ("plain.wav").getFullPathName()
                                                            + "\" bpm=\"120\" notes=\"" + notes + "\"/></Vardello>"),
                                           state);
    p.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (p.sampleLength, 8000);
    ASSERT_EQ (p.notes.size(), 3u);
    const int pitches[] = { 60, 61, 63 };
    const double starts[] = { 0.5, 0.25, 0.1 };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (p.notes[i].pitch, pitches[i]);
        EXPECT_DOUBLE_EQ (p.notes[i].start, starts[i]);
        EXPECT_DOUBLE_EQ (p.notes[i].end, 1.0);
    }
    EXPECT_EQ (p.status, "DONE  3 NOTES");
    // The project keeps its notes text as it was: nothing of it is lost by the restore.
    EXPECT_EQ (p.apvts.state.getChildWithName ("UI")["notes"].toString(), notes);

    // The same project without its sample keeps every note that fits the longest sample (600 s).
    files.child ("plain.wav").deleteFile();
    VardelloProcessor q;
    q.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (q.notes.size(), 4u);
    EXPECT_DOUBLE_EQ (q.notes[1].end, 600.0);
    EXPECT_DOUBLE_EQ (q.notes[2].end, 2.0);
    EXPECT_DOUBLE_EQ (q.notes[3].end, 600.0);
}
