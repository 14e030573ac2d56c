// The user MIDI panel's file list and tree as the browser page shows them:
// the list rebuilt for the folder chosen in the tree, the preview groove of
// its selected file, the tree's events with its context menu, the in-place
// rename field of a file; "Show in Browser" for a groove of any of the
// browser's places, and the browser built anew when the mounts change.
#include "gui/editor/main/UserMidiPanel.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/BrowserAreaViews.h"
#include "gui/editor/main/UserFolderTreeHolder.h"
#include "gui/editor/main/BrowserLists.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/UserLibraryState.h"
#include "gui/editor/main/LibraryBrowserPage.h"
#include "gui/editor/GrooveBase.h"

#include <algorithm>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CDialog.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "foundation/FileSystem.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "gui/widgets/fileselector/GrooveFileReader.h"
#include "foundation/Log.h"
#include "gui/browser/PreviewSettings.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "midi/MidiLoop.h"
#include "midi/MidiPlayer.h"
#include "foundation/PathUtil.h"
#include "foundation/PortableMidiPath.h"
#include "foundation/StringList.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "plugin/PortablePathConverter.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kRenameInset = 18;  // px the rename field starts right of its row
constexpr const char* kNewUserFolderName = "New Folder";  // made unique by a number when taken

// Stripping stops at one character, so a bare "/" survives while "/a/b//" becomes "/a/b". Paths
// compared by prefix or cut by length must both come through here, or a stray separator would
// shift the cut.
std::string treeFolderText(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The whole button value is compared, not single bits, so a press with one more flag set is not a
// context press. The 2 that showInBrowser passes to folderEvent is outside this set on purpose of
// that call: it has to reach the list rebuild.
bool isTreeContextPress(int32_t buttons)
{
    return buttons == 8 || buttons == 1032 || buttons == 130 || buttons == 1154;
}

}  // namespace

// --- reading grooves -----------------------------------------------------------------------------

std::unique_ptr<MidiLoop> UserMidiPanel::readMidiLoop(const std::string& given, float* grooveTempo)
{
    // Takes a portable or a native path and converts it when the host has a converter. The result
    // can be null, which callers have to test. The tempo comes back through the pointer, so the
    // caller seeds it with a default first.
    PortablePathConverter* paths = host.portablePaths();
    const std::string path = paths ? paths->fromPortablePath(given) : given;
    return GrooveBase::readGrooveLoop(grooveLayer.folders, path, grooveTempo);
}

std::string UserMidiPanel::getSelectedUserFile()
{
    // An empty string means that there is no list, no current row, a folder row or a name that is
    // not plain. The path is built from the folder open in the tree and the entry's real file
    // name, not from the text the row shows.
    const FSEntry* entry = lists.userFileSelector ? lists.userFileSelector->currentEntry() : nullptr;
    if (!entry || entry->folder || !isPlainFileName(entry->fileName))
        return {};
    return openUserFolder() + "/" + entry->fileName;
}

// --- the file list -------------------------------------------------------------------------------

