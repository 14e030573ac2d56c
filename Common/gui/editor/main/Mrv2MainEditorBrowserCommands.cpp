// The commands of the groove browser's menus and pages: the groove menu,
// the database menu and its dialogs, the folder menus of the library
// browser, the user file menu, the removal confirmations, the rename field,
// the preview seek, the missing-files search, the user MIDI covers' cancel
// buttons, the rebuild question and the database rebuild. The rebuild runs
// in the periodic update after its page is shown: no idle pass runs inside
// a command.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorPageViews.h"

#include <algorithm>

#include "gui/widgets/CDialog.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "foundation/FileSystem.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "gui/browser/LibraryManager.h"
#include "foundation/Log.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "foundation/PathUtil.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "foundation/StringList.h"
#include "gui/browser/TagsManager.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

// The library versions dialog fills the versions from the installed libraries.
class InstalledVersions : public LibraryVersionSource
{
public:
    InstalledVersions(Mrv2MainEditor& editor, SQLMidiConnection* connection) : editor(editor), connection(connection)
    {
    }
    void copyInstalledLibraryVersions() override
    {
        if (!connection)
            return;
        for (const auto& [name, version] : editor.getInstalledMidiLibraries())
            connection->queueLibraryUpsert(name, version);
        connection->executePendingSql();
    }

private:
    Mrv2MainEditor& editor;
    SQLMidiConnection* connection;
};

// The top-left corner of a list's selected row in the frame.
CPoint selectedRowCorner(const FileSelectorBase* list)
{
    const FSEntry* entry = list ? list->currentEntry() : nullptr;
    if (!entry || !entry->getLabel())
        return CPoint();
    return entry->getLabel()->getFrameRect().getTopLeft();
}

}  // namespace

SQLMidiDataProvider* Mrv2MainEditor::grooveProvider() const
{
    return services->database ? services->database->provider() : nullptr;
}

CurrentGroove Mrv2MainEditor::askedGroove(bool browser)
{
    bool& flag = browser ? transfer->browserGrooveAsked : transfer->userFileGrooveAsked;
    flag = true;
    CurrentGroove groove = getCurrentGroove();
    flag = false;
    return groove;
}

bool Mrv2MainEditor::browserMenuCommand(CControl* control, int32_t command, float value)
{
    CIdMenu* menu = dynamic_cast<CIdMenu*>(control);
    const int32_t id = menu ? menu->getCurrentId() : -1;
    SQLMidiDataProvider* provider = grooveProvider();
    BrowserPageViews& v = transfer->browserViews;
    switch (command) {
    case DatabaseDialog::kCancelAddTag:   // the user MIDI import cover's cancel button
    case DatabaseDialog::kCancelRemoveTag:  // the removal cover's
        return databaseCommand(control, command);
    case kTagUpdateDatabase:
        if (value != 0.f)
            startDatabaseRebuild();
        return true;
    case kTagExportTags:
        if (value != 0.f && provider && provider->getUserConnection())
            exportLibraryDatabases(*provider->getUserConnection());
        return true;
    case kTagSearchMissingFiles:
        if (value != 0.f && provider)
            provider->showMissingFiles();
        return true;
    case KnockseekPanel::kTagPosition:
        seekPreview(value);
        return true;
    case kTagGrooveMenu: grooveMenuChosen(id); return true;
    case kTagDatabaseMenu: databaseMenuChosen(id); return true;
    case kTagRemoveFoldersConfirmed:
        if (provider)
            provider->removeFoldersFromDatabase();
        closeModalPage();
        return true;
    case kTagRemoveConfirmed:
        closeModalPage();
        removeSelectedResultsFromDatabase();
        return true;
    case kTagRemoveFoldersCancelled:
    case kTagRemoveCancelled:
    case kTagCopyTagsOk:
    case kTagCopyTagsCancel:
    case kTagLibraryVersionsClose:
    case kTagRebuildCancelled: closeModalPage(); return true;
    case kTagAdvancedMenu:
    case kTagCoverRebuild:
        askRebuildDatabase();
        return true;
    case kTagBrowserOptions:
        if (value != 0.f && v.optionsMenu && control) {
            v.optionsMenu->getEntry(0)->setEnabled(!services->database ||
                                                   services->database->getErrorState() != EditorDatabase::kNoLibraryError);
            popupMenuAt(v.optionsMenu, frameRectOf(control).getTopLeft());
        }
        resetReportingControl(control);
        return true;
    case kTagManageLibraries:
        if (id == 0)
            requestSettings(1);
        return true;
    case kTagUserLibraryFolderMenu:
    case kTagUserAreaMenu: libraryFolderMenuChosen(command, id); return true;
    case kTagUserFileMenu: userFileMenuChosen(id); return true;
    case kRemoveUserFolderTag:
    case kRemoveUserFilesTag:
    case kRemoveBrowserFolderTag: confirmationAnswered(command); return true;
    case kRenameUserFileTag:
        if (v.renameField) {
            v.renameField->invalid();
            v.renameField->setVisible(false);
            // A renamed file is listed (and selected) again at the next update.
            if (const FSEntry* entry = session->userFileSelector ? session->userFileSelector->currentEntry() : nullptr)
                renameUserFile(openUserFolder(), entry->fileName, v.renameField->getName());
        }
        transfer->renameRequested = false;
        return true;
    case kTagRebuildConfirmed:
        if (control && control->getValue() == 0.f) {
            closeModalPage();
            if (services->songwright)
                services->songwright->getModel().abortSuggestionsLoader();
            if (provider) {
                if (provider->isOnlineSearchMode())
                    provider->setOnlineSearchMode(false);
                provider->restartDatabaseReader(true, false);
            }
        }
        return true;
    default: return false;
    }
}

