// The user MIDI tree's events as the editor takes them: a selection or a
// context press (folderEvent), a groove or file dropped on a folder
// (addToFolder), and a folder renamed in the tree (folderRenamed).
#pragma once

#include <cstdint>
#include <string>

#include "platform/vstgui/draw/CPoint.h"

class UserFolderEvents
{
public:
    // kind: 1 selection, 2 opening; a context press opens menu 167.
    virtual bool folderEvent(int32_t tag, int32_t kind, const VSTGUI::CPoint& where, int32_t buttons) = 0;
    virtual bool addToFolder(int32_t tag, const std::string& folder, const std::string& sourcePath) = 0;
    virtual void folderRenamed(const std::string& oldPath, const std::string& newPath) = 0;

protected:
    ~UserFolderEvents() = default;
};
