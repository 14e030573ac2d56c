// The groove database object the main editor holds for its instrument's
// lifetime, and the lock it is made and dropped under, with the answers the
// editor's parts ask while there may be no database. A part that only asks
// the database takes this holder, not all of the editor's services.
//
// Thread rule: the database object is made or dropped only under
// databaseHandOver, which the instrument's idle thread takes while it polls
// the database; every other use is the GUI thread's.
#pragma once

#include <memory>
#include <mutex>

class BrowserColumnLayout;
class BrowserPanelState;
class BrowserStateText;
class EditorDatabase;
class GrooveDatabaseProgress;
class GrooveSearchRequests;
class GrooveTagEditing;
class KnockseekTapControls;
class ResultSortOrder;
class SQLMidiDataProvider;
class UserMidiLibrary;

struct EditorDatabaseHolder
{
    EditorDatabaseHolder();
    ~EditorDatabaseHolder();
    EditorDatabaseHolder(const EditorDatabaseHolder&) = delete;
    EditorDatabaseHolder& operator=(const EditorDatabaseHolder&) = delete;

    std::unique_ptr<EditorDatabase> database;
    // Held while the database object is made or dropped, and by the idle
    // thread's poll while it asks it.
    std::mutex databaseHandOver;

    // The database's answers while there may be none: its provider and the
    // provider's sides (none for a stand-in), whether it is available or has
    // failed, and the user groove database's result order while it is available.
    SQLMidiDataProvider* grooveProvider() const;
    KnockseekTapControls* tapControls() const;
    GrooveDatabaseProgress* databaseProgress() const;
    UserMidiLibrary* userMidiLibrary() const;
    BrowserStateText* browserStateText() const;
    BrowserPanelState* browserPanel() const;
    GrooveSearchRequests* grooveSearches() const;
    GrooveTagEditing* grooveTagEditing() const;
    BrowserColumnLayout* columnLayout() const;
    bool isDatabaseAvailable() const;
    bool hasDatabaseFailed() const;
    // Available, and no user MIDI thread or removal running: the user
    // groove database takes new rows.
    bool isDatabaseWritable() const;
    ResultSortOrder* availableUserSortOrder() const;
};
