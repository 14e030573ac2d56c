// Small services of the main window: what the groove database provider and
// the browser ask of it (search scope, removal question, groove files and
// paths, user MIDI folders, the database's rebuild and reload, opening links
// with the desktop), the manual and the main menu's commands with the update
// check, the changed-preset sign, and the rhythm weights a groove's kit asks
// for. GUI thread only.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorImages.h"

#include <algorithm>
#include <filesystem>

#include "gui/editor/main/EditorTopBar.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "gui/editor/dialogs/CheckForUpdatesDialog.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "foundation/FileSystem.h"
#include "sampledata/GFileSystem.h"
#include "foundation/GrooveNames.h"
#include "kit/HelpTarget.h"
#include "kit/KitPieceProvider.h"
#include "gui/editor/main/LibraryVersions.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/GrooveTagGathering.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "plugin/ParamAction.h"
#include "gui/editor/params/RightClickControls.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "foundation/PathUtil.h"
#include "kit/PieceVendor.h"
#include "foundation/Registry.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/song/SongViewContainer.h"
#include "online/UpdateCheck.h"
#include "plugin/Zod2Idiz.h"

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

void Mrv2MainEditor::adoptGrooveSettingsForEmptySong(const MidiLoop* loop, double tempo)
{
    if (!loop || !(tempo > 0.0) || !instrument || !songTrack)
        return;
    if (!isStandaloneHost() && instrument->songSequencer->getFixedTempo() == 0.0)
        return;   // the host's tempo rules
    if (songTrack->containerCount() > 0)
        return;
    if (savedState->orgTempoPreview != 0)
        setSongTempo(tempo);
    setSongTimeSignature(loop->denominator, loop->numerator);
    if (timeSignatureMenu)
        timeSignatureMenu->invalid();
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

void Mrv2MainEditor::setUserMidiFolders(const std::vector<std::string>& folders)
{
    bool changed = false;
    for (bool removed = true; removed;) {
        removed = false;
        for (size_t i = 0; i < session->mountList.size(); ++i) {
            const MountInfo& mount = session->mountList[i];
            if (std::find(folders.begin(), folders.end(), mount.path) != folders.end())
                continue;
            folderTree.remove(mount.name);
            session->mountList.remove(&mount);
            removed = changed = true;
            break;   // the list changed: from its head again
        }
    }
    for (const std::string& folder : folders)
        if (indexOfUserMidiFolder(folder) < 0)
            changed = addUserFolder(folder) || changed;
    if (changed)
        session->databaseChanged = true;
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

EditorTagEditing& Mrv2MainEditor::tagEditor()
{
    if (!tagEditing)
        tagEditing = std::make_unique<EditorTagEditing>(*this);
    return *tagEditing;
}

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

void Mrv2MainEditor::showMidiLearnMenu(CControl* control, CViewContainer* view, int32_t tag, const ParamAction* action)
{
    if (!control || !frame)
        return;
    CViewContainer* in = view ? view : frame;
    CPoint where(control->getViewSize().left, control->getViewSize().top);
    control->localToFrame(where);
    int width = 0;
    if (CRCControl* clicked = rightClickOf(control))
        where.offset(clicked->clickX, clicked->clickY);
    else
        width = kLearnMenuWidth;
    (void)in;
    std::unique_ptr<ParamAction> owned = action ? action->clone() : std::make_unique<ParamAction>(ParamIndex {0, 0, 0, 0});
    showLearnMenu(control, ActionBinding(std::move(owned), findParameter(tag), tag, 0), where, {}, width);
}

COptionMenu* Mrv2MainEditor::learnPresetsMenu()
{
    if (!sharedImages->learnPresets && instrument)
        sharedImages->learnPresets =
            new CMixPresetMenu(this, nullptr, CRect(), this, kTagLearnPresets, nullptr, instrument->midiLearnPresets,
                               CMixPresetMenuBase::kNoUserSubMenu, std::nullopt, "User Presets");
    return sharedImages->learnPresets;
}

void Mrv2MainEditor::learnPresetChosen(CControl* control)
{
    auto* menu = dynamic_cast<CMixPresetMenuBase*>(control);
    if (!menu || !instrument)
        return;
    const int32_t index = menu->getCurrentId();
    if (index >= 0 && index < instrument->midiLearnPresets.presets.size() &&
        instrument->midiLearnPresets.applyPreset(index))
        menu->selectPreset(index);
}

// --- signs and weights -----------------------------------------------------------------------------

void Mrv2MainEditor::showPresetChangedIcon(bool show)
{
    if (!topBar->presetChangedSign || topBar->presetChangedSign->isVisible() == show)
        return;
    if (show) {
        topBar->presetChangedSign->setVisible(true);
        topBar->presetChangedSign->invalid();
    } else {
        topBar->presetChangedSign->invalid();
        topBar->presetChangedSign->setVisible(false);
    }
}

bool Mrv2MainEditor::kitIsLatinPercussion()
{
    return EditorServices::kitIsLatinPercussion(songTrack);
}

bool Mrv2MainEditor::loadKnockseekWeightsFor(const MidiLoop& loop)
{
    return services->loadKnockseekWeightsFor(loop, kitIsLatinPercussion());
}
