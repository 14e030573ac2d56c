// The editor's groove preview: the groove list the user browses, the chosen
// MIDI file read from a folder or a container and prepared as a loop
// (kit-piece filter, stretch, swing), handed to the preview player, its name
// and tempo shown, and the groove dragged out of the editor as a MIDI file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/fileselector/FileSelector.h"

class GFileSystem;
class GFSNode;
class KitPieceProvider;
class LabelText;
class LSScrollbarDrawer;
class MidiFile;
class MidiLoop;
class MidiPlayer;
class PieceParser;
class ShellOpener;
namespace VSTGUI {
class CBitmap;
class CScrollView;
}

// What the groove layer needs of the editor and the instrument.
class GrooveHost
{
public:
    virtual ~GrooveHost() = default;
    virtual MidiPlayer* previewPlayer() = 0;
    // The groove player's MIDI channel, 0 for the first.
    virtual int32_t grooveChannel() { return 0; }
    virtual std::string userMidiFolder() = 0;
    virtual std::string midiRootFolder() = 0;
    // The instrument has a groove of its own that can play without a loaded loop.
    virtual bool hasOwnPreviewGroove() { return false; }
    virtual int32_t dragFileOut(const std::string& path) = 0;
    virtual ShellOpener* shell() = 0;
};

class GrooveBase : public FSListener
{
public:
    struct Folder
    {
        std::string name;
        std::string path;
    };
    // The current groove.
    struct Current
    {
        std::string path;
        std::string name;
        std::string extra1;
        std::string extra2;
        std::unique_ptr<PieceParser> pieceFilter;
        GFSNode* node = nullptr;   // a groove inside a container; one reference
        GFileSystem* nodeFileSystem = nullptr;   // the container of node; one reference
    };

    static constexpr const char* kMyMidiFiles = "MY MIDIFILES";
    // Previews restart with this state.
    static constexpr int32_t kRestart = 256;
    // Drag folders of finished processes older than this are removed (seconds).
    static constexpr int64_t kDragFolderMaxAge = 2 * 24 * 3600;

    explicit GrooveBase(GrooveHost* host);
    ~GrooveBase() override;
    GrooveBase(const GrooveBase&) = delete;
    GrooveBase& operator=(const GrooveBase&) = delete;

    // FSListener.
    void selectionChanged(int32_t flag) override;
    void fileClicked(int32_t kind, FileSelectorBase* selector, int32_t id) override;
    void dragStarted() override;
    bool resizeRequest(int32_t extra, int32_t id) override;
    void pieceFilterChanged(FileSelectorBase* selector) override;

    virtual void setPreviewPlaying(int32_t state);
    virtual void updatePreviewButtons() {}
    virtual void setPreviewPosition(double fraction);
    virtual void showLoopInfo();
    virtual void prepareLoop(MidiLoop& loop);
    virtual bool FetchMidiLoop(bool notifyPlayer);
    virtual void reloadLoop() { FetchMidiLoop(true); }
    virtual bool isEdited() const { return edited; }
    virtual void setStretch(double factor);
    virtual bool usesPreviewLoop() const;
    virtual bool dragLoop();
    virtual int32_t fileListRows() const { return 5; }
    virtual void buildFileSelector(VSTGUI::CBitmap* folderImage, const std::vector<Folder>* folders);
    virtual void buildSelectorScrollView(VSTGUI::CBitmap* image, VSTGUI::CBitmap* pressedImage, int inset);

    // The deepest selected row of the columns becomes the current groove
    // (its container node kept when it lies in one); false for a folder or none.
    bool takeSelectionOf(FileSelector& columns);
    // The folder entry whose name (an existing folder) starts the path; null when none.
    const Folder* findFolderOf(const std::string& path) const;
    // The node of the path inside its folder's container; the file system
    // comes along in outFs (the caller releases both). Null when not found.
    GFSNode* openInContainer(const std::string& path, GFileSystem** outFs) const;
    // True when the path names a file or folder inside its folder's container.
    bool isInContainer(const std::string& path) const;
    // The same over a copy of the folder list, on any thread.
    static const Folder* findFolderOf(const std::vector<Folder>& folders, const std::string& path);
    static GFSNode* openInContainer(const std::vector<Folder>& folders, const std::string& path, GFileSystem** outFs);
    // A groove file's first track as a loop, read from its folder's container,
    // else from the disk; none when it cannot be read. The file's tempo goes
    // to tempo when given.
    static std::unique_ptr<MidiLoop> readGrooveLoop(const std::vector<Folder>& folders, const std::string& path,
                                                    float* tempo);
    // The loaded file as a new loop, as read (without edits or stretch); none
    // without a loaded file.
    std::unique_ptr<MidiLoop> fileLoop() const;

    // The folder that holds this process's drags (made on the first drag).
    const std::string& dragFolder() const { return dragFolder_; }
    // Removes drag folders of other processes that are older than the age limit.
    static void removeOldDragFolders(const std::string& tempFolder, int64_t maxAgeSeconds);

    // State the editor and tests set.
    Current current;
    std::unique_ptr<MidiFile> midiFile;
    std::unique_ptr<MidiLoop> loop;
    std::unique_ptr<MidiLoop> previousLoop;
    double stretch = 1.0;
    double tempo = 120.0;
    double swing = 0.0;
    bool keepTempoWhenStretching = false;
    bool showTempoInTitle = true;
    int32_t dragTranspose = 0;   // semitones
    bool edited = false;
    bool draggingOut = false;
    bool simpleList = false;
    std::string tempDragFile;
    LabelText* titleLabel = nullptr;
    FileSelectorStyle styles;
    VSTGUI::CRect listRect;
    VSTGUI::CRect listContainerRect;
    std::unique_ptr<FileSelector> fileSelector;
    VSTGUI::CScrollView* scrollView = nullptr;
    std::unique_ptr<LSScrollbarDrawer> scrollbarDrawer;
    std::unique_ptr<KitPieceProvider> kitPieces;
    std::vector<Folder> folders;
    PathTree folderTree;   // the folders as the list's top level
    const std::vector<std::string> copyExtensions = {"mid", "MID", "midi", "MIDI", "head"};

protected:
    void setTitle(const char* text);

    GrooveHost* host;
    // The loop last handed to the player: it is never freed while the player holds it.
    MidiLoop* playerLoop = nullptr;
    std::string dragFolder_;
    uint32_t dragCount = 0;
};
