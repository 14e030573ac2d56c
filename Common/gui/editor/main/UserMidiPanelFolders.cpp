// The user MIDI folders and their files as the browser page's user MIDI
// panel manages them: grooves added to a folder, files moved between
// folders, folders renamed and removed, files removed and renamed, the
// divider between the tree and the file list.
//
// Files are named by their real file names (a list row shows a display form
// of the name, which is not a path); a name with a separator or a dot
// component is refused, and nothing outside the user MIDI root is touched.
// A move renames within the file system and then moves the database row;
// a folder's rows are matched by the folder as a prefix ending at its
// separator, with the LIKE wildcards escaped and every value bound.
#include "gui/editor/main/UserMidiPanel.h"
#include "gui/editor/main/UserFolderTreeHolder.h"
#include "gui/editor/main/BrowserLists.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "gui/editor/main/SongAreaViews.h"

#include <algorithm>
#include <cerrno>

#include "gui/widgets/fileselector/FileSelector.h"
#include "foundation/FileSystem.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "gui/widgets/LabelSelector.h"
#include "foundation/Log.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoop.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "foundation/PathUtil.h"
#include "foundation/PortableMidiPath.h"
#include "foundation/StringList.h"
#include "gui/editor/main/TransferState.h"
#include "plugin/PortablePathConverter.h"

// Guards each name before it is joined to a folder for deleting, moving or renaming. Both
// separators are refused on every platform, so "a/b.mid" and "a\b.mid" fail alike. An embedded
// null is refused because a C file call would stop reading there and act on a shorter name.
bool UserMidiPanel::isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos
           && name.find('\0') == std::string::npos;
}

bool UserMidiPanel::isInsideUserMidi(const std::string& folder) const
{
    // The dot test is needed beside the prefix test, since "root/../x" also starts with the root.
    // The root itself counts as inside, so a caller that must spare it has to compare for itself,
    // as removeUserFolder does. An empty root has nothing inside it.
    const std::string root = getUserMidiFolder();
    return !root.empty() && !folder.empty() && !hasDotComponent(folder) && pathStartsWith(folder, root);
}

std::string UserMidiPanel::portableFolder(const std::string& folder)
{
    // Gives a folder the form used for database rows: portable, with one closing slash, so "Rock"
    // and "Rock/" give the same key. The favourites placeholder standing alone is the exception
    // and stays without a slash.
    PortablePathConverter* paths = host.portablePaths();
    std::string portable = nativePath(paths ? paths->toPortablePath(withoutTrailingSeparators(folder))
                                                 : withoutTrailingSeparators(folder));
    if (portable != kFavouritesPlaceholder && (portable.empty() || portable.back() != '/'))
        portable += '/';
    return portable;
}

std::string UserMidiPanel::likeFolderPattern(const std::string& folder)
{
    // "My_Mix" becomes "My\_Mix/%": the underscore stands for itself, and the slash ends the match
    // at the folder's name. The backslash is escaped too, because it is the escape character of
    // the query.
    std::string pattern;
    for (char c : folder) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    return pattern + "%";
}

std::vector<std::string> UserMidiPanel::selectedUserFileNames() const
{
    std::vector<std::string> names;
    if (!lists.userFileSelector)
        return names;
    for (size_t i = 0; i < lists.userFileSelector->entryCount(); ++i) {
        const FSEntry* entry = lists.userFileSelector->fsEntryAt(i);
        // When no row is selected, the current row stands in, so a command still has a file to
        // work on. As soon as one row is selected, the current row no longer counts unless it is
        // selected too.
        const bool selected =
            entry
            && ((entry->getLabel() && entry->getLabel()->showsSelected())
                || (lists.userFileSelector->selectedCount() == 0 && entry == lists.userFileSelector->currentEntry()));
        if (selected && !entry->folder && !entry->fileName.empty())
            names.push_back(entry->fileName);
    }
    return names;
}

