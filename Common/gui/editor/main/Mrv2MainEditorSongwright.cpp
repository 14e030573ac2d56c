// The main editor's Songwright area: opened and closed by the Songwright
// button (the panel's place is its pages part's); the song blocks the block
// menu hands to the Songwright (EditorSongwrightLink.h, through the services
// that own it) and its searches.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/MainPages.h"

using namespace VSTGUI;

void Mrv2MainEditor::showSongwrightArea(bool show, bool animated)
{
    mainPages->showSongwrightArea(show, animated);
}

void Mrv2MainEditor::useWithSongwright(MidiDrumContainer& block)
{
    services->useWithSongwright(block);
}

void Mrv2MainEditor::searchFromBlock(int32_t entry, MidiDrumContainer& block)
{
    services->searchFromBlock(entry, block);
}