void UserMidiPanel::rebuildUserFileList(const std::vector<std::string>& treePath)
{
    // Copied before the next line overwrites it, because the comparison further down needs to know
    // whether the folder really changed.
    const std::vector<std::string> previous = transfer.userFolderPaths;
    transfer.userFolderPaths = treePath;
    host.listChanged(EditorIds::kUserFileListKind);
    BrowserPageViews& v = transfer.browserViews;
    // The old list leaves the panel with its views.
    lists.userFileSelector = nullptr;
    // The borrowed pointer above is cleared before the owner frees the list, so nothing that tests
    // lists.userFileSelector can reach a freed object. The remembered click goes with it.
    transfer.userFileList.reset();
    transfer.lastClickedEntry = nullptr;
    // From here on the panel may stay without a list. That is a valid state: the other methods
    // test lists.userFileSelector for null before using it.
    auto* area = v.files;
    if (!area || !folderTree.userFolderProvider)
        return;
    const CRect size = area->getViewSize();
    const int32_t width = int32_t(size.getWidth());
    FileSelectorStyle style;
    style.list.rowHeight = 16;
    style.extensions = std::vector<std::string>{"mid", "MID", "midi", "MIDI"};
    style.naturalOrder = true;
    style.fileLeftInset = 18;
    style.draggable = true;
    MRV2FileSelector::Images images;
    images.play = host.images().get("browser_play2.png");
    images.file = images.folder = host.images().get("user_file_back.png");
    images.arrow = host.images().get("tree_menu_pic.png");
    images.flash = host.images().get("browser_flash.png");
    // The rows come from the provider's current folder, not from treePath, which is merely
    // recorded and compared. The tree's selection therefore has to be in place before this method
    // is called.
    const std::string root = treeFolderText(nativePath(folderTree.userFolderProvider->getCurrentPath()));
    // The files of the folder only: its sub-folders are the tree's.
    transfer.userFileList = std::make_unique<MRV2FileSelector>(
        &grooveLayer, EditorIds::kUserFileListKind, root.c_str(), CRect(0, 0, width, int32_t(size.getHeight())),
        width, style, nullptr, nullptr, images, std::vector<std::string>{}, nullptr, nullptr, nullptr, nullptr, width,
        true);
    MRV2FileSelector* list = transfer.userFileList.get();
    // transfer.userFileList owns the list and lists.userFileSelector borrows it. It is set before
    // any selection below, since reloadUserPreviewLoop returns at once when it is null.
    lists.userFileSelector = list;
    list->attachTo(area);
    list->setLabelFlag(host.previewModified());
    // The list can be rebuilt while another page is showing, so its visibility is worked out here
    // and not assumed.
    list->setVisible(pageState.currentPage == EditorIds::kBrowserPage && !host.conveniencesOn());
    // The file written or renamed last is selected again.
    const std::vector<std::string> selected =
        v.userFolderTree ? v.userFolderTree->getSelectedPath().items() : std::vector<std::string>{};
    // The selecting call stands last because it changes the list: it runs when the recorded folder
    // is the one selected in the tree and a name is waiting. The name is not cleared here, so a
    // later rebuild of the same folder selects the same file again.
    if (transfer.userFolderPaths == selected && !transfer.fileToSelect.empty()
        && list->selectFileByName(transfer.fileToSelect)) {
        // Rebuilding the same folder with no changed files keeps the loop already loaded, and a
        // running preview is not disturbed. A changed folder or file makes the old loop stale.
        if (transfer.userFilesChanged || treePath != previous)
            reloadUserPreviewLoop();
    }
    list->setPlayState(host.isPreviewPlaying() && grooveSource.activeGrooveSource == kUserFilesSource);
    if (browserArea.userMidiPanel) {
        // Views added later are drawn on top, so the new list would cover the divider and the
        // overlay. Taking each out and adding it again puts them in front, the overlay last. The
        // false keeps the frame's reference, so the view survives being removed.
        for (CView* front : {static_cast<CView*>(v.userFolderDivider), static_cast<CView*>(v.treeHoverOverlay)})
            if (front) {
                browserArea.userMidiPanel->removeView(front, false);
                browserArea.userMidiPanel->addView(front);
            }
    }
}

void UserMidiPanel::restartUserMidiPreview(bool start)
{
    // Stops and detaches first, then reloads, then attaches. As the player no longer holds the
    // loop when reloadUserPreviewLoop looks, that method leaves the player alone and the attaching
    // is done here. With start false the new loop is loaded but stays stopped.
    MidiPlayer* player = host.previewPlayer();
    if (!player)
        return;
    player->setPlaying(MidiPlayer::kStopped);
    player->SetMidiLoop(nullptr);
    host.setPlayerLoop(nullptr);
    reloadUserPreviewLoop();  // read again with the current stretch
    player->SetMidiLoop(transfer.userFilePreviewLoop.get());
    host.setPlayerLoop(transfer.userFilePreviewLoop.get());
    // Without a readable selected file the loop is null; the player is then left stopped and
    // empty.
    if (start && transfer.userFilePreviewLoop)
        player->setPlaying(MidiPlayer::kPlaying);
}

