// The groove database object the main editor holds (see EditorDatabaseHolder.h).
#include "gui/editor/main/EditorDatabaseHolder.h"

#include "gui/editor/main/EditorDatabase.h"

EditorDatabaseHolder::EditorDatabaseHolder() = default;

EditorDatabaseHolder::~EditorDatabaseHolder() = default;

SQLMidiDataProvider* EditorDatabaseHolder::grooveProvider() const
{
    return database ? database->provider() : nullptr;
}

bool EditorDatabaseHolder::isDatabaseAvailable() const
{
    return database && database->isDatabaseAvailable();
}

bool EditorDatabaseHolder::hasDatabaseFailed() const
{
    return database && database->hasDatabaseFailed();
}

bool EditorDatabaseHolder::isDatabaseWritable() const
{
    return isDatabaseAvailable() && !database->isUserMidiThreadRunning() && !database->isUserMidiRemovalRunning();
}

SQLMidiConnection* EditorDatabaseHolder::availableUserConnection() const
{
    return isDatabaseAvailable() ? database->userConnection() : nullptr;
}
