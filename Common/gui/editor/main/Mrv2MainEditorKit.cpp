// The editor in step with the instrument's kit: the drum choice of a kit
// position and the controller slots' controls; the refresh after a kit
// change is its pages part's, the library label its view builder's, the
// project open command its song files part's.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/MainPages.h"
#include "gui/editor/main/MainViewBuilder.h"
#include "gui/editor/main/SongFiles.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/KitPieces.h"

#include <cstdio>
#include <utility>

#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/mixer/CMixer.h"
#include "platform/vstgui/view/CView.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/params/RightClickControls.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/widgets/Label.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "sampler/Pad.h"
#include "kit/Position.h"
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
    // The kit is the instrument's; the editor is the one that switches its drums.
    auto* row = instrument ? const_cast<Position*>(instrument->positionAt(position)) : nullptr;
    if (!row || choice < 0 || choice >= int32_t(row->drums.size())) {
        logError("No drum %d at kit position %d\n", int(choice), int(position));
        return false;
    }
    row->chosenDrum = choice;
    // The audio thread plays the position's pad entries: they change while it waits.
    if (instrument->lockFront())
        row->applyDrumChoice(row->layerLimit);
    else
        logError("The drum was not changed: the audio thread did not leave its block\n");
    instrument->unlockFront();
    const int32_t library = instrument->currentLibrary;
    const bool usable = library >= 0 && library < instrument->libraryCount() &&
                        instrument->libraryUsable(*instrument->libraryAt(library));
    if (!usable || instrument->constructionInProgress())
        return true;
    int32_t marked = 0;
    for (const PadEntry& entry : row->padEntries)
        if (entry.pad)
            marked += entry.pad->enableAllLayers();
    if (marked > 0) {
        if (instrument->running())
            instrument->wake();
        else
            instrument->requestReload();
    }
    return true;
}

CControl* Mrv2MainEditor::controllerControl(int32_t slot) const
{
    return slot >= 0 && slot < kControllerSlots ? pageViews->controllerControls[size_t(slot)] : nullptr;
}

KitNoteListener& Mrv2MainEditor::songBlockListener()
{
    if (!kitListener)
        kitListener = std::make_unique<KitNoteListener>(instrument);
    return *kitListener;
}