void UserMidiPanel::reloadUserPreviewLoop()
{
    if (!lists.userFileSelector)
        return;
    MidiPlayer* player = host.previewPlayer();
    MidiLoop* old = transfer.userFilePreviewLoop.get();
    // The player holds a plain pointer to the loop owned by transfer. If it is this one, it must
    // be let go before the assignment below frees it; if the player holds another source's loop,
    // it is left untouched throughout.
    const bool playerHadIt = old && player && player->currentLoop() == old;
    if (playerHadIt) {
        player->SetMidiLoop(nullptr);
        host.setPlayerLoop(nullptr);
    }
    // Stands as the tempo when no file is selected or the reader sets none, so the stored tempo
    // has a usable value even without a loop.
    float grooveTempo = 120.f;
    std::unique_ptr<MidiLoop> fresh;
    if (const std::string path = getSelectedUserFile(); !path.empty())
        fresh = readMidiLoop(path, &grooveTempo);
    // The stretch is applied to a loop just read from disk, so factors do not pile up: going from
    // 2.0 to 0.5 gives half the file's length, not the full length again. A factor of 1.0 needs no
    // work. The tempo stored below remains the one read, without the factor.
    if (fresh && host.previewTempoFactor() != 1.0)
        fresh->stretch(host.previewTempoFactor());
    // Frees the old loop. When nothing could be read this stores null, and a player that held the
    // old loop stays detached.
    transfer.userFilePreviewLoop = std::move(fresh);
    transfer.userFilePreviewTempo = grooveTempo;
    if (playerHadIt && transfer.userFilePreviewLoop) {
        player->SetMidiLoop(transfer.userFilePreviewLoop.get());
        host.setPlayerLoop(transfer.userFilePreviewLoop.get());
    }
}

// --- the tree ----------------------------------------------------------------------------------------

bool UserMidiPanel::folderEvent(int32_t, int32_t, const CPoint& where, int32_t buttons)
{
    // With no provider or no such folder on disk there is nothing to list. The request is left for
    // serveBrowserLists, which makes the user MIDI folder and rebuilds the tree.
    if (!folderTree.userFolderProvider || !isDirectory(folderTree.userFolderProvider->getCurrentPath())) {
        transfer.userMidiRootRequested = true;
        return false;
    }
    BrowserPageViews& v = transfer.browserViews;
    if (isTreeContextPress(buttons)) {
        // Both flags are cleared before the menu opens, so that what is read after it closes
        // belongs to this menu and not to an earlier request.
        transfer.renameRequested = false;
        transfer.addFolderRequested = false;
        const TreeDataItem* item = folderTree.userFolderProvider->getCurrentItem();
        // The root has level 0, so the menu is told apart for it: the root must not be handled
        // like a folder below it, and removeUserFolder refuses it as well.
        const bool belowRoot = item && item->level > 0;
        if (v.userFolderTree)
            v.userFolderTree->highlightAt(where);
        LibraryBrowserPage::openUserFolderMenu(v, where, belowRoot);
        if (v.userFolderTree) {
            // The highlight lasts as long as the menu. It is cleared before the rename begins,
            // which works on the tree's own selection.
            v.userFolderTree->clearHighlight();
            if (transfer.renameRequested)
                v.userFolderTree->beginRename();
        }
        // The rename has been served at this point. The request for a new folder stays set
        // instead, for serveBrowserLists to carry out, and the false returned for it tells the
        // caller that work is still waiting.
        transfer.renameRequested = false;
        return !transfer.addFolderRequested;
    }
    // Any other press shows the files of the folder now selected. showInBrowser relies on this
    // path after it has opened a folder in the tree.
    rebuildUserFileList(v.userFolderTree ? v.userFolderTree->getSelectedPath().items() : std::vector<std::string>{});
    return true;
}

