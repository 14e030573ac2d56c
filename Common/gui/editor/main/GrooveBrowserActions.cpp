// The groove browser's actions: the library browser built over the MIDI
// library folder (the mounts, the container libraries and the "User
// Libraries" node beside the folders on disk, the libraries that have a
// groove database), and the reports of its two lists, the library browser
// (kind 1) and the user MIDI list (kind 2): selections and activations that
// fetch and preview a groove, drags inside the window and out of it, drops,
// presses with their context menus and seeks in a playing row, the removal
// confirmations, and the transient views that a press anywhere else closes.
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/BrowserAreaViews.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/EditorUpdatePass.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/EditorGrooveViews.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/GrooveDrop.h"
#include "gui/editor/main/HostDrag.h"
#include "gui/editor/main/LibraryBrowserPage.h"
#include "gui/editor/main/MainViewBuilder.h"
#include "gui/editor/main/UserMidiPanel.h"

#include <algorithm>
#include <utility>

#include "gui/editor/main/BlockEditing.h"
#include "gui/widgets/CDialog.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "foundation/DirIterator.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "foundation/FileSystem.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "sampledata/DLXFileSystem.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "plugin/ProductFolders.h"
#include "gui/editor/main/KitPieceCatalogue.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/kit/LeadingInstrumentSign.h"
#include "kit/LibraryScan.h"
#include "foundation/Log.h"
#include "gui/browser/PreviewSettings.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/widgets/fileselector/PieceSelector.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/SongTrackView.h"
#include "midi/MidiLoop.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/widgets/TextViews.h"
#include "gui/browser/WebshopPopup.h"
#include "midi/MidiPlayer.h"
#include "gui/editor/MvSongFrame.h"
#include "foundation/PathUtil.h"
#include "gui/editor/kit/PiecePropertyView.h"
#include "provider/BrowserPanelState.h"
#include "foundation/StringList.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "plugin/MidiFolderPaths.h"
#include "gui/editor/popups/ArticulationPopup.h"

using namespace VSTGUI;

