// The user MIDI tree's events reach the editor (see UserFolderEvents.h).
#pragma once

#include <string>

#include "platform/vstgui/draw/CPoint.h"
#include "gui/widgets/tree/FileSystemProvider.h"

class UserFolderEvents;

class UserTreeListener : public UserFileSystemListener
{
public:
    explicit UserTreeListener(UserFolderEvents& editor) : editor(editor) {}

    // data: the press's frame point for a context press, else none.
    bool onItemEvent(int32_t providerId, int32_t code, void* data, int32_t buttons) override;
    void onDrop(int32_t providerId, const std::string& targetPath, const std::string& dropped) override;
    void onRenamed(const std::string& oldPath, const std::string& newPath) override;

private:
    UserFolderEvents& editor;
};
