/*
 * Turns a dialog text into a native or framework message box and hands the button's number back to
 * the editor. The call returns at once; the answer arrives later through the callback.
 */
#include "ui/EditorMessageBox.h"

#include "ui/PluginEditor.h"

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
    // The editor can be closed while the box is open. The safe pointer then becomes null and the
    // answer is dropped instead of reaching a deleted object.
    juce::Component::SafePointer<VardelloEditor> safe (&editor);
    auto options = juce::MessageBoxOptions()
                       .withTitle (d.title)
                       .withMessage (d.message)
                       .withIconType (iconOf (d.icon))
                       .withButton (d.first)
                       .withButton (d.second)
                       .withAssociatedComponent (&editor);
    juce::AlertWindow::showAsync (options, [safe, answer] (int result)
    {
        if (safe != nullptr)
            answer (*safe, result);
    });
}
} // namespace vd::editorbox