void UserMidiPanel::showRenameField()
{
    // The label gives the field its position and the frame gives it a parent, so without either
    // there is nowhere to put it.
    const FSEntry* entry = lists.userFileSelector ? lists.userFileSelector->currentEntry() : nullptr;
    if (!entry || !entry->getLabel() || !host.frame())
        return;
    CFrame* frame = host.frame();
    BrowserPageViews& v = transfer.browserViews;
    const CRect row = entry->getLabel()->getFrameRect();
    // In frame coordinates: a row from 100,40 to 300,56 gives a field from 118,41 to 300,56, which
    // is 182 wide and 15 high.
    const CRect place(row.left + kRenameInset, row.top + 1, row.right, row.bottom);
    // The text comes from fileToSelect while the position comes from the current row, so the two
    // have to name the same file when this is called.
    const std::string text = fileBaseName(transfer.fileToSelect);
    // The field is made once and then used again. Removing it without giving up the reference and
    // adding it back brings it above views added since. The inner text field is placed relative to
    // the dialog, so its rectangle starts at 0,0.
    if (v.renameField) {
        frame->removeView(v.renameField, false);
        frame->addView(v.renameField);
        v.renameField->setViewSize(place);
        v.renameField->setMouseableArea(place);
        v.renameField->getTextField()->setViewSize(CRect(0, 0, place.getWidth(), place.getHeight()));
        v.renameField->getTextField()->setText(text.c_str());
        v.renameField->setVisible(true);
    } else {
        v.renameField = new RenameFileDialog(text.c_str(), host.controlListener(), EditorIds::kRenameUserFileTag,
                                             place, frame, nullptr);
        v.renameField->setFont(getNamedFont("Tahoma", 11));
        frame->addView(v.renameField);
    }
    // Typing starts last on both paths, when the field is in the frame with its final size and
    // text.
    v.renameField->beginTyping();
}

// --- Show in Browser and the browser's rebuild ---------------------------------------------------------