namespace {

// The name on a chosen row of the library browser (the skin's text colour).
const CColor kChosenRowText = MakeCColor(0xe8, 0xea, 0xed);

// This bit rides along with the button of a double press. rowMousePressed masks it off, so a
// double press is sorted into context or plain press by its button alone.
constexpr int32_t kDoubleClickButton = 0x400;
constexpr int32_t kDatabaseMenuDrop = 44;  // px the database menu opens below the press

// A point a list reports (in the space its rows' scroll view is placed in),
// in the frame's. That place is the content of a scrolled area, such as the
// library browser's columns, whose own scroll the parent's offset carries.
CPoint listPointToFrame(const FileSelectorBase* list, const CPoint& where)
{
    // The child offset is added in the place's own space, and only then is the point taken to the
    // frame. With a content offset of (-200, 0), a reported (250, 40) becomes (50, 40) before
    // localToFrame. With no list, no scroll view or no parent the point comes back unchanged, so
    // callers need no check of their own.
    CPoint p = where;
    if (const CView* rows = list ? list->getScrollView() : nullptr)
        if (const CViewContainer* place = rows->getParentView()) {
            p += place->getChildOffset();
            place->localToFrame(p);
        }
    return p;
}

std::string libraryRootText(std::string path)
{
    // The size test keeps a lone "/" from shrinking to nothing: "/a/b//" gives "/a/b", "/" stays
    // "/". An empty path stays empty, which rebuildBrowser takes to mean that there is no library
    // to list.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The path parts of a location; a location lies at or below folder when its
// parts begin with the folder's.
bool liesAtOrBelow(const std::string& location, const std::string& folder)
{
    // Whole parts are compared, not characters, so "a/bc" does not lie below "a/b" although the
    // text begins the same. Equal paths count as "at", and a caller that wants only places below
    // must rule out equality itself.
    const std::vector<std::string> parts = StringList(location, '/').items();
    const std::vector<std::string> head = StringList(folder, '/').items();
    return head.size() <= parts.size() && std::equal(head.begin(), head.end(), parts.begin());
}

// The press misses the view (no view, or an invisible one, is missed).
bool pressMisses(const MVSongEditor& editor, CView* view, const CPoint& where)
{
    // A missing view counts as missed so that callers can chain several tests with &&: a sign or
    // button that was not built then does not keep a popup open. The order of the tests also keeps
    // frameRectOf from being asked about a null view.
    return !view || !view->isVisible() || !editor.frameRectOf(view).pointInside(where);
}

// The column of a library browser chain that lists the entry.
const FileSelector* columnListing(const FileSelector* columns, const void* entry)
{
    // The search goes by address from the leftmost column towards the deepest, and entry is
    // compared but not read. A row that no open column lists gives null, for which rowMousePressed
    // falls back to an empty folder path.
    for (const FileSelector* column = columns; column; column = column->child())
        for (size_t i = 0; i < column->entryCount(); ++i)
            if (column->entryAt(i) == entry)
                return column;
    return nullptr;
}

}  // namespace

GrooveBrowserActions::GrooveBrowserActions(Window parts) : window(std::move(parts)) {}

MRV2FileSelector* GrooveBrowserActions::libraryBrowser() const
{
    // The cast gives null both when there are no columns and when the session holds another kind
    // of selector, so callers test the result. buildLibraryColumns is the exception: it has just
    // stored a selector of this type.
    return dynamic_cast<MRV2FileSelector*>(window.session.libraryBrowser);
}

MRV2FileSelector* GrooveBrowserActions::userFileList() const
{
    return dynamic_cast<MRV2FileSelector*>(window.session.userFileSelector);
}

// --- building the library browser ------------------------------------------------------------

int32_t GrooveBrowserActions::browserColumnWidth()
{
    // A column is as wide as its rows' picture.
    CBitmap* row = window.sharedImages.bitmapCache.get("browser_folder_back.png");
    // A missing or zero-wide picture falls back to 200, so the width is always positive and can
    // serve as the divisor in wholeColumnWidth.
    return row && row->getWidth() > 0 ? int32_t(row->getWidth()) : 200;
}

// Refills the editor's folder tree and folder list, then the list of installed libraries, and last
// builds the columns over them. The columns come last because they take the tree as their source
// when node is null; a caller's own node replaces the tree as the source but does not stop it from
// being refilled.
void GrooveBrowserActions::rebuildBrowser(PathTree* node)
{
    // The mounts, each a node of its own.
    window.editor.folderTree.clear();
    window.editor.folders.clear();
    for (size_t i = 0; i < window.session.mountList.size(); ++i) {
        const MountInfo& mount = window.session.mountList[i];
        // The payload is the address of the element in the session's mount list, so it holds only
        // while that element stays in place; after a change to the list the tree has to be built
        // again. rowMousePressed recognises a folder the user added by this non-null payload,
        // which the other insertions leave null.
        window.editor.folderTree.insert(mount.name, mount.path.c_str(), const_cast<MountInfo*>(&mount),
                                        PathTree::kNewNode, nullptr);
        window.editor.folders.push_back({mount.name, mount.path});
    }
    const std::string library =
        window.midiPaths ? libraryRootText(window.midiPaths->getMidiLibraryPath()) : std::string();
    // "User Libraries" once there is something to show in it.
    bool ownFiles = false;
    if (window.midiPaths) {
        DirIterator it(window.midiPaths->getMyMidiFilesPath(), "*");
        // Names that begin with a dot, such as ".", ".." and hidden files, do not count as
        // content. One other name is enough, so the walk ends there.
        while (const char* name = it.next())
            if (name[0] != '.') {
                ownFiles = true;
                break;
            }
    }
    // At this point the tree holds nothing but mounts, so the test means "a mount or an own file
    // exists". Moved below the container loop, it would also be met by a container library.
    if (!window.editor.folderTree.empty() || ownFiles)
        window.editor.folderTree.insert(kUserLibrariesNode, nullptr, nullptr, PathTree::kAmongFolders, nullptr);
    // The container libraries, and every library with a groove database.
    std::vector<std::pair<std::string, std::string>>& installed = window.transfer->installedMidiLibraries;
    installed.clear();
    std::string common = ProductFolders::writeableComPath();
    if (common.empty() || (common.back() != '/' && common.back() != '\\'))
        common += '/';
    GFileSystem* fs = library.empty() ? nullptr : openFileSystem(library);
    // Names are copied out and the listing is released before the loop opens the file systems of
    // single entries. The loop therefore does not depend on the listing's iteration state or on
    // strings it owns.
    std::vector<std::pair<std::string, bool>> entries;
    if (fs && fs->valid())
        if (GFSNode* root = fs->findNode("")) {
            if (fs->list(root, "*"))
                while (fs->next())
                    entries.push_back({fs->name(), fs->isFolder()});
            GFSRef::release(root);
        }
    GFSRef::release(fs);
    for (const auto& [name, isFolder] : entries) {
        if (name.empty() || name[0] == '.')
            continue;
        // The database may sit in the shared product folder or in the library itself. For an entry
        // "X" these are "Database/X/midiDB" under the shared folder and "X/midiDB" under the
        // library folder; either one is enough.
        const bool hasDatabase =
            fileExists(common + "Database/" + name + "/midiDB") || fileExists(library + "/" + name + "/midiDB");
        const std::string path = library + "/" + name;
        // A file gets a node and a folder entry only when it opens as a valid container that
        // reports itself a MIDI library; other files are passed over. A folder with a database is
        // added to the installed list alone, since the columns show folders on disk through the
        // library path they are given.
        if (!isFolder) {
            auto* container = dynamic_cast<DLXFileSystem*>(openFileSystem("&" + path));
            if (container && container->valid() && container->isMidiLibrary()) {
                // The columns open a container through its "&" name.
                window.editor.folderTree.insert(name, ("&" + path).c_str(), nullptr, PathTree::kAmongFolders, "");
                window.editor.folders.push_back({name, path});
                if (hasDatabase)
                    installed.push_back({name, readLibraryMinVersion(*container)});
            }
            GFSRef::release(container);
        } else if (hasDatabase) {
            GFileSystem* folder = openFileSystem(path);
            // A folder that cannot be opened as a valid file system is still listed, with "1.0.0"
            // standing in for the minimum version it could not supply.
            installed.push_back({name, folder && folder->valid() ? readLibraryMinVersion(*folder) : "1.0.0"});
            GFSRef::release(folder);
        }
    }
    buildLibraryColumns(node);
}

// Integer division drops the part of a column that does not fit: an area of 650 with columns of
// 200 gives 650 / 200 * 200 = 600. An area narrower than one column gives 0, and a column width of
// 0 or less returns the area as it is, which avoids a division by zero.
int32_t GrooveBrowserActions::wholeColumnWidth(int32_t area, int32_t column)
{
    return column > 0 ? area / column * column : area;
}

// Rounds down to whole rows, so that no row is cut at the lower edge. With rows 20 high, 130
// becomes 120. An area lower than a single row is kept, because rounding it would leave a height
// of 0.
int32_t GrooveBrowserActions::libraryColumnHeight(int32_t area)
{
    return area >= kLibraryRowHeight ? area - area % kLibraryRowHeight : area;
}

// Makes new columns from the folder tree as it stands, without scanning the disk for libraries
// again. rebuildBrowser calls it after its scan; fitLibraryBrowser calls it alone when just the
// width has changed. A null node means the editor's own tree.
void GrooveBrowserActions::buildLibraryColumns(PathTree* node)
{
    const std::string library =
        window.midiPaths ? libraryRootText(window.midiPaths->getMidiLibraryPath()) : std::string();
    // Whole columns only.
    const int32_t column = browserColumnWidth();
    // Until the browser's view exists, the user file tree's rectangle stands in for the area.
    // libraryColumnsHeight makes the same choice, so width and height come from the same
    // rectangle.
    const CRect area = window.browserArea.grooveBrowserView ? window.browserArea.grooveBrowserView->getViewSize()
                                                            : window.sharedImages.userFileTreeRect;
    const int32_t width = wholeColumnWidth(int32_t(area.getWidth()), column);
    // The columns (the previous ones leave the window first).
    window.transfer->lastClickedEntry = nullptr;
    if (window.editor.fileSelector)
        window.editor.fileSelector->detachView();
    // From here until the new selector is stored, libraryBrowser() reports none, so a call that
    // comes back into this class while the new columns are being made does not reach the old ones.
    // The old selector itself lives on until the assignment below, because its replacement is
    // constructed first.
    window.session.libraryBrowser = nullptr;
    FileSelectorStyle style;
    style.list.rowHeight = kLibraryRowHeight;
    // A chosen row takes the inverted look: its picture's selected frame, the
    // name in the light text colour of the skin over it.
    style.list.invertWhenSelected = 1;
    style.list.selected.backColor = kChosenRowText;
    // A column with rows out of sight shows its bar; with all in sight, none.
    window.viewBuilder->buildScrollbarDrawers();
    style.list.scrollbarWidth = kLibraryScrollbarWidth;
    style.list.scrollbarDrawer = window.sharedImages.listScrollbarDrawer;
    style.extensions = std::vector<std::string>{"mid", "MID", "midi", "MIDI"};
    style.naturalOrder = true;
    style.fileLeftInset = 18;   // the play button's room
    style.folderLeftInset = 6;  // folder names clear of the row's rounded edge
    style.draggable = true;
    MRV2FileSelector::Images images;
    images.folder = window.sharedImages.bitmapCache.get("browser_folder_back.png");
    images.linkedFolder = window.sharedImages.bitmapCache.get("browser_linked_folder_back.png");
    images.play = window.sharedImages.bitmapCache.get("browser_play2.png");
    images.file = window.sharedImages.bitmapCache.get("midi_file_back.png");
    images.arrow = window.sharedImages.bitmapCache.get("browser_drop_down_arrow.png");
    images.flash = window.sharedImages.bitmapCache.get("browser_flash.png");
    // The track and the piece catalogue may both be absent; the selector is then given null for
    // the vendor or the provider that would have come from them.
    auto* track = dynamic_cast<MRV2SongMidiTrack*>(window.editor.songTrack);
    KitPieceCatalogue* catalogue = window.pieces ? &window.pieces->getCatalogue() : nullptr;
    window.editor.fileSelector = std::make_unique<MRV2FileSelector>(
        &window.editor, EditorIds::kLibraryBrowserKind, library.c_str(), CRect(0, 0, column, libraryColumnsHeight()), column,
        style, node ? node : &window.editor.folderTree, nullptr, images, std::vector<std::string>{},
        catalogue ? catalogue->getProvider() : nullptr, track ? track->getPieceVendor() : nullptr, nullptr, nullptr,
        width);
    window.session.libraryBrowser = window.editor.fileSelector.get();
    // New columns start over the lists' own width, from their left.
    if (auto* lists = dynamic_cast<CScrollView*>(window.browserArea.grooveBrowserView))
        lists->setContainerSize(CRect(0, 0, area.getWidth(), libraryColumnsHeight()));
    // Into the window when it is open.
    if (window.editor.getFrame() && window.browserArea.grooveBrowserView)
        if (auto* container = dynamic_cast<CViewContainer*>(window.browserArea.grooveBrowserView))
            window.editor.fileSelector->attachTo(container);
    // The flag belongs to the selector, so new columns have to be told again whether the preview
    // settings are modified. The pointer is used unchecked because it was set above to an object
    // of exactly this type.
    libraryBrowser()->setLabelFlag(window.grooveViews.previewSettings().isModified());
}

void GrooveBrowserActions::fitLibraryBrowser()
{
    MRV2FileSelector* browser = libraryBrowser();
    // Widths are compared after rounding to whole columns, so small changes do not rebuild
    // anything. With columns of 200, going from 650 to 690 stays at 600 and returns here, while
    // 810 gives 800 and new columns. This makes repeated calls cheap.
    if (!browser || !window.browserArea.grooveBrowserView
        || browser->getWidthLeft()
               == wholeColumnWidth(int32_t(window.browserArea.grooveBrowserView->getWidth()), browserColumnWidth()))
        return;
    // New columns for the new width, open where the old ones were.
    const std::string remembered = browser->path();
    // This destroys the selector that browser points to. That is why its path was copied
    // beforehand and why the code below asks libraryBrowser() again instead of using browser.
    buildLibraryColumns(nullptr);
    // While this is set, selectionChanged returns early for the library columns. Restoring the old
    // path therefore fetches no groove, does not take over the preview and adds nothing to the
    // history.
    relayingOut = true;
    if (!remembered.empty())
        libraryBrowser()->selectPath(remembered);
    relayingOut = false;
}

int32_t GrooveBrowserActions::libraryColumnsHeight() const
{
    const CRect area = window.browserArea.grooveBrowserView ? window.browserArea.grooveBrowserView->getViewSize()
                                                            : window.sharedImages.userFileTreeRect;
    // The horizontal scrollbar's height is taken off whether or not the bar is needed, so the
    // columns keep their height when the content grows wider than the view. The result is then cut
    // to whole rows, and the lower bound of 0 covers an area shorter than the bar.
    return libraryColumnHeight(std::max<int32_t>(0, int32_t(area.getHeight()) - kBrowserScrollbarHeight));
}

bool GrooveBrowserActions::resizeRequest(int32_t extra, int32_t kind)
{
    // The user file list's requests go to the base class. The qualified name calls GrooveBase's
    // version directly, so an override in the editor is not entered again from here.
    if (kind != EditorIds::kLibraryBrowserKind)
        return window.editor.GrooveBase::resizeRequest(extra, kind);
    widenLibraryBrowser(extra);
    return true;
}

void GrooveBrowserActions::widenLibraryBrowser(int32_t extra)
{
    auto* lists = dynamic_cast<CScrollView*>(window.browserArea.grooveBrowserView);
    if (!lists)
        return;
    // Columns ask while a choice opens its chain, the shallower ones for
    // nothing more; the content only grows here, and the choice's end fits it
    // to the columns open then.
    const int32_t own = int32_t(lists->getViewSize().getWidth());
    // With a view 600 wide, extra 200 asks for 800: the content grows to 800 and is scrolled by
    // 200, which brings its right end into sight. An extra of 0 asks for 600, which is not more
    // than the present content, so nothing moves.
    const int32_t wanted = extra < 1 ? own : own + extra;
    if (wanted <= int32_t(lists->getContainerSize().getWidth()))
        return;
    lists->setContainerSize(CRect(0, 0, wanted, libraryColumnsHeight()), true);
    lists->setScrollOffset(CPoint(std::max(0, wanted - own), 0));
    lists->invalid();
}

// Fits the content to the columns that are open, in both directions, where widenLibraryBrowser
// only lets it grow. selectionChanged calls it at the end of a choice, when the chain has its
// final length.
void GrooveBrowserActions::fitLibraryBrowserContent()
{
    auto* lists = dynamic_cast<CScrollView*>(window.browserArea.grooveBrowserView);
    MRV2FileSelector* browser = libraryBrowser();
    if (!lists || !browser)
        return;
    // The last open column (a chosen groove's kit pieces included), and the
    // deepest one with a chosen row with what it opened.
    CRect shown;
    int32_t end = 0;
    for (const FileSelector* column = browser; column; column = column->child()) {
        // The reach starts as the column itself and is stretched to the right edge of its child
        // column and of its piece column, so that scrolling to it shows a chosen row together with
        // what it opened.
        CRect reach = column->getRect();
        if (const FileSelector* next = column->child())
            reach.right = next->getRect().right;
        if (const auto* grooves = dynamic_cast<const MVPFileSelector*>(column); grooves && grooves->pieceColumn())
            reach.right = std::max(reach.right, grooves->pieceColumn()->getRect().right);
        end = std::max(end, int32_t(reach.right));
        // The loop runs from shallow to deep, so a later column with a chosen row overwrites an
        // earlier one and the deepest remains. Without any chosen row, shown stays empty and the
        // scroll position is left alone below.
        if (column->currentEntry())
            shown = reach;
    }
    const int32_t own = int32_t(lists->getViewSize().getWidth());
    // The content is never narrower than the view. With a view of 400, columns that end at 600
    // give 600; when a shallower choice closes the last column and the chain ends at 400, the
    // content goes back to 400.
    const int32_t wanted = std::max(own, end);
    if (wanted != int32_t(lists->getContainerSize().getWidth()))
        lists->setContainerSize(CRect(0, 0, wanted, libraryColumnsHeight()), true);
    if (!shown.isEmpty())
        lists->makeRectVisible(shown);
    lists->invalid();
}

void GrooveBrowserActions::detachBrowserLists()
{
    // Takes the views of both lists out of the window while the selector objects stay with their
    // owners, so they can be attached again. The transfer part is tested first because its owner
    // makes it later than this class's other parts and it may not exist.
    if (window.editor.fileSelector)
        window.editor.fileSelector->detachView();
    if (window.transfer && window.transfer->userFileList)
        window.transfer->userFileList->detachView();
}

// --- selections and activations ----------------------------------------------------------------

void GrooveBrowserActions::applyPreviewTempo()
{
    auto* player = window.editor.previewPlayer();
    if (!player)
        return;
    // The setting chooses between the groove's own tempo and 0.0, which fixes none. With a browser
    // groove at 96, the player gets 96 when the setting is on and 0.0 when it is off. Which tempo
    // counts depends on the active source, so that has to be up to date before this runs.
    const bool own = window.savedState->orgTempoPreview != 0;
    switch (window.session.activeGrooveSource) {
    case 0:  // the search result's tempo is the provider's
        if (window.grooveServices)
            window.grooveServices->applyPreviewTempo();
        break;
    case EditorIds::kBrowserSource:
        player->setFixedTempo(own ? window.editor.tempo : 0.0);
        break;
    case UserMidiPanel::kUserFilesSource:
        player->setFixedTempo(own ? window.transfer->userFilePreviewTempo : 0.0);
        break;
    default:
        player->setFixedTempo(0.0);
        break;
    }
}

bool GrooveBrowserActions::isPreviewPlaying()
{
    MidiPlayer* player = window.editor.previewPlayer();
    // Every state other than stopped counts as playing, and without a player the answer is false.
    return player && player->getPlayState() != MidiPlayer::kStopped;
}

void GrooveBrowserActions::setActiveGrooveSource(int32_t source)
{
    // The comparison has to come before the assignment, and the assignment before
    // applyPreviewTempo, which reads the session's source. Velocity and tempo are set on every
    // call, because the groove may have changed under the same source; everything after the early
    // return happens on a real change of source alone.
    const bool changed = window.session.activeGrooveSource != source;
    window.session.activeGrooveSource = source;
    // The browser's preview velocity and tempo belong to the search results and
    // the two file lists; the Songwright's and Knockseek's previews play as they are.
    const bool browserOwned = source == 0 || source == EditorIds::kBrowserSource || source == UserMidiPanel::kUserFilesSource;
    if (auto* player = window.editor.previewPlayer()) {
        player->setVelocityOffsetEnabled(browserOwned);
        if (!browserOwned)
            player->setFixedTempo(0.0);
    }
    if (browserOwned)
        applyPreviewTempo();
    if (!changed)
        return;
    if (window.services.songwright)
        window.services.songwright->previewSourceChanged(source);
    // Source 4 is the one that keeps the drop zone's player; a change to any other source resets
    // it.
    if (SQLiteMidiBrowserView* panel = window.browserArea.groovePanel; panel && source != 4)
        panel->resetDropZonePlayer();
    if (MRV2FileSelector* browser = libraryBrowser(); browser && source != EditorIds::kBrowserSource)
        browser->setPlayState(false);
    // The lists that are no longer the source lose their play sign here. The user list is told
    // only when it has a current row.
    if (MRV2FileSelector* list = userFileList();
        list && source != UserMidiPanel::kUserFilesSource && list->currentEntry())
        list->setPlayState(false);
}

void GrooveBrowserActions::selectionChanged(int32_t kind)
{
    // takeOver decides whether the choice may reach the player: it may when nothing plays, or when
    // what plays came from this same list. If a browser groove is playing and a user file is
    // chosen, the file is remembered and loaded, but the browser groove plays on.
    const bool playing = isPreviewPlaying();
    const bool takeOver =
        !playing || (kind == EditorIds::kLibraryBrowserKind && window.session.activeGrooveSource == EditorIds::kBrowserSource)
        || (kind == EditorIds::kUserFileListKind && window.session.activeGrooveSource == UserMidiPanel::kUserFilesSource);
    if (kind == EditorIds::kUserFileListKind) {
        if (!window.session.userFileSelector || !window.session.userFileSelector->currentEntry())
            return;
        const std::string file = window.session.userFileSelector->currentFileName();
        const BrowserPageViews& v = window.transfer->browserViews;
        // The tree's selected folder counts when the tree exists; otherwise the folder that the
        // user MIDI panel has open is used.
        const std::string folder =
            v.userFolderTree ? v.userFolderTree->getSelectedPath().join('/') : window.userMidi->openUserFolder();
        window.transfer->fileToSelect = file;  // the list selects it again after a rebuild
        // File and folder are compared together, since files in two folders can share a name.
        // Choosing the same file again keeps the loop already loaded.
        if (file != window.transfer->rememberedUserFile || folder != window.transfer->rememberedUserFolder) {
            window.transfer->rememberedUserFile = file;
            window.transfer->rememberedUserFolder = folder;
            window.userMidi->reloadUserPreviewLoop();
        }
        if (takeOver) {
            if (MidiPlayer* player = window.editor.previewPlayer()) {
                // The player is handed a plain pointer; the loop stays owned by the transfer part.
                // playerLoop records the same pointer, so the two have to be set together.
                player->SetMidiLoop(window.transfer->userFilePreviewLoop.get());
                window.playerLoop = window.transfer->userFilePreviewLoop.get();
                player->setFixedTempo(window.savedState->orgTempoPreview != 0 ? window.transfer->userFilePreviewTempo
                                                                              : 0.0);
            }
            setActiveGrooveSource(UserMidiPanel::kUserFilesSource);
            if (MRV2FileSelector* list = userFileList())
                list->setPlayState(isPreviewPlaying());
        }
        return;
    }
    auto* columns = dynamic_cast<FileSelector*>(window.session.libraryBrowser);
    if (!columns || relayingOut)
        return;
    const bool fileChosen = window.editor.takeSelectionOf(*columns);
    if (fileChosen) {
        // The groove is fetched in any case, and takeOver is passed on to say whether it may
        // replace what plays. The active source changes only while the window is open.
        window.editor.FetchMidiLoop(takeOver);
        if (takeOver && window.editor.getFrame())
            setActiveGrooveSource(EditorIds::kBrowserSource);
        if (columns->columnCount() > 0)
            recordBrowserLocation();
    } else if (window.session.conveniences) {
        // In this mode a chosen folder narrows the search instead of reopening an earlier place.
        // Results are refreshed only when the database is idle, and serveSearchScope runs before
        // the refresh.
        recordBrowserLocation();
        BrowserPanelState* browser = window.services.browserPanel();
        if (browser && browser->isDatabaseIdle()) {
            if (window.updatePass)
                window.updatePass->serveSearchScope();
            browser->refreshResults(false);
        }
    } else if (!reopeningLocation) {
        // A folder chosen again opens the deepest place below it that was visited last.
        const std::string selected = columns->path();
        bool reopened = false;
        if (MRV2FileSelector* browser = libraryBrowser()) {
            // The history is walked from its newest entry back, and the first one strictly below
            // the chosen folder is taken, however deep it is: with A/B/C visited before A/B,
            // choosing A opens A/B. The copy keeps the walk independent of the browser's own
            // history while selectPath runs.
            const std::deque<std::string> back = browser->backHistory();
            for (auto it = back.rbegin(); it != back.rend() && !reopened; ++it) {
                if (*it == selected || !liesAtOrBelow(*it, selected))
                    continue;
                // selectPath can lead back into selectionChanged. With the flag set, that inner
                // call neither looks for another place to reopen nor records a location.
                reopeningLocation = true;
                reopened = browser->selectPath(*it);
                reopeningLocation = false;
                // One candidate is tried, whether or not it opens. If it fails, the chosen folder
                // itself is recorded below; if it succeeds, nothing is recorded, as the place
                // opened is already in the history.
                break;
            }
        }
        if (!reopened)
            recordBrowserLocation();
    }
    fitLibraryBrowserContent();
    window.updateState.libraryFitPending = true;
    if (MRV2FileSelector* browser = libraryBrowser(); browser && columns->columnCount() > 0 && takeOver)
        browser->setPlayState(isPreviewPlaying() && window.session.activeGrooveSource == EditorIds::kBrowserSource);
}

void GrooveBrowserActions::recordBrowserLocation()
{
    if (reopeningLocation)
        return;
    if (MRV2FileSelector* browser = libraryBrowser()) {
        const std::string location = browser->path();
        // Only a repeat of the newest entry is dropped: A, A is stored once, while A, B, A is
        // stored as three. The page is told of the folder change below even when nothing was
        // added.
        if (!location.empty() && (browser->backHistory().empty() || browser->backHistory().back() != location))
            browser->addToHistory(location);
    }
    window.libraryPage.noteBrowserFolderChange(false);
}

void GrooveBrowserActions::showLoopInfo()
{
    // Copied from the saved setting right before the base class builds the display, so that a
    // change of the setting shows the next time the loop's information is shown.
    window.editor.showTempoInTitle = window.savedState->orgTempoPreview != 0;
    window.editor.GrooveBase::showLoopInfo();
}

void GrooveBrowserActions::fileClicked(int32_t activation, FileSelectorBase* selector, int32_t kind)
{
    // Activations -1 and 2 choose the row as well as play it. Any other negative value toggles
    // playback without choosing, and for the user files the remaining values do no more than bring
    // the play sign up to date.
    const bool chooses = activation == -1 || activation == 2;
    if (kind == EditorIds::kUserFileListKind) {
        if (chooses) {
            // The source is switched before the selection is handled. selectionChanged then finds
            // this list to be the active one, so the row's groove replaces the current one even
            // while another list's groove is playing.
            setActiveGrooveSource(UserMidiPanel::kUserFilesSource);
            static_cast<GrooveBase&>(window.editor).selectionChanged(EditorIds::kUserFileListKind);
        }
        // Activation 2 starts from the beginning: a running preview is stopped first and then
        // started with kRestart. A negative activation toggles, so -1 stops a playing preview and
        // starts a stopped one.
        if (activation == 2) {
            if (isPreviewPlaying())
                window.editor.setPreviewPlaying(0);
            window.editor.setPreviewPlaying(GrooveBase::kRestart);
        } else if (activation < 0) {
            window.editor.setPreviewPlaying(isPreviewPlaying() ? 0 : 1);
        }
        if (MRV2FileSelector* list = userFileList();
            list && window.session.activeGrooveSource == UserMidiPanel::kUserFilesSource)
            list->setPlayState(isPreviewPlaying());
        return;
    }
    if (chooses) {
        setActiveGrooveSource(EditorIds::kBrowserSource);
        static_cast<GrooveBase&>(window.editor).selectionChanged(EditorIds::kLibraryBrowserKind);
    }
    window.editor.GrooveBase::fileClicked(activation, selector, kind);
    if (MRV2FileSelector* browser = libraryBrowser(); browser && window.session.activeGrooveSource == EditorIds::kBrowserSource)
        browser->setPlayState(isPreviewPlaying());
}

void GrooveBrowserActions::prepareLoop(MidiLoop& target)
{
    // The groove layer filters the kit pieces (and swings); the stretch is
    // the preview's factor, which also converts the meter for 2/3 and 3/2.
    const double kept = window.editor.stretch;
    window.editor.stretch = 1.0;
    window.editor.GrooveBase::prepareLoop(target);
    // The editor's stretch is shared state and has to be put back after the base call. With
    // stretch 1.5 and a preview factor of 0.5, the base works with 1.0, the target is stretched by
    // 0.5 once, and the editor has 1.5 again.
    window.editor.stretch = kept;
    if (window.previewTempoFactor != 1.0)
        target.stretch(window.previewTempoFactor);
}

// --- drags and drops ----------------------------------------------------------------------------

void GrooveBrowserActions::rowMouseMoved(const CPoint& where, CButtonState, int32_t kind)
{
    // A row drag has two phases. Inside the frame, each move marks which list the groove comes
    // from and updates the feedback; the first move outside hands the groove to the host. The two
    // source flags exclude each other, and neither is set while its list has no loaded groove.
    FileSelectorBase* list =
        kind == EditorIds::kUserFileListKind ? window.session.userFileSelector : window.session.libraryBrowser;
    const CPoint at = listPointToFrame(list, where);
    if (window.editor.getFrame() && window.editor.getFrame()->getViewSize().pointInside(at)) {
        if (kind == EditorIds::kLibraryBrowserKind && window.editor.loop) {
            window.transfer->dragFromBrowser = true;
            window.transfer->dragFromUserFiles = false;
            window.transfer->previewGrooveDragging = true;
        } else if (kind == EditorIds::kUserFileListKind && window.transfer->userFilePreviewLoop) {
            window.transfer->dragFromUserFiles = true;
            window.transfer->dragFromBrowser = false;
        }
        window.hostDrag.onInternalDragMove(at);
        return;
    }
    // Outside the window without a source flag there is nothing to hand over. The flags are
    // cleared after a host drag, so this also keeps later moves outside from starting a second
    // one.
    if (!window.transfer->dragFromBrowser && !window.transfer->dragFromUserFiles)
        return;
    // The feedback and the song track's drop markers are removed before the host drag begins,
    // since the groove is then no longer over the window.
    window.hostDrag.clearDragFeedback(false);
    if (auto* view = dynamic_cast<MVSongMidiTrackView*>(window.songArea.songTrackView))
        view->hideDropMarkers();
    // The source flags are still set during this call, so it can tell which list's groove is
    // meant; they are reset only after it and the end of the frame's press.
    window.hostDrag.dragGrooveToHost();
    if (auto* songFrame = dynamic_cast<MvSongFrame*>(window.editor.getFrame()))
        songFrame->endPress();
    window.transfer->dragFromBrowser = window.transfer->dragFromUserFiles = false;
    window.transfer->previewGrooveDragging = false;
}

void GrooveBrowserActions::rowMouseReleased(const CPoint& where, CButtonState buttons, int32_t kind)
{
    FileSelectorBase* list =
        kind == EditorIds::kUserFileListKind ? window.session.userFileSelector : window.session.libraryBrowser;
    const CPoint at = listPointToFrame(list, where);
    // The source is set from the list that reports the release, not from what earlier moves left
    // behind. Both flags hold just for the duration of dropGroove and are cleared after it, so the
    // next drag starts without a source.
    window.transfer->dragFromUserFiles = kind == EditorIds::kUserFileListKind;
    window.transfer->dragFromBrowser = kind == EditorIds::kLibraryBrowserKind;
    window.grooveDrop.dropGroove(at, int32_t(buttons));
    window.transfer->dragFromUserFiles = window.transfer->dragFromBrowser = false;
}

// --- presses on the lists' rows ----------------------------------------------------------------------

void GrooveBrowserActions::rowMousePressed(const CPoint& where, CButtonState buttons, int32_t kind, FSEntry* entry)
{
    // The press is classified without the double-click bit, so a double context press opens a menu
    // too. Three cases follow: the database mode, a context press on a row, and a plain press,
    // which may seek.
    const int32_t plain = int32_t(buttons) & ~kDoubleClickButton;
    const bool context = LibraryBrowserPage::isContextPress(plain);
    BrowserPageViews& v = window.transfer->browserViews;
    FileSelectorBase* list =
        kind == EditorIds::kUserFileListKind ? window.session.userFileSelector : window.session.libraryBrowser;
    const CPoint at = listPointToFrame(list, where);
    if (window.session.conveniences) {
        // The menu opens below the pointer: a press at height 100 puts it at 144.
        if (context)
            LibraryBrowserPage::openDatabaseContextMenu(v, CPoint(at.x, at.y + kDatabaseMenuDrop));
        if (window.tagEditing && window.tagEditing->isPageShown())
            window.editFolderTags();
        BrowserPanelState* browser = window.services.browserPanel();
        if (browser && window.session.activeGrooveSource == 0 && isPreviewPlaying())
            browser->refreshResults(false);
    } else if (context && entry) {
        const bool available = window.services.isDatabaseAvailable();
        const bool userMidi = window.transfer->rows->canAddUserMidi();
        if (kind == EditorIds::kLibraryBrowserKind) {
            auto* columns = dynamic_cast<FileSelector*>(window.session.libraryBrowser);
            // The entry knows just its own name, so the column that lists it supplies the folder
            // in front. The joined path decides below whether a folder belongs to the user's own
            // MIDI files.
            const FileSelector* column = columnListing(columns, entry);
            const std::string path = nativePath((column ? column->getFolderPath() : std::string()) + entry->fileName);
            if (entry->node && entry->node->payload && v.userFolderContextMenu) {
                // A folder the user added: its own menu.
                const std::string folder = entry->node->target;
                // Remembered beyond this press: showRemoveConfirmation reads it to choose its
                // question for a browser folder.
                window.transfer->contextMountPath = folder;
                // A mount can be removed when user MIDI can be added at all, or when the folder is
                // not one of the user libraries. Only a user library without that permission is
                // held back.
                const bool removable = userMidi || !window.transfer->rows->isUserLibraryPath(folder);
                window.transfer->contextMenuOpen = true;
                LibraryBrowserPage::openUserFolderContextMenu(v, at, isDirectory(folder), removable);
            } else if (entry->folder && path.rfind(MRV2FileSelector::kMyMidiFiles, 0) == 0
                       && v.libraryFolderContextMenu) {
                LibraryBrowserPage::openLibraryFolderContextMenu(v, at);
            } else if (!entry->folder && v.grooveContextMenu) {
                LibraryBrowserPage::openGrooveContextMenu(v, at, available, userMidi);
            }
        } else if (!window.transfer->userFilesChanged && v.userFileMenu) {
            const std::string file = window.userMidi->getSelectedUserFile();
            // Showing the groove in the browser needs a file whose track information can be read,
            // exactly one block in it, and an existing groove file for that block. Anything else,
            // such as two blocks, leaves the command off.
            bool canShow = false;
            if (!file.empty() && window.userMidi->readTrackInfo(file) && window.services.songwrightTrack
                && window.services.songwrightTrack->containerCount() == 1)
                if (const MidiContainer* block = window.services.songwrightTrack->containerAt(0))
                    canShow = window.services.grooveFileExists(block->browserPathParts.items());
            // Cleared before the menu opens and read once the call returns, so the rename field
            // appears only when this menu asked for it, not because of an older request.
            window.transfer->renameRequested = false;
            LibraryBrowserPage::openUserFileMenu(v, at, canShow, available);
            if (window.transfer->renameRequested)
                window.userMidi->showRenameField();
        }
    } else if (!context) {
        // A second press on the playing row seeks to where it was pressed.
        auto* row = dynamic_cast<MRV2lsEntry*>(entry);
        MidiPlayer* player = window.editor.previewPlayer();
        const MidiLoop* playing = player ? player->currentLoop() : nullptr;
        // The row must be the one pressed last and its groove must be playing. A negative
        // seekValue means no position. Otherwise it is a fraction of the loop's rounded length:
        // 0.25 of a length of 7680 gives position 1920.
        if (row && playing && isPreviewPlaying() && entry == window.transfer->lastClickedEntry
            && row->seekValue >= 0.f)
            player->setPendingPosition(double(row->seekValue) * playing->getRoundedLength());
    }
    // Stored after the seek test, so the first press on a row only marks it and the next one can
    // seek. The pointer serves for comparison, and buildLibraryColumns clears it before the rows
    // it could refer to go away.
    window.transfer->lastClickedEntry = entry;
    window.session.lastClickedKind = kind;
    window.transfer->contextMenuOpen = false;
}

void GrooveBrowserActions::listChanged(int32_t kind)
{
    // Only the user file list has a rename field and a confirmation that refer to its rows. When
    // the list changes, a pending name is committed and the question is hidden, so neither is left
    // open over other files.
    if (kind != EditorIds::kUserFileListKind)
        return;
    BrowserPageViews& v = window.transfer->browserViews;
    if (v.renameField)
        v.renameField->commitText();
    if (RemoveFileDialog* dialog = v.removeDialogs[1]; dialog && dialog->isVisible()) {
        // The area is marked for redrawing while the dialog still counts as visible; after that it
        // is hidden. It stays in its slot and can be shown again.
        dialog->invalid();
        dialog->setVisible(false);
    }
}

// --- the removal confirmations -------------------------------------------------------------------

RemoveFileDialog* GrooveBrowserActions::removeConfirmation(int32_t tag) const
{
    // The slots have fixed meanings: 0 for a user folder, 1 for user files, 2 for a browser
    // folder. showRemoveConfirmation fills them by the same mapping and listChanged uses slot 1
    // directly, so a change has to be made in all three. An unknown tag gives null.
    const std::array<RemoveFileDialog*, 3>& dialogs = window.transfer->browserViews.removeDialogs;
    switch (tag) {
    case EditorIds::kRemoveUserFolderTag:
        return dialogs[0];
    case EditorIds::kRemoveUserFilesTag:
        return dialogs[1];
    case EditorIds::kRemoveBrowserFolderTag:
        return dialogs[2];
    default:
        return nullptr;
    }
}

void GrooveBrowserActions::showRemoveConfirmation(const CPoint& where, int32_t tag)
{
    if (!window.editor.getFrame())
        return;
    // The array is taken by reference and slot points into it, so a newly made dialog is stored
    // where removeConfirmation and onMouseDown look for it.
    std::array<RemoveFileDialog*, 3>& dialogs = window.transfer->browserViews.removeDialogs;
    RemoveFileDialog** slot = tag == EditorIds::kRemoveUserFolderTag      ? &dialogs[0]
                              : tag == EditorIds::kRemoveUserFilesTag     ? &dialogs[1]
                              : tag == EditorIds::kRemoveBrowserFolderTag ? &dialogs[2]
                                                               : nullptr;
    if (!slot)
        return;
    const char* text = tag == EditorIds::kRemoveUserFolderTag  ? "Remove this folder?"
                       : tag == EditorIds::kRemoveUserFilesTag ? "Remove selected file(s)?"
                       : window.transfer->rows->isUserLibraryPath(window.transfer->contextMountPath)
                           ? "Remove this folder\nfrom Browser and Search?"
                           : "Remove this folder\nfrom Browser?";
    CBitmap* back = window.sharedImages.bitmapCache.get(
        tag == EditorIds::kRemoveBrowserFolderTag ? "delete_structure_dialog_back.png" : "delete_dialog_back.png");
    // Without the background picture the size is 0 by 0 and the dialog's rectangle is empty.
    const int32_t w = back ? int32_t(back->getWidth()) : 0;
    const int32_t h = back ? int32_t(back->getHeight()) : 0;
    // Centred on the point's height: right of it for a browser folder, left of it otherwise.
    const int32_t left = tag == EditorIds::kRemoveBrowserFolderTag ? where.x : where.x - w;
    // For a picture of 120 by 61 and a point at (300, 200), a user file's question covers 180 to
    // 300 across and 170 to 231 down; a browser folder's covers 300 to 420 across. Adding h to the
    // computed top keeps the full height when h is odd.
    const CRect place(left, where.y - h / 2, left + w, where.y - h / 2 + h);
    if (RemoveFileDialog* dialog = *slot) {
        // An existing dialog is taken out without being released and added again, which puts it
        // above views added since. Position and text are then renewed, because the point and the
        // question can differ from the last time.
        window.editor.getFrame()->removeView(dialog, false);
        window.editor.getFrame()->addView(dialog);
        dialog->setViewSize(place);
        dialog->setMouseableArea(place);
        dialog->setVisible(true);
        dialog->getMessage()->setText(text);
        dialog->invalid();
        return;
    }
    // The slot keeps a plain pointer to a view that the frame holds. Whoever removes the dialog
    // for good has to clear the slot as well, as onMouseDown does.
    auto* dialog = new RemoveFileDialog(window.sharedImages.bitmapCache.get("delete_button.png"),
                                        window.sharedImages.bitmapCache.get("keep_button.png"), &window.editor, tag,
                                        text, place, window.editor.getFrame(), back);
    window.editor.getFrame()->addView(dialog);
    *slot = dialog;
}

// --- a press anywhere in the window -------------------------------------------------------------------

CMouseEventResult GrooveBrowserActions::onMouseDown(CFrame*, const CPoint& where, const CButtonState&)
{
    // This looks at presses before the views do and consumes none: each path returns "not
    // handled", so a press that closes a popup still reaches the view under it.
    if (!window.editor.getFrame() || !window.editor.isBuilt())
        return kMouseEventNotHandled;
    // An open properties view goes unless the press is on it or on its piece.
    if (!window.editor.getModalPage() && !window.updateState.idleBusy && window.pieces) {
        if (PiecePropertyView* properties = window.pieces->pieceViews().propertiesView;
            properties && properties->isVisible()) {
            // The press on the piece itself is left out because that view handles its own press;
            // closing here as well would get in its way.
            CView* piece = window.pieces->pieceViews().getPieceView(properties->getPieceIndex());
            if (pressMisses(window.editor, properties, where) && pressMisses(window.editor, piece, where))
                window.pieces->closePieceProperties();
        }
    }
    // A popup of the search page's browser goes.
    if (window.browserArea.groovePanel)
        if (WebshopPopup* popup = window.browserArea.groovePanel->getWebshopPopup();
            popup && popup->isVisible() && pressMisses(window.editor, popup, where))
            window.browserArea.groovePanel->hideWebshopPopup();
    // The articulation popup goes with its signs unless the press is on one of them.
    if (window.blockEdits && window.pieces) {
        if (ArticulationPopup* popup = window.blockEdits->instrumentPopup();
            popup && popup->isVisible() && pressMisses(window.editor, popup, where)
            && pressMisses(window.editor, window.pieces->pieceViews().leadingSign, where)
            && pressMisses(window.editor, window.pieces->pieceViews().accentSign, where)) {
            // The popups are hidden first and the block's sign is brought back afterwards, in
            // place of the signs that went with them.
            window.blockEdits->hideInstrumentPopups();
            window.blockEdits->showBlockSign();
        }
    }
    // The tempo slider goes with the tap button unless the press is on them or the tempo field.
    if (window.editor.getTempoSlider() && window.editor.getTempoSlider()->isVisible()
        && pressMisses(window.editor, window.editor.getTempoSlider(), where)
        && pressMisses(window.editor, window.editor.getTempoField(), where)
        && pressMisses(window.editor, window.topBar.tapTempoButton, where)) {
        // Slider and tap button appear as a pair and have to go as a pair. The tap button may be
        // missing; pressMisses then reports a miss, so its absence does not keep the slider open.
        window.editor.getTempoSlider()->setVisible(false);
        if (window.topBar.tapTempoButton)
            window.topBar.tapTempoButton->setVisible(false);
        window.editor.getFrame()->invalid();
    }
    // The track length field goes.
    if (window.editor.getSongLengthContainer() && window.editor.getSongLengthContainer()->isVisible()
        && pressMisses(window.editor, window.editor.getSongLengthContainer(), where))
        window.editor.hideSongLengthField();
    // A removal confirmation the press misses is forgotten.
    for (RemoveFileDialog*& dialog : window.transfer->browserViews.removeDialogs) {
        // Visibility is not asked about, so a dialog that listChanged has hidden is dropped here
        // too. removeView with true gives up the view, and the loop variable is a reference, so
        // setting it to null empties the slot itself and the next showRemoveConfirmation makes a
        // new dialog.
        if (dialog && !dialog->getFrameRect().pointInside(where)) {
            window.editor.getFrame()->removeView(dialog, true);
            dialog = nullptr;
        }
    }
    return kMouseEventNotHandled;
}
