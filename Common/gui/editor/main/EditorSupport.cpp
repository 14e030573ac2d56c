// Small operations the editor's panels share (see EditorSupport.h).
#include "gui/editor/main/EditorSupport.h"

#include "gui/widgets/CIdMenu.h"
#include "database/SQLConnection.h"

int32_t builderChannelMenuPosition(const CIdMenu& menu, int32_t channel)
{
    for (int32_t index = 0; index < menu.getNbEntries(); ++index)
        if (menu.getId(index) == channel)
            return index <= 1 ? 0 : index - 1;
    return 0;
}

void setLibraryVersion(SQLConnection& connection, std::string identifier, std::string version)
{
    connection.buildUpdateStatement("LIBRARY", "Version", std::move(version), "ID", std::move(identifier));
}
