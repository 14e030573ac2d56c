// The commands of the groove browser's menus and pages: the groove menu,
// the database menu and its dialogs, the folder menus of the library
// browser, the user file menu, the removal confirmations, the rename field,
// the preview seek, the missing-files search, the user MIDI covers' cancel
// buttons, the rebuild question and the database rebuild. The rebuild runs
// in the periodic update after its page is shown: no idle pass runs inside
// a command.
#include "gui/editor/main/BrowserCommands.h"
#include "gui/editor/main/BrowserLists.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/UserLibraryState.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/BrowserAreaViews.h"
#include "gui/editor/main/LibraryBrowserPage.h"

#include <algorithm>

#include "gui/widgets/CDialog.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/MenuChoice.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorServices.h"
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
#include "midi/DrumBlockPtr.h"
#include "midi/MidiLoop.h"
#include "gui/editor/PreviewControl.h"
#include "foundation/PathUtil.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "foundation/StringList.h"
#include "gui/browser/TagsManager.h"
#include "gui/editor/main/GrooveAsks.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "plugin/MidiFolderPaths.h"

using namespace VSTGUI;

namespace {

// The library versions dialog's copy button: the versions read from the
// installed libraries now.
class InstalledVersions : public LibraryVersionSource
{
public:
    explicit InstalledVersions(EditorServices& services) : services(services) {}
    void updateLibraryVersions() override { services.updateLibraryVersions(); }

private:
    // The class keeps a reference, not ownership, so the services must outlive this object, which
    // databaseMenuChosen() stores in editor.libraryVersions.
    EditorServices& services;
};

// The top-left corner of a list's selected row in the frame.
CPoint selectedRowCorner(const FileSelectorBase* list)
{
    const FSEntry* entry = list ? list->currentEntry() : nullptr;
    // Without a list, a selected entry or a label for that entry, the answer is the default point,
    // so callers can pass the result on without a check of their own.
    if (!entry || !entry->getLabel())
        return CPoint();
    return entry->getLabel()->getFrameRect().getTopLeft();
}

}  // namespace

BrowserCommands::BrowserCommands(Mrv2MainEditor& editor, BrowserLists& lists, GrooveSourceState& grooveSource,
                                 UserLibraryState& userLibrary, BrowserAreaViews& browserArea, EditorServices& services,
                                 SongArea& songArea)
    : editor(editor), lists(lists), grooveSource(grooveSource), userLibrary(userLibrary), browserArea(browserArea),
      services(services), songArea(songArea)
{}

// Tells getCurrentGroove(), which takes no argument, whether the browser or the user files are
// asked, through one of two flags in the transfer state. The flag is up just for the duration of
// the call. It is set back to false rather than to its earlier value, so calls for the same side
// must not be nested.
CurrentGroove BrowserCommands::askedGroove(bool browser)
{
    GrooveAsks& asks = editor.transferState().asks;
    bool& flag = browser ? asks.browserGrooveAsked : asks.userFileGrooveAsked;
    flag = true;
    CurrentGroove groove = editor.getCurrentGroove();
    flag = false;
    return groove;
}