// --- the groove and database menus ------------------------------------------------------------------

void Mrv2MainEditor::grooveMenuChosen(int32_t id)
{
    SQLMidiDataProvider* provider = grooveProvider();
    CurrentGroove groove = askedGroove(true);
    switch (id) {
    case 0: copyGrooveToClipboard(groove); break;
    case 1:
        showPage(kSearchPage);
        if (provider)
            provider->searchWithTagsOf(StringList(groove.portablePath, '/').join('/'), groove.loop.get());
        break;
    case 2:
        if (provider) {
            provider->cancelKnockseekSearch(false);
            if (groove.loop)
                provider->searchKnockseekWithLoop(groove.loop.get(), groove.portablePath, groove.name);
        }
        break;
    case 3:
        if (services->songwright) {
            std::unique_ptr<MidiLoop> read = readMidiLoop(groove.portablePath, nullptr);
            if (read)
                services->songwright->getModel().setSourceGroove(read.get(), tempo, groove.portablePath,
                                                       fileBaseName(groove.portablePath), true);
        }
        break;
    case 4:
        if (groove.loop)
            addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                                float(groove.tempo));
        break;
    default: break;
    }
}

void Mrv2MainEditor::copyGrooveToClipboard(const CurrentGroove& groove)
{
    auto* track = dynamic_cast<MRV2SongMidiTrack*>(songTrack);
    if (!track || !groove.loop)
        return;
    StringList parts;
    for (const std::string& part : groove.browserPathParts)
        parts.insertBack(part);
    std::unique_ptr<MidiDrumContainer> block(newGrooveBlock(*groove.loop, groove.name, parts));
    track->clearClipboard();
    track->appendToClipboard(*block, false);
}

void Mrv2MainEditor::databaseMenuChosen(int32_t id)
{
    SQLMidiDataProvider* provider = grooveProvider();
    SQLMidiConnection* user = provider ? provider->getUserConnection() : nullptr;
    switch (id) {
    case 1:
        openModalPage(new OkCancelDialog(kTagRemoveFoldersConfirmed, kTagRemoveFoldersCancelled, "Are you sure you want to remove selected folders from database?",
                                         std::string()));
        break;
    case 2: openModalPage(new TagsManager(user ? user->cloneConnection(0) : nullptr, kTagCopyTagsOk, kTagCopyTagsCancel)); break;
    case 3: {
        libraryVersions = std::make_unique<InstalledVersions>(*this, user);
        openModalPage(new LibraryManager(user ? user->cloneConnection(0) : nullptr, libraryVersions.get(), kTagLibraryVersionsClose));
        break;
    }
    case 0: editTagsOfSelection(true); break;
    default: break;
    }
}