std::string UserMidiPanel::openUserFolder() const
{
    // The tree's folder comes first, then the folder the list was built for, then the root.
    // Trailing separators are removed because callers add "/" and a name, and addToFolder compares
    // the result with another folder as text.
    std::string folder =
        folderTree.userFolderProvider ? folderTree.userFolderProvider->getCurrentPath() : std::string();
    if (folder.empty() && lists.userFileSelector)
        folder = lists.userFileSelector->getFolderPath();
    if (folder.empty())
        folder = getUserMidiFolder();
    return withoutTrailingSeparators(nativePath(folder));
}

// --- removing and moving files ---------------------------------------------------------------------

int UserMidiPanel::removeUserFiles(const std::string& givenFolder, const std::vector<std::string>& names)
{
    const std::string folder = withoutTrailingSeparators(nativePath(givenFolder));
    if (!isInsideUserMidi(folder)) {
        logError("User MIDI: %s is not a user MIDI folder; nothing removed\n", folder.c_str());
        return 0;
    }
    // The preview is stopped before the files go, as it may be playing one of them.
    if (grooveSource.activeGrooveSource == kUserFilesSource)
        host.setPreviewPlaying(0);
    UserMidiRows& rows = userMidiRows();
    // Rows are touched just when the user MIDI root belongs to the user library; otherwise this is
    // pure file work.
    const bool inDatabase = rows.isUserLibraryPath(getUserMidiFolder());
    int removed = 0;
    for (const std::string& name : names) {
        // A bad name is skipped and the rest are still handled, so the count returned can be lower
        // than the number of names.
        if (!isPlainFileName(name)) {
            logError("User MIDI: \"%s\" names no file of %s; not removed\n", name.c_str(), folder.c_str());
            continue;
        }
        const std::string path = folder + "/" + name;
        if (inDatabase)
            rows.deleteUserFile(portableFolder(folder), name);
        if (deleteFile(path) == 0)
            ++removed;
        // The track information lies beside the groove under the same name plus a suffix. Many
        // grooves may have none, so the result is not looked at and does not enter the count.
        deleteFile(path + kTrackInfoSuffix);
    }
    // Asked for once after the loop, not for each file.
    if (inDatabase)
        rows.requery();
    transfer.userFilesChanged = true;
    return removed;
}

int UserMidiPanel::removeSelectedUserFiles()
{
    return removeUserFiles(openUserFolder(), selectedUserFileNames());
}

int UserMidiPanel::moveUserFiles(const std::string& sourceGiven, const std::string& targetGiven,
                                 const std::vector<std::string>& names)
{
    const std::string source = withoutTrailingSeparators(nativePath(sourceGiven));
    const std::string target = withoutTrailingSeparators(nativePath(targetGiven));
    // Both ends have to lie inside the user MIDI root, and the target must exist already; it is
    // not created here. A move onto the same folder ends here, before a unique name would be
    // sought for files that are already there.
    if (source == target || !isInsideUserMidi(source) || !isInsideUserMidi(target) || !isDirectory(target))
        return 0;
    UserMidiRows& rows = userMidiRows();
    const bool inDatabase = rows.isUserLibraryPath(getUserMidiFolder());
    int moved = 0;
    for (const std::string& name : names) {
        if (!isPlainFileName(name)) {
            logError("User MIDI: \"%s\" names no file of %s; not moved\n", name.c_str(), source.c_str());
            continue;
        }
        const std::string from = source + "/" + name;
        // The name can change on the way when the target already has such a file. The database row
        // therefore takes its new name from this path and not from the old name.
        const std::string to = uniqueMidiPath(target + "/", fileBaseName(name));
        // Unlike a bad name, a failure here ends the whole batch. Files moved before it stay moved
        // and are counted, and the steps after the loop still run for them.
        if (to.empty() || !fileExists(from))
            break;
        if (renameNoReplace(from, to) != 0) {
            // Another file system: a copy that fails leaves the source as it was.
            if (!copyFile(from, to, true))
                break;
            // The source is deleted after the copy has succeeded, so at least one complete file
            // exists at each moment.
            deleteFile(from);
        }
        // The groove has already moved by now, so a failure here is logged and the move still
        // counts.
        if (fileExists(from + kTrackInfoSuffix) && renameFile(from + kTrackInfoSuffix, to + kTrackInfoSuffix) != 0)
            logError("User MIDI: the track information of %s stayed behind\n", from.c_str());
        if (inDatabase)
            rows.moveUserFile(portableFolder(source), portableFolder(target), name, fileNameOf(to));
        ++moved;
    }
    // When nothing moved, neither the rows nor the list are refreshed.
    if (moved > 0) {
        if (inDatabase)
            rows.requery();
        transfer.userFilesChanged = true;
    }
    return moved;
}

