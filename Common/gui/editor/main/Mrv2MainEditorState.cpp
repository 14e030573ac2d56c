// The editor's block of the instrument's saved state (the song track, the
// groove browser's and search page's settings, the preview settings, the
// Songwright source and the visible page), which the saved state part reads
// and writes (EditorSavedState); and the "Save Project As" command that
// writes the whole state to a project file.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorSavedState.h"

#include <filesystem>

#include "foundation/Log.h"
#include "platform/vst2/VstFileType.h"
#include "plugin/Zod2Idiz.h"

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

// --- project save -------------------------------------------------------------------------------

void Mrv2MainEditor::saveProjectAs()
{
    if (!instrument)
        return;
    if (isStandaloneHost()) {
        instrument->sendToStandalone("save", nullptr, 0.0f);   // the program saves its own project
        return;
    }
    const VstFileType project(kProjectTypeName, "", kProjectExtension, kProjectExtension);
    const std::string start = lastProjectFolder();
    const std::vector<std::string> chosen =
        runFileSelector(kSaveProjectTitle, 1, &project, 1, start.empty() ? nullptr : start.c_str());
    if (chosen.empty() || chosen.front().empty())
        return;
    if (!instrument->saveProject(chosen.front()))
        logError("The project '%s' could not be saved\n", chosen.front().c_str());
    setLastProjectFolder(std::filesystem::path(chosen.front()).parent_path().string());
}
