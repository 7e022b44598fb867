#include "ui/editor/EditorMessageBox.h"

#include "ui/editor/PluginEditor.h"

// A modal loop inside a plug-in holds the host's message thread: the build must keep them out,
// so that any blocking box fails to compile instead of blocking.
static_assert (! JUCE_MODAL_LOOPS_PERMITTED, "message boxes must never run a modal loop");

namespace vd::editorbox
{
namespace
{
namespace ed = vd::enginedialog;

juce::MessageBoxIconType iconOf (ed::Icon icon)
{
    switch (icon)
    {
        case ed::Icon::warning: return juce::MessageBoxIconType::WarningIcon;
        case ed::Icon::question: return juce::MessageBoxIconType::QuestionIcon;
        case ed::Icon::info: break;
    }
    return juce::MessageBoxIconType::InfoIcon;
}
} // namespace

void show (VardelloEditor& editor, const vd::enginedialog::DialogText& d,
           std::function<void (VardelloEditor&, int)> answer)
{
    juce::Component::SafePointer<VardelloEditor> safe (&editor);
    auto options = juce::MessageBoxOptions()
                       .withTitle (d.title)
                       .withMessage (d.message)
                       .withIconType (iconOf (d.icon))
                       .withButton (d.first)
                       .withAssociatedComponent (&editor);
    if (d.second.isNotEmpty())
        options = options.withButton (d.second);
    // Always with an answer handler: without one, a framework that permits modal loops waits for
    // the box to close.
    juce::AlertWindow::showAsync (options, [safe, answer] (int result)
    {
        if (safe != nullptr)
            answer (*safe, result);
    });
}

void warn (VardelloEditor& editor, const juce::String& message)
{
    ed::DialogText d;
    d.title = "Vardello";
    d.message = message;
    d.icon = ed::Icon::warning;
    d.first = "OK";
    show (editor, d, [] (VardelloEditor&, int) {});
}
} // namespace vd::editorbox