// --- the provider's calls -------------------------------------------------------------------------

bool UserMidiPanel::addToFolder(int32_t, const std::string& folderGiven, const std::string& sourcePath)
{
    PortablePathConverter* paths = host.portablePaths();
    const std::string folder = withoutTrailingSeparators(nativePath(folderGiven));
    // A drag from the list is a move and ignores sourcePath. Otherwise a given sourcePath is read
    // from disk, and an empty one means the host's current groove.
    if (transfer.dragFromUserFiles) {
        // User files dragged onto a folder: a move out of the list's folder.
        const std::string file = getSelectedUserFile();
        // When no file is selected, the source folder is taken from the host's current groove.
        const std::string from =
            withoutTrailingSeparators(nativePath(parentPath(file.empty() ? host.currentGroovePath() : file)));
        if (from == folder)
            return false;
        return moveUserFiles(from, folder, selectedUserFileNames()) > 0;
    }
    // Both branches fill the same record, so the writing below need not know where the groove came
    // from. Its loop can be null after a failed read, which ends the call.
    CurrentGroove groove;
    if (!sourcePath.empty()) {
        groove.name = fileBaseName(sourcePath);
        groove.portablePath = nativePath(paths ? paths->toPortablePath(sourcePath) : sourcePath);
        groove.browserPath = host.browserPathForFile(groove.portablePath);
        groove.browserPathParts = StringList(groove.portablePath, '/').items();
        groove.loop = readLoopFromMidiFile(sourcePath, &groove.tempo);
    } else {
        groove = host.currentGroove();
    }
    if (!groove.loop)
        return false;
    // The cast gives null when there is no song track view or the view is of another type; no
    // blocks are then being dragged.
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    const bool blocksDragged = view && view->isDraggingBlocks();
    // The folder open in the tree goes through addGrooveToUserMidi, which gives no result to test
    // here, so this path reports success. Other folders are written directly.
    if (folder == openUserFolder()) {
        addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                            float(groove.tempo));
        return true;
    }
    // Dragged song blocks take precedence over the groove gathered above. An empty path from
    // either writer means that nothing was written.
    const std::string written = blocksDragged
                                    ? writeSelectionAsMidi(folder + "/")
                                    : writeLoopAsMidi(groove.name, folder, groove.browserPath, groove.loop.get(),
                                                      float(groove.tempo), groove.browserPathParts);
    return !written.empty();
}

void UserMidiPanel::folderRenamed(const std::string& oldPath, const std::string& newPath)
{
    // Brings the rows in line with a renamed folder and does no renaming on disk. Both paths go
    // through portableFolder, so old and new end in the same form and match the stored rows.
    UserMidiRows& rows = userMidiRows();
    rows.renameUserFolder(portableFolder(oldPath), portableFolder(newPath));
    rows.requery();
}

// --- commands of the user MIDI menus ----------------------------------------------------------------