// --- the folder menus of the library browser -----------------------------------------------------------

void Mrv2MainEditor::libraryFolderMenuChosen(int32_t command, int32_t id)
{
    if (id == 161) {
        requestSettings(1);
        return;
    }
    if (id != 159 && id != 160)
        return;
    if (command == kTagUserAreaMenu) {
        std::string library = instrument ? instrument->getMidiLibraryPath() : std::string();
        if (!library.empty() && library.back() != '/' && library.back() != '\\')
            library += '/';
        shellOpen((library + MRV2FileSelector::kMyMidiFiles).c_str(), nullptr);
        return;
    }
    // The deepest selected folder of the browser.
    const FileSelector* column = dynamic_cast<FileSelector*>(session->libraryBrowser);
    while (column && column->child() && column->child()->currentEntry())
        column = column->child();
    const FSEntry* entry = column ? column->currentEntry() : nullptr;
    if (id == 159) {
        CPoint corner = selectedRowCorner(column);
        corner.offset(-3, 5);
        showRemoveConfirmation(corner, kRemoveBrowserFolderTag);
    } else if (entry) {
        const std::string folder = entry->node && entry->node->hasTarget() ? entry->node->target : entry->getText();
        shellOpen(folder.c_str(), nullptr);
    }
}

// --- the user file menu -----------------------------------------------------------------------------------

void Mrv2MainEditor::userFileMenuChosen(int32_t id)
{
    SQLMidiDataProvider* provider = grooveProvider();
    switch (id) {
    case 0: transfer->renameRequested = true; break;
    case 1: showRemoveConfirmation(selectedRowCorner(session->userFileSelector), kRemoveUserFilesTag); break;
    case 2:
        if (const std::string file = getSelectedUserFile();
            !file.empty() && readTrackInfo(file) && services->songwrightTrack && services->songwrightTrack->containerCount() == 1)
            showInBrowser(services->songwrightTrack->containerAt(0)->browserPathParts.items(), std::string());
        break;
    case 3:
        if (const std::string file = getSelectedUserFile(); !file.empty())
            showFileInExplorer(file.c_str());
        break;
    case 4: {
        CurrentGroove groove = askedGroove(false);
        const std::string path = instrument ? instrument->fromPortablePath(groove.portablePath) : groove.portablePath;
        if (provider && !provider->searchWithTagsOf(path, groove.loop.get())) {
            transfer->tagSearchFailed = true;
            if (session->activeGrooveSource == kUserFilesSource && isPreviewPlaying())
                setPreviewPlaying(0);
        }
        break;
    }
    case 5:
        if (provider) {
            provider->cancelKnockseekSearch(false);
            CurrentGroove groove = askedGroove(false);
            if (groove.loop)
                provider->searchKnockseekWithLoop(groove.loop.get(), groove.portablePath, groove.name);
        }
        break;
    case 6:
        if (services->songwright) {
            CurrentGroove groove = askedGroove(false);
            if (groove.loop)
                services->songwright->getModel().setSourceGroove(groove.loop.get(), groove.tempo, groove.portablePath,
                                                       groove.name, true);
        }
        break;
    case 7:
        if (auto* track = dynamic_cast<MRV2SongMidiTrack*>(songTrack))
            copyUserFilesToClipboard(*track);
        break;
    default: break;
    }
}

