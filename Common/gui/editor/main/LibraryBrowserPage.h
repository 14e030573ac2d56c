// The library browser page's own row and panels as the editor handles them:
// the preview controls (original tempo, tempo factor and its menu, velocity),
// the history buttons and the browser's folder history, the info bar, the
// loading animation, the user MIDI panel's folder tree, divider and file
// list, the context menus of grooves, folders and user files; and the
// commands of these controls. GUI thread.
//
// It reaches the window through the song editor layer (its frame, tooltips,
// the preview player and the library browser; the views it builds report to
// it, the window's control listener) and through what it asks of the window
// (LibraryBrowserWindow.h), which the editor's other parts answer. It is
// given the slots of the parts it shares: the transfers' state, the saved
// settings, the groove services and the browser's lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace VSTGUI {
class CControl;
struct CPoint;
}
class BitmapCache;
class BrowserListLayout;
class EditorGrooveServices;
class LibraryBrowserWindow;
class MVSongEditor;
struct EditorSavedState;
struct TransferState;
struct EditorImages;
struct EditorPageViews;
struct EditorDatabaseHolder;
struct UserFolderTreeHolder;
struct BrowserLists;
struct BrowserPageViews;
struct EditorPageState;

class LibraryBrowserPage
{
public:
    static constexpr uint32_t kSlideTime = 350;  // ms of a browser slide

    struct Window
    {
        MVSongEditor& songEditor;
        // What the page asks of the window.
        LibraryBrowserWindow& host;
        BrowserLists& lists;
        EditorPageState& pageState;
        EditorPageViews& pageViews;
        EditorDatabaseHolder& databaseHolder;
        UserFolderTreeHolder& folderTree;
        EditorImages& sharedImages;
        // The preview's length factor (1/2, 2/3, 1, 3/2, 2).
        double& previewTempoFactor;
        // Slots the editor fills after this part is made.
        std::unique_ptr<TransferState>& transfer;
        std::unique_ptr<EditorSavedState>& savedState;
        std::unique_ptr<EditorGrooveServices>& grooveServices;
        std::unique_ptr<BrowserListLayout>& browserLists;
    };
    explicit LibraryBrowserPage(Window window);
    LibraryBrowserPage(const LibraryBrowserPage&) = delete;
    LibraryBrowserPage& operator=(const LibraryBrowserPage&) = delete;

    // With "Conveniences": the tag edit, update database and export buttons
    // to the front, in this order.
    void raiseConvenienceButtons();
    // The stretch menu's entry of a length factor (any other factor: "2x (Double Tempo)").
    static int32_t stretchMenuId(double factor);
    static double stretchFactorOfId(int32_t id);
    // The tempo menu pops up on the entry of the length factor.
    static void openTempoFactorMenu(BrowserPageViews& views, double factor);
    // The tempo menu's entry and the picture beside it show the length factor.
    static void showTempoFactor(BrowserPageViews& views, double factor, BitmapCache& cache);
    // The info bar's text, redrawn.
    static void showPreviewInfo(BrowserPageViews& views, const std::string& text);
    // The velocity slider's value and the preview's velocity offset (-127..127).
    static int32_t velocityOffsetOf(float sliderValue);
    static float velocitySliderValueOf(int32_t offset);
    // Button state 8 or 130, with or without the double-click bit.
    static bool isContextPress(int32_t buttons);
    void buildBrowserPageViews(BitmapCache& cache);
    void buildTagToolsRow(BitmapCache& cache);
    void buildUserMidiPanelViews(BitmapCache& cache);
    void buildBrowserMenus();
    // The browser's context menus at a point of the frame, each with the
    // entries that apply enabled (nothing while a menu is not built).
    static void openDatabaseContextMenu(BrowserPageViews& views, const VSTGUI::CPoint& at);
    // A folder the user added: "Open" says whether the folder is there;
    // "Remove" is enabled when removable.
    static void openUserFolderContextMenu(BrowserPageViews& views, const VSTGUI::CPoint& at, bool folderExists,
                                          bool removable);
    static void openLibraryFolderContextMenu(BrowserPageViews& views, const VSTGUI::CPoint& at);
    // A groove: the searches and the Songwright need the database, "Add to
    // User MIDI" a user library to add to.
    static void openGrooveContextMenu(BrowserPageViews& views, const VSTGUI::CPoint& at, bool databaseAvailable,
                                      bool userMidi);
    // A user file: "Show in Browser" when its groove is in the browser, the
    // searches and the Songwright with the database.
    static void openUserFileMenu(BrowserPageViews& views, const VSTGUI::CPoint& at, bool canShow,
                                 bool databaseAvailable);
    // The browser's options: "Manage MIDI Libraries..." enabled on request.
    static void openBrowserOptionsMenu(BrowserPageViews& views, const VSTGUI::CPoint& at, bool manageEnabled);
    // The user folder tree's menu: "Rename" and "Remove" apply below the root only.
    static void openUserFolderMenu(BrowserPageViews& views, const VSTGUI::CPoint& at, bool belowRoot);
    // The divider moved (or the tree's height changed): the tree, the file list, the corner and the hover mark follow.
    void placeUserMidiPanelViews();
    // The user folder divider was dragged to y.
    void dividerMoved(int32_t tag, int32_t y);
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
    TransferState& transferState() { return *window.transfer; }

    Window window;
};
