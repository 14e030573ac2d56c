// The user MIDI tree's events, handed to the editor.
#include "gui/editor/main/UserTreeListener.h"

#include <string>

#include "gui/editor/main/UserFolderEvents.h"

using namespace VSTGUI;

bool UserTreeListener::onItemEvent(int32_t providerId, int32_t code, void* data, int32_t buttons)
{
    // data is untyped, so it is read as a point only when buttons is exactly 8 and the pointer is
    // not null. Any other event hands on a default point.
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
