// The browser page's two lists, the groove browser and the user files, and
// which of them was clicked last. GUI thread only.
#pragma once

#include <cstdint>

class FileSelectorBase;

struct BrowserLists
{
    FileSelectorBase* libraryBrowser = nullptr;
    FileSelectorBase* userFileSelector = nullptr;
    // Handed in together by the page that builds them.
    void setBrowserLists(FileSelectorBase* grooves, FileSelectorBase* userFiles)
    {
        libraryBrowser = grooves;
        userFileSelector = userFiles;
    }
    int32_t lastClickedKind = 0;  // 1 groove browser, 2 user files
};