// True means that the command belongs here, even if a zero value, a missing provider or a missing
// control kept it from doing anything. The two cover cancel tags pass on the answer of
// databaseCommand() instead.
bool BrowserCommands::browserMenuCommand(CControl* control, int32_t command, float value)
{
    // A control without a chosen menu entry gives -1. No menu handler below has a case for -1, so
    // such a command ends without an effect but still counts as handled.
    const int32_t id = chosenMenuId(control).value_or(-1);
    SQLMidiDataProvider* provider = editor.grooveProvider();
    BrowserPageViews& v = editor.transferState().browserViews;
    switch (command) {
    case DatabaseDialog::kCancelAddTag:     // the user MIDI import cover's cancel button
    case DatabaseDialog::kCancelRemoveTag:  // the removal cover's
        return editor.databaseCommand(control, command);
    case Mrv2MainEditor::kTagUpdateDatabase:
        if (value != 0.f)
            startDatabaseRebuild();
        return true;
    case Mrv2MainEditor::kTagExportTags:
        // The export path is tested before it is dereferenced: a provider without a user library
        // export leaves the command handled and nothing exported.
        if (value != 0.f && provider && provider->getUserLibraryExport())
            editor.exportLibraryDatabases(*provider->getUserLibraryExport());
        return true;
    case Mrv2MainEditor::kTagSearchMissingFiles:
        if (value != 0.f && provider)
            provider->showMissingFiles();
        return true;
    case KnockseekPanel::kTagPosition:
        seekPreview(value);
        return true;
    case Mrv2MainEditor::kTagGrooveMenu:
        grooveMenuChosen(id);
        return true;
    case Mrv2MainEditor::kTagDatabaseMenu:
        databaseMenuChosen(id);
        return true;
    case Mrv2MainEditor::kTagRemoveFoldersConfirmed:
        // The result list and the filter counts were read before the removal.
        if (provider && provider->removeFoldersFromDatabase())
            provider->resetResultsAndRequery(false);
        // The page closes whether or not the removal succeeded; a failed removal skips just the
        // new query.
        editor.closeModalPage();
        return true;
    case Mrv2MainEditor::kTagRemoveConfirmed:
        editor.closeModalPage();
        editor.removeSelectedResultsFromDatabase();
        return true;
    // These answers need no work here beyond closing the page. That includes the OK of the tag
    // copy page, which is treated like its cancel.
    case Mrv2MainEditor::kTagRemoveFoldersCancelled:
    case Mrv2MainEditor::kTagRemoveCancelled:
    case Mrv2MainEditor::kTagCopyTagsOk:
    case Mrv2MainEditor::kTagCopyTagsCancel:
    case Mrv2MainEditor::kTagLibraryVersionsClose:
    case Mrv2MainEditor::kTagRebuildCancelled:
        editor.closeModalPage();
        return true;
    case Mrv2MainEditor::kTagAdvancedMenu:
    case Mrv2MainEditor::kTagCoverRebuild:
        editor.askRebuildDatabase();
        return true;
    case Mrv2MainEditor::kTagBrowserOptions:
        // The last argument is false in one case: a database service exists and reports
        // kNoLibraryError. Without a database service, or in any other error state, it is true.
        if (value != 0.f && v.browserOptionsMenu && control)
            LibraryBrowserPage::openBrowserOptionsMenu(
                v, editor.frameRectOf(control).getTopLeft(),
                !services.database || services.database->getErrorState() != EditorDatabase::kNoLibraryError);
        // The control is reset for every value, also when the value was zero or there was no menu
        // to open.
        editor.resetReportingControl(control);
        return true;
    case Mrv2MainEditor::kTagManageLibraries:
        if (id == 0)
            editor.requestSettings(1);
        return true;
    case Mrv2MainEditor::kTagUserLibraryFolderMenu:
    case Mrv2MainEditor::kTagUserAreaMenu:
        libraryFolderMenuChosen(command, id);
        return true;
    case Mrv2MainEditor::kTagUserFileMenu:
        userFileMenuChosen(id);
        return true;
    case Mrv2MainEditor::kRemoveUserFolderTag:
    case Mrv2MainEditor::kRemoveUserFilesTag:
    case Mrv2MainEditor::kRemoveBrowserFolderTag:
        confirmationAnswered(command);
        return true;
    case Mrv2MainEditor::kRenameUserFileTag:
        // The field is invalidated while it is still shown and then hidden. Its text is read
        // afterwards and stays available, because hiding does not remove the view. The file to
        // rename is the list's current entry at this moment, not one remembered from when the
        // field opened.
        if (v.renameField) {
            v.renameField->invalid();
            v.renameField->setVisible(false);
            // A renamed file is listed (and selected) again at the next update.
            if (const FSEntry* entry = lists.userFileSelector ? lists.userFileSelector->currentEntry() : nullptr)
                editor.renameUserFile(editor.openUserFolder(), entry->fileName, v.renameField->getName());
        }
        // Takes back the request that entry 0 of the user file menu raised. This happens even
        // without a field or a selected entry, so that no request stays pending.
        editor.transferState().renameRequested = false;
        return true;
    case Mrv2MainEditor::kTagRebuildConfirmed:
        // Unlike the commands above that act on a nonzero value, this one acts when the control's
        // own value is zero. Any other value, or no control, leaves the page open and starts
        // nothing.
        if (control && control->getValue() == 0.f) {
            editor.closeModalPage();
            if (services.songwright)
                services.songwright->getModel().abortSuggestionsLoader();
            if (provider) {
                // Online search mode is left before the reader restarts, and the suggestions
                // loader has been told to abort by then. Keep this order, so that the restart
                // begins with both of them out of the way.
                if (provider->isOnlineSearchMode())
                    provider->setOnlineSearchMode(false);
                provider->restartDatabaseReader(true, false);
            }
        }
        return true;
    default:
        return false;
    }
}

