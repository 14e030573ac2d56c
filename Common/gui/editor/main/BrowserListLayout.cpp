#include "gui/editor/main/BrowserListLayout.h"

#include <algorithm>
#include <utility>

#include "platform/vstgui/view/CViewContainer.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "provider/SQLMidiDataProvider.h"

using namespace VSTGUI;

BrowserListLayout::BrowserListLayout(Window window) : window(std::move(window)) {}

void BrowserListLayout::layoutBrowserArea(bool searchPage)
{
    EditorServices& services = window.services;
    EditorPageViews& pageViews = window.pageViews;
    SQLMidiDataProvider* provider = services.database ? services.database->provider() : nullptr;
    if (searchPage) {
        // The search page lays its result list out below its filter area.
        if (pageViews.groovePanel && provider) {
            pageViews.groovePanel->applyBrowserHeight(provider->getBrowserHeight());
            pageViews.groovePanel->invalid();
        }
        return;
    }
    // With "Conveniences" the list keeps its shorter developer layout.
    CViewContainer* page = pageViews.pages[Mrv2MainEditor::kBrowserPage];
    CView* list = pageViews.grooveBrowserView;
    if (!page || !list || window.session.conveniences)
        return;
    CRect place = list->getViewSize();
    place.bottom = std::max(place.top, window.browserListsBottom(page->getViewSize().getHeight() -
                                                                 Mrv2MainEditor::kBrowserListGap));
    list->invalid();
    list->setViewSize(place);
    list->setMouseableArea(place);
    if (window.editor.fileSelector)
        window.editor.fileSelector->setColumnHeight(window.grooveActions.libraryColumnsHeight());
    list->invalid();
}
