// A groove provider without a database whose filter columns and result rows
// a test fills, a fake panel and fake editor services that record what the
// helper asks of them, on a headless frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/browser/BrowserPanelServices.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/browser/ColumnBrowser.h"
#include "gui/widgets/browser/FadrelDataBrowser.h"
#include "provider/FilterColumn.h"
#include "provider/ProviderFilterModel.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"
#include "provider/ProviderResultList.h"

namespace browsertest {

using namespace VSTGUI;

// Requeries and refreshes are recorded instead of run, so no query replaces the rows and columns a
// test has put in. The protected state of the base class is filled directly.
class ModelProvider : public SQLMidiDataProvider
{
public:
    explicit ModelProvider(SQLMainPageBridge* bridge = nullptr) : SQLMidiDataProvider(bridge, nullptr)
    {
        // Marks the database as ready with no load pending, although no connection exists yet, so
        // code that checks these flags does not wait for a load.
        databaseReady.store(true);
        loadPending.store(false);
        buildResultColumns();
        resetResultColumnLayout();
    }
    // Reports false both ways without touching a mutex, so no lock is held here on the caller's
    // behalf.
    bool testDatabaseMutex(bool& heldHere) override
    {
        heldHere = false;
        return false;
    }
    // One element is stored per call: the size tells how often it was asked, the values with which
    // argument.
    void resetResultsAndRequery(bool recordHistory) override { requeries.push_back(recordHistory); }
    void refreshResults(bool viewOnly) override { refreshes.push_back(viewOnly); }

    // A visible filter column of kind with tags named by names.
    FilterColumn& addFilterColumn(int kind, const std::string& title, const std::vector<std::string>& names)
    {
        // allFilterColumns owns the column, while visibleFilterColumns below holds a plain pointer
        // to the same object. The column lives on the heap, so the returned reference survives
        // later additions, but it must not be removed from the owning list while still listed as
        // visible.
        filterModel->allFilterColumns.push_back(std::make_unique<FilterColumn>(kind, title));
        FilterColumn& column = *filterModel->allFilterColumns.back();
        for (const std::string& name : names)
        {
            // The name is copied into the fields of all these records, as both name and id, so the
            // entry shows it whichever record the column's kind reads.
            FilterEntry& entry = column.addEntry();
            entry.library.name = name;
            entry.library.formattedName = name;
            entry.library.id = name;
            entry.timeSignature = {name, name};
            entry.tag.name = name;
            entry.tag.id = name;
            entry.resolution = {name, name};
            entry.nameAndId = {name, name};
        }
        filterModel->visibleFilterColumns.push_back(&column);
        return column;
    }
    MidiEntityInfo& addResult(const std::string& name)
    {
        // Rows are stored by value, so the next addResult may move them and invalidate the
        // returned reference. Set a row's fields at once, or go through rows() later.
        resultList->results.emplace_back();
        MidiEntityInfo& row = resultList->results.back();
        // Taken after the row was added, so ids start at "1": the row at index 0 has id "1".
        row.entityId = std::to_string(resultList->results.size());
        row.name = name;
        row.fileAvailable = true;
        return row;
    }
    std::vector<MidiEntityInfo>& rows() { return resultList->results; }
    // A new user database at path becomes the active connection.
    bool attachConnection(const std::string& path)
    {
        // On a failed open the local pointer destroys the connection and the active one stays as
        // it was.
        auto connection = std::make_unique<SQLMidiConnection>(path, nullptr);
        if (connection->open(0, 0, true) != 0)
            return false;
        replaceUserConnection(std::move(connection));
        // Read back from userConnection because the local pointer was emptied by the move.
        // activeConnection does not own the connection, so it has to be set again whenever the
        // user connection is replaced.
        activeConnection = userConnection.get();
        return true;
    }
    void setFailed(bool failed) { databaseFailed.store(failed); }
    void setLibraries(std::vector<MidiLibraryInfo> rows) { filterModel->libraryRows = std::move(rows); }