// --- the groove and database menus ------------------------------------------------------------------

void BrowserCommands::grooveMenuChosen(int32_t id)
{
    SQLMidiDataProvider* provider = editor.grooveProvider();
    // The groove is asked once, before the id is looked at. This local object owns the loop that
    // the cases hand on as a raw pointer, so it has to live until the call in the chosen case has
    // returned.
    CurrentGroove groove = askedGroove(true);
    switch (id) {
    case 0:
        copyGrooveToClipboard(groove);
        break;
    case 1:
        editor.showPage(Mrv2MainEditor::kSearchPage);
        // The loop may be null here: unlike entries 2 and 4, this search is also started with the
        // path alone.
        if (provider)
            provider->searchWithTagsOf(StringList(groove.portablePath, '/').join('/'), groove.loop.get());
        break;
    case 2:
        if (provider) {
            // A running search is cancelled before it is known whether a new one can start.
            // Choosing this entry without a groove loop therefore just cancels.
            provider->cancelKnockseekSearch(false);
            if (groove.loop)
                provider->searchKnockseekWithLoop(groove.loop.get(), groove.portablePath, groove.name);
        }
        break;
    case 3:
        if (services.songwright) {
            // The file is read again instead of using groove.loop, and the editor's tempo and the
            // file's base name go with it. The matching entry of the user file menu passes the
            // asked groove's own loop, tempo and name.
            std::unique_ptr<MidiLoop> read = editor.readMidiLoop(groove.portablePath, nullptr);
            if (read)
                services.songwright->getModel().setSourceGroove(read.get(), editor.tempo, groove.portablePath,
                                                                fileBaseName(groove.portablePath), true);
        }
        break;
    case 4:
        if (groove.loop)
            editor.addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                                       float(groove.tempo));
        break;
    default:
        break;
    }
}

void BrowserCommands::copyGrooveToClipboard(const CurrentGroove& groove)
{
    // The cast gives null both for no song track and for a track of another type. Either case, or
    // a groove without a loop, returns before the clipboard is cleared, so its earlier content
    // survives.
    auto* track = dynamic_cast<MRV2SongMidiTrack*>(editor.songTrack);
    if (!track || !groove.loop)
        return;
    const DrumBlockPtr block = editor.newGrooveBlock(*groove.loop, groove.name, StringList(groove.browserPathParts));
    track->clearClipboard();
    track->appendToClipboard(*block, false);
}

void BrowserCommands::databaseMenuChosen(int32_t id)
{
    SQLMidiDataProvider* provider = editor.grooveProvider();
    switch (id) {
    case 1:
        // The dialog just asks. Its two tags come back through browserMenuCommand(), where the
        // confirmed one does the removal.
        editor.openModalPage(
            new OkCancelDialog(Mrv2MainEditor::kTagRemoveFoldersConfirmed, Mrv2MainEditor::kTagRemoveFoldersCancelled,
                               "Are you sure you want to remove selected folders from database?", std::string()));
        break;
    case 2:
        editor.openModalPage(new TagsManager(provider ? provider->getUserDatabase() : nullptr,
                                             Mrv2MainEditor::kTagCopyTagsOk, Mrv2MainEditor::kTagCopyTagsCancel));
        break;
    case 3: {
        // The page receives a raw pointer to this source, so the editor owns it and it must stay
        // alive as long as the page is open. It is stored before the page is made. Opening the
        // dialog again replaces, and so destroys, the source of the previous opening.
        editor.libraryVersions = std::make_unique<InstalledVersions>(services);
        editor.openModalPage(new LibraryManager(provider ? provider->getUserDatabase() : nullptr,
                                                editor.libraryVersions.get(), Mrv2MainEditor::kTagLibraryVersionsClose));
        break;
    }
    case 0:
        editor.editTagsOfSelection(true);
        break;
    default:
        break;
    }
}

