#include "ui/editor/PluginEditor.h"

#include "core/engine/EngineJob.h"
#include "ui/editor/EditorMessageBox.h"
#include "ui/text/LargeDialogText.h"

// The LARGE model dialog: the offer to download (or continue) the model, or how far the running
// download is with a way to stop it. Each opening reads the downloader at that moment.

namespace ld = vd::largedialog;

void VardelloEditor::showLargeModel()
{
    auto& download = *largeDownload;
    const auto form = ld::chooseForm (EngineJob::isInstalled(), EngineJob::hasModels(), download.isThreadRunning());
    if (form == ld::Form::engine)
    {
        showEngineHelp();
        return;
    }

    const auto text = form == ld::Form::progress
                          ? ld::progressDialog (download.bytesDone.load(), download.bytesTotal.load())
                          : ld::offerDialog (vd::LargeDownload::partialExists());
    vd::editorbox::show (*this, text, [form] (VardelloEditor& editor, int result)
    {
        ld::apply (ld::answer (form, result), *editor.largeDownload);
    });
}
