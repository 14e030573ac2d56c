/*
 * Sizes the browser page's list view and keeps what depends on it in step: the strip above it, the
 * scroll container and the library columns. A change of the list's top either applies at once or
 * runs as a slide, whose reports come back through animationStarted, animationTicked and
 * animationFinished. Two flags order the slides: infoAnimating marks one that runs, infoPending a
 * request that waits for serveBrowserInfo. The same reports also serve slides of the user MIDI
 * panel and of the browser and search pages, told apart by comparing view pointers.
 */
#include "gui/editor/main/BrowserListLayout.h"

#include <algorithm>
#include <utility>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorDatabaseHolder.h"
#include "gui/editor/main/BrowserLists.h"
#include "gui/editor/main/EditorFlags.h"
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/MainPageIds.h"
#include "gui/editor/main/MainPages.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "provider/BrowserPanelState.h"

using namespace VSTGUI;

BrowserListLayout::BrowserListLayout(Window window) : window(std::move(window)) {}

void BrowserListLayout::layoutBrowserArea(bool searchPage)
{
    EditorDatabaseHolder& databaseHolder = window.databaseHolder;
    EditorPageViews& pageViews = window.pageViews;
    BrowserPanelState* browser = databaseHolder.browserPanel();
    if (searchPage) {
        // The search page lays its result list out below its filter area.
        if (pageViews.groovePanel && browser) {
            pageViews.groovePanel->applyBrowserHeight(browser->getBrowserHeight());
            pageViews.groovePanel->invalid();
        }
        return;
    }
    // With "Conveniences" the list keeps its shorter developer layout.
    CViewContainer* page = pageViews.pages[MainPageIds::kBrowserPage];
    CView* list = pageViews.grooveBrowserView;
    if (!page || !list || window.flags.conveniences)
        return;
    CRect place = list->getViewSize();
    // On a page 600 px high the callback is asked about 592; max keeps the bottom from rising
    // above the top, so the height cannot become negative.
    place.bottom = std::max(place.top, window.browserListsBottom(page->getViewSize().getHeight() - kBrowserListGap));
    // Invalidated before and after the resize, so that both the old and the new area are
    // repainted.
    list->invalid();
    list->setViewSize(place);
    // The mouse area is separate from the view size in VSTGUI; left alone, clicks would still be
    // tested against the old rectangle.
    list->setMouseableArea(place);
    if (window.editor.fileSelector)
        window.editor.fileSelector->setColumnHeight(window.grooveActions.libraryColumnsHeight());
    list->invalid();
}

void BrowserListLayout::showBrowserInfo(bool animate)
{
    CView* list = window.pageViews.grooveBrowserView;
    CFrame* frame = window.editor.getFrame();
    if (!list || !frame)
        return;
    const int32_t top = window.previewSettings().listTop();
    CRect target = list->getViewSize();
    target.top = top;
    if (animate) {
        // Set before the check below, so a request made during a slide survives the early return.
        infoPending = true;
        if (infoAnimating)
            return;   // the update asks again once the running slide has ended
        infoPending = false;
        // Already in place: no slide starts, so infoAnimating must stay false, since no finish
        // report would come to clear it.
        if (int32_t(list->getViewSize().top) == top)
            return;
        infoAnimating = true;
        const char* name =
            top == PreviewSettings::kListTopWithInfo ? PreviewSettings::kShowInfoAnimation : PreviewSettings::kHideInfoAnimation;
        // The editor hears the slide: its reports come back here.
        frame->getAnimator()->addAnimation(list, name, new ViewSizeAnimationWithListener(target, true, &window.editor),
                                           new Animation::LinearTimingFunction(PreviewSettings::kInfoAnimationMs));
        return;
    }
    // The running slide goes on setting the view's size and would overwrite a placement made here.
    if (infoAnimating)
        return;
    list->setViewSize(target);
    list->setMouseableArea(target);
    list->invalid();
    fitInfoBar();
    fitLibraryBrowserHeight();
}

