/*
 * Runs the tag edit page from its opening to OK or cancel and writes its edits to the groove
 * database. A gather call stores what the selected folders or rows carry in the shared state;
 * openPage then shows the page and refreshViews fills it from that state and the database. The
 * page's callbacks either go to the database at once or set a flag that the next serveRequests
 * call carries out, so serveRequests has to be called regularly. At the end, finish writes
 * selected rows itself but hands folders to the provider's background job, whose end serveRequests
 * watches for.
 */
#include "gui/editor/main/EditorTagEditing.h"

#include <algorithm>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "foundation/Log.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/DatabaseStatusViews.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/EditorFlags.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/LibraryBrowserPage.h"
#include "gui/editor/main/MainPageIds.h"
#include "gui/editor/main/MainPages.h"
#include "gui/editor/main/SongArea.h"
#include "database/MidiEntityInfo.h"
#include "database/GrooveMaintenance.h"
#include "database/GrooveTagDatabase.h"
#include "database/QueryAbort.h"
#include "database/TagGroupInfo.h"
#include "database/TagInfo.h"
#include "provider/BrowserPanelState.h"
#include "provider/GrooveTagEditing.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/browser/TagEditContainer.h"
#include "provider/TagInfoProvider.h"

using namespace VSTGUI;

EditorTagEditing::EditorTagEditing(MVSongEditor& window, EditorPageState& pageState, EditorFlags& flags,
                                   EditorPageViews& pageViews, EditorServices& services, SongArea& songArea,
                                   MainPages& mainPages, LibraryBrowserPage& libraryPage)
    : window(window), pageState(pageState), flags(flags), pageViews(pageViews), services(services), songArea(songArea),
      mainPages(mainPages), libraryPage(libraryPage)
{}

// Null when there is no provider, and whatever the provider returns otherwise, so callers test the
// result before they use it.
GrooveTagDatabase* EditorTagEditing::tagDatabase() const
{
    GrooveTagEditing* groove = services.grooveTagEditing();
    return groove ? groove->getUserTagDatabase() : nullptr;
}

// Flattens group by group and keeps the order: groups holding {a, b} and {c} give a, b, c.
// Duplicates are kept, and a group without tags adds nothing.
std::vector<std::string> EditorTagEditing::tagIdsOf(const std::vector<TagGroupInfo>& groups)
{
    std::vector<std::string> ids;
    for (const TagGroupInfo& group : groups)
        for (const TagInfo& tag : group.tags)
            ids.push_back(tag.id);
    return ids;
}

// --- the page ----------------------------------------------------------------------------------------

void EditorTagEditing::buildPage(CViewContainer* browserPage)
{
    // Cleared before the early return, so that a pointer from an earlier build is not kept when
    // this window gets no tag edit page. The other methods take null to mean that there is no
    // page.
    tagEditContainer = nullptr;
    if (!browserPage || !flags.conveniences)
        return;
    placePage(browserPage);
}

// The result is the page's lower edge in the browser page's own coordinates, hence the subtraction
// of page.top. With a browser page 500 high at top 100 and an arranger at top 400, the result is
// 300; without an arranger it is 500.
int EditorTagEditing::visiblePageHeight(CViewContainer* browserPage) const
{
    // The song area lies over the browser page's lower edge: the page ends
    // where it begins, so that its row of buttons shows.
    const CRect page = browserPage->getViewSize();
    int height = page.getHeight();
    if (const CView* arranger = songArea.arrangerBackground)
        height = std::min(height, arranger->getViewSize().top - page.top);
    // Never above the page's own top edge, so the rectangle built in placePage cannot get a
    // negative height, even when the arranger starts higher than that.
    return std::max(height, kPageTop);
}

// Makes the page hidden and empty; openPage shows it and refreshViews fills it. An 880-px browser
// page leaves 680 px after kPageRightRoom, which is five columns of 136 px. The caller removes an
// older page first, because this overwrites the pointer to it.
void EditorTagEditing::placePage(CViewContainer* browserPage)
{
    const CRect page = browserPage->getViewSize();
    const CRect place(0, kPageTop, page.getWidth() - kPageRightRoom, visiblePageHeight(browserPage));
    auto* view = new TagEditContainer(this, kColumns, place, window.getFrame(), nullptr);
    view->setBackgroundColor(MakeCColor(35, 30, 27, 255));
    view->setTransparency(false);
    view->setVisible(false);
    browserPage->addView(view);
    tagEditContainer = view;
}

