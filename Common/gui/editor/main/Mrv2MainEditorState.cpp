// The editor's block of the instrument's saved state (the song track, the
// groove browser's and search page's settings, the preview settings, the
// Songwright source and the visible page), which the saved state part reads
// and writes (EditorSavedState).
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorSavedState.h"

// --- writing ------------------------------------------------------------------------------------

void Mrv2MainEditor::writeStateBlock(TextStream& out, int32_t a, int32_t b, int32_t c)
{
    savedState->writeStateBlock(out, a, b, c);
}

// --- reading ------------------------------------------------------------------------------------

int Mrv2MainEditor::readStateBlock(ReaderContext& ctx, int32_t a, int32_t b, int32_t c)
{
    return savedState->readStateBlock(ctx, a, b, c);
}

int Mrv2MainEditor::readStateEntry(ReaderContext& ctx)
{
    return savedState->readStateEntry(ctx);
}

void Mrv2MainEditor::applyPendingState()
{
    savedState->applyPendingState();
}
