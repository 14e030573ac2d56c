// The browser page's lists in the main editor window: their height in the
// browser area after its filter area changed height or collapsed, the
// information strip above them while a groove preview setting differs from
// the default ("Show Browser Info", "Hide Browser Info"; one slide at a
// time, a change asked for meanwhile served by the periodic update once it
// has ended), the library browser's columns that follow the lists' height,
// and the editor's animation reports that move them.
//
// It holds the main editor's methods of the same names; the editor keeps
// one-line forwards for its callers and stays the slides' listener. It
// reaches the window through the song editor's base layer (the frame, its
// animator, the groove layer's list) and the parts and calls Window names.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gui/browser/PreviewSettings.h"

class GrooveBrowserActions;
class MainPages;
class MVSongEditor;
struct EditorPageViews;
struct EditorDatabaseHolder;
struct BrowserLists;
struct EditorFlags;
struct TransferState;
namespace VSTGUI {
class CView;
}

class BrowserListLayout
{
public:
    struct Window
    {
        MVSongEditor& editor;   // the frame, the slides' listener, the groove layer's list
        EditorPageViews& pageViews;
        BrowserLists& lists;
        EditorFlags& flags;
        EditorDatabaseHolder& databaseHolder;  // the groove database's browser height
        GrooveBrowserActions& grooveActions;   // the library browser's column height
        // Made in the editor's constructor after this part: their owners.
        const std::unique_ptr<TransferState>& transfer;   // the information strip
        const std::unique_ptr<MainPages>& mainPages;      // the user MIDI panel's place
        // The groove preview's settings, which decide the lists' top.
        std::function<PreviewSettings()> previewSettings;
        // The search page's panel after the search page slid.
        std::function<void()> fitGroovePanel;
        // A bottom for the lists (page coordinates) clear of the song area.
        std::function<int32_t(int32_t bottom)> browserListsBottom;
    };

    explicit BrowserListLayout(Window window);

    // The browser area after its filter area changed height or collapsed:
    // the list keeps its top and ends kBrowserListGap above its container's bottom.
    static constexpr int32_t kBrowserListGap = 8;  // px
    void layoutBrowserArea(bool searchPage);

    // The lists start below the information strip while a preview setting
    // differs from the default; animate: by a slide, one at a time.
    void showBrowserInfo(bool animate);
    // Periodic update step 3: a change of the strip asked for while one slid.
    void serveBrowserInfo();
    bool isBrowserInfoAnimating() const { return infoAnimating; }
    // The browser page's views were made anew: no slide runs on them and none waits.
    void forgetBrowserInfoSlide() { infoPending = infoAnimating = false; }
    // The strip opens with the lists' top edge; the library browser's columns take their height.
    void fitInfoBar();
    void fitLibraryBrowserHeight();
    // While the user MIDI panel slides, the split follows its left edge; true
    // when the view is that panel.
    bool followUserMidiPanel(VSTGUI::CView* view);
    // The editor's animation reports.
    void animationStarted(VSTGUI::CView* view);
    void animationTicked(VSTGUI::CView* view);
    void animationFinished(VSTGUI::CView* view);

private:
    Window window;
    bool infoPending = false;     // a change of the strip waits for the running slide
    bool infoAnimating = false;
};
