// The search page's entry: the one-time question whether user-added MIDI
// folders shall become searchable, and the developer's query page (with
// "Conveniences"), which runs "customQuery.txt" on a read-only copy of the
// groove database's connection and shows the rows in a grid. GUI thread.
#include "gui/editor/main/SearchPageEntry.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/EditorViewSupport.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/DatabaseStatusViews.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorGrooveViews.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorDatabaseHolder.h"
#include "gui/editor/main/EditorFlags.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/MainPageIds.h"
#include "gui/widgets/TextButtons.h"
#include "gui/widgets/Label.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/Registry.h"
#include "plugin/ProductFolders.h"
#include "database/QueryAbort.h"
#include "database/QueryOnce.h"
#include "database/ResultRow.h"

using namespace VSTGUI;

namespace {

constexpr int kCellWidth = 70;      // px of a grid cell
constexpr int kCellHeight = 14;     // px
constexpr size_t kCellBytes = 128;  // a cell shows at most this many bytes of its value

std::string cellText(const std::string& value)
{
    return value.substr(0, kCellBytes);
}

}  // namespace

SearchPageEntry::SearchPageEntry(MVSongEditor& window, EditorFlags& flags, EditorPageViews& pageViews,
                                 EditorDatabaseHolder& databaseHolder, EditorImages& sharedImages,
                                 EditorUpdateState& updateState, EditorGrooveViews& grooveViews,
                                 const std::unique_ptr<DatabaseStatusViews>& databaseStatus)
    : window(window), flags(flags), pageViews(pageViews), databaseHolder(databaseHolder),
      sharedImages(sharedImages), updateState(updateState), grooveViews(grooveViews), databaseStatus(databaseStatus)
{}

// --- the question ------------------------------------------------------------------------------

ModalPage* SearchPageEntry::askToAddMountsToSearch(bool ask)
{
    // The status covers of the three database-bound views first.
    databaseStatus->updateDatabaseCovers();
    const bool unusable = !databaseHolder.database || databaseHolder.database->isDatabaseLoading()
                          || databaseHolder.database->hasDatabaseFailed()
                          || databaseHolder.database->isDatabaseLockedElsewhere();
    ModalPage* shown = window.getModalPage();
    if (updateState.mountsQuestionAsked || unusable || shown || !ask) {
        if (shown && shown == pageViews.mountsQuestion) {
            const std::optional<std::string> setting = registryRead(3, kAskMountsSetting);
            const bool answered = setting && *setting == "0";
            if (answered)
                updateState.mountsQuestionAsked = true;
            if (answered || (databaseHolder.database && databaseHolder.database->isDatabaseLockedElsewhere())) {
                pageViews.mountsQuestion = nullptr;
                window.closeModalPage();
            }
        }
        return window.getModalPage();
    }
    const std::optional<std::string> setting = registryRead(3, kAskMountsSetting);
    if (setting && *setting != "1") {
        updateState.mountsQuestionAsked = true;
        return nullptr;
    }
    auto* page = new OkCancelDialog(kTagMountsOpenSettings, kTagMountsNotNow, kMountsQuestionText, kMountsQuestionTitle,
                                    nullptr, sharedImages.bitmapCache.get("btn_open_settings.png"),
                                    sharedImages.bitmapCache.get("dialog_btn_notnow.png"));
    window.openModalPage(page);
    pageViews.mountsQuestion = page;
    return page;
}

void SearchPageEntry::answerMountsQuestion(bool openSettings)
{
    pageViews.mountsQuestion = nullptr;
    updateState.mountsQuestionAsked = true;
    registryWrite(5, kAskMountsSetting, "0");
    window.closeModalPage();
    if (openSettings)
        grooveViews.requestSettings(1);  // the MIDI libraries page, where the searchable libraries are chosen
}

// --- the developer's query page -------------------------------------------------------------------

namespace {

// The query page in the skin's colours: light text on graphite, the header
// row raised, the cells in the well, the grid's lines the separators'.
constexpr CColor kQueryText{232, 234, 237, 255};
constexpr CColor kQueryCellText{167, 174, 184, 255};
constexpr CColor kQueryHeader{38, 42, 49, 255};
constexpr CColor kQueryCell{12, 13, 16, 255};
constexpr CColor kQueryGridLines{51, 56, 63, 255};

}  // namespace

CustomQueryText SearchPageEntry::readCustomQuery(const std::string& path)
{
    CustomQueryText query;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const char first = line.size() > 0 ? line[0] : '\0';
        const char second = line.size() > 1 ? line[1] : '\0';
        if (first == '/' && (second == '/' || second == '-'))
            continue;
        if (first == '/' && second == '*')
            break;  // the rest of the file is not read
        if (first == '-') {
            if (second == 'r')
                query.runOnly = true;
            else if (second == 's')
                query.show = true;
            continue;
        }
        if (second == '-')
            continue;
        query.sql += line + " ";
    }
    return query;
}