    std::vector<bool> requeries;
    std::vector<bool> refreshes;
};

// The browsers and the options menu stay null until a test assigns them; the holders, the menu
// listener and the popup are null throughout. The panel owns none of the views it points to.
class FakePanel : public SQLiteMidiBrowserPanel
{
public:
    ColumnBrowser* getFilterBrowser() override { return filters; }
    FadrelDataBrowser* getResultBrowser() override { return results; }
    CViewContainer* getFilterHolder() override { return nullptr; }
    CViewContainer* getResultHolder() override { return nullptr; }
    int getFilterHolderWidth() override { return filterWidth; }
    int getResultHolderWidth() override { return resultWidth; }
    int getPanelWidth() override { return 900; }
    // Stores a copy of the title, so it can be compared after the caller's buffer is gone. The
    // title must not be null.
    void popupExcludeMenu(const char* entryTitle, const CPoint&) override { excludeMenus.push_back(entryTitle); }
    CIdMenu* getSearchOptionsMenu() override { return options; }
    CControlListener* getMenuListener() override { return nullptr; }
    void popupResultContextMenu(bool available, bool addEnabled, bool, const CPoint& where) override
    {
        // Flags and point go into two lists at the same index, so element i of both describes the
        // same call. The third flag is not kept.
        contextMenus.push_back({available, addEnabled});
        contextMenuPoints.push_back(where);
    }
    WebshopPopup* getWebshopPopup() override { return nullptr; }
    void hideWebshopPopup() override { ++hides; }
    void moveDragSymbol(bool, const CPoint&) override {}

    ColumnBrowser* filters = nullptr;
    FadrelDataBrowser* results = nullptr;
    CIdMenu* options = nullptr;
    // Plain members so that a test can change a width before the helper asks for it; the panel
    // width is fixed at 900.
    int filterWidth = 500;
    int resultWidth = 900;
    std::vector<std::string> excludeMenus;
    std::vector<std::pair<bool, bool>> contextMenus;
    std::vector<CPoint> contextMenuPoints;   // frame space
    int hides = 0;
};

// Answers come from fields a test sets, and requests are only noted, so nothing is played, opened
// or dropped.
class FakeServices : public BrowserPageServices
{
public:
    bool isConveniencesEnabled() override { return conveniences; }
    bool isOriginalTempoPreview() override { return originalTempo; }
    bool isPreviewModified() override { return false; }
    bool isPreviewPlaying() override { return playing; }
    // Does not set playing: a test that needs a running preview sets that field itself. In the
    // same way stopPreview only counts, and a recorded seek leaves the reported play position at
    // 0.
    void startPreview(int flags) override { previews.push_back(flags); }
    void stopPreview() override { ++stops; }
    double getPreviewPlayPosition() override { return 0.0; }
    void setPreviewPlayPosition(double beats) override { seeks.push_back(beats); }
    double getPreviewLoopLength() override { return loopLength; }
    void dragMove(const CPoint&, CButtonState) override {}
    void dragDrop(const CPoint&, CButtonState) override { ++drops; }
    void openUrl(const std::string& address) override { urls.push_back(address); }
    PieceVendor* getPieceVendor() override { return nullptr; }
    std::string getDataFolder() override { return dataFolder; }
    bool isWebshopFilter() override { return false; }
    void setWebshopFilter(bool) override {}

    bool conveniences = false;
    bool originalTempo = false;
    bool playing = false;
    double loopLength = 0.0;
    std::string dataFolder;
    std::vector<int> previews;
    std::vector<double> seeks;
    std::vector<std::string> urls;
    int stops = 0;
    int drops = 0;
};

// The provider is passed for two of the helper's parameters. The panel is handed over in the
// constructor body, after the helper has been built.
class HelperTest : public widgettest::WidgetFrame
{
protected:
    HelperTest() : helper(nullptr, &provider, &provider, &services) { helper.setBrowser(&panel); }

    ModelProvider provider;
    FakePanel panel;
    FakeServices services;
    // Keep this last: members are built in order and destroyed in reverse, so the provider, panel
    // and services it points to exist before it and outlive it.
    SQLiteDataBrowserHelper helper;
};

}  // namespace browsertest
