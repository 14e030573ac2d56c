// The browser page's information strip: while a groove preview setting
// differs from the default, the groove browser's lists start lower and the
// strip above them says what differs. The change slides ("Show Browser
// Info", "Hide Browser Info"); one slide runs at a time, and a change asked
// for meanwhile is served by the periodic update once it has ended.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPageViews.h"

#include <algorithm>

#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/browser/PreviewSettings.h"
#include "gui/editor/main/TransferState.h"

using namespace VSTGUI;

void Mrv2MainEditor::showBrowserInfo(bool animate)
{
    CView* list = pageViews->grooveBrowserView;
    if (!list || !frame)
        return;
    const int32_t top = previewSettings().listTop();
    CRect target = list->getViewSize();
    target.top = top;
    if (animate) {
        updateState->browserInfoPending = true;
        if (updateState->browserInfoAnimating)
            return;   // the update asks again once the running slide has ended
        updateState->browserInfoPending = false;
        if (int32_t(list->getViewSize().top) == top)
            return;
        updateState->browserInfoAnimating = true;
        const char* name =
            top == PreviewSettings::kListTopWithInfo ? PreviewSettings::kShowInfoAnimation : PreviewSettings::kHideInfoAnimation;
        frame->getAnimator()->addAnimation(list, name, new ViewSizeAnimationWithListener(target, true, this),
                                           new Animation::LinearTimingFunction(PreviewSettings::kInfoAnimationMs));
        return;
    }
    if (updateState->browserInfoAnimating)
        return;
    list->setViewSize(target);
    list->setMouseableArea(target);
    list->invalid();
    fitInfoBar();
    fitLibraryBrowserHeight();
}

// Step 3 of the periodic update.
void Mrv2MainEditor::serveBrowserInfo()
{
    if (updateState->browserInfoPending && !updateState->browserInfoAnimating)
        showBrowserInfo(true);
}

void Mrv2MainEditor::fitInfoBar()
{
    CViewContainer* bar = transfer ? transfer->browserViews.infoBar : nullptr;
    if (!bar || !pageViews->grooveBrowserView)
        return;
    // The strip opens with the lists' top edge, up to its picture's height.
    CRect size = bar->getViewSize();
    const double full = bar->getBackground() ? bar->getBackground()->getHeight() : 0.0;
    const double height =
        std::clamp(double(pageViews->grooveBrowserView->getViewSize().top) - PreviewSettings::kListTop, 0.0, full);
    if (size.getHeight() == height)
        return;
    bar->invalid();
    size.bottom = size.top + height;
    bar->setViewSize(size);
    bar->setMouseableArea(size);
    bar->invalid();
}

bool Mrv2MainEditor::followUserMidiPanel(CView* view)
{
    if (!view || view != pageViews->userMidiPanel || !isBuilt())
        return false;
    placeUserMidiPanel(int32_t(view->getViewSize().left));
    return true;
}

void Mrv2MainEditor::animationTicked(CView* view, const char*, float)
{
    if (followUserMidiPanel(view))
        return;
    if (view && view == pageViews->grooveBrowserView)
        fitInfoBar();
}

void Mrv2MainEditor::animationStarted(CView* view, const char*)
{
    if (followUserMidiPanel(view))
        return;
    if (view && view == pageViews->pages[kBrowserPage] && isBuilt())
        layoutBrowserArea(false);
}

void Mrv2MainEditor::animationFinished(CView* view, const char*, bool)
{
    if (followUserMidiPanel(view))
        return;
    // The file browser page has collapsed or expanded: its lists follow.
    if (view && view == pageViews->pages[kBrowserPage]) {
        if (isBuilt())   // not while the window's views are taken down
            layoutBrowserArea(false);
        return;
    }
    if (view && view == pageViews->pages[kSearchPage]) {
        if (isBuilt())
            fitGroovePanel();
        return;
    }
    if (!view || view != pageViews->grooveBrowserView)
        return;
    updateState->browserInfoAnimating = false;
    fitInfoBar();
    fitLibraryBrowserHeight();
    pageViews->grooveBrowserView->invalid();
}

void Mrv2MainEditor::fitLibraryBrowserHeight()
{
    // The library browser's columns take the lists' new height.
    MRV2FileSelector* browser = getLibraryBrowser();
    const int height = pageViews->grooveBrowserView ? libraryColumnsHeight() : 0;
    if (auto* lists = dynamic_cast<CScrollView*>(pageViews->grooveBrowserView)) {
        CRect content = lists->getContainerSize();
        if (int(content.getHeight()) != height) {
            content.bottom = content.top + height;
            lists->setContainerSize(content, true);
        }
    }
    if (browser && height > 0 && int(browser->getRect().getHeight()) != height)
        browser->setColumnHeight(height);
}
