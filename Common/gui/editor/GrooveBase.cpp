// The editor's groove preview and drag-out.
#include "gui/editor/GrooveBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "sampledata/OFileSystem.h"
#include "gui/widgets/fileselector/GrooveFileReader.h"
#include "kit/KitPieceProvider.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/LabelText.h"
#include "foundation/Log.h"
#include "gui/widgets/fileselector/MVPFileSelector.h"
#include "midi/LoopFile.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiPlayer.h"
#include "midi/MidiTrack.h"
#include "kit/PieceParser.h"
#include "gui/widgets/fileselector/PieceSelector.h"
#include "gui/editor/PreviewLoopSwap.h"
#include "gui/widgets/ShellOpener.h"
#include "foundation/KnownFolders.h"
#include "foundation/StringUtil.h"

using namespace VSTGUI;

namespace {

// Each process puts its id after this prefix, and removeOldDragFolders reads it back from there.
// dragLoop and the cleanup must therefore keep using the same form.
constexpr const char* kDragFolderPrefix = "marovia-drags-";

// Both separators count, since paths inside containers may use backslashes: "fills\rock/a.mid"
// gives "a.mid". A path that ends in a separator gives an empty string.
std::string lastComponent(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Channel voice messages carry the channel in their low four bits. From 0xF0 up those bits are
// part of the message type, so writing a channel into them would turn it into a different message.
bool isChannelEvent(int status)
{
    return status >= 0x80 && status < 0xF0;
}

}  // namespace

GrooveBase::GrooveBase(GrooveHost* host) : host(host)
{
    // The filter exists for the whole life of the object, because pieceFilterChanged uses it
    // without a null check. An empty filter means that every piece is heard.
    current.pieceFilter = std::make_unique<PieceParser>();
    removeOldDragFolders(tempFolderPath(), kDragFolderMaxAge);
}

GrooveBase::~GrooveBase()
{
    // Dropped files stay where the host may still read them; old drag
    // folders are removed by age when a later editor starts.
    if (MidiPlayer* player = host ? host->previewPlayer() : nullptr; player && playerLoop)
        player->SetMidiLoop(nullptr);
    // The selector holds pointers to folderTree and kitPieces. Both are declared after it and
    // would be destroyed before it, so it has to go first by hand.
    fileSelector.reset();
    GFSRef::release(current.node);
    GFSRef::release(current.nodeFileSystem);
}

// Works in two passes: the first collects the folders that carry the prefix, belong to a finished
// process and are past the age limit, the second deletes them. The tree is thus not changed while
// the iterator is still reading it.
void GrooveBase::removeOldDragFolders(const std::string& tempFolder, int64_t maxAgeSeconds)
{
    if (tempFolder.empty())
        return;
    DirIterator it(tempFolder, "");
    std::vector<std::string> old;
    const std::string prefix = kDragFolderPrefix;
    const time_t now = ::time(nullptr);
    while (const char* name = it.next()) {
        const std::string n = name;
        if (n.rfind(prefix, 0) != 0 || !it.isFolder())
            continue;
        // strtol yields 0 when no number follows the prefix, and such a folder is left alone.
        // Signal 0 delivers nothing and only tests for the process: success means it still runs,
        // so its files may be in use.
        const long pid = std::strtol(n.c_str() + prefix.size(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0)
            continue;
        struct stat info;
        const std::string full = tempFolder + "/" + n;
        // lstat does not follow links, so a symbolic link with a matching name is not taken for a
        // directory. With the default limit of 172800 seconds, a folder last changed three days
        // ago (259200 seconds) is removed and one from yesterday stays.
        if (::lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && now - info.st_mtime > maxAgeSeconds)
            old.push_back(full);
    }
    for (const std::string& folder : old)
        deleteTree(folder);
}

void GrooveBase::setTitle(const char* text)
{
    if (titleLabel)
        titleLabel->setText(text);
}

// A click on a folder leaves the current groove and its loop as they are, because takeSelectionOf
// then answers false before it changes anything.
void GrooveBase::selectionChanged(int32_t)
{
    if (fileSelector && takeSelectionOf(*fileSelector))
        FetchMidiLoop(true);
}

bool GrooveBase::takeSelectionOf(FileSelector& columns)
{
    // Each column may have opened a child column to its right. The walk stops at the last one that
    // has a selected row, so an open child without a selection leaves its parent's row as the
    // choice.
    FileSelector* column = &columns;
    while (column->child() && column->child()->currentEntry())
        column = column->child();
    const FSEntry* e = column->currentEntry();
    if (!e || e->folder)
        return false;
    current.path = column->fullPath();
    // A column of a folder below the one that opened the file system knows
    // its rows only inside it: the groove's path starts at the folder on disk.
    if (auto* folder = dynamic_cast<OFileSystem*>(column->fileSystem()); folder && column->getRootPath().empty()) {
        // The inner path may use backslashes while the path on disk needs slashes: "fills\a.mid"
        // in the folder "/midi" becomes "/midi/fills/a.mid".
        std::string inside = column->currentFilePath();
        std::replace(inside.begin(), inside.end(), '\\', '/');
        current.path = folder->folder() + "/" + inside;
    }
    current.name = e->getText();
    GFSRef::release(current.node);
    GFSRef::release(current.nodeFileSystem);
    current.node = nullptr;
    current.nodeFileSystem = nullptr;
    // For a container the node is kept as well, so that FetchMidiLoop can read the groove without
    // searching the folder list. openNode's reference is kept in current.node, and addRef gives
    // the groove a reference of its own to the file system, independent of the column's.
    if (GFileSystem* fs = column->fileSystem(); fs && fs->kind() == GFileSystem::kContainer) {
        current.node = fs->openNode(column->currentFilePath());
        if (current.node) {
            fs->addRef();
            current.nodeFileSystem = fs;
        }
    }
    return true;
}

const GrooveBase::Folder* GrooveBase::findFolderOf(const std::string& path) const
{
    return findFolderOf(folders, path);
}

const GrooveBase::Folder* GrooveBase::findFolderOf(const std::vector<Folder>& folders, const std::string& path)
{
    for (const Folder& folder : folders) {
        // An empty folder path would be a prefix of every path, so it is skipped. The first match
        // in list order wins, which makes the order of the entries matter when one lies inside
        // another.
        if (folder.path.empty() || path.compare(0, folder.path.size(), folder.path) != 0)
            continue;
        // An entry can be a directory or a single file. One that is no longer on the disk is
        // passed over, and the search goes on with the later entries.
        if (isDirectory(folder.path) || fileExists(folder.path))
            return &folder;
    }
    return nullptr;
}

GFSNode* GrooveBase::openInContainer(const std::string& path, GFileSystem** outFs) const
{
    return openInContainer(folders, path, outFs);
}

bool GrooveBase::isInContainer(const std::string& path) const
{
    // The lookup opens the container and the node just to see whether they exist, so both
    // references are given back here.
    GFileSystem* fs = nullptr;
    GFSNode* node = openInContainer(path, &fs);
    const bool found = node != nullptr;
    GFSRef::release(node);
    GFSRef::release(fs);
    return found;
}

GFSNode* GrooveBase::openInContainer(const std::vector<Folder>& folders, const std::string& path, GFileSystem** outFs)
{
    *outFs = nullptr;
    const Folder* folder = findFolderOf(folders, path);
    if (!folder)
        return nullptr;
    // Each call opens the file system anew, so nothing is shared between callers. On every failure
    // below it is released again and outFs stays null; the caller has something to release only
    // when a node is returned.
    GFileSystem* fs = openFileSystemAuto(folder->path);
    if (!fs || !fs->valid()) {
        GFSRef::release(fs);
        return nullptr;
    }
    // What follows the folder's path is the path inside the container, without leading separators:
    // for the folder "/lib/rock" the path "/lib/rock/fills/a.mid" leaves "fills/a.mid".
    std::string rest = path.substr(folder->path.size());
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
        rest.erase(0, 1);
    GFSNode* node = fs->openNode(rest);
    if (!node) {
        GFSRef::release(fs);
        return nullptr;
    }
    *outFs = fs;
    return node;
}

std::unique_ptr<MidiLoop> GrooveBase::readGrooveLoop(const std::vector<Folder>& folders, const std::string& path,
                                                     float* tempo)
{
    if (path.empty())
        return nullptr;
    std::unique_ptr<MidiLoop> loop;
    double fileTempo = 0.0;
    GFileSystem* fs = nullptr;
    if (GFSNode* node = openInContainer(folders, path, &fs)) {
        loop = readMidiLoopFrom(fs, node->path(), &fileTempo);
        GFSRef::release(node);
        GFSRef::release(fs);
    }
    // Reached when no folder holds the path, and also when the container has the node but its data
    // gave no loop.
    if (!loop)
        loop = readLoopFromMidiFile(path, &fileTempo);
    // The caller's tempo is written only along with a loop; after a failed read it keeps its old
    // value.
    if (loop && tempo)
        *tempo = static_cast<float>(fileTempo);
    return loop;
}

// Loads the current groove anew and replaces midiFile and loop together. The old loop is kept in
// previousLoop until the next fetch, because with notifyPlayer false the player goes on using it.
// Any edits to the loop are lost, since it is built from the file again.
bool GrooveBase::FetchMidiLoop(bool notifyPlayer)
{
    logDebug("FetchMidiLoop %p %s\n", static_cast<void*>(loop.get()), current.path.c_str());
    MidiPlayer* player = host ? host->previewPlayer() : nullptr;
    // Suppose the player holds loop A and two fetches run without notifying it. The first moves A
    // to previousLoop and loads B. The second would free A, so the player is moved to B here, and
    // B then becomes previousLoop.
    if (previousLoop && previousLoop.get() == playerLoop && player) {
        // The player still plays the loop about to be freed: it gets the current one first.
        player->SetMidiLoop(loop.get());
        playerLoop = loop.get();
    }
    // The move leaves loop null, and it stays null if nothing below can be read. The test for
    // success further down relies on this.
    previousLoop = std::move(loop);

    auto file = std::make_unique<MidiFile>();
    bool read = false;
    // Three sources are tried in order: the node kept from the selection, the path looked up in
    // the folder list, and last the path as a plain file on disk.
    if (current.node && current.nodeFileSystem)
        read = readMidiFileFrom(current.nodeFileSystem, current.node->path(), *file);
    if (!read && !current.path.empty()) {
        GFileSystem* fs = nullptr;
        if (GFSNode* node = openInContainer(current.path, &fs)) {
            read = readMidiFileFrom(fs, node->path(), *file);
            GFSRef::release(node);
            GFSRef::release(fs);
        }
    }
    if (!read && !current.path.empty()) {
        // A failed container read may have left something in the object, so the read from disk
        // starts with an empty one.
        file = std::make_unique<MidiFile>();
        read = file->Read(current.path.c_str()) == 1;
    }
    if (read && file->count() > 0)
        loop = file->toMidiLoop(false);
    if (loop) {
        // The tempo must be set before the two calls that follow: prepareLoop uses it for
        // stretching with feel, and showLoopInfo shows it and passes it to the player.
        tempo = file->firstTrackTempo();
        midiFile = std::move(file);
        prepareLoop(*loop);
        showLoopInfo();
    } else {
        // Without a file there is nothing to drag either: dragLoop answers false when midiFile is
        // null.
        midiFile.reset();
        setTitle("-");
    }
    // After a failed read this hands the player null, so it does not keep playing the groove
    // chosen before.
    if (notifyPlayer && player) {
        player->SetMidiLoop(loop.get());
        playerLoop = loop.get();
    }
    edited = false;
    return loop != nullptr;
}

// Changes the loop in place, and the order matters: the filter sees the notes as read, and the
// swing is applied to the already stretched timing. It is meant for a freshly read loop; a second
// run on the same loop would stretch and swing it again.
void GrooveBase::prepareLoop(MidiLoop& target)
{
    if (current.pieceFilter && !current.pieceFilter->isEmpty())
        current.pieceFilter->filterLoop(target, -1);
    if (stretch != 1.0) {
        // The unstretched length: whole beats.
        target.setLength(std::ceil(target.length));
        if (keepTempoWhenStretching)
            target.stretchWithFeel(stretch, static_cast<int>(tempo + 0.5));
        else
            target.scaleTime(stretch);
    }
    if (swing != 0.0)
        target.applySwing(-1.0, swing, 0, 127, -1);
}

void GrooveBase::setStretch(double factor)
{
    if (factor == stretch)
        return;
    if (loop) {
        MidiPlayer* player = host ? host->previewPlayer() : nullptr;
        // The loop already carries the old stretch, so only the ratio is applied. Going from 2.0
        // to 0.5 scales by 0.25, which turns a loop of 32 beats, 16 as read, into one of 8.
        auto next = stretchedCopy(*loop, factor / stretch, keepTempoWhenStretching, tempo);
        // This has to be asked before the swap, since loop points to the new copy afterwards. If
        // the player had a different loop, the swap gets no player and playerLoop stays as it is.
        const bool playerHadIt = playerLoop == loop.get();
        swapPreviewLoop(playerHadIt ? player : nullptr, loop, std::move(next));
        if (playerHadIt)
            playerLoop = loop.get();
    }
    // Without a loop just the factor is recorded, and prepareLoop applies it to the next groove
    // that is loaded.
    stretch = factor;
}

void GrooveBase::showLoopInfo()
{
    if (!loop)
        return;
    std::string title = current.name;
    if (showTempoInTitle) {
        char bpm[48];
        // The tempo is rounded for display only: "Shuffle" at 119.6 is shown as "Shuffle - 120
        // BPM", while the player below gets the exact value. When the title hides the tempo, the
        // player gets 0.0 instead.
        std::snprintf(bpm, sizeof bpm, " - %.0f BPM", tempo);
        title += bpm;
    }
    setTitle(title.c_str());
    if (MidiPlayer* player = host ? host->previewPlayer() : nullptr)
        player->setFixedTempo(showTempoInTitle ? tempo : 0.0);
}

void GrooveBase::setPreviewPosition(double fraction)
{
    auto* player = host ? host->previewPlayer() : nullptr;
    // The fraction becomes a position in the loop's own length: 0.25 of a loop of length 16 is 4.
    if (loop && player)
        player->setPendingPosition(fraction * loop->length);
}

// State 0 stops, and any other state starts. A player that is already running ignores a plain
// start and reacts only to kRestart. The buttons are refreshed even when nothing changed, so that
// they match the player again after a refused start.
void GrooveBase::setPreviewPlaying(int32_t state)
{
    MidiPlayer* player = host ? host->previewPlayer() : nullptr;
    if (!player)
        return;
    const bool playing = player->getPlayState() != MidiPlayer::kStopped;
    if (state == 0) {
        if (playing)
            player->setPlaying(0);
    } else if (playing) {
        if (state == kRestart)
            player->setPlaying(state);
    } else if (loop || host->hasOwnPreviewGroove()) {
        player->setPlaying(state);
    }
    updatePreviewButtons();
}

void GrooveBase::fileClicked(int32_t kind, FileSelectorBase* selector, int32_t)
{
    const FSEntry* e = selector ? selector->currentEntry() : nullptr;
    // A row that links to a web page or document: its node's extra text.
    if (e && e->node && !e->node->extra.empty()) {
        // Kind 2 and negative kinds are the ones that act, here and for grooves. On a linked row
        // they open the link, and other kinds do nothing; in no case does such a row reach the
        // preview.
        if (kind == 2 || kind < 0) {
            ShellOpener* shell = host ? host->shell() : nullptr;
            if (!shell || !shell->shellOpen(e->node->extra.c_str(), nullptr))
                logDebug("ShellExecute %d '%s' '%s'\n", 0, e->node->extra.c_str(), "");
        }
        return;
    }
    if (!loop)
        return;
    MidiPlayer* player = host ? host->previewPlayer() : nullptr;
    const bool playing = player && player->getPlayState() != MidiPlayer::kStopped;
    // Kind 2 plays the groove from a fresh start, stopping it first if it runs. A negative kind
    // toggles between stop and play.
    if (kind == 2) {
        if (playing)
            setPreviewPlaying(0);
        setPreviewPlaying(kRestart);
    } else if (kind < 0) {
        setPreviewPlaying(playing ? 0 : 1);
    }
}

void GrooveBase::pieceFilterChanged(FileSelectorBase* selector)
{
    // The filter is rebuilt from scratch, and stays empty if the selector is not a PieceSelector.
    // The groove is then read again, because filtering altered the loop in place and notes of a
    // newly chosen piece can come only from the file.
    current.pieceFilter->clear();
    if (auto* pieces = dynamic_cast<PieceSelector*>(selector))
        current.pieceFilter->addNotesOf(&pieces->pieceFilter());
    FetchMidiLoop(true);
}

bool GrooveBase::resizeRequest(int32_t extra, int32_t)
{
    if (!scrollView)
        return true;
    const int listHeight = static_cast<int>(listRect.getHeight());
    const int wanted = listHeight + (extra >= 1 ? extra : 0);
    const CRect containerSize = scrollView->getContainerSize();
    const int containerHeight = static_cast<int>(containerSize.getHeight());
    const int rowHeight = std::max(1, listHeight / std::max(1, fileListRows()));
    CScrollbar* bar = scrollView->getVerticalScrollbar();
    const float position = bar ? bar->getValue() : 1.f;
    // Avoids a jump when the list shrinks by no more than one row while scrolled to the end. With
    // a list of 100 in 5 rows, a row is 20; a container of 160 that should become 145 is then left
    // as it is.
    if (wanted < containerHeight && wanted >= containerHeight - rowHeight && position > 0.98f)
        return true;
    if (bar) {
        bar->setValue(1.f);
        scrollView->valueChanged(bar);
    }
    logDebug("FSResizeCallback %d\n", extra);
    CRect r = containerSize;
    r.bottom = r.top + wanted;
    scrollView->setContainerSize(r, true);
    scrollView->invalid();
    return true;
}

void GrooveBase::buildFileSelector(CBitmap* folderImage, const std::vector<Folder>* given)
{
    if (!kitPieces) {
        kitPieces = std::make_unique<KitPieceProvider>();
        kitPieces->readVendorList("kitpieces");
    }
    // A given list replaces the known folders. Without one, the folders from an earlier call are
    // kept, and the user's MIDI folder is added only if there are none.
    if (given)
        folders = *given;
    else if (folders.empty() && host)
        folders.push_back({kMyMidiFiles, host->userMidiFolder()});
    folderTree.clear();
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        folderTree.insert(it->name, it->path.c_str(), nullptr, PathTree::kAmongFolders, nullptr);

    // The list is cut to a whole number of equal rows, so no partial row shows at the bottom: a
    // height of 203 with 5 rows gives rows of 40 and a list of 200.
    const int rows = std::max(1, fileListRows());
    const int rowHeight = static_cast<int>(listRect.getHeight()) / rows;
    listRect.bottom = listRect.top + rows * rowHeight;
    // The style stores the row height in a signed 8-bit field, hence the upper bound of 127.
    styles.list.rowHeight = static_cast<int8_t>(std::clamp(rowHeight, 1, 127));

    const std::string root = host ? host->midiRootFolder() : std::string();
    logDebug("Opening MIDI path: %s\n", root.c_str());
    if (simpleList)
        fileSelector = std::make_unique<FileSelector>(this, 0, root.c_str(), listRect, 0, styles, &folderTree,
                                                      nullptr, nullptr, std::string_view());
    else
        fileSelector = std::make_unique<MVPFileSelector>(this, 0, root.c_str(), listRect,
                                                         static_cast<int32_t>(listRect.getWidth()), styles,
                                                         &folderTree, nullptr, folderImage, kitPieces.get(),
                                                         nullptr, nullptr, nullptr);
}

void GrooveBase::buildSelectorScrollView(CBitmap* image, CBitmap* pressedImage, int inset)
{
    // The drawer is made once and reused when the view is built again. The scrollbar gets a plain
    // pointer to it, while this object keeps the ownership.
    if (!scrollbarDrawer) {
        scrollbarDrawer = std::make_unique<LSScrollbarDrawer>(image, pressedImage, 12, 8, 0);
        scrollbarDrawer->setThumbOffset(-inset / 2);
    }
    const int barWidth = image ? static_cast<int>(image->getHeight()) : 8;
    CRect size = listRect;
    size.bottom += barWidth;
    const CRect content(0, 0, listRect.getWidth(), listRect.getHeight());
    listContainerRect = content;
    scrollView = new CScrollView(size, content, nullptr, CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame,
                                 barWidth);
    scrollView->setTransparency(true);
    if (CScrollbar* bar = scrollView->getVerticalScrollbar())
        bar->setDrawer(scrollbarDrawer.get());
}

// Decides what a drag exports. Edits and the piece filter exist only in the preview loop, so with
// either of them the loop is written instead of the file as read.
bool GrooveBase::usesPreviewLoop() const
{
    return edited || (current.pieceFilter && !current.pieceFilter->isEmpty());
}

void GrooveBase::dragStarted()
{
    dragLoop();
}

std::unique_ptr<MidiLoop> GrooveBase::fileLoop() const
{
    return midiFile ? midiFile->toMidiLoop(false) : nullptr;
}

// Writes the groove to a new MIDI file and passes its path to the host. True means that the file
// was written, not that a drop target took it, since the host's answer is not looked at.
bool GrooveBase::dragLoop()
{
    logDebug("Drag attempt\n");
    if (!midiFile)
        return false;
    logDebug("  We have a midi file loaded Drag attempt %d\n", midiFile->trackCount);
    const int channel = host ? host->grooveChannel() : 0;

    std::unique_ptr<MidiLoop> out;
    int division = midiFile->division;
    if (usesPreviewLoop() && loop) {
        // The factor 1.0 makes a plain copy, as the loop already has its stretch. The channel
        // change below then works on the copy and leaves the loop being previewed alone.
        out = stretchedCopy(*loop, 1.0, false, tempo);
    } else {
        if (stretch != 1.0 && !keepTempoWhenStretching)
            division = static_cast<int>(std::lround(division / stretch));
        out = midiFile->toMidiLoop(false);
        if (!out)
            return false;
        if (stretch != 1.0 && keepTempoWhenStretching)
            out->stretchWithFeel(stretch, static_cast<int>(tempo + 0.5));
        if (dragTranspose != 0)
            out->transpose(dragTranspose, 0, 127);
    }
    for (auto& event : out->events)
        if (isChannelEvent(event.status))
            event.status = static_cast<uint8_t>((event.status & 0xF0) | (channel & 0x0F));

    // An edited groove "Shuffle" on channel 3 is named "Shuffle+:3"; on channel 0 the number is
    // left out.
    std::string trackName = current.name + (edited ? "+" : "");
    if (channel != 0)
        trackName += ":" + std::to_string(channel);
    MidiFile file(std::max(1, division));
    MidiTrack& track = *file[0];
    if (const MidiTrack* source = midiFile->firstTrack()) {
        track.tempo = source->tempo;
        track.numerator = source->numerator;
        track.denominator = source->denominator;
    }
    track.setName(trackName);
    track.number = 0;
    track.keySharpsFlats = -10;
    track.setFromMidiLoop(*out, file.division);

    // Each drag gets a folder of its own inside this process's drag folder:
    // a file the host still references is never replaced or deleted.
    if (dragFolder_.empty()) {
        std::string temp = tempFolderPath();
        // Trailing separators are dropped so that the joined path has just one: "/tmp/" becomes
        // "/tmp".
        while (!temp.empty() && (temp.back() == '/' || temp.back() == '\\'))
            temp.pop_back();
        dragFolder_ = temp + "/" + kDragFolderPrefix + std::to_string(::getpid());
    }
    const std::string folder = dragFolder_ + "/" + std::to_string(++dragCount);
    if (makeDirectories(folder, 0, 1) != 0) {
        logError("Drag: cannot make %s\n", folder.c_str());
        return false;
    }
    // Only the last part of the path is used, so the file lands directly in the new folder. A
    // groove without a path is named after its title.
    std::string name = makeSafeFileName(lastComponent(current.path.empty() ? current.name + ".mid" : current.path));
    if (edited && name.size() >= 4)
        name = name.substr(0, name.size() - 4) + "+.mid";
    const std::string path = folder + "/" + name;
    logDebug("  Path '%s' Drag attempt\n", path.c_str());
    if (file.Write(path.c_str()) != 1)
        return false;
    logDebug("  Could write the temp file.\n");
    tempDragFile = path;
    // The flag is true just while dragFileOut runs, so code called during the drag can tell that
    // it came from this editor.
    draggingOut = true;
    if (host)
        host->dragFileOut(path);
    draggingOut = false;
    return true;
}
