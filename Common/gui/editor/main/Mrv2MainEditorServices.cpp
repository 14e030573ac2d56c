// Small services of the main window, as the groove database provider, the
// browser and the main menu reach them: the search scope, the removal
// question, groove files and paths, the user MIDI folders, the database's
// rebuild and reload, opening links with the desktop, the manual, the update
// check and the rhythm weights a groove's kit asks for are the services
// part's (EditorServices); the changed-preset sign and the MIDI learn presets
// the preset commands part's; tag editing the tag editor's. GUI thread only.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPresetCommands.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/SongArea.h"

using namespace VSTGUI;

// --- the provider's bridge services ---------------------------------------------------------------

std::vector<std::string> Mrv2MainEditor::searchScopePaths()
{
    return services->searchScopePaths(session->currentPage == kBrowserPage);
}

std::vector<std::string> Mrv2MainEditor::storedFolderPaths()
{
    return services->storedFolderPaths();
}

void Mrv2MainEditor::confirmRemoveFromDatabase()
{
    services->confirmRemoveFromDatabase(kTagRemoveConfirmed, kTagRemoveCancelled);
}

void Mrv2MainEditor::removeSelectedResultsFromDatabase()
{
    services->removeSelectedResultsFromDatabase();
}

bool Mrv2MainEditor::grooveFileExists(const std::vector<std::string>& parts)
{
    return services->grooveFileExists(parts);
}

bool Mrv2MainEditor::canReadMidiFile(const std::string& path)
{
    return services->canReadMidiFile(path);
}

std::string Mrv2MainEditor::dataFolder() const
{
    return services->dataFolder();
}

std::string Mrv2MainEditor::fullPathOfRow(const MidiEntityInfo& row)
{
    return services->fullPathOfRow(row);
}

bool Mrv2MainEditor::openWithShell(const std::string& text)
{
    return services->openWithShell(text);
}

void Mrv2MainEditor::copyBlockToClipboard(const MidiDrumContainer& block)
{
    EditorServices::copyBlockToClipboard(songTrack, songArea->songView, block);
}

MidiDrumContainer* Mrv2MainEditor::firstClipboardBlock() const
{
    return EditorServices::firstClipboardBlock(songTrack);
}

int32_t Mrv2MainEditor::indexOfUserMidiFolder(const std::string& path) const
{
    return services->indexOfUserMidiFolder(path);
}

std::vector<MidiLibraryInfo> Mrv2MainEditor::libraryList() const
{
    return services->libraryList();
}

// --- the database's rebuild and reload --------------------------------------------------------------

bool Mrv2MainEditor::askRebuildDatabase()
{
    return services->askRebuildDatabase();
}

bool Mrv2MainEditor::reloadDatabases()
{
    return services->reloadDatabases();
}

// --- the manual and the main menu ---------------------------------------------------------------------

bool Mrv2MainEditor::openManual()
{
    return services->openManual(kManualFileName);
}

void Mrv2MainEditor::openLibraryHelp(int32_t library, int32_t item)
{
    services->openLibraryHelp(library, item);
}

void Mrv2MainEditor::openAboutPage()
{
    services->openAboutPage(notices(), kVersionText);
}

void Mrv2MainEditor::openUpdateCheck()
{
    services->openUpdateCheck(kUpdateVersionText, updateState->updateCheckPending);
}

void Mrv2MainEditor::serveUpdateCheck()
{
    services->serveUpdateCheck(getModalPage(), updateState->updateCheckPending);
}

void Mrv2MainEditor::updateLibraryVersions()
{
    services->updateLibraryVersions();
}

// --- tag editing of grooves -----------------------------------------------------------------------

std::vector<std::string> Mrv2MainEditor::selectedBrowserPaths()
{
    return services->selectedBrowserPaths();
}

void Mrv2MainEditor::gatherTagInfoForFolders()
{
    tagEditor().gatherForFolders();
}

void Mrv2MainEditor::gatherTagInfoForResults()
{
    tagEditor().gatherForResults();
}

void Mrv2MainEditor::editTagsOfSelection(bool folders)
{
    folders ? gatherTagInfoForFolders() : gatherTagInfoForResults();
}

// --- the MIDI learn menu ------------------------------------------------------------------------------

void Mrv2MainEditor::learnPresetChosen(CControl* control)
{
    presetCommands->learnPresetChosen(control);
}

// --- signs and weights -----------------------------------------------------------------------------

void Mrv2MainEditor::showPresetChangedIcon(bool show)
{
    presetCommands->showPresetChangedIcon(show);
}

bool Mrv2MainEditor::kitIsLatinPercussion()
{
    return EditorServices::kitIsLatinPercussion(songTrack);
}

bool Mrv2MainEditor::loadKnockseekWeightsFor(const MidiLoop& loop)
{
    return services->loadKnockseekWeightsFor(loop, kitIsLatinPercussion());
}
