// The browser page's lists in the main editor window: their height in the
// browser area after its filter area changed height or collapsed, and the
// library browser's columns that follow it.
//
// It holds the main editor's method of the same name; the editor keeps a
// one-line forward for its callers. It reaches the window through the song
// editor's base layer (the groove layer's list) and the parts and calls
// Window names.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

class GrooveBrowserActions;
class MVSongEditor;
struct EditorPageViews;
struct EditorServices;
struct EditorSession;

class BrowserListLayout
{
public:
    struct Window
    {
        MVSongEditor& editor;   // the groove layer's list
        EditorPageViews& pageViews;
        EditorSession& session;           // "Conveniences"
        EditorServices& services;         // the groove database's browser height
        GrooveBrowserActions& grooveActions;   // the library browser's column height
        // A bottom for the lists (page coordinates) clear of the song area.
        std::function<int32_t(int32_t bottom)> browserListsBottom;
    };

    explicit BrowserListLayout(Window window);

    // The browser area after its filter area changed height or collapsed:
    // the list keeps its top and ends kBrowserListGap above its container's bottom.
    void layoutBrowserArea(bool searchPage);

private:
    Window window;
};
