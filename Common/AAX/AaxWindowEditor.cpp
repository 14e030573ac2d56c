// The Marovia bundle's editor: the instrument's main editor window on the X11
// backend, the same one the VST2 deliverable shows, installed as the
// instrument's editor factory when the bundle's library is loaded (before the
// host can create an instance).
#include "plugin/Mrv2Editor.h"
#include "VST/WindowEditor.h"

namespace {

__attribute__((constructor)) void installWindowEditor()
{
    setEditorFactory(&createWindowEditor);
}

}  // namespace
