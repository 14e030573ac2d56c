// The user's desktop folder and showing a file in the desktop's file browser.
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

// XDG_DESKTOP_DIR (user-dirs.dirs) when that folder exists, else the home
// folder.
juce::File userDesktopFolder();

// Opens the file's folder (the folder itself when given one) with xdg-open,
// without waiting for it. False when it could not be started.
bool showInFileBrowser(const juce::File& file);

}  // namespace qz
