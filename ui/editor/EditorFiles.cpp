// The window's file choosers: a sample to load, and where to save the MIDI file. The choosers are
// the operating system's, opened asynchronously; the editor keeps the last one, and it dies with
// the editor, so its answers may use the editor directly.
#include "ui/editor/PluginEditor.h"

#include "core/processor/PluginProcessor.h"
#include "ui/editor/EditorMessageBox.h"
#include "ui/text/MidiFileNames.h"

namespace
{
juce::File musicFolder() { return juce::File::getSpecialLocation (juce::File::userMusicDirectory); }

void writeMidi (VardelloEditor& editor, const juce::File& file)
{
    if (editor.processorRef.writeMidiFile (file).isEmpty())
        vd::editorbox::warn (editor, vd::files::couldNotSaveMessage (file));
}
} // namespace

void VardelloEditor::chooseSample()
{
    chooser = std::make_unique<juce::FileChooser> ("Load a sample", musicFolder(), "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg;*.m4a",
                                                   true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& c)
                          {
                              auto file = c.getResult();
                              if (file.existsAsFile())
                                  loadFile (file);
                          });
}

void VardelloEditor::loadFile (const juce::File& file)
{
    if (! processorRef.loadSample (file, true))
        vd::editorbox::warn (*this, vd::files::couldNotReadMessage (file));
}

void VardelloEditor::saveMidi()
{
    auto name = vd::files::midiFileName (processorRef.sampleLength >= 1, processorRef.samplePath);
    chooser = std::make_unique<juce::FileChooser> ("Save the MIDI file", musicFolder().getChildFile (name), "*.mid", true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this] (const juce::FileChooser& c)
                          {
                              auto file = c.getResult();
                              if (file != juce::File())
                                  saveMidiTo (file);
                          });
}

void VardelloEditor::saveMidiTo (const juce::File& chosen)
{
    // The chooser asked about the name as typed; when the ".mid" it must carry makes it another,
    // existing file, that file is replaced only after its own question.
    auto target = vd::files::saveTarget (chosen);
    if (! target.replacesUnconfirmed)
    {
        writeMidi (*this, target.file);
        return;
    }
    const vd::enginedialog::DialogText question { "Vardello", vd::files::replaceQuestion (target.file),
                                                  vd::enginedialog::Icon::question, "Replace", "Cancel" };
    vd::editorbox::show (*this, question, [file = target.file] (VardelloEditor& editor, int answer)
    {
        if (answer == 1)
            writeMidi (editor, file);
    });
}
