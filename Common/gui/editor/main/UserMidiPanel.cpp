// The user's own grooves in the user MIDI folders. A groove or the selected
// song blocks become a MIDI file with a track information file beside it
// (its path + "trackinfo": the song-block settings as the song track writes
// them), so that putting the file back on the song track restores the blocks
// as they were. Files are named after the groove with "(1)" … "(127)" when the
// name is taken; nothing is ever written over a user's file.
//
// The track information file lies beside a file the user (or anyone) put
// there: it is read with a size limit and checked whole before the transfer
// track takes it, so a malformed file is ignored, never half applied.
#include "gui/editor/main/UserMidiPanel.h"
#include "gui/editor/main/SongwrightHolder.h"
#include "gui/editor/main/UserFolderTreeHolder.h"
#include "gui/editor/main/UserLibraryState.h"
#include "gui/editor/main/SongAreaViews.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <optional>

#include "foundation/FileSystem.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/BlockOrigin.h"
#include "midi/DrumBlockMaking.h"
#include "midi/DrumBlockQuery.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoop.h"
#include "gui/editor/main/KitNoteListener.h"
#include "foundation/PathUtil.h"
#include "foundation/StringList.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"
#include "gui/editor/main/TransferState.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/PortablePathConverter.h"

namespace {

// The file name of an exported selection when onlySelectedOrigin gives no single block to name it
// after.
constexpr const char* kSelectionName = "Marovia 2 Song";

// Reads a whole text file of at most limit bytes; none when missing or larger.
std::optional<std::string> readLimited(const std::string& path, size_t limit)
{
    // Binary mode keeps line ends untranslated, so the count below is the file's real bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    // One byte more than the limit is asked for, so an oversized file shows itself without its
    // size being queried first. With the limit of 8388608 bytes, a file of exactly that size gives
    // got == limit and passes, while one byte more gives 8388609 and is refused.
    text.resize(limit + 1);
    in.read(text.data(), std::streamsize(limit + 1));
    const size_t got = size_t(in.gcount());
    if (got > limit) {
        logError("Track information %s: larger than %zu bytes, ignored\n", path.c_str(), limit);
        return std::nullopt;
    }
    // Cuts off the zero bytes that the resize put behind a shorter file's text.
    text.resize(got);
    return text;
}

// The next token of a line (a quoted text counts as one, its escapes kept).
std::string_view nextToken(std::string_view line, size_t& at)
{
    // A carriage return counts as a blank, so lines ending in CR LF give the same tokens as lines
    // ending in LF.
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
        ++at;
    const size_t start = at;
    if (at < line.size() && line[at] == '"') {
        // A backslash skips the character after it, so an escaped quote does not end the token.
        for (++at; at < line.size() && line[at] != '"'; ++at)
            if (line[at] == '\\')
                ++at;
        // Steps over the closing quote. The clamp matters for an unclosed quote or a backslash at
        // the line's end, where at may already be past the last character.
        at = std::min(line.size(), at + 1);
    } else {
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
            ++at;
    }
    // Empty only at the end of the line, which is how callers know to stop.
    return line.substr(start, at - start);
}

}  // namespace

// hostPart is declared before host in the class and so is initialised first; host refers to the
// object it owns. Swapping the two members would bind the reference through an empty pointer. A
// host must be given, as it is dereferenced here without a check.
UserMidiPanel::UserMidiPanel(std::unique_ptr<Host> host, UserLibraryState& userLibrary, BrowserLists& lists,
                             EditorPageState& pageState, GrooveSourceState& grooveSource,
                             UserFolderTreeHolder& folderTree, SongwrightHolder& songwrightHolder,
                             TransferState& transfer, SongAreaViews& songArea, BrowserAreaViews& browserArea,
                             GrooveBase& grooveLayer)
    : hostPart(std::move(host)), host(*hostPart), userLibrary(userLibrary), lists(lists), pageState(pageState),
      grooveSource(grooveSource), folderTree(folderTree), songwrightHolder(songwrightHolder), transfer(transfer),
      songArea(songArea), browserArea(browserArea), grooveLayer(grooveLayer)
{}