// The pointer alone is not enough: the page exists, hidden, from buildPage on.
bool EditorTagEditing::isPageShown() const
{
    return tagEditContainer && tagEditContainer->isVisible();
}

// Switches the main window to the browser page, fits the tag page to the room there and fills it.
// The current page is recorded even if the window is closed or its pages are not built; in that
// case the switching is skipped. The gather methods set state before they call this, since
// refreshViews at the end reads it.
void EditorTagEditing::openPage()
{
    pageState.currentPage = MainPageIds::kBrowserPage;
    if (window.isEditorOpen() && window.getFrame() && pageViews.pages[MainPageIds::kDrumsPage]) {
        mainPages.hideDrumsPage();
        mainPages.hideMixerPage(false);  // kept, not deleted
        mainPages.hideSearchPage();
        mainPages.showBrowserPage();
        if (flags.conveniences)
            mainPages.hideQueryPage();
        mainPages.updateTabAreas();  // the browser page's tab cannot be clicked, the others can
        BrowserPanelState* browser = services.browserPanel();
        SQLiteMidiBrowserView* search = pageViews.groovePanel;
        if (search)
            search->updateKnockseekDropZone(browser && browser->getKnockseekPattern() != nullptr);
        libraryPage.raiseConvenienceButtons();
        if (search && browser)
            search->applyBrowserHeight(browser->getBrowserHeight());
    }
    // The browser page is shorter while the Songwright is open: the page
    // (whose row of buttons lies along its bottom) is made again for it.
    if (CViewContainer* browserPage = pageViews.pages[MainPageIds::kBrowserPage];
        tagEditContainer && browserPage && tagEditContainer->getViewSize().bottom != visiblePageHeight(browserPage)) {
        // The old page is removed while the pointer still names it, then placePage puts the new
        // one there. Nothing of the selection is lost, because state lives in this object and
        // refreshViews fills the new page from it. The bottom edge can be compared with
        // visiblePageHeight because placePage uses that same value as the rectangle's bottom.
        browserPage->removeView(tagEditContainer);
        placePage(browserPage);
    }
    if (tagEditContainer) {
        tagEditContainer->setVisible(true);
        window.bringViewToFront(tagEditContainer);
        tagEditContainer->invalid();
    }
    refreshViews();
}

// Rebuilds the whole page: columns emptied, groups added, columns laid out, then the selection's
// tags, genre and priority set from state. As the values come from state, which the gather methods
// fill, a call while the page is open shows the gathered values again.
void EditorTagEditing::refreshViews()
{
    if (!tagEditContainer)
        return;
    // Without a database the group and genre lists stay empty, and the page is still cleared, so
    // it does not go on showing old tags.
    GrooveTagDatabase* database = tagDatabase();
    const std::vector<TagGroupInfo> groups = database ? database->getTags() : std::vector<TagGroupInfo> {};
    for (int column = 0; column < kColumns; ++column)
        tagEditContainer->clearColumn(column);
    // Groups are dealt out across the columns in turn. With seven groups, columns 0 to 4 get one
    // each and the sixth and seventh go to columns 0 and 1; the new-group button then lands in
    // column 7 % 5 = 2.
    for (size_t i = 0; i < groups.size(); ++i)
        tagEditContainer->addGroupLabel(int(i % kColumns), groups[i]);
    for (int column = 0; column < kColumns; ++column)
        tagEditContainer->relayoutColumn(column);
    // Every column holds a group: a new group goes under the next one's.
    if (groups.size() >= size_t(kColumns))
        tagEditContainer->showNewGroupButton(int(groups.size() % kColumns));
    tagEditContainer->showTagState(state.tagIds);
    // The database lists (name, id); the page takes (id, name).
    TagEditContainer::AttributeValues genres;
    if (database)
        for (const auto& [name, id] : database->getGenres())
            genres.emplace_back(id, name);
    // The list goes in before selectGenre is called below, so that the selection is made in the
    // new list and not in the one it replaces.
    tagEditContainer->setGenres(genres);
    tagEditContainer->setPriorityText(state.priority);
    tagEditContainer->selectGenre(state.genre);
    tagEditContainer->invalid();
}

