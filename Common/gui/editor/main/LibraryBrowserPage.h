// The library browser page's own row and panels as the editor handles them:
// the preview controls (original tempo, tempo factor and its menu, velocity),
// the history buttons and the browser's folder history, the info bar, the
// loading animation, the user MIDI panel's folder tree, divider and file
// list, the context menus of grooves, folders and user files; and the
// commands of these controls. GUI thread.
//
// It reaches the window (its frame, the pages, the browser lists, the groove
// services, the tag editing) through the editor that owns it: those are the
// editor's entry calls, which other parts answer. The views it builds report
// to the editor, the window's control listener.
//
// It holds the editor itself rather than a narrower interface because those
// calls are answered by the editor's other parts, whose classes are still
// being drawn; the editor is the one place that forwards all of them (it
// makes this class its friend for the parts it keeps private).
#pragma once

#include <cstdint>
#include <string>

namespace VSTGUI {
class CControl;
}
class BitmapCache;
class Mrv2MainEditor;
struct EditorImages;
struct EditorPageViews;
struct EditorDatabaseHolder;
struct UserFolderTreeHolder;
struct BrowserLists;
struct EditorPageState;

class LibraryBrowserPage
{
public:
    LibraryBrowserPage(Mrv2MainEditor& editor, BrowserLists& lists, EditorPageState& pageState,
                       EditorPageViews& pageViews, EditorDatabaseHolder& databaseHolder,
                       UserFolderTreeHolder& folderTree, EditorImages& sharedImages);
    LibraryBrowserPage(const LibraryBrowserPage&) = delete;
    LibraryBrowserPage& operator=(const LibraryBrowserPage&) = delete;

    // With "Conveniences": the tag edit, update database and export buttons
    // to the front, in this order.
    void raiseConvenienceButtons();
    // The stretch menu's entry of a length factor (any other factor: "2x (Double Tempo)").
    static int32_t stretchMenuId(double factor);
    static double stretchFactorOfId(int32_t id);
    // Button state 8 or 130, with or without the double-click bit.
    static bool isContextPress(int32_t buttons);
    void buildBrowserPageViews(BitmapCache& cache);
    void buildTagToolsRow(BitmapCache& cache);
    void buildUserMidiPanelViews(BitmapCache& cache);
    void buildBrowserMenus();
    // The divider moved (or the tree's height changed): the tree, the file list, the corner and the hover mark follow.
    void placeUserMidiPanelViews();
    void browserCommand(VSTGUI::CControl* control, int32_t command, float value);
    void slideUserMidiPanel(bool minimize);
    void userFolderMenuChosen(int32_t id);
    std::string currentBrowserFolder() const;
    void noteBrowserFolderChange(bool keepCurrent);
    void openBrowserFolder(const std::string& folder);
    void browserHistoryBack();
    void browserHistoryForward();
    void updateHistoryButtons();

private:
    Mrv2MainEditor& editor;
    BrowserLists& lists;
    EditorPageState& pageState;
    EditorPageViews& pageViews;
    EditorDatabaseHolder& databaseHolder;
    UserFolderTreeHolder& folderTree;
    EditorImages& sharedImages;
};
