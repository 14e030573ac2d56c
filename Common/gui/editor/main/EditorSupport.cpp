// Small operations the editor's panels share (see EditorSupport.h).
#include "gui/editor/main/EditorSupport.h"

#include "database/SQLConnection.h"

void setLibraryVersion(SQLConnection& connection, std::string identifier, std::string version)
{
    connection.buildUpdateStatement("LIBRARY", "Version", std::move(version), "ID", std::move(identifier));
}