// Ends the page's showing without deleting it. If tags changed meanwhile, the browser's lists are
// not read again here: the flag is passed on to tagRefreshPending, which the next serveRequests
// call acts on.
void EditorTagEditing::hidePage()
{
    if (!tagEditContainer)
        return;
    tagEditContainer->invalid();
    tagEditContainer->setVisible(false);
    if (tagsChanged) {
        // Tags were made or deleted: the browser's lists follow.
        tagsChanged = false;
        tagRefreshPending = true;
    }
}

// --- gathering ---------------------------------------------------------------------------------------

void EditorTagEditing::gatherForFolders()
{
    gatherForFolders(services.storedFolderPaths());
}

// All three objects are needed before anything is touched: the connection to read from, the search
// to stop and the tag database for its anyGenre value. If one is missing, state and editFolders
// keep their earlier content and the page is not opened.
void EditorTagEditing::gatherForFolders(const std::vector<std::string>& storedFolders)
{
    GrooveTagEditing* groove = services.grooveTagEditing();
    SQLConnection* connection = groove ? groove->getActiveDatabase() : nullptr;
    QueryAbort* search = groove ? groove->getActiveQueryAbort() : nullptr;
    GrooveTagDatabase* tags = groove ? groove->getActiveTagDatabase() : nullptr;
    if (!connection || !search || !tags)
        return;
    // No search of the browser runs on the connection meanwhile.
    search->abortAndWait();
    // Kept beside state because finish passes these same paths to the folder job when OK is
    // pressed.
    editFolders = storedFolders;
    state = gatherTagsForFolders(*connection, editFolders, tags->anyGenre());
    openPage();
}

// Rows for which the provider has no entry are skipped, so the list can be shorter than the
// selection, or empty.
std::vector<std::string> EditorTagEditing::selectedResultIds() const
{
    std::vector<std::string> ids;
    if (GrooveTagEditing* groove = services.grooveTagEditing())
        for (int row : groove->getSelectedRows())
            if (const MidiEntityInfo* entry = groove->getResultRow(row))
                ids.push_back(entry->entityId);
    return ids;
}

void EditorTagEditing::gatherForResults()
{
    GrooveTagEditing* groove = services.grooveTagEditing();
    SQLConnection* connection = groove ? groove->getActiveDatabase() : nullptr;
    // A connection that is not null implies a provider that is not null, which is why groove can
    // be used here without its own test.
    if (!connection || groove->getSelectedRows().empty())
        return;
    state = gatherTagsForRows(*connection, selectedResultIds());
    openPage();
}

// --- the end of an edit ------------------------------------------------------------------------------

void EditorTagEditing::runPending(QueuedUpdates* connection, const char* what)
{
    // Runs what was queued on the connection and logs the outcome. Nothing is returned, so callers
    // carry on in the same way after a failure. A result of kEditsKept is not an error: the
    // statements stay queued because another program holds the file.
    if (!connection)
        return;
    const int result = connection->runPendingSql(false);
    if (result == QueuedUpdates::kEditsKept)
        logDebug("Tag edit: %s waits for another program's lock on the groove database; it is kept and written "
                 "once the file is free\n", what);
    else if (result != 0)
        logError("Tag edit: %s failed (%s)\n", what, connection->lastError().c_str());
}