UserMidiPanel::~UserMidiPanel() = default;

// --- names -----------------------------------------------------------------------------------------

std::string UserMidiPanel::uniqueMidiPath(const std::string& folder, const std::string& name)
{
    // The plain name is tried first, then "name(1).mid" up to "name(127).mid". When that last one
    // is taken too, n reaches 128 and the result is empty, which callers treat as a failure. The
    // folder must already end with a separator, since none is added here.
    std::string candidate = folder + name + ".mid";
    for (int n = 1; fileExists(candidate); ++n) {
        if (n > kMaxNameSuffix)
            return {};
        candidate = folder + name + "(" + std::to_string(n) + ").mid";
    }
    return candidate;
}

// Scans line by line, keeping only the first and last token of each and the nesting depth. For
// "MidiLoop 0 {" the number matches blocks, which becomes 1, and depth rises to 1; "}" takes it
// back to 0, and the next top-level block must then be "MidiLoop 1 {".
bool UserMidiPanel::isTrackInfoText(const std::string& text)
{
    // Keyword lines; blocks open with "{" at a line's end and close with a
    // line "}". At the top level the blocks are "MidiLoop n {" numbered 0, 1, …
    int depth = 0;
    int blocks = 0;
    size_t start = 0;
    // The bound includes text.size(), so text after the last line feed is checked too; a final
    // empty line has no key and changes nothing.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        size_t at = 0;
        const std::string_view key = nextToken(line, at);
        std::string_view last = key;
        for (std::string_view token = nextToken(line, at); !token.empty(); token = nextToken(line, at))
            last = token;
        if (key == "}") {
            // A closing line without an open block fails at once; otherwise a later opening could
            // bring the depth back to 0 and hide it.
            if (--depth < 0)
                return false;
        } else if (!key.empty()) {
            if (depth == 0 && key == "MidiLoop") {
                size_t p = 0;
                nextToken(line, p);
                const std::string number(nextToken(line, p));
                // Compared as text, so "01" or a missing number fails as well as a gap or a
                // repeat.
                if (number != std::to_string(blocks) || blocks >= kMaxTrackInfoBlocks)
                    return false;
                ++blocks;
            }
            // The brace may stand alone or be joined to the word before it, as in "name{". A
            // quoted text that contains a brace opens nothing.
            if (last == "{" || (last.size() > 1 && last.back() == '{' && last.front() != '"'))
                ++depth;
        }
        start = end + 1;
    }
    // Anything above 0 means a block was left open, as in a file that was cut short.
    return depth == 0;
}

// --- writers ---------------------------------------------------------------------------------------

DrumBlockPtr UserMidiPanel::newGrooveBlock(const MidiLoop& groove, const std::string& name, const StringList& pathParts)
{
    // The groove over its whole beats, once as played and once as edited.
    const double length = std::ceil(groove.length > 0.0 ? groove.length : groove.getRoundedLength());
    // Two separate copies, so that editing one leaves the other as it was. A groove of 3.5 beats
    // is copied over 4. After release() nothing here owns them any more, so both must reach
    // makeDrumBlock.
    auto* playing = groove.copyRange(0.0, length).release();
    auto* edited = groove.copyRange(0.0, length).release();
    DrumBlockSetup setup;
    setup.listener = &host.songBlockListener();
    setup.vendor = songwrightHolder.songwrightTrack ? songwrightHolder.songwrightTrack->getPieceVendor() : nullptr;
    setup.name = name;
    setup.browserPathParts = pathParts;
    return makeDrumBlock(playing, edited, setup);
}

