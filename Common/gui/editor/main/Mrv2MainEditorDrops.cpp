// The editor's entry calls of files dropped onto the window; FileDrops
// answers them.
#include "gui/editor/main/Mrv2MainEditor.h"

#include <memory>
#include <string>

#include "gui/editor/main/FileDrops.h"
#include "midi/MidiLoop.h"

using namespace VSTGUI;

// Passes the window's drop and drag events to fileDrops with their arguments unchanged and returns
// its answers as they are; fileDrops is used without a test, so it must exist before the first
// event arrives.
void Mrv2MainEditor::prepareDropFeedback()
{
    fileDrops->prepareDropFeedback();
}

bool Mrv2MainEditor::dropsRefused()
{
    return fileDrops->dropsRefused();
}

bool Mrv2MainEditor::onGlobalDrop(CDragContainer* drag, const CPoint& where)
{
    return fileDrops->onGlobalDrop(drag, where);
}

bool Mrv2MainEditor::dropItems(const CPoint& where, const DropItemList& items)
{
    return fileDrops->dropItems(where, items);
}

void Mrv2MainEditor::onGlobalDragEnter(CDragContainer* drag, const CPoint& where)
{
    fileDrops->onGlobalDragEnter(drag, where);
}

void Mrv2MainEditor::onGlobalDragMove(CDragContainer* drag, const CPoint& where)
{
    fileDrops->onGlobalDragMove(drag, where);
}

// The temporary flag travels with the path untouched; what it means for the file is decided in
// fileDrops alone, not here.
bool Mrv2MainEditor::dropMidiFile(const CPoint& where, const std::string& path, bool temporary)
{
    return fileDrops->dropMidiFile(where, path, temporary);
}

void Mrv2MainEditor::dropFileOnUserTree(const CPoint& framePoint, const std::string& path)
{
    fileDrops->dropFileOnUserTree(framePoint, path);
}
