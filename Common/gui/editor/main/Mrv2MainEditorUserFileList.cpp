// The main editor's entry calls for the user MIDI panel's file list and tree
// (the list, its preview groove, the tree's events, the rename field, "Show
// in Browser", the browser built anew), answered by its user MIDI panel
// (UserMidiPanel.h), and the tree's listener.
#include "gui/editor/main/Mrv2MainEditor.h"

#include "gui/editor/main/UserMidiPanel.h"
#include "gui/editor/main/UserTreeListener.h"
#include "midi/MidiLoop.h"

using namespace VSTGUI;

std::unique_ptr<MidiLoop> Mrv2MainEditor::readMidiLoop(const std::string& path, float* grooveTempo)
{
    return userMidiPart().readMidiLoop(path, grooveTempo);
}

std::string Mrv2MainEditor::getSelectedUserFile() const
{
    return userMidiPart().getSelectedUserFile();
}

void Mrv2MainEditor::rebuildUserFileList(const std::vector<std::string>& treePath)
{
    userMidiPart().rebuildUserFileList(treePath);
}

void Mrv2MainEditor::restartUserMidiPreview(bool start)
{
    userMidiPart().restartUserMidiPreview(start);
}

void Mrv2MainEditor::reloadUserPreviewLoop()
{
    userMidiPart().reloadUserPreviewLoop();
}

bool Mrv2MainEditor::folderEvent(int32_t tag, int32_t kind, const CPoint& where, int32_t buttons)
{
    return userMidiPart().folderEvent(tag, kind, where, buttons);
}

void Mrv2MainEditor::showRenameField()
{
    userMidiPart().showRenameField();
}

void Mrv2MainEditor::showInBrowser(const std::vector<std::string>& parts, const std::string& fileName)
{
    userMidiPart().showInBrowser(parts, fileName);
}

void Mrv2MainEditor::serveBrowserLists()
{
    userMidiPart().serveBrowserLists();
}

// --- the tree's listener -------------------------------------------------------------------------------

bool UserTreeListener::onItemEvent(int32_t providerId, int32_t code, void* data, int32_t buttons)
{
    const CPoint where = buttons == 8 && data ? *static_cast<const CPoint*>(data) : CPoint();
    return editor.folderEvent(providerId, code, where, buttons);
}

void UserTreeListener::onDrop(int32_t providerId, const std::string& targetPath, const std::string& dropped)
{
    editor.addToFolder(providerId, targetPath, dropped);
}

void UserTreeListener::onRenamed(const std::string& oldPath, const std::string& newPath)
{
    editor.folderRenamed(oldPath, newPath);
}
