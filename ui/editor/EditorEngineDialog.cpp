/*
 * Shows the engine dialog that fits the installer's state and acts on the button pressed. A
 * snapshot of the installer picks the form and fills its text; the answer comes later, so handlers
 * look at the live objects again before they start or delete anything. Uninstalling takes two
 * boxes, one after the other.
 */
#include "ui/editor/PluginEditor.h"

#include "core/engine/EngineJob.h"
#include "core/processor/PluginProcessor.h"
#include "ui/editor/EditorMessageBox.h"
#include "ui/editor/EngineUninstall.h"
#include "ui/text/EngineDialogText.h"

// The engine dialog: install, progress or ready, and the uninstall behind the ready dialog. The
// framework owns each message box; the answers hold a safe pointer to the editor.

namespace ed = vd::enginedialog;

namespace
{
// The values are loaded one by one while the installer may be running, so they can come from
// slightly different moments. The open box shows this copy and does not follow later progress.
ed::InstallerSnapshot snapshot (vd::EngineSetup& setup)
{
    ed::InstallerSnapshot s;
    s.threadRunning = setup.isThreadRunning();
    s.state = setup.state.load();
    s.step = setup.step.load();
    s.progress = setup.progress.load();
    s.bytesDone = setup.bytesDone.load();
    s.bytesTotal = setup.bytesTotal.load();
    s.errorText = setup.getErrorText();
    s.started = vd::EngineSetup::started();
    return s;
}

void uninstall (VardelloEditor& editor)
{
    // Checked after the confirmation, since work may have begun while the boxes were open.
    const bool busy = editor.processorRef.transcribing || editor.largeDownload->isThreadRunning();
    const auto support = EngineJob::supportDir();
    switch (vd::uninstallEngine (support, busy))
    {
        case vd::UninstallResult::refused: vd::editorbox::warn (editor, ed::uninstallBusyText()); break;
        case vd::UninstallResult::partial: vd::editorbox::warn (editor, ed::partialDeleteText (support)); break;
        // These outcomes close without a further message.
        case vd::UninstallResult::nothingToDelete:
        case vd::UninstallResult::deleted: break;
    }
}
} // namespace

void VardelloEditor::showEngineHelp()
{
    auto& setup = *engineSetup;
    const auto state = snapshot (setup);
    const auto support = EngineJob::supportDir();

    switch (ed::chooseForm (state.threadRunning, EngineJob::isInstalled(), EngineJob::hasModels()))
    {
        case ed::Form::progress:
            // The handlers capture nothing and use the editor they are given, because this one may
            // be gone by the time of the answer.
            vd::editorbox::show (*this, ed::progressDialog (state), [] (VardelloEditor& e, int result)
            {
                // Only the second button stops the installer; the first leaves it running.
                if (result == 0)
                    e.engineSetup->stop();
            });
            break;
        case ed::Form::ready:
            vd::editorbox::show (*this, ed::readyDialog (support), [] (VardelloEditor& e, int result)
            {
                if (result != 0)
                    return;
                vd::editorbox::show (e, ed::uninstallConfirmation(), [] (VardelloEditor& e2, int confirmed)
                {
                    // Deletion needs an explicit 1, so Escape, which answers 0, keeps the engine.
                    if (confirmed == 1)
                        uninstall (e2);
                });
            });
            break;
        case ed::Form::install:
            vd::editorbox::show (*this, ed::installDialog (state, support), [] (VardelloEditor& e, int result)
            {
                // The thread is asked again because an install may have started since the box
                // opened.
                if (ed::installAnswerStarts (result, e.engineSetup->isThreadRunning()))
                    e.engineSetup->start();
            });
            break;
    }
}