// Cancel, a missing provider or a missing page skips all writing and goes straight to hidePage. An
// accepted folder edit that has started also reaches hidePage, so the tag page closes while the
// progress page is up and the job still runs.
void EditorTagEditing::finish(bool accepted)
{
    GrooveTagEditing* groove = services.grooveTagEditing();
    if (accepted && groove && tagEditContainer) {
        // Both lists are set before the branch, because neither startFolderTagEdit nor
        // applyTagEditsToGroove is given the tags as arguments.
        groove->getPendingAddTagIds() = tagEditContainer->getCheckedTagIds();
        groove->getPendingRemoveTagIds() = tagEditContainer->getUncheckedTagIds();
        const std::string editedGenre = tagEditContainer->getGenreId();
        // Empty while it shows what it was filled with.
        const std::string editedPriority = tagEditContainer->getPriorityText();
        if (state.targetIsPaths) {
            // The provider's job writes the folders' grooves; its page stays
            // until the job has ended. A job that did not start (another one
            // runs) leaves the page open with the edits: OK can be pressed again.
            if (!groove->startFolderTagEdit(editFolders, true)) {
                logError("Tag edit: the folders' edits are not written yet; the page stays open\n");
                return;
            }
            progress = new ModalInfoCancelDialog(DatabaseStatusViews::kInsertOkTag,
                                                 DatabaseStatusViews::kInsertCancelTag, kProgressLines);
            window.openModalPage(progress);
            // From here serveRequests watches the job, closes the progress page when it has ended
            // and refreshes the index. The flag is set only after a successful start; otherwise
            // the next update would take the idle provider for a finished job.
            watchingJob = true;
            if (CFrame* frame = window.getFrame())
                frame->invalid();
        } else {
            const std::vector<std::string> ids = selectedResultIds();
            SQLConnection* user = groove->getUserDatabase();
            GrooveTagDatabase* userTags = groove->getUserTagDatabase();
            // Edits are queued for all the grooves first and then run together, once for tags,
            // once for priority and once for genre. Each batch has its own log text, so a failure
            // shows which part was not written.
            for (const std::string& id : ids)
                groove->applyTagEditsToGroove(id, true, false);
            runPending(userTags, "the tags of the selected grooves");
            if (user && !editedPriority.empty()) {
                for (const std::string& id : ids)
                    GrooveMaintenance(*user).queueSetPriority(id, editedPriority);
                runPending(userTags, "the priority of the selected grooves");
            }
            // An empty genre id queues nothing, so the grooves keep the genres they have.
            if (user && !editedGenre.empty()) {
                for (const std::string& id : ids)
                    GrooveMaintenance(*user).queueSetGenre(id, editedGenre);
                runPending(userTags, "the genre of the selected grooves");
            }
            groove->refreshIndexAfterTagEdits();   // the changed rows are forgotten
        }
    }
    hidePage();
}

// Stops the job but leaves watchingJob set on purpose: once the job no longer runs, the next
// serveRequests call clears the flag and refreshes index and tag lists, as after a normal end. The
// result is true even if the job had already ended by itself.
bool EditorTagEditing::progressCancelled()
{
    if (!progress && !watchingJob)
        return false;
    progress = nullptr;   // the page has closed itself
    if (GrooveTagEditing* groove = services.grooveTagEditing(); groove && groove->isJobRunning()) {
        groove->setJobEnabled(false);   // its statements are dropped
        groove->stopBackgroundExecute();
    }
    return true;
}

// --- requests ----------------------------------------------------------------------------------------

void EditorTagEditing::requestTagRename(const std::string& tagId, const std::string& name)
{
    tagRenameOld = tagId;
    tagRenameNew = name;
    tagRenamePending = true;
}

// Reading the flag also clears it, so one finished request is reported to one caller.
bool EditorTagEditing::takeTagRenameDone()
{
    const bool done = tagRenameDone;
    tagRenameDone = false;
    return done;
}

void EditorTagEditing::refreshTagLists()
{
    if (isPageShown())
        refreshViews();
    if (GrooveTagEditing* groove = services.grooveTagEditing())
        groove->reloadTags(false);
}

// Each flag is cleared before its work is done, so a request is carried out once and one raised
// during the work waits for the next call. The order matters: the job's end sets
// tagRefreshPending, which is then served further down in the same call.
void EditorTagEditing::serveRequests()
{
    GrooveTagEditing* groove = services.grooveTagEditing();
    // The folder edit's job has ended: its page goes, the grooves' search
    // documents and the tag lists follow.
    if (watchingJob && (!groove || !groove->isJobRunning())) {
        watchingJob = false;
        // The comparison keeps this from closing some other modal page that has taken the slot.
        // After a cancel, progress is already null and nothing is closed.
        if (progress && window.getModalPage() == progress)
            window.closeModalPage();
        progress = nullptr;
        if (groove)
            groove->refreshIndexAfterTagEdits();
        tagRefreshPending = true;
    }
    // Without a provider the flags below stay set, so the requests wait for a later call. The
    // job's end is handled above this test, so that a provider that has gone cannot leave the
    // progress page open.
    if (!groove)
        return;
    // The browser's requests.
    if (tagRenamePending) {
        tagRenamePending = false;
        if (GrooveTagDatabase* active = groove->getActiveTagDatabase()) {
            TagInfoProvider::renameTagRow(active, tagRenameOld, tagRenameNew);
            runPending(active, "renaming a tag");
        }
        refreshTagLists();
        tagRenameDone = true;
    }
    if (tagAddPending || tagRemovePending) {
        if (tagAddPending && tagEditContainer)
            groove->getPendingAddTagIds() = tagEditContainer->getCheckedTagIds();
        if (tagRemovePending && tagEditContainer)
            groove->getPendingRemoveTagIds() = tagEditContainer->getUncheckedTagIds();
        tagAddPending = tagRemovePending = false;
        refreshTagLists();
        tagRenameDone = true;
    }
    if (tagRefreshPending) {
        tagRefreshPending = false;
        refreshTagLists();
    }
    // The tag page's requests.
    if (addTagRequested) {
        addTagRequested = false;
        if (SQLConnection* database = groove->getUserDatabase())
            GrooveMaintenance(*database).addFactoryTag(addTagName, addTagGroup);
        else
            logError("Tag edit: no tag database for the new tag '%s'\n", addTagName.c_str());
        refreshViews();
        // The tag page was refreshed just above; the browser's own lists follow once hidePage sees
        // this flag.
        tagsChanged = true;
    }
    if (deleteTagRequested) {
        deleteTagRequested = false;
        if (tagEditContainer)
            groove->deleteTag(tagEditContainer->getPendingTagId());
        refreshViews();
        tagsChanged = true;
    }
    if (deleteGroupRequested) {
        deleteGroupRequested = false;
        if (tagEditContainer)
            groove->deleteTagGroup(tagEditContainer->getPendingGroupId());
        refreshViews();
        tagsChanged = true;
    }
    if (genresChanged) {
        genresChanged = false;
        refreshViews();
    }
}

