// The groove database object the main editor holds (see EditorDatabaseHolder.h).
#include "gui/editor/main/EditorDatabaseHolder.h"

#include "gui/editor/main/EditorDatabase.h"

// Both are defaulted here, where EditorDatabase is a complete type: the header only declares it,
// and the unique_ptr needs the full class to delete it.
EditorDatabaseHolder::EditorDatabaseHolder() = default;

EditorDatabaseHolder::~EditorDatabaseHolder() = default;

// Null can mean that there is no database object or that the object has no such side, as the base
// class answers; callers test the pointer and need not tell the two apart. The getters below
// follow the same rule.
SQLMidiDataProvider* EditorDatabaseHolder::grooveProvider() const
{
    return database ? database->provider() : nullptr;
}

KnockseekTapControls* EditorDatabaseHolder::tapControls() const
{
    return database ? database->tapControls() : nullptr;
}

GrooveDatabaseProgress* EditorDatabaseHolder::databaseProgress() const
{
    return database ? database->databaseProgress() : nullptr;
}

UserMidiLibrary* EditorDatabaseHolder::userMidiLibrary() const
{
    return database ? database->userMidiLibrary() : nullptr;
}

BrowserStateText* EditorDatabaseHolder::browserStateText() const
{
    return database ? database->browserStateText() : nullptr;
}

BrowserPanelState* EditorDatabaseHolder::browserPanel() const
{
    return database ? database->browserPanel() : nullptr;
}

GrooveSearchRequests* EditorDatabaseHolder::grooveSearches() const
{
    return database ? database->grooveSearches() : nullptr;
}

GrooveTagEditing* EditorDatabaseHolder::grooveTagEditing() const
{
    return database ? database->grooveTagEditing() : nullptr;
}

BrowserColumnLayout* EditorDatabaseHolder::columnLayout() const
{
    return database ? database->columnLayout() : nullptr;
}

bool EditorDatabaseHolder::isDatabaseAvailable() const
{
    return database && database->isDatabaseAvailable();
}

// Without a database both this and isDatabaseAvailable are false, so one being false does not
// imply the other.
bool EditorDatabaseHolder::hasDatabaseFailed() const
{
    return database && database->hasDatabaseFailed();
}

bool EditorDatabaseHolder::isDatabaseWritable() const
{
    // The availability test comes first because it also proves that database is not null for the
    // two calls after it.
    return isDatabaseAvailable() && !database->isUserMidiThreadRunning() && !database->isUserMidiRemovalRunning();
}

ResultSortOrder* EditorDatabaseHolder::availableUserSortOrder() const
{
    return isDatabaseAvailable() ? database->userSortOrder() : nullptr;
}
