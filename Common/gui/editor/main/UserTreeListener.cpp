// The user MIDI tree's events, handed to the user MIDI panel.
#include "gui/editor/main/UserTreeListener.h"

#include <string>

#include "gui/editor/main/UserMidiPanel.h"

using namespace VSTGUI;

bool UserTreeListener::onItemEvent(int32_t providerId, int32_t code, void* data, int32_t buttons)
{
    const CPoint where = buttons == 8 && data ? *static_cast<const CPoint*>(data) : CPoint();
    return panel.folderEvent(providerId, code, where, buttons);
}

void UserTreeListener::onDrop(int32_t providerId, const std::string& targetPath, const std::string& dropped)
{
    panel.addToFolder(providerId, targetPath, dropped);
}

void UserTreeListener::onRenamed(const std::string& oldPath, const std::string& newPath)
{
    panel.folderRenamed(oldPath, newPath);
}