CustomQueryResult SearchPageEntry::runCustomQuery()
{
    CustomQueryResult result;
    if (!flags.conveniences)
        return result;
    SQLConnection* source = databaseHolder.database ? databaseHolder.database->activeDatabase() : nullptr;
    QueryAbort* running = databaseHolder.database ? databaseHolder.database->activeQueryAbort() : nullptr;
    std::string folder = ProductFolders::writeableDocPath();
    const std::string file = folder.empty() || folder.back() == '/' || folder.back() == '\\'
                                 ? folder + kCustomQueryFile
                                 : folder + "/" + kCustomQueryFile;
    const CustomQueryText query = readCustomQuery(file);
    result.ran = true;
    int code = 1;
    std::string error = "No groove database";
    std::vector<ResultRow> rows;
    if (source) {
        // A developer's tool: the query runs on the groove database itself,
        // in one transaction, once the connection's own statement has ended.
        if (running)
            running->abortAndWait();
        groovedb::queryOnce(*source, "BEGIN TRANSACTION;");
        code = query.sql.find_first_not_of(' ') == std::string::npos
                   ? 0
                   : groovedb::queryOnce(*source, query.sql, {}, query.runOnly ? nullptr : &rows, &error);
        groovedb::queryOnce(*source, "COMMIT TRANSACTION;");
    }
    result.time = "0";
    if (query.show) {
        const size_t columns = rows.empty() ? 0 : rows[0].values.size();
        for (size_t j = 0; j < columns; ++j)
            result.header.push_back(j < rows[0].names.size() ? rows[0].names[j] : std::string());
        for (const ResultRow& row : rows) {
            std::vector<std::string> cells;
            for (size_t j = 0; j < columns; ++j)
                cells.push_back(cellText(j < row.values.size() ? row.values[j] : std::string()));
            result.cells.push_back(std::move(cells));
        }
    }
    char status[64];
    std::snprintf(status, sizeof status, "%d results returned", int(rows.size()));
    result.status = code == 0 ? std::string(status) : error;
    showCustomQueryResult(result);
    return result;
}

void SearchPageEntry::buildQueryPage()
{
    pageViews.queryGrid = nullptr;
    pageViews.queryTimeField = pageViews.queryStatusField = nullptr;
    CViewContainer* page = pageViews.pages[MainPageIds::kQueryPage];
    if (!page)
        return;
    // The tab that shows the page, right of the mixer's tab: without it the
    // page could not be reached.
    if (window.getFrame()) {
        CBitmap* tab = sharedImages.bitmapCache.get("mega_tab.png");
        auto* queryTab = new CKickButton(editorviews::stateRect(tab, 585, 9, 2), &window, kTagQueryTab, tab);
        window.setViewTooltip(queryTab, "Show the query tab");
        window.getFrame()->addView(queryTab);
    }
    // The page's own ground: the run button's band, and a well for the grid.
    if (CBitmap* ground = sharedImages.bitmapCache.get("query_page_bg.png")) {
        page->setBackground(ground);
        page->setTransparency(false);
    }
    CBitmap* run = sharedImages.bitmapCache.get("exportButton.png");
    page->addView(new CKickButtonWithText(CRect(4, 2, 4 + run->getWidth(), 2 + run->getHeight() / 2), &window,
                                          kTagRunQuery, run, "Run"));
    // The time and the status, light on the band, level with the button.
    auto field = [&](const CRect& place) {
        auto* label = new Label(place, "", kLeftText);
        label->setFont(kNormalFontSmall);
        label->setFontColor(kQueryText);
        page->addView(label);
        return label;
    };
    pageViews.queryTimeField = field(CRect(64, 16, 114, 32));
    pageViews.queryStatusField = field(CRect(120, 16, int(page->getWidth()) - 8, 32));
    const CRect area(4, 54, int(page->getWidth()) - 4, int(page->getHeight()) - 4);
    // No rows yet: nothing to scroll to, so neither bar shows until a result
    // grid reaches past the view.
    pageViews.queryGrid = new CScrollView(area, CRect(), nullptr,
                                          CScrollView::kVerticalScrollbar | CScrollView::kHorizontalScrollbar
                                              | CScrollView::kDontDrawFrame);
    // The grid's column lines: the one pixel each cell leaves free at its right.
    pageViews.queryGrid->setBackgroundColor(kQueryGridLines);
    if (CScrollbar* bar = pageViews.queryGrid->getVerticalScrollbar())
        bar->setDrawer(sharedImages.listScrollbarDrawer);
    if (CScrollbar* bar = pageViews.queryGrid->getHorizontalScrollbar())
        bar->setDrawer(sharedImages.horizontalScrollbarDrawer);
    page->addView(pageViews.queryGrid);
}

void SearchPageEntry::showCustomQueryResult(const CustomQueryResult& result)
{
    if (pageViews.queryTimeField)
        pageViews.queryTimeField->setText(result.time.c_str());
    if (pageViews.queryStatusField)
        pageViews.queryStatusField->setText(result.status.c_str());
    if (!pageViews.queryGrid || result.header.empty())
        return;
    pageViews.queryGrid->removeAll();
    auto cell = [this](int column, int row, const std::string& text, bool header) {
        auto* label = new Label(CRect(kCellWidth * column, row, kCellWidth * (column + 1) - 1, row + kCellHeight),
                                text.c_str(), kLeftText);
        label->setFontColor(header ? kQueryText : kQueryCellText);
        label->setBackColor(header ? kQueryHeader : kQueryCell);
        label->setTransparency(false);
        pageViews.queryGrid->addView(label);
    };
    for (size_t j = 0; j < result.header.size(); ++j)
        cell(int(j), 0, result.header[j], true);
    for (size_t i = 0; i < result.cells.size(); ++i)
        for (size_t j = 0; j < result.cells[i].size(); ++j)
            cell(int(j), kCellHeight + kCellHeight * int(i), result.cells[i][j], false);
    const CRect size = pageViews.queryGrid->getViewSize();
    pageViews.queryGrid->setContainerSize(CRect(0, 0, kCellWidth * int(result.header.size()) + int(size.left),
                                                kCellHeight * int(result.cells.size()) + int(size.top) + kCellHeight));
}
