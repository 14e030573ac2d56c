// Base of the groove browser's model: owns the user groove database
// connection, reads the tag groups and hands them to the tag views column by
// column, keeps the tags the labels switched on and the tags the tag editor
// wants assigned or removed, deletes and renames tags and groups, and runs
// one background job on a connection of its own (the library import walk
// followed by the statements it queued).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Thread.h"

#include "database/SQLConnectionCallbackListener.h"
#include "provider/TagButtonsView.h"

class QueuedUpdates;
class SQLMidiConnection;
struct TagGroupInfo;
struct TagInfo;

class TagInfoProvider : public SQLConnectionCallbackListener, public TagListener
{
public:
    // One switched-on tag of the browsing labels.
    struct SelectedTag
    {
        std::string tagId;
        std::string groupId;
    };

    explicit TagInfoProvider(int count);
    // The background job must have been stopped by the derived class, whose
    // walk it runs (stopBackgroundOperation).
    ~TagInfoProvider() override;

    // Listener operations: rows are the derived provider's business.
    int onRow(int columnCount, const char* const* values, const char* const* names) override = 0;
    int collectRow(void*, int, char**, char**) override { return 0; }
    int onRowChanged(int, const char*, const char*, int64_t) override { return 0; }
    void onExecuteDone() override {}

    // Creates the connection on path and opens it; when that succeeds this
    // provider hears its row changes. Answers the open result; the connection
    // stays in place when opening fails, but no query reaches it.
    virtual int openDatabase(const std::string& path, bool readOnly);
    virtual void closeDatabase();
    virtual SQLMidiConnection* getConnection() const { return userConnection.get(); }
    SQLMidiConnection* getUserConnection() const { return userConnection.get(); }
    // A non-null view is handed this provider as its labels' listener.
    virtual void setSelectionView(TagButtonsView* view);
    virtual void setGroupView(TagButtonsView* view) { groupView = view; }
    // Reads the groups again and deals them out to the group view's columns;
    // without clearSelection the switched-on tags are switched on again.
    virtual void reloadTags(bool clearSelection);
    // Called after every change of the selected tags and after every reload.
    virtual void onSelectedTagsChanged() {}
    virtual void rebuildSearchIndex();
    // Hides every label of the selection view, then shows each given group's
    // label with only the given tags.
    virtual void showOnlyTags(const std::vector<TagGroupInfo>& groups);
    virtual void clearTagColumns();
    virtual void setStoredText(const std::string& text) { storedText = text; }
    // A flag for the derived provider's use with its connection; nothing in
    // the tag views reads it.
    virtual void setConnectionFlag(bool value);
    bool getConnectionFlag() const { return connectionFlag; }
    // Deleting refuses (with a log line) an id that is not a decimal integer.
    virtual void deleteTag(const std::string& tagId);
    virtual void deleteTagGroup(const std::string& groupId);
    virtual void renameTag(const std::string& groupId, const std::string& tagId, const std::string& name);
    virtual void setTagsToAssign(const std::vector<std::string>& tagIds) { tagsToAssign = tagIds; }
    virtual void setTagsToUnassign(const std::vector<std::string>& tagIds) { tagsToUnassign = tagIds; }
    // Removes the first equal entry of each given id.
    virtual void removeTagsToAssign(const std::vector<std::string>& tagIds);
    virtual int executePending(bool async);
    virtual int64_t resetConnection();
    virtual bool isExecutionStopped() const;
    virtual int getInsertedGrooveCount() const;
    virtual int getConnectionCount() const;
    virtual int resetConnectionQuietly();
    // Starts the job on a thread of its own: runJob(argument), then, unless
    // the job was cancelled, the statements it left pending in the
    // background. The job writes through a connection of its own
    // (jobConnection), so the GUI thread keeps the user connection meanwhile.
    // Null (with a log line) while a job runs, without a connection, when its
    // own connection cannot be opened, or when the thread could not start.
    // The thread stays the provider's.
    virtual Thread* startJob(uint64_t argument);
    virtual void setJobEnabled(bool enabled) { cancelled.store(!enabled, std::memory_order_release); }
    // Stops the statements running in the background on the user connection
    // and on the job's.
    virtual void stopBackgroundExecute();
    virtual bool isJobCancelled() const { return cancelled.load(std::memory_order_acquire); }
    // Sets the connection's ready flag, so that pending statements run again.
    virtual void allowExecution();
    // The job's body; the base runs the library import walk.
    virtual void runJob(uint64_t argument);

    // TagListener: the browsing labels' reports.
    void addSelectedTag(const std::string& groupId, const TagInfo& tag) override;
    void removeSelectedTag(const std::string& groupId, const TagInfo& tag) override;
    void addSelectedTagName(const std::string& name) override { selectedTagNames.push_back(name); }
    void removeSelectedTagName(const std::string& name) override;

