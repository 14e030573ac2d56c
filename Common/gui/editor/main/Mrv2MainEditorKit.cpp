// The editor in step with the instrument's kit: the controller slots'
// controls; the drum choice of a kit position and the song blocks' questions
// about the kit are its kit pieces part's, the refresh after a kit change its
// pages part's, the library label its view builder's, the project open
// command its song files part's.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/MainPages.h"
#include "gui/editor/main/MainViewBuilder.h"
#include "gui/editor/main/SongFiles.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/KitPieces.h"

#include <utility>

#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/mixer/CMixer.h"
#include "platform/vstgui/view/CView.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/params/RightClickControls.h"
#include "gui/widgets/Label.h"
#include "kit/MVXName.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

bool Mrv2MainEditor::refreshAfterKitChange()
{
    return mainPages->refreshAfterKitChange();
}

void Mrv2MainEditor::refreshControllerSlots()
{
    mainPages->refreshControllerSlots();
}

void Mrv2MainEditor::readControllerValues()
{
    mainPages->readControllerValues();
}

void Mrv2MainEditor::updateLibraryLabel()
{
    viewBuilder->updateLibraryLabel();
}

void Mrv2MainEditor::setMidiOutputHint(bool active)
{
    viewBuilder->setMidiOutputHint(active);
}

void Mrv2MainEditor::openProject()
{
    songFiles->openProject();
}

std::string Mrv2MainEditor::lastProjectFolder()
{
    return SongFiles::lastProjectFolder();
}

void Mrv2MainEditor::setLastProjectFolder(std::string folder)
{
    SongFiles::setLastProjectFolder(std::move(folder));
}

bool Mrv2MainEditor::choosePositionDrum(int32_t position, int32_t choice)
{
    return pieces->choosePositionDrum(position, choice);
}

CControl* Mrv2MainEditor::controllerControl(int32_t slot) const
{
    return slot >= 0 && slot < kControllerSlots ? pageViews->controllerControls[size_t(slot)] : nullptr;
}

KitNoteListener& Mrv2MainEditor::songBlockListener()
{
    return pieces->songBlockListener();
}
