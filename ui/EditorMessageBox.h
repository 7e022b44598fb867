#pragma once

#include <functional>

#include "ui/EngineDialogText.h"

class VardelloEditor;

namespace vd::editorbox
{
/** Opens a two-button message box over the editor; the framework owns it. The answer (1 for the
    first button or Return, 0 for the second or Escape) reaches `answer` only while the editor
    still exists. Message thread. */
void show (VardelloEditor& editor, const vd::enginedialog::DialogText& text,
           std::function<void (VardelloEditor&, int)> answer);
} // namespace vd::editorbox