// --- the folder menus of the library browser -----------------------------------------------------------

void BrowserCommands::libraryFolderMenuChosen(int32_t command, int32_t id)
{
    if (id == 161) {
        editor.requestSettings(1);
        return;
    }
    // Beyond 161, handled above, both menus know just these two ids; everything else, including
    // the -1 of an empty choice, ends here.
    if (id != 159 && id != 160)
        return;
    // In the user area menu 159 and 160 do the same thing: both open the user's own MIDI folder.
    if (command == Mrv2MainEditor::kTagUserAreaMenu) {
        MidiFolderPaths* paths = editor.getMidiPaths();
        std::string library = paths ? paths->getMidiLibraryPath() : std::string();
        // A separator is added just where one is missing: "D:/Midi" becomes "D:/Midi/", while
        // "D:/Midi/" stays. An empty path is left empty, because a lone slash would turn the
        // folder name into a path from the root.
        if (!library.empty() && library.back() != '/' && library.back() != '\\')
            library += '/';
        editor.shellOpen((library + MRV2FileSelector::kMyMidiFiles).c_str(), nullptr);
        return;
    }
    // The deepest selected folder of the browser.
    const FileSelector* column = dynamic_cast<FileSelector*>(lists.libraryBrowser);
    // Steps to the next column while that one has a selected entry. With selections in columns one
    // and two and none in column three, the walk stops at column two. If the first column has no
    // selection either, the entry below is null.
    while (column && column->child() && column->child()->currentEntry())
        column = column->child();
    const FSEntry* entry = column ? column->currentEntry() : nullptr;
    if (id == 159) {
        CPoint corner = selectedRowCorner(column);
        // Shifts the dialog slightly from the row's corner: a corner at (200, 100) becomes (197,
        // 105). The dialog carries just its tag; confirmationAnswered() later takes the folder
        // from contextMountPath, not from this entry.
        corner.offset(-3, 5);
        editor.showRemoveConfirmation(corner, Mrv2MainEditor::kRemoveBrowserFolderTag);
    } else if (entry) {
        // An entry whose node has a target opens that target; any other entry opens the path its
        // text gives.
        const std::string folder = entry->node && entry->node->hasTarget() ? entry->node->target : entry->getText();
        editor.shellOpen(folder.c_str(), nullptr);
    }
}

// --- the user file menu -----------------------------------------------------------------------------------

