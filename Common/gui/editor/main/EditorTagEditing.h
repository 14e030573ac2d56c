// The main window's tag editing of grooves: the tag edit page that shares
// the browser page's place (with "Conveniences"), what the selected folders
// or result rows carry, the edits the page hands over, the requests the
// periodic update carries out, and the progress page of a folder edit, which
// the provider's background job writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/editor/main/GrooveTagGathering.h"
#include "gui/browser/TagEditListener.h"

class GrooveTagDatabase;
class LibraryBrowserPage;
class MainPages;
class ModalPage;
class MVSongEditor;
class SongArea;
class QueuedUpdates;
class TagEditContainer;
struct EditorPageViews;
struct EditorServices;
struct EditorFlags;
struct EditorPageState;

namespace VSTGUI {
class CViewContainer;
}

class EditorTagEditing : public TagEditListener
{
public:
    // Five columns of 136 px on the 680-px page: room for a chip of 128 px
    // that holds a tag name ("Double Time", "Ghost Notes") and a header with
    // its counts ("Play Style (0 / 4)"). Groups past the fifth go on under
    // the first ones, so that none is left out.
    static constexpr int kColumns = 5;
    static constexpr int kPageTop = 28;
    static constexpr int kPageRightRoom = 200;    // the page ends this far left of the browser page's right edge
    static constexpr const char* kNewTagName = "New Tag";
    static constexpr const char* kNewGenreName = "New Genre";
    // The folder edit's progress page: its lines (its buttons are the insert
    // progress page's, whose cancel the editor routes here).
    static constexpr int32_t kProgressLines = 3;

    // The window's frame, modal pages and views through the song editor's
    // base layer; the pages shown and hidden through the main pages; the
    // browser page's convenience buttons raised through the library browser page.
    EditorTagEditing(MVSongEditor& window, EditorPageState& pageState, EditorFlags& flags, EditorPageViews& pageViews,
                     EditorServices& services, SongArea& songArea, MainPages& mainPages,
                     LibraryBrowserPage& libraryPage);

    // The page inside the browser page, hidden (window opening, "Conveniences"
    // only); forgotten when the window's views go.
    void buildPage(VSTGUI::CViewContainer* browserPage);
    void forgetPage() { tagEditContainer = nullptr; }
    TagEditContainer* page() const { return tagEditContainer; }
    bool isPageShown() const;

    // What the selection carries, then the page opened on it. Folders: the
    // browser's selected folders; results: the search page's selected rows
    // (nothing without a selection).
    void gatherForFolders();
    // The same for stored folder paths ("/" separated, with their root's
    // placeholder).
    void gatherForFolders(const std::vector<std::string>& storedFolders);
    void gatherForResults();
    void openPage();
    // The page filled from the database and the selection's state.
    void refreshViews();
    // The edit's end: written (accepted) and the page hidden. A folder edit
    // whose job cannot start keeps the page open with its edits.
    void finish(bool accepted);
    const TagEditSelection& selection() const { return state; }

    // The periodic update's tag requests, each carried out once.
    void serveRequests();
    // Requests of the browser's tag lists (served by serveRequests): a tag
    // renamed (its id and new name), the page's two tag lists handed to the
    // provider as the tags to add or to remove.
    void requestTagRename(const std::string& tagId, const std::string& name);
    void requestTagAdd() { tagAddPending = true; }
    void requestTagRemove() { tagRemovePending = true; }
    bool takeTagRenameDone();
    // The tag lists of the page and of the browser read again.
    void refreshTagLists();
    // The progress page's cancel: the page has closed itself; the job stops.
    // False when no folder edit was running.
    bool progressCancelled();
    ModalPage* progressPage() const { return progress; }
    bool isFolderEditRunning() const { return watchingJob; }

    // TagEditListener.
    void onAssignGroupTags(const std::vector<TagGroupInfo>& groups) override;
    void onUnassignGroupTags(const std::vector<TagGroupInfo>& groups) override;
    void onNewTag(const std::string& groupId, const std::string& name) override;
    void onNewTagGroup(const std::string& name) override;
    void onDeleteTag(const TagInfo& tag) override;
    void onDeleteTagGroup(const std::string& groupId) override;
    void onRenameTag(const std::string& groupId, const TagInfo& tag, const std::string& name) override;
    void onRenameTagGroup(const std::string& groupId, const std::string& name) override;
    void onEndTagEdit(bool apply) override;
    void onRenameAttribute(int32_t kind, int64_t id, const std::string& name) override;
    void onRemoveAttribute(int32_t kind, int64_t id) override;
    void onNewAttribute(int32_t kind) override;

    // The tag ids of the groups, in order, as one list.
    static std::vector<std::string> tagIdsOf(const std::vector<TagGroupInfo>& groups);

private:
    // The user database, where tags and genres live.
    GrooveTagDatabase* tagDatabase() const;
    std::vector<std::string> selectedResultIds() const;
    void runPending(QueuedUpdates* connection, const char* what);
    void hidePage();
    // A new page over the browser page's current height.
    void placePage(VSTGUI::CViewContainer* browserPage);
    int visiblePageHeight(VSTGUI::CViewContainer* browserPage) const;

    MVSongEditor& window;
    EditorPageState& pageState;
    EditorFlags& flags;
    EditorPageViews& pageViews;
    EditorServices& services;
    SongArea& songArea;
    MainPages& mainPages;
    LibraryBrowserPage& libraryPage;
    TagEditContainer* tagEditContainer = nullptr;   // the browser page owns it
    TagEditSelection state;
    std::vector<std::string> editFolders;
    // Requests of the page for the next periodic update.
    bool addTagRequested = false;
    std::string addTagGroup, addTagName;
    bool deleteTagRequested = false;
    bool deleteGroupRequested = false;
    bool genresChanged = false;
    bool tagsChanged = false;
    // Requests of the browser's tag lists.
    bool tagRenamePending = false;
    std::string tagRenameOld, tagRenameNew;
    bool tagAddPending = false;
    bool tagRemovePending = false;
    bool tagRefreshPending = false;
    bool tagRenameDone = false;
    // The folder edit's page (compared only: the page slot owns it) and its job.
    ModalPage* progress = nullptr;
    bool watchingJob = false;
};
