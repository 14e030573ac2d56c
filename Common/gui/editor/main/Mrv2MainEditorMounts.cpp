// The main editor's entry calls for the user library folders ("mounts") and
// the libraries' database export, answered by its user MIDI panel
// (UserMidiPanel.h).
#include "gui/editor/main/Mrv2MainEditor.h"

#include "gui/editor/main/UserMidiPanel.h"

std::string Mrv2MainEditor::mountsFolder()
{
    return UserMidiPanel::mountsFolder();
}

void Mrv2MainEditor::loadMounts()
{
    userMidiPart().loadMounts();
}

void Mrv2MainEditor::addUserLibraryPath()
{
    userMidiPart().addUserLibraryPath();
}

bool Mrv2MainEditor::addUserLibraryPath(std::string chosen)
{
    return userMidiPart().addUserLibraryPath(std::move(chosen));
}

bool Mrv2MainEditor::addUserFolder(const std::string& path)
{
    return userMidiPart().addUserFolder(path);
}

bool Mrv2MainEditor::isMountedPath(const std::string& path) const
{
    return userMidiPart().isMountedPath(path);
}

int Mrv2MainEditor::exportLibraryDatabases(SQLMidiConnection& userDatabase)
{
    return userMidiPart().exportLibraryDatabases(userDatabase);
}