void BrowserCommands::userFileMenuChosen(int32_t id)
{
    SQLMidiDataProvider* provider = editor.grooveProvider();
    switch (id) {
    case 0:
        // Nothing is renamed yet. The request stays up until the rename field's command,
        // kRenameUserFileTag, does the work and clears it.
        editor.transferState().renameRequested = true;
        break;
    case 1:
        editor.showRemoveConfirmation(selectedRowCorner(lists.userFileSelector), Mrv2MainEditor::kRemoveUserFilesTag);
        break;
    case 2:
        // The order of the conditions matters: the file is read first, and the songwright track is
        // looked at after that. The track must hold exactly one block, because the browser can be
        // led to just one groove's path; a file with two blocks does nothing.
        if (const std::string file = editor.getSelectedUserFile(); !file.empty() && editor.readTrackInfo(file)
                                                                   && services.songwrightTrack
                                                                   && services.songwrightTrack->containerCount() == 1)
            editor.showInBrowser(services.songwrightTrack->containerAt(0)->browserPathParts.items(), std::string());
        break;
    case 3:
        if (const std::string file = editor.getSelectedUserFile(); !file.empty())
            editor.showFileInExplorer(file.c_str());
        break;
    case 4: {
        CurrentGroove groove = askedGroove(false);
        MidiFolderPaths* paths = editor.getMidiPaths();
        const std::string path = paths ? paths->fromPortablePath(groove.portablePath) : groove.portablePath;
        // Here the search's answer is used, unlike in the groove menu. A failure is noted in the
        // transfer state, and a preview is stopped if it is playing from the user files; a preview
        // from another source goes on.
        if (provider && !provider->searchWithTagsOf(path, groove.loop.get())) {
            editor.transferState().tagSearchFailed = true;
            if (grooveSource.activeGrooveSource == Mrv2MainEditor::kUserFilesSource && editor.isPreviewPlaying())
                editor.setPreviewPlaying(0);
        }
        break;
    }
    case 5:
        if (provider) {
            // The old search is cancelled before the groove is asked for, so it ends even if the
            // selected file yields no loop.
            provider->cancelKnockseekSearch(false);
            CurrentGroove groove = askedGroove(false);
            if (groove.loop)
                provider->searchKnockseekWithLoop(groove.loop.get(), groove.portablePath, groove.name);
        }
        break;
    case 6:
        if (services.songwright) {
            CurrentGroove groove = askedGroove(false);
            if (groove.loop)
                services.songwright->getModel().setSourceGroove(groove.loop.get(), groove.tempo, groove.portablePath,
                                                                groove.name, true);
        }
        break;
    case 7:
        if (auto* track = dynamic_cast<MRV2SongMidiTrack*>(editor.songTrack))
            copyUserFilesToClipboard(*track);
        break;
    default:
        break;
    }
}

// Puts the selected user files on the clipboard as the preview plays them, with its tempo factor
// and velocity offset. A file that reads as a track contributes all its blocks; any other is read
// as a single loop and becomes one new block.
void BrowserCommands::copyUserFilesToClipboard(MRV2SongMidiTrack& track)
{
    const std::string folder = editor.openUserFolder();
    const int32_t velocity = PreviewControl(editor.previewPlayer()).velocityOffset();
    // Cleared once, before the loop, so that the files add up on the clipboard. With nothing
    // selected, or no readable file, the clipboard ends up empty, unlike in
    // copyGrooveToClipboard().
    track.clearClipboard();
    for (const std::string& name : editor.selectedUserFileNames()) {
        const std::string path = folder + "/" + name;
        if (editor.readTrackInfo(path) && services.songwrightTrack) {
            // The blocks as they were, in their distances.
            services.songwrightTrack->stretchAllBlocks(editor.previewTempoFactor, velocity);
            // The songwright track serves as working space: its blocks were just stretched in
            // place and are copied before the next file is read.
            track.copyBlocksToClipboard(*services.songwrightTrack, false);
            continue;
        }
        std::unique_ptr<MidiLoop> groove = editor.readMidiLoop(path, nullptr);
        // An unreadable file is skipped and the remaining ones are still copied.
        if (!groove)
            continue;
        groove->scaleTime(editor.previewTempoFactor);
        // The limits are the MIDI velocity range, 0 to 127.
        groove->offsetVelocities(velocity, 0, 127);
        std::string slashed = path;
        // The folder may use backslashes while the name was joined with a slash.
        // "C:\Midi\Rock/a.mid" becomes "C:/Midi/Rock/a.mid" and splits into four parts; without
        // this step it would split into two. The file itself was read with the unchanged path.
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        const DrumBlockPtr block = editor.newGrooveBlock(*groove, name, StringList(slashed, '/'));
        track.appendToClipboard(*block, true);
    }
    // A redraw is needed just when the changed track is the editor's current song track and its
    // view exists.
    if (&track == editor.songTrack && songArea.songTrackView)
        songArea.songTrackView->invalid();
}

// --- the confirmations -----------------------------------------------------------------------------

