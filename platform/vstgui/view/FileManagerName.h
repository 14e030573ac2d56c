// The name of the program that opening a folder starts: the desktop's
// default application for folders ("inode/directory") as the freedesktop.org
// association files name it (mimeapps.list in the user's and the system's
// configuration and data folders, then the applications' mimeinfo.cache),
// with the "Name" of its desktop entry ("Files", "Dolphin", "Thunar"). The
// commands that open a folder are named after it.
#pragma once

#include <string>

namespace VSTGUI {

// Empty when no installed application is the default for folders.
std::string folderApplicationName();

// "File Manager" when the desktop names no application for folders.
std::string fileManagerName();

}  // namespace VSTGUI