    // Queues the rename of the TAGS row tagId; runs nothing.
    static void renameTagRow(QueuedUpdates* connection, const std::string& tagId, const std::string& name);
    // Ends the job's bookkeeping (the derived job calls it when it ends its
    // work by itself): no longer running, not cancelled. Safe on the job
    // thread; the thread object is joined by the next start or the destructor.
    void releaseJob();

    const std::vector<SelectedTag>& getSelectedTagList() const { return selectedTags; }
    const std::vector<std::string>& getSelectedTagNames() const { return selectedTagNames; }
    const std::vector<std::string>& getTagsToAssign() const { return tagsToAssign; }
    const std::vector<std::string>& getTagsToUnassign() const { return tagsToUnassign; }
    const std::string& getStoredText() const { return storedText; }
    TagButtonsView* getSelectionView() const { return selectionView; }
    TagButtonsView* getGroupView() const { return groupView; }
    uint64_t getJobArgument() const { return jobArgument.load(std::memory_order_acquire); }
    bool isJobRunning() const { return operationRunning_.load(std::memory_order_acquire); }
    // The column of each group of a reload in order, and the columns' counts
    // (tags plus one per group): the previous group's column while it still
    // holds the smallest count, else the lowest column with the smallest count.
    static std::vector<int> chooseColumns(const std::vector<TagGroupInfo>& groups, int columnCount,
                                          std::vector<int>* counts = nullptr);

    // Older names of the connection forwarders, used by the groove provider.
    int executePendingSql(bool inBackground);
    void interruptQuery();
    bool isExecuteFinished() const;
    int getChangeCount() const;
    int getExpectedChangeCount() const;
    int interruptQueryQuietly()
    {
        interruptQuery();
        return 0;
    }
    void resetExecuteState();

    // cancelled becomes !running.
    void setOperationRunning(bool running) { setJobEnabled(running); }
    bool isOperationCancelled() const { return isJobCancelled(); }

    int count() const { return count_; }

    // startJob(0): the library walk in the background. False when it did
    // not start.
    bool startBackgroundOperation() { return startJob(0) != nullptr; }
    // Ends the operation at once (the walk does this on cancel): no longer
    // running, cancelled cleared; its queued statements are not run.
    void endBackgroundOperation();
    bool isBackgroundOperationRunning() const { return isJobRunning(); }
    // Set when a background operation ends; cleared by a search start and by
    // every arriving row, so that it tells whether the results shown predate
    // the last import.
    bool isEndMarkerSet() const { return endMarker.load(std::memory_order_acquire); }
    void clearEndMarker() { endMarker.store(false, std::memory_order_release); }

    // The walk of the MIDI library folders that the job runs; the base walks
    // nothing.
    virtual void importLibraryMidiFolders() {}
    // Held around the walk and its queued statements; false (the operation
    // ends without work) when the wait for it was stopped.
    virtual bool lockBackgroundOperation(const Thread* thread)
    {
        (void)thread;
        return true;
    }
    virtual void unlockBackgroundOperation() {}

protected:
    // Cancels the job (cancelled, walkAborted, the connection interrupted)
    // and waits for its thread to end.
    void stopBackgroundOperation();
    // True when queries may reach the connection; logs once for a provider
    // whose connection is missing or did not open.
    bool connectionUsable();
    // The running job's writable connection on the user database's file: a
    // clone of userConnection with its state, made by the GUI thread when the
    // job starts and dropped once its thread has been joined (the next start,
    // the stop). The job's thread (runJob and the walk) queues and runs its
    // statements there and nowhere else; other threads only ask it to abort.
    SQLMidiConnection* jobConnection() const { return jobConnection_.get(); }

    std::unique_ptr<SQLMidiConnection> userConnection;
    // The connection in userConnection opened (or was handed over open by a
    // derived provider, which leaves this set).
    bool connectionOpen = true;
    std::atomic<bool> cancelled {false};
    // Set to end the library walk early.
    std::atomic<bool> walkAborted {false};
    std::atomic<bool> endMarker {false};

private:
    // Runs one job of its provider (TagInfoProvider.cpp).
    class BackgroundOperationThread;
    void runBackgroundOperation(const Thread* thread);

    TagButtonsView* selectionView = nullptr;
    TagButtonsView* groupView = nullptr;
    std::vector<SelectedTag> selectedTags;
    std::vector<std::string> selectedTagNames;
    std::vector<std::string> tagsToAssign;
    std::vector<std::string> tagsToUnassign;
    std::string storedText;
    bool connectionFlag = false;
    int count_;
    bool unopenedLogged_ = false;
    std::atomic<uint64_t> jobArgument {0};
    std::atomic<bool> operationRunning_ {false};
    std::atomic<bool> released_ {false};
    // Started, joined and deleted on the GUI thread only.
    std::unique_ptr<Thread> operationThread_;
    // Made before operationThread_ starts and replaced only after it has been
    // joined, both on the GUI thread.
    std::unique_ptr<SQLMidiConnection> jobConnection_;
};