std::string UserMidiPanel::writeLoopAsMidi(const std::string& name, std::string folder, const std::string& browserPath,
                                           const MidiLoop* groove, float grooveTempo,
                                           const std::vector<std::string>& pathParts)
{
    if (!groove)
        return {};
    // The safe name serves both the file and the block's name in the track information.
    const std::string safe = makeSafeFileName(name);
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    const std::string path = uniqueMidiPath(folder, safe);
    if (path.empty()) {
        logError("User MIDI: no free name for \"%s\" in %s\n", safe.c_str(), folder.c_str());
        return {};
    }
    if (songwrightHolder.songwrightTrack) {
        // The block the track information describes.
        DrumBlockPtr block = newGrooveBlock(*groove, safe, StringList(pathParts));
        // The Songwright's track serves as scratch space: whatever it held is cleared, so that the
        // text describes this one block only.
        songwrightHolder.songwrightTrack->clearAll();
        songwrightHolder.songwrightTrack->insertBlock(block.release(), 0);
        transfer.transferTrackChanged = false;
        std::string text;
        {
            // The inner scope ends the stream before text is handed on.
            TextStream out(text);
            songwrightHolder.songwrightTrack->writeText(out, -1, -1);
        }
        // A failure here is only logged: the MIDI file is still written, just without its block
        // settings.
        if (!replaceFile(path + kTrackInfoSuffix, text))
            logError("User MIDI: no track information for %s\n", path.c_str());
    }

    if (!writeLoopAsMidiFile(*groove, browserPath, grooveTempo, path)) {
        logError("User MIDI: could not write %s\n", path.c_str());
        return {};
    }
    UserMidiRows& rows = userMidiRows();
    const std::string root = getUserMidiFolder();
    // The database gets a row only when the user MIDI root counts as a user library path. The row
    // takes the name of the file's own folder, not of the root.
    if (!root.empty() && rows.isUserLibraryPath(root)) {
        const std::string parent = nativePath(parentPath(path));
        rows.importMidiFile(path, root, fileNameOf(parent), fileBaseName(path));
    }
    return path;
}

std::string UserMidiPanel::writeSelectionAsMidi(const std::string& folder)
{
    // A null or different kind of track makes the cast null, and nothing is written.
    auto* track = dynamic_cast<MVSongMidiTrack*>(host.shownSongTrack());
    if (!track)
        return {};
    std::string name = kSelectionName;
    if (const BlockOrigin* only = track->onlySelectedOrigin())
        name = makeSafeFileName(only->Name);
    const std::string path = uniqueMidiPath(folder, name);
    if (path.empty())
        return {};
    host.writeSongMidi(path, true, true);
    // Success is judged by the file being there, so no track information is written for a MIDI
    // file that never came about.
    if (!fileExists(path))
        return {};
    std::string text;
    {
        TextStream out(text);
        // The flag belongs to the track the window shows, so it is set for this one write and
        // cleared right after; left on, later writes of the song would hold the selection only.
        track->writeSelectedOnly = true;
        track->writeText(out, -1, -1);
        track->writeSelectedOnly = false;
    }
    if (!replaceFile(path + kTrackInfoSuffix, text))
        logError("User MIDI: no track information for %s\n", path.c_str());
    return path;
}

void UserMidiPanel::addGrooveToUserMidi(const std::string& name, const std::vector<std::string>& pathParts,
                                        const std::string& browserPath, const MidiLoop* groove, float grooveTempo)
{
    if (!groove || !userMidiRows().canAddUserMidi())
        return;
    // The folder open in the tree comes first, then the user MIDI root; with neither, nothing is
    // written.
    std::string folder =
        folderTree.userFolderProvider ? folderTree.userFolderProvider->getCurrentPath() : std::string();
    if (folder.empty())
        folder = getUserMidiFolder();
    if (folder.empty())
        return;
    folder += '/';
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    // While blocks are dragged or exported together, the song selection is written and the groove
    // passed in is not used, though it must still be non-null to get this far.
    const bool selection = view && (view->isDraggingBlocks() || view->isSeveralBlocksExport());
    const std::string path = selection ? writeSelectionAsMidi(folder)
                                       : writeLoopAsMidi(name, folder, browserPath, groove, grooveTempo, pathParts);
    if (path.empty())
        return;
    // Set only after a successful write. These fields are requests: the file list is not rebuilt
    // here but left to the periodic update.
    transfer.fileToSelect = fileNameOf(path);
    transfer.folderToReopen = nativePath(parentPath(path));
    transfer.userFilesChanged = true;
}