void BrowserCommands::confirmationAnswered(int32_t tag)
{
    RemoveFileDialog* dialog = editor.removeConfirmation(tag);
    if (!dialog)
        return;
    // The answer is taken before the dialog is hidden, and the dialog is hidden for either answer.
    const bool confirmed = dialog->isConfirmed();
    dialog->invalid();
    dialog->setVisible(false);
    if (!confirmed)
        return;
    BrowserPageViews& v = editor.transferState().browserViews;
    if (tag == Mrv2MainEditor::kRemoveUserFilesTag) {
        editor.removeSelectedUserFiles();
        return;
    }
    if (tag == Mrv2MainEditor::kRemoveUserFolderTag) {
        const std::string folder =
            services.userFolderProvider ? services.userFolderProvider->getCurrentPath() : std::string();
        // The parent's path is read now, while the tree still has the folder selected; after the
        // rebuild below that selection can't be relied on. A selection of Rock, Fills leaves Rock
        // as the folder to reopen, and an empty selection stays empty.
        std::vector<std::string> parent =
            v.userFolderTree ? v.userFolderTree->getSelectedPath().items() : std::vector<std::string>{};
        if (!parent.empty())
            parent.pop_back();
        // If the removal fails, the file list and the tree stay as they are.
        if (!editor.removeUserFolder(folder))
            return;
        editor.transferState().userFileList.reset();
        // This pointer refers to the list just released, so it is cleared with it. The rename
        // command and selectedRowCorner() test it for null and would otherwise reach a destroyed
        // list.
        lists.userFileSelector = nullptr;
        if (v.userFolderTree) {
            v.userFolderTree->rebuild();
            v.userFolderTree->openPath(StringList(parent), true, false, true);
        }
        // The new list is built for the parent folder, after the tree has reopened it, so both
        // show the same place.
        editor.rebuildUserFileList(parent);
        return;
    }
    // A folder of the library browser: a user library leaves the database,
    // any other is a mount and leaves the browser.
    SQLMidiDataProvider* provider = editor.grooveProvider();
    const std::string folder = editor.transferState().contextMountPath;
    // The path comes from the context menu's state, so an empty one means there is no folder to
    // act on.
    if (!editor.userMidiRows().canAddUserMidi() || folder.empty())
        return;
    if (editor.userMidiRows().isUserLibraryPath(folder)) {
        if (provider)
            provider->removeUserMidiFolder(folder);
        return;
    }
    for (size_t i = 0; i < userLibrary.mountList.size(); ++i)
        if (userLibrary.mountList[i].path == folder) {
            // Mounts are found by path but removed by name. The loop must end right after the
            // removal, since the list it walks may have changed; with duplicate paths just the
            // first mount is removed.
            editor.removeUserMount(userLibrary.mountList[i].name);
            break;
        }
    // Reached for mounts alone, as a user library has returned above. The preview stops even if no
    // mount had this path.
    editor.setPreviewPlaying(0);
}

// --- the preview's seek and the database rebuild -------------------------------------------------------

void BrowserCommands::seekPreview(float fraction)
{
    PreviewControl(editor.previewPlayer()).seekPass(fraction);
}

void BrowserCommands::startDatabaseRebuild()
{
    auto* page = new ModalInfoCancelDialog(0, 0, 3);
    editor.openModalPage(page);
    page->setLine("Rebuilding Database", 0);
    page->setLine("Please wait...", 2);
    // The page shows at this idle; the next one rebuilds.
    editor.transferState().databaseRebuildPending = true;
}

void BrowserCommands::serveDatabaseRebuild()
{
    if (!editor.transferState().databaseRebuildPending)
        return;
    // Cleared before the work starts, so that one request gives one rebuild, even if this method
    // is entered again meanwhile.
    editor.transferState().databaseRebuildPending = false;
    if (SQLMidiDataProvider* provider = editor.grooveProvider()) {
        // The order counts: the database is reopened before the libraries are scanned, and value
        // ranges and filter columns are loaded from the result. The panel's menus follow the
        // columns, and the tag reader starts last, when the rest is in place.
        provider->reopenUserDatabase();
        provider->scanLibraries(false);
        provider->loadValueRanges();
        provider->buildFilterColumns();
        // The panel may be missing, for instance with the window closed; the database is rebuilt
        // all the same.
        if (browserArea.groovePanel) {
            browserArea.groovePanel->updateFilterColumnsMenu();
            browserArea.groovePanel->updateResultColumnsMenu();
        }
        provider->startTagReader();
    }
    // Outside the provider check on purpose: without a provider nothing is rebuilt, but the
    // waiting page must still go away.
    editor.closeModalPage();
}