void Mrv2MainEditor::copyUserFilesToClipboard(MRV2SongMidiTrack& track)
{
    const std::string folder = openUserFolder();
    auto* player = dynamic_cast<MvMidiPlayer*>(previewPlayer());
    const int32_t velocity = player ? player->getVelocityOffset() : 0;
    track.clearClipboard();
    for (const std::string& name : selectedUserFileNames()) {
        const std::string path = folder + "/" + name;
        if (readTrackInfo(path) && services->songwrightTrack) {
            // The blocks as they were, in their distances.
            services->songwrightTrack->stretchAllBlocks(previewTempoFactor, velocity);
            track.copyBlocksToClipboard(*services->songwrightTrack, false);
            continue;
        }
        std::unique_ptr<MidiLoop> groove = readMidiLoop(path, nullptr);
        if (!groove)
            continue;
        groove->scaleTime(previewTempoFactor);
        groove->offsetVelocities(velocity, 0, 127);
        std::string slashed = path;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        std::unique_ptr<MidiDrumContainer> block(newGrooveBlock(*groove, name, StringList(slashed, '/')));
        track.appendToClipboard(*block, true);
    }
    if (&track == songTrack && songArea->songTrackView)
        songArea->songTrackView->invalid();
}

// --- the confirmations -----------------------------------------------------------------------------

void Mrv2MainEditor::confirmationAnswered(int32_t tag)
{
    RemoveFileDialog* dialog = removeConfirmation(tag);
    if (!dialog)
        return;
    const bool confirmed = dialog->isConfirmed();
    dialog->invalid();
    dialog->setVisible(false);
    if (!confirmed)
        return;
    BrowserPageViews& v = transfer->browserViews;
    if (tag == kRemoveUserFilesTag) {
        removeSelectedUserFiles();
        return;
    }
    if (tag == kRemoveUserFolderTag) {
        const std::string folder = services->userTreeProvider ? services->userTreeProvider->getCurrentPath() : std::string();
        std::vector<std::string> parent = v.tree ? v.tree->getSelectedPath().items() : std::vector<std::string> {};
        if (!parent.empty())
            parent.pop_back();
        if (!removeUserFolder(folder))
            return;
        transfer->userFileList.reset();
        session->userFileSelector = nullptr;
        if (v.tree) {
            StringList names;
            for (const std::string& name : parent)
                names.insertBack(name);
            v.tree->rebuild();
            v.tree->openPath(names, true, false, true);
        }
        rebuildUserFileList(parent);
        return;
    }
    // A folder of the library browser: a user library leaves the database,
    // any other is a mount and leaves the browser.
    SQLMidiDataProvider* provider = grooveProvider();
    const std::string folder = transfer->contextMountPath;
    if (!userMidiRows().canAddUserMidi() || folder.empty())
        return;
    if (userMidiRows().isUserLibraryPath(folder)) {
        if (provider)
            provider->removeUserMidiFolder(folder);
        return;
    }
    for (size_t i = 0; i < session->mountList.size(); ++i)
        if (session->mountList[i].path == folder) {
            removeUserMount(session->mountList[i].name);
            break;
        }
    setPreviewPlaying(0);
}

// --- the preview's seek and the database rebuild -------------------------------------------------------

void Mrv2MainEditor::seekPreview(float fraction)
{
    auto* player = dynamic_cast<MvMidiPlayer*>(previewPlayer());
    const MidiLoop* playing = player ? player->currentLoop() : nullptr;
    if (playing)
        player->setPendingPosition(double(fraction) * playing->getRoundedLength());
}

void Mrv2MainEditor::startDatabaseRebuild()
{
    auto* page = new ModalInfoCancelDialog(0, 0, 3);
    openModalPage(page);
    page->setLine("Rebuilding Database", 0);
    page->setLine("Please wait...", 2);
    // The page shows at this idle; the next one rebuilds.
    transfer->databaseRebuildPending = true;
}

void Mrv2MainEditor::serveDatabaseRebuild()
{
    if (!transfer->databaseRebuildPending)
        return;
    transfer->databaseRebuildPending = false;
    if (SQLMidiDataProvider* provider = grooveProvider()) {
        provider->reopenUserDatabase();
        provider->scanLibraries(false);
        provider->loadValueRanges();
        provider->buildFilterColumns();
        if (pageViews->groovePanel) {
            pageViews->groovePanel->updateFilterColumnsMenu();
            pageViews->groovePanel->updateResultColumnsMenu();
        }
        provider->startTagReader();
    }
    closeModalPage();
}