void UserMidiPanel::addToUserMidi(MidiDrumContainer& block, const std::string& browserPath, bool severalBlocks)
{
    InstrumentSongLink* song = host.songLink();
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    // The view's export mode is remembered and put back at the end, because addGrooveToUserMidi
    // reads it from the view to choose between the selection and the single groove. If the mode
    // was already on, the selection is written even when severalBlocks is false.
    const bool exporting = view && view->isSeveralBlocksExport();
    if (view && severalBlocks)
        view->setSelectionExport(true);
    const float songTempo = song ? float(song->playbackTempo()) : 120.f;
    const DrumBlockQuery& read = queryOf(block);
    addGrooveToUserMidi(read.origin().Name, read.origin().browserPathParts.items(), browserPath,
                        read.getPlayingLoop(), songTempo);
    if (view)
        view->setSelectionExport(exporting);
}

bool UserMidiPanel::copyMidiFileWithTrackInfo(const std::string& source, const std::string& folder,
                                              const std::string& name)
{
    std::string base = folder;
    if (base.empty() || (base.back() != '/' && base.back() != '\\'))
        base += '/';
    // name comes without its extension. If "a.mid" is taken, the copy becomes "a(1).mid" and its
    // companion "a(1).midtrackinfo", so the pair still matches.
    const std::string target = uniqueMidiPath(base, name);
    if (target.empty() || !copyFile(source, target, true))
        return false;
    // The track information is optional: a source without it, or a failed copy of it, still counts
    // as a copied groove.
    if (fileExists(source + kTrackInfoSuffix))
        copyFile(source + kTrackInfoSuffix, target + kTrackInfoSuffix, false);
    transfer.lastCopiedPath = target;
    return true;
}

bool UserMidiPanel::readTrackInfo(const std::string& midiPath)
{
    PortablePathConverter* paths = host.portablePaths();
    std::string path = midiPath + kTrackInfoSuffix;
    if (paths)
        path = paths->fromPortablePath(path);
    if (path.empty() || !songwrightHolder.songwrightTrack)
        return false;
    // The checks run from cheap to strict, and the Songwright's track is not touched until all of
    // them have passed. Until then a false result leaves its earlier content in place.
    const std::optional<std::string> text = readLimited(path, kTrackInfoLimit);
    if (!text || text->empty())
        return false;
    if (!isTrackInfoText(*text)) {
        logError("Track information %s is malformed; ignored\n", path.c_str());
        return false;
    }
    if (!songwrightHolder.songwrightTrack->readFromText(*text))
        return false;
    songwrightHolder.songwrightTrack->shiftBlocksToStart();
    // The blocks take the path of the MIDI file as their browser path, in portable form when a
    // converter is there, in place of what the text said.
    const std::string portable = nativePath(paths ? paths->toPortablePath(midiPath) : midiPath);
    const StringList parts(portable, '/');
    songwrightHolder.songwrightTrack->setBrowserPathPartsOfBlocks(parts);
    // Cleared last, after this method's own changes to the track, so that the flag marks only
    // changes made afterwards.
    transfer.transferTrackChanged = false;
    return true;
}

UserMidiRows& UserMidiPanel::userMidiRows()
{
    // TransferState makes the rows together with itself, so they are dereferenced without a check;
    // resetting that pointer would break every caller.
    return *transfer.rows;
}

const std::string& UserMidiPanel::getUserMidiFolder() const
{
    // A reference to the editor's own string, not a snapshot: it follows a later change of the
    // folder, so callers that need a stable value copy it.
    return userLibrary.userMidiFolder;
}
