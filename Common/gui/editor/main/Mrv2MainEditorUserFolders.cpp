// The main editor's entry calls for the user MIDI folders and their files,
// answered by its user MIDI panel (UserMidiPanel.h).
#include "gui/editor/main/Mrv2MainEditor.h"

#include "gui/editor/main/UserMidiPanel.h"

bool Mrv2MainEditor::isPlainFileName(const std::string& name)
{
    return UserMidiPanel::isPlainFileName(name);
}

std::string Mrv2MainEditor::portableFolder(const std::string& folder)
{
    return userMidiPart().portableFolder(folder);
}

std::string Mrv2MainEditor::likeFolderPattern(const std::string& folder)
{
    return UserMidiPanel::likeFolderPattern(folder);
}

std::vector<std::string> Mrv2MainEditor::selectedUserFileNames() const
{
    return userMidiPart().selectedUserFileNames();
}

std::string Mrv2MainEditor::openUserFolder() const
{
    return userMidiPart().openUserFolder();
}

int Mrv2MainEditor::removeUserFiles(const std::string& folder, const std::vector<std::string>& names)
{
    return userMidiPart().removeUserFiles(folder, names);
}

int Mrv2MainEditor::removeSelectedUserFiles()
{
    return userMidiPart().removeSelectedUserFiles();
}

int Mrv2MainEditor::moveUserFiles(const std::string& source, const std::string& target,
                                  const std::vector<std::string>& names)
{
    return userMidiPart().moveUserFiles(source, target, names);
}

bool Mrv2MainEditor::addToFolder(int32_t tag, const std::string& folder, const std::string& sourcePath)
{
    return userMidiPart().addToFolder(tag, folder, sourcePath);
}

void Mrv2MainEditor::folderRenamed(const std::string& oldPath, const std::string& newPath)
{
    userMidiPart().folderRenamed(oldPath, newPath);
}

bool Mrv2MainEditor::removeUserFolder(const std::string& folder)
{
    return userMidiPart().removeUserFolder(folder);
}

std::string Mrv2MainEditor::cleanRenameText(const std::string& text)
{
    return UserMidiPanel::cleanRenameText(text);
}

bool Mrv2MainEditor::renameUserFile(const std::string& folder, const std::string& oldName, const std::string& text)
{
    return userMidiPart().renameUserFile(folder, oldName, text);
}

int32_t Mrv2MainEditor::onDividerMoved(int32_t tag, int32_t y)
{
    return userMidiPart().onDividerMoved(tag, y);
}
