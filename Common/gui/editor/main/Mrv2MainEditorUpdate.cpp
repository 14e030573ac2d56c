// The open window's periodic update: the editor's calls, answered by its
// update pass (EditorUpdatePass.h).
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorUpdatePass.h"

void Mrv2MainEditor::periodicUpdate()
{
    updatePass->periodicUpdate();
}

std::string Mrv2MainEditor::refusedLibrariesText(const std::vector<LibraryRefusal>& refused)
{
    return EditorUpdatePass::refusedLibrariesText(refused);
}

std::string Mrv2MainEditor::scanLine(const std::string& text)
{
    return EditorUpdatePass::scanLine(text);
}

float Mrv2MainEditor::layerFraction(int32_t layers, int32_t layer)
{
    return EditorUpdatePass::layerFraction(layers, layer);
}

bool Mrv2MainEditor::isAudioInactiveShown() const
{
    return updatePass->isAudioInactiveShown();
}

void Mrv2MainEditor::armDeferredAction(int32_t action)
{
    updatePass->armDeferredAction(action);
}

bool Mrv2MainEditor::isUserHoldingView() const
{
    return updatePass->isUserHoldingView();
}

DialogEditorCalls* Mrv2MainEditor::notices()
{
    return updatePass->notices();
}
