// The search page's entry as the editor handles it: the one-time question
// whether user-added MIDI folders become searchable, and the developer's
// query page (with "Conveniences") that runs the query file on the groove
// database and shows the rows in a grid. GUI thread.
//
// It reaches the window (its modal page, its frame, the settings request)
// through the editor that owns it: those are the editor's entry calls, which
// other parts answer.
//
// It holds the editor itself rather than a narrower interface because those
// calls are answered by the editor's other parts, whose classes are still
// being drawn; the editor is the one place that forwards all of them (it
// makes this class its friend for the parts it keeps private).
#pragma once

#include <string>
#include <vector>

struct EditorImages;
struct EditorPageViews;
struct EditorServices;
struct EditorUpdateState;
class ModalPage;
class Mrv2MainEditor;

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
    SearchPageEntry(Mrv2MainEditor& editor, EditorPageViews& pageViews, EditorServices& services,
                    EditorImages& sharedImages, EditorUpdateState& updateState);
    SearchPageEntry(const SearchPageEntry&) = delete;
    SearchPageEntry& operator=(const SearchPageEntry&) = delete;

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
    Mrv2MainEditor& editor;
    EditorPageViews& pageViews;
    EditorServices& services;
    EditorImages& sharedImages;
    EditorUpdateState& updateState;
};
