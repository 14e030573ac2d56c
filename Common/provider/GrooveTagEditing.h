// What the editor's tag editing page does with the groove database
// provider: it reads the selected results and the databases' tags, sets the
// tag edits to apply, applies them to one groove or, as the provider's
// background job, to the grooves below folders, and deletes tags and tag
// groups. GUI thread.
#pragma once

#include <string>
#include <vector>

class GrooveTagDatabase;
class QueryAbort;
class SQLConnection;
struct MidiEntityInfo;

class GrooveTagEditing
{
public:
    virtual ~GrooveTagEditing() = default;

    // The user database, and the connection the filters and the searches
    // read: as plain databases (record maintenance, the gathering of a
    // selection's tags), as their tags and genres are edited, and the latter
    // as its running work is stopped.
    virtual SQLConnection* getUserDatabase() const = 0;
    virtual GrooveTagDatabase* getUserTagDatabase() const = 0;
    virtual SQLConnection* getActiveDatabase() const = 0;
    virtual GrooveTagDatabase* getActiveTagDatabase() const = 0;
    virtual QueryAbort* getActiveQueryAbort() const = 0;
    // The selected rows of the shown results, and a shown row (null out of
    // range).
    virtual std::vector<int>& getSelectedRows() = 0;
    virtual MidiEntityInfo* getResultRow(int row) = 0;

    // The tag ids the next edit assigns and removes.
    virtual std::vector<std::string>& getPendingAddTagIds() = 0;
    virtual std::vector<std::string>& getPendingRemoveTagIds() = 0;
    // Queues the pending edits on one groove of the user database (run now
    // with execute).
    virtual void applyTagEditsToGroove(const std::string& entityId, bool isFactory, bool execute) = 0;
    // The pending edits on every groove below one of the folders, as the
    // background job; false, with a log line, when it did not start.
    virtual bool startFolderTagEdit(const std::vector<std::string>& folderPaths, bool isFactory) = 0;
    // The search documents of the grooves the edits changed follow (no job
    // running).
    virtual void refreshIndexAfterTagEdits() = 0;
    // The background job; disabled, its statements are dropped.
    virtual bool isJobRunning() const = 0;
    virtual void setJobEnabled(bool enabled) = 0;
    virtual void stopBackgroundExecute() = 0;

    // The tag views read the groups again; without clearSelection the
    // switched-on tags stay on.
    virtual void reloadTags(bool clearSelection) = 0;
    // Deleting refuses (with a log line) an id that is not a decimal integer.
    virtual void deleteTag(const std::string& tagId) = 0;
    virtual void deleteTagGroup(const std::string& groupId) = 0;
};
