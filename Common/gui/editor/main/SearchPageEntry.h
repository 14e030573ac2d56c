// The search page's entry as the editor handles it: the one-time question
// whether user-added MIDI folders become searchable, and the developer's
// query page (with "Conveniences") that runs the query file on the groove
// database and shows the rows in a grid. GUI thread.
//
// It reaches the window (its modal page, its frame, the tooltips, the
// listener of its buttons) through the song editor's base layer, and asks
// the groove views for the settings window and the database's status views
// for their covers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DatabaseStatusViews;
class EditorGrooveViews;
class ModalPage;
class MVSongEditor;
struct EditorImages;
struct EditorPageViews;
struct EditorDatabaseHolder;
struct EditorFlags;
struct EditorUpdateState;

// The developer's query file read into one statement, and what it showed.
struct CustomQueryText
{
    std::string sql;
    bool runOnly = false;  // "-r": no rows collected
    bool show = false;     // "-s": the grid is built
};
struct CustomQueryResult
{
    bool ran = false;
    std::string time;
    std::string status;  // "<n> results returned" or the database's error
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> cells;  // texts cut to 128 bytes
};

class SearchPageEntry
{
public:
    // The database's status views are made in the editor's constructor
    // after this part, so their owner is handed in.
    SearchPageEntry(MVSongEditor& window, EditorFlags& flags, EditorPageViews& pageViews,
                    EditorDatabaseHolder& databaseHolder, EditorImages& sharedImages, EditorUpdateState& updateState,
                    EditorGrooveViews& grooveViews, const std::unique_ptr<DatabaseStatusViews>& databaseStatus);
    SearchPageEntry(const SearchPageEntry&) = delete;
    SearchPageEntry& operator=(const SearchPageEntry&) = delete;

    static constexpr const char* kAskMountsSetting = "AskIfAddMountsToSearch";
    static constexpr const char* kMountsQuestionTitle = "Searchable MIDI Libraries";
    static constexpr const char* kMountsQuestionText =
        "User-added MIDI can now be included in Search.\nDo you want to open settings to configure searchable MIDI "
        "libraries?\n\nYou can also configure this later under Menu/Settings.";
    static constexpr int32_t kTagMountsOpenSettings = 179;
    static constexpr int32_t kTagMountsNotNow = 180;
    static constexpr int32_t kTagQueryTab = 71;
    static constexpr int32_t kTagRunQuery = 66;
    static constexpr const char* kCustomQueryFile = "customQuery.txt";

    // The one-time question (once per editor object, only on a usable
    // database and while no other page is open); the page shown, or null.
    ModalPage* askToAddMountsToSearch(bool ask);
    void answerMountsQuestion(bool openSettings);
    static CustomQueryText readCustomQuery(const std::string& path);
    // Only with "Conveniences": the query file of the documents folder, run
    // on a read-only copy of the groove database's connection.
    CustomQueryResult runCustomQuery();
    void buildQueryPage();
    void showCustomQueryResult(const CustomQueryResult& result);

private:
    MVSongEditor& window;
    EditorFlags& flags;
    EditorPageViews& pageViews;
    EditorDatabaseHolder& databaseHolder;
    EditorImages& sharedImages;
    EditorUpdateState& updateState;
    EditorGrooveViews& grooveViews;
    const std::unique_ptr<DatabaseStatusViews>& databaseStatus;
};