bool UserMidiPanel::removeUserFolder(const std::string& givenFolder)
{
    const std::string folder = withoutTrailingSeparators(nativePath(givenFolder));
    const std::string root = withoutTrailingSeparators(getUserMidiFolder());
    // isInsideUserMidi accepts the root itself, so the second test is what keeps the whole user
    // library from being deleted.
    if (!isInsideUserMidi(folder) || folder == root) {
        logError("User MIDI: %s is not a folder below the user MIDI root; not removed\n", folder.c_str());
        return false;
    }
    // The folder's rows and those of the folders below it, and nothing else:
    // "Rock" never takes "Rock Ballads" or "Ro_k" along.
    const std::string prefix = portableFolder(folder);
    // Two conditions work together. LIKE finds the rows by pattern but, as by default in SQLite,
    // treats "rock/" and "Rock/" as equal; the substr comparison then demands the exact prefix.
    userMidiRows().execute("DELETE FROM PATHS WHERE Path LIKE ?1 ESCAPE '\\' AND substr(Path, 1, length(?2)) = ?2",
                           {likeFolderPattern(prefix), prefix});
    userMidiRows().requery();
    // Links inside are removed, never followed.
    const bool gone = deleteTree(folder) == 0;
    // Set even when the deletion failed, because part of the folder may be gone and the list has
    // to show what is left.
    transfer.userFilesChanged = true;
    return gone;
}

std::string UserMidiPanel::cleanRenameText(const std::string& text)
{
    std::string name;
    for (char c : text)
        if (std::string_view("\\/?<>:|*\"@").find(c) == std::string_view::npos)
            name += c;
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.resize(dot);
    return name;
}

bool UserMidiPanel::renameUserFile(const std::string& givenFolder, const std::string& oldName, const std::string& text)
{
    // Cleared before the checks, so a refused name does not leave the request standing.
    transfer.renameRequested = false;
    const std::string folder = withoutTrailingSeparators(nativePath(givenFolder));
    const std::string name = cleanRenameText(text);
    // The new name is tested with its extension, in the form it will have on disk. The file gets
    // ".mid" whatever ending the old name had.
    if (name.empty() || !isPlainFileName(oldName) || !isPlainFileName(name + ".mid") || !isInsideUserMidi(folder))
        return false;
    const std::string from = folder + "/" + oldName;
    const std::string to = folder + "/" + name + ".mid";
    // An unchanged name counts as not renamed. Nothing has been changed when this returns, neither
    // rows nor flags.
    if (from == to || renameNoReplace(from, to) != 0)
        return false;  // an existing file is never replaced
    UserMidiRows& rows = userMidiRows();
    if (rows.isUserLibraryPath(getUserMidiFolder())) {
        // Source and target folder are the same, so the row keeps its folder and takes the new
        // name. This runs after the rename on disk has succeeded, so the row does not name a file
        // that was not made.
        rows.moveUserFile(portableFolder(folder), portableFolder(folder), oldName, name + ".mid");
        rows.requery();
    }
    if (fileExists(from + kTrackInfoSuffix))
        renameNoReplace(from + kTrackInfoSuffix, to + kTrackInfoSuffix);
    // These two lines carry the result to the next serveBrowserLists: the flag causes the rebuild,
    // the rebuild selects this name, and the preview is read again from the new path.
    transfer.fileToSelect = name + ".mid";
    transfer.userFilesChanged = true;
    return true;
}

int32_t UserMidiPanel::dividerTop(int32_t y)
{
    // Keeps both the tree and the list below it usable: a position beyond either limit is set to
    // that limit.
    return std::clamp(y, kTreeHeightMin, kTreeHeightMax);
}

int32_t UserMidiPanel::onDividerMoved(int32_t tag, int32_t y)
{
    // Another divider's tag changes nothing and gets the present height back. For its own tag the
    // height returned is the limited one, which can differ from y, so the caller should use it and
    // not the mouse position.
    if (tag != EditorIds::kTagUserFolderDivider)
        return transfer.treeHeight;
    transfer.treeHeight = dividerTop(y);
    return transfer.treeHeight;
}
