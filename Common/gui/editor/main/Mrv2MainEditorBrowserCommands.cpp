// The editor's entry calls of the groove browser's menus, dialogs and
// covers, which BrowserCommands answers, and the groove database's provider.
#include "gui/editor/main/Mrv2MainEditor.h"

#include "gui/editor/main/BrowserCommands.h"
#include "gui/editor/main/EditorDatabase.h"

using namespace VSTGUI;

SQLMidiDataProvider* Mrv2MainEditor::grooveProvider() const
{
    return services->database ? services->database->provider() : nullptr;
}

bool Mrv2MainEditor::browserMenuCommand(CControl* control, int32_t command, float value)
{
    return browserCommands->browserMenuCommand(control, command, value);
}

void Mrv2MainEditor::databaseMenuChosen(int32_t id)
{
    browserCommands->databaseMenuChosen(id);
}

void Mrv2MainEditor::serveDatabaseRebuild()
{
    browserCommands->serveDatabaseRebuild();
}
