// The user MIDI tree's events reach the user MIDI panel: a selection or a
// context press (folderEvent), a groove or file dropped on a folder
// (addToFolder), and a folder renamed in the tree (folderRenamed).
#pragma once

#include <string>

#include "platform/vstgui/draw/CPoint.h"
#include "gui/widgets/tree/FileSystemProvider.h"

class UserMidiPanel;

class UserTreeListener : public UserFileSystemListener
{
public:
    explicit UserTreeListener(UserMidiPanel& panel) : panel(panel) {}

    // data: the press's frame point for a context press, else none.
    bool onItemEvent(int32_t providerId, int32_t code, void* data, int32_t buttons) override;
    void onDrop(int32_t providerId, const std::string& targetPath, const std::string& dropped) override;
    void onRenamed(const std::string& oldPath, const std::string& newPath) override;

private:
    UserMidiPanel& panel;
};
