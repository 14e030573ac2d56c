// The main editor's Songwright area: opened and closed by the Songwright
// button, the panel at the song area's top while open; the song blocks the
// block menu hands to the Songwright and its searches.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorImages.h"

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "foundation/Log.h"
#include "midi/MidiDrumContainer.h"
#include "gui/songwright/SongwrightGUI.h"

using namespace VSTGUI;

void Mrv2MainEditor::showSongwrightArea(bool show, bool animated)
{
    // The panel takes the lower part of the browser's room: the browser
    // collapses while it is shown and expands again when it is hidden.
    const bool browserMoves = show == savedState->browserExpanded;
    setBrowserCollapsed(show, animated);
    if (browserMoves || !isEditorOpen() || !isBuilt())
        return;
    // The browser is already where the panel needs it: the panel alone
    // goes to its place.
    if (CViewContainer* area = songArea->songwrightPanel) {
        const CRect place = show ? sharedImages->arrangerRect : sharedImages->arrangerRectClosed;
        area->invalid();
        area->setViewSize(place);
        area->setMouseableArea(place);
        area->invalid();
    }
}

void Mrv2MainEditor::useWithSongwright(MidiDrumContainer& block)
{
    if (!services->songwright)
        return;
    // A block has no tempo of its own.
    if (!services->songwright->getModel().setSourceGroove(block.getPlayingLoop(), -1.0, block.browserPathParts.join('/'),
                                                block.Name, true))
        logDebug("Songwright: the block %s is not taken now\n", block.Name.c_str());
}

void Mrv2MainEditor::searchFromBlock(int32_t entry, MidiDrumContainer& block)
{
    if (services->songwright)
        services->songwright->searchFromBlock(entry, block);
}