// Step 3 of the periodic update.
void BrowserListLayout::serveBrowserInfo()
{
    // The target is computed anew from the settings, so several requests made during one slide
    // lead to at most one more, towards the latest state.
    if (infoPending && !infoAnimating)
        showBrowserInfo(true);
}

void BrowserListLayout::fitInfoBar()
{
    CView* lists = window.pageViews.grooveBrowserView;
    CViewContainer* bar = window.transfer ? window.transfer->browserViews.browserInfoBar : nullptr;
    if (!bar || !lists)
        return;
    // The strip opens with the lists' top edge, up to its picture's height.
    CRect size = bar->getViewSize();
    const double full = bar->getBackground() ? bar->getBackground()->getHeight() : 0.0;
    // The height is how far the list's top lies below kListTop: 0 at kListTop, 10 when 10 px
    // lower, never more than the picture's height, and 0 without a picture.
    const double height = std::clamp(double(lists->getViewSize().top) - PreviewSettings::kListTop, 0.0, full);
    if (size.getHeight() == height)
        return;
    bar->invalid();
    size.bottom = size.top + height;
    bar->setViewSize(size);
    bar->setMouseableArea(size);
    bar->invalid();
}

bool BrowserListLayout::followUserMidiPanel(CView* view)
{
    // Once the editor is no longer built the panel's reports are not followed, so the split is not
    // moved then.
    if (!view || view != window.pageViews.userMidiPanel || !window.editor.isBuilt())
        return false;
    if (window.mainPages)
        window.mainPages->placeUserMidiPanel(int32_t(view->getViewSize().left));
    return true;
}

void BrowserListLayout::animationTicked(CView* view)
{
    if (followUserMidiPanel(view))
        return;
    // Only the strip follows each step; the columns and the scroll container wait for
    // animationFinished.
    if (view && view == window.pageViews.grooveBrowserView)
        fitInfoBar();
}

void BrowserListLayout::animationStarted(CView* view)
{
    if (followUserMidiPanel(view))
        return;
    if (view && view == window.pageViews.pages[MainPageIds::kBrowserPage] && window.editor.isBuilt())
        layoutBrowserArea(false);
}

void BrowserListLayout::animationFinished(CView* view)
{
    if (followUserMidiPanel(view))
        return;
    EditorPageViews& pageViews = window.pageViews;
    // The file browser page has collapsed or expanded: its lists follow.
    if (view && view == pageViews.pages[MainPageIds::kBrowserPage]) {
        if (window.editor.isBuilt())   // not while the window's views are taken down
            layoutBrowserArea(false);
        return;
    }
    if (view && view == pageViews.pages[MainPageIds::kSearchPage]) {
        if (window.editor.isBuilt())
            window.fitGroovePanel();
        return;
    }
    if (!view || view != pageViews.grooveBrowserView)
        return;
    // Cleared first thing for the list's own slide; until then serveBrowserInfo holds back a
    // waiting request.
    infoAnimating = false;
    fitInfoBar();
    fitLibraryBrowserHeight();
    pageViews.grooveBrowserView->invalid();
}

void BrowserListLayout::fitLibraryBrowserHeight()
{
    // The library browser's columns take the lists' new height.
    CView* view = window.pageViews.grooveBrowserView;
    // The cast gives null for a missing browser or another selector type, and the column step at
    // the end is then skipped.
    auto* browser = dynamic_cast<MRV2FileSelector*>(window.lists.libraryBrowser);
    const int height = view ? window.grooveActions.libraryColumnsHeight() : 0;
    if (auto* lists = dynamic_cast<CScrollView*>(view)) {
        CRect content = lists->getContainerSize();
        // Container and columns are each resized only when their whole-pixel height differs, so
        // repeated calls with the same height change nothing.
        if (int(content.getHeight()) != height) {
            content.bottom = content.top + height;
            lists->setContainerSize(content, true);
        }
    }
    if (browser && height > 0 && int(browser->getRect().getHeight()) != height)
        browser->setColumnHeight(height);
}
