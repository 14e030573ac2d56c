// The main editor's Songwright area: opened and closed by the Songwright
// button (the panel's place is its pages part's); the song blocks the block
// menu hands to the Songwright and its searches.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/MainPages.h"

#include "gui/editor/main/EditorSongwrightLink.h"
#include "foundation/Log.h"
#include "midi/MidiDrumContainer.h"
#include "gui/songwright/SongwrightGUI.h"

using namespace VSTGUI;

void Mrv2MainEditor::showSongwrightArea(bool show, bool animated)
{
    mainPages->showSongwrightArea(show, animated);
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