// --- what the page hands over ------------------------------------------------------------------------

void EditorTagEditing::onAssignGroupTags(const std::vector<TagGroupInfo>& groups)
{
    if (GrooveTagEditing* groove = services.grooveTagEditing())
        groove->getPendingAddTagIds() = tagIdsOf(groups);
}

void EditorTagEditing::onUnassignGroupTags(const std::vector<TagGroupInfo>& groups)
{
    if (GrooveTagEditing* groove = services.grooveTagEditing())
        groove->getPendingRemoveTagIds() = tagIdsOf(groups);
}

void EditorTagEditing::onNewTag(const std::string& groupId, const std::string& name)
{
    addTagGroup = groupId;
    addTagName = name;
    addTagRequested = true;
}

void EditorTagEditing::onNewTagGroup(const std::string& name)
{
    // A new group comes with its first tag, so that it shows.
    GrooveTagDatabase* database = tagDatabase();
    if (!database)
        return;
    // The group and its first tag are queued here and executed by runPending, which has to come
    // before refreshViews for the new group to be read back.
    database->addTagGroupWithTag(name, kNewTagName, true);
    runPending(database, "a new tag group");
    refreshViews();
    tagsChanged = true;
}

void EditorTagEditing::onDeleteTag(const TagInfo&)
{
    deleteTagRequested = true;   // the page holds the tag's id
}

void EditorTagEditing::onDeleteTagGroup(const std::string&)
{
    deleteGroupRequested = true;   // the page holds the group's id
}

void EditorTagEditing::onRenameTag(const std::string&, const TagInfo& tag, const std::string& name)
{
    GrooveTagDatabase* database = tagDatabase();
    if (!database)
        return;
    TagInfoProvider::renameTagRow(database, tag.id, name);
    runPending(database, "renaming a tag");
}

void EditorTagEditing::onRenameTagGroup(const std::string& groupId, const std::string& name)
{
    GrooveTagDatabase* database = tagDatabase();
    if (!database)
        return;
    database->buildUpdateStatement("TAGGROUP", "Name", name, "ID", groupId, true);
    runPending(database, "renaming a tag group");
}

void EditorTagEditing::onEndTagEdit(bool apply)
{
    finish(apply);
}

void EditorTagEditing::onRenameAttribute(int32_t kind, int64_t id, const std::string& name)
{
    GrooveTagDatabase* database = tagDatabase();
    if (kind != 0 || !database)
        return;   // the groove database has genres only
    // The row is named by text in the database call, so the numeric id is converted. The page is
    // not refilled here: genresChanged leaves that to the next serveRequests call.
    database->renameGenre(std::to_string(id), name);
    genresChanged = true;
}

void EditorTagEditing::onRemoveAttribute(int32_t kind, int64_t id)
{
    GrooveTagDatabase* database = tagDatabase();
    if (kind != 0 || !database)
        return;
    database->deleteGenre(std::to_string(id));
    genresChanged = true;
}

void EditorTagEditing::onNewAttribute(int32_t kind)
{
    GrooveTagDatabase* database = tagDatabase();
    if (kind != 0 || !database)
        return;
    database->addGenre(kNewGenreName);
    genresChanged = true;
}