void UserMidiPanel::showInBrowser(const std::vector<std::string>& given, const std::string& fileName)
{
    // Four destinations are tried in order, and the first that fits ends the call: the user MIDI
    // tree for favourites, a mounted folder, the system's file browser for a path outside the
    // library, and finally the library browser. The preview is stopped and block editing left even
    // when there turns out to be nothing to show.
    PortablePathConverter* paths = host.portablePaths();
    // The browser's preview stops, and block editing ends.
    if (grooveSource.activeGrooveSource == EditorIds::kBrowserSource) {
        host.setPreviewPlaying(0);
        // The player is emptied just when it holds the browser's loop; a loop of another source
        // stays where it is.
        if (MidiPlayer* player = host.previewPlayer(); player && player->currentLoop() == host.browserLoop()) {
            player->SetMidiLoop(nullptr);
            host.setPlayerLoop(nullptr);
        }
        grooveSource.activeGrooveSource = EditorIds::kDefaultGrooveSource;
    }
    host.leaveBlockEditing();
    const StringList parts(given);
    if (parts.empty() && fileName.empty())
        return;
    BrowserPageViews& v = transfer.browserViews;
    // A favourites groove: its folder in the user MIDI tree, the file in the list.
    if (!parts.empty() && parts[0] == kFavouritesPlaceholder) {
        if (host.isEditorOpen())
            host.showPage(EditorIds::kBrowserPage);
        // The placeholder is dropped and the last part taken as the file: placeholder, "Rock",
        // "a.mid" gives the folder "Rock" and the file "a.mid". With the placeholder alone, the
        // fileName argument is used and the root is opened.
        std::vector<std::string> rest(parts.begin() + 1, parts.end());
        std::string file = fileName;
        if (!rest.empty()) {
            file = rest.back();
            rest.pop_back();
        }
        StringList treePath;
        // The tree names its root by the folder's own name, so that name takes the placeholder's
        // place at the front.
        treePath.insertBack(fileNameOf(treeFolderText(getUserMidiFolder())));
        for (const std::string& part : rest)
            treePath.insertBack(part);
        if (v.userFolderTree && v.userFolderTree->openPath(treePath, false, false, true))
            folderEvent(1, 1, CPoint(), 2);
        // Fetched after folderEvent, because the rebuild there frees the previous list and a
        // pointer taken earlier would dangle.
        if (MRV2FileSelector* list = host.userFileList(); list && list->selectFileByName(file))
            list->flashSelection();
        return;
    }
    MRV2FileSelector* browser = host.libraryBrowser();
    // Kept so that a failed selection in a mounted folder can put the browser back where it was.
    const std::string remembered = browser ? browser->path() : std::string();
    const std::string joined = parts.join('/');
    auto showInSystem = [&](const std::string& path) {
        host.showFileInExplorer((paths ? paths->fromPortablePath(path) : path).c_str());
    };
    // A groove of a folder the user added.
    for (size_t i = 0; i < userLibrary.mountList.size(); ++i) {
        const MountInfo& mount = userLibrary.mountList[i];
        if (mount.path.empty() || !pathStartsWith(joined, mount.path))
            continue;
        // The mount's path is swapped for its display name: with path "/Drums" and name "Mine",
        // "/Drums/Rock/a.mid" becomes "Mine/Rock/a.mid". The minimum keeps substr from throwing
        // should the mount's path be the longer one.
        std::string inside = joined.substr(std::min(joined.size(), mount.path.size()));
        while (!inside.empty() && inside.front() == '/')
            inside.erase(0, 1);
        // The page is switched after the selection has succeeded, so a groove that the browser
        // cannot find does not move the user away from the current page.
        if (browser && browser->selectPath(inside.empty() ? mount.name : mount.name + "/" + inside)) {
            host.showPage(EditorIds::kBrowserPage);
            browser->flashSelection();
        } else {
            if (browser && !remembered.empty())
                browser->selectPath(remembered);
            showInSystem(joined);
        }
        return;
    }
    // Outside the library's places: the system's file browser.
    const bool placed = joined.rfind(kMidiPlaceholder, 0) == 0 || joined.rfind(kMyMidiFilesPlaceholder, 0) == 0
                        || joined.rfind(kFavouritesPlaceholder, 0) == 0;
    // With no parts the file name alone is handed on; the early return above made sure that one of
    // the two is not empty.
    if (parts.empty() || !placed) {
        showInSystem(joined.empty() ? fileName : joined);
        return;
    }
    // The browser's own path of the groove.
    std::string path = joined;
    // The browser does not know the placeholders: one becomes its own folder name, one is dropped,
    // and the remaining case, already narrowed by the test above, goes below "USER FILES/".
    if (path.rfind(kMyMidiFilesPlaceholder, 0) == 0)
        path = std::string(MRV2FileSelector::kMyMidiFiles) + path.substr(kMyMidiFilesPlaceholder.size());
    else if (path.rfind(kMidiPlaceholder, 0) == 0)
        path.erase(0, kMidiPlaceholder.size());
    else
        path = "USER FILES/" + path.substr(kFavouritesPlaceholder.size());
    path = nativePath(path);
    // Dropping a placeholder leaves its separator behind, so "/Rock/a.mid" becomes "Rock/a.mid",
    // as the browser's paths have no leading slash.
    while (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    // Selected and shown.
    if (!browser || !(browser->selectPath(path) || browser->selectByName(path)))
        return;
    host.showPage(EditorIds::kBrowserPage);
    browser->flashSelection();
}

void UserMidiPanel::rebuildBrowserSelector()
{
    // The mounts are loaded first so that the new browser is built from the current ones.
    loadMounts();
    transfer.browserRebuildPending = false;
    MRV2FileSelector* old = host.libraryBrowser();
    // The path is copied as text because the old browser may not exist after the rebuild; the new
    // one is asked for again below.
    const std::string remembered = old ? old->path() : std::string();
    host.rebuildBrowser();
    // The search page is shown again in any case, the browser page just while the editor is open.
    if (pageState.currentPage == EditorIds::kSearchPage
        || (pageState.currentPage == EditorIds::kBrowserPage && host.isEditorOpen()))
        host.showPage(pageState.currentPage);
    if (MRV2FileSelector* browser = host.libraryBrowser(); browser && !remembered.empty())
        browser->selectPath(remembered);
}

void UserMidiPanel::serveBrowserLists()
{
    // Works off the requests that other methods leave as flags, in a fixed order: the browser, the
    // root folder, then changed files or a new folder. The browser comes first because the later
    // steps use the views.
    if (transfer.browserRebuildPending)
        rebuildBrowserSelector();
    BrowserPageViews& v = transfer.browserViews;
    // Remembered because the flag is cleared at once. A new folder asked for in the same round
    // waits for the next call, when the tree has been rebuilt.
    const bool rootServed = transfer.userMidiRootRequested;
    if (transfer.userMidiRootRequested) {
        transfer.userMidiRootRequested = false;
        // The folder has to exist before the tree is rebuilt, as the tree reads it from disk.
        makeDirectories(getUserMidiFolder(), 0, 1);
        if (v.userFolderTree) {
            v.userFolderTree->rebuild();
            v.userFolderTree->selectFirst();
        }
    }
    if (!transfer.userFilesChanged) {
        // The folder menu's "New Folder", when nothing else was served.
        if (!rootServed && transfer.addFolderRequested)
            addRequestedFolder();
        return;
    }
    if (v.userFolderTree && !transfer.folderToReopen.empty()) {
        // The tree's path of the folder: the root's name, then the folders below it.
        const std::string root = treeFolderText(nativePath(getUserMidiFolder()));
        const std::string folder = treeFolderText(nativePath(transfer.folderToReopen));
        // With root "/U/Midi" and folder "/U/Midi/Rock/Slow" the rest is "/Rock/Slow", which
        // splits into an empty part, "Rock" and "Slow"; the empty one is skipped and the path is
        // Midi, Rock, Slow. A folder outside the root opens the root itself.
        StringList treePath;
        treePath.insertBack(fileNameOf(root));
        if (pathStartsWith(folder, root))
            for (const std::string& part : StringList(folder.substr(std::min(folder.size(), root.size())), '/'))
                if (!part.empty())
                    treePath.insertBack(part);
        v.userFolderTree->openPath(treePath, true, false, true);
        transfer.folderToReopen.clear();
    }
    // Without a tree the last recorded path is used, so the list is still refreshed.
    rebuildUserFileList(v.userFolderTree ? v.userFolderTree->getSelectedPath().items() : transfer.userFolderPaths);
    if (MRV2FileSelector* list = host.userFileList(); list && list->currentEntry())
        list->flashSelection();
    // Cleared after the rebuild, not before: rebuildUserFileList reads this flag to decide whether
    // the preview loop has to be read again.
    transfer.userFilesChanged = false;
}

void UserMidiPanel::addRequestedFolder()
{
    // Served once whatever comes of it: a folder that cannot be made is not
    // tried again at every update.
    transfer.addFolderRequested = false;
    BrowserPageViews& v = transfer.browserViews;
    TreeDataItem* parent = folderTree.userFolderProvider ? folderTree.userFolderProvider->getCurrentItem() : nullptr;
    // The name returned is the one really used, which may carry a number, so it and not the
    // constant is added to the tree's path below.
    const std::string name =
        parent ? folderTree.userFolderProvider->createUniqueFolder(parent, kNewUserFolderName) : std::string();
    if (name.empty()) {
        logDebug("No new folder could be made in '%s'\n", parent ? parent->path().c_str() : "");
        return;
    }
    // A folder that was empty had no rows below it to open.
    parent->leaf = false;
    // The folder exists on disk by now; without a tree there is just nothing to select or rename.
    if (!v.userFolderTree)
        return;
    // The parent's rows are read again, then the new folder is selected and
    // its name opened for editing; the file list shows the empty folder.
    StringList path = v.userFolderTree->getSelectedPath();
    v.userFolderTree->openPath(path, true, false, true);
    path.insertBack(name);
    v.userFolderTree->openPath(path, false, false, true);
    // The list follows the tree's selection, so it is rebuilt after the new folder is opened. The
    // rename comes last, so that no rebuild happens once typing has begun.
    rebuildUserFileList(v.userFolderTree->getSelectedPath().items());
    v.userFolderTree->beginRename();
}
