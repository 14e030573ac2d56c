// The Songwright's model: one source groove, the suggestions for the seven
// part kinds of a song found for it in the groove database on a loader
// thread, the preview loop, the pending work restored from a saved state or
// dropped on the panel, and the Songwright block of the editor's state.
//
// Threads: every operation runs on the GUI thread except the loader's run
// (loadSuggestions and findCandidates). The loader works on copies taken when
// it starts (its own read-only database, a copy of the source block, the host
// tempo, a reference to the kit's layout) and hands its lists over under a
// lock together with the results-ready flag; progress and the flags are
// atomics. Every path that replaces the source stops and joins the loader
// first.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/MidiEntityInfo.h"
#include "foundation/StringList.h"
#include "foundation/Thread.h"
#include "kit/PieceVendorRef.h"

class LoopContainer;
class MidiDrumContainer;
class MidiDrumContainerListener;
class MidiLoop;
class PieceVendor;
class ReaderContext;
class SongwrightDatabase;
class TextStream;

// What the Songwright asks of the editor. Calls come from the GUI thread,
// except the three marked for the loader thread, which only read files and
// map path texts.
class SongwrightServices
{
public:
    virtual ~SongwrightServices() = default;

    virtual PieceVendor* currentPieceVendor() = 0;
    virtual MidiDrumContainerListener* blockListener() = 0;
    // The groove file as a new loop owned by the caller, with its stored tempo
    // (tempo may be null); null when it does not load. Loader thread too.
    virtual MidiLoop* loadGrooveFile(const std::string& path, double* tempo) = 0;
    // A file path as a library-relative (portable) path.
    virtual std::string toRelativePath(const std::string& filePath) = 0;
    // The file of a row: its folder path joined with its file name, as a file
    // path. Loader thread too.
    virtual std::string fullPathOfRow(const MidiEntityInfo& row) = 0;
    // Loader thread too.
    virtual bool isFileReadable(const std::string& path) = 0;
    virtual int hostTempo() = 0;
    virtual void stopSongwrightPreview() = 0;
    // Used only while the song track is empty and the tempo is positive.
    virtual void adoptLoopTempoAndMeter(const MidiLoop& loop, double tempo) = 0;
    virtual void showSongwrightArea() = 0;
    // Stops a suggestion preview and has the panel clear its lists.
    virtual void stopPreviewAndClearLists() = 0;
    virtual void refreshSongwrightPreview() = 0;
    // The structure track as one loop owned by the caller, or null.
    virtual MidiLoop* structureAsLoop() = 0;

    // The groove database. Both tests may be called from any thread.
    virtual bool isDatabaseUsable() = 0;
    virtual bool isDatabaseReopening() = 0;
    // A read-only copy of the provider's connection for the loader; null when
    // there is none.
    virtual std::unique_ptr<SongwrightDatabase> openReadOnlyDatabase() = 0;
};

// What the model asks of the panel that shows it (the Songwright panel).
class SongwrightPanelLink
{
public:
    virtual ~SongwrightPanelLink() = default;
    virtual bool isExpanded() = 0;
    virtual void refreshSourceBlock() = 0;
    virtual void removeSourceBlockView() = 0;
    virtual std::string selectedStructurePath() = 0;
    virtual void refreshSelectedStructure() = 0;
};

// The seven lists of one load, with the block Type the source takes.
struct SuggestionLists
{
    std::array<std::vector<StringList>, 7> pathParts;
    std::array<std::vector<std::string>, 7> fullPaths;
    std::array<std::vector<std::string>, 7> labels;
    int sourceType = -1;   // -1: the source block keeps its Type
};

class SuggestionsLoaderThread;

class SongwrightModel
{
public:
    static constexpr int kKindCount = 7;
    enum Kind
    {
        kIntro = 0,
        kVerse = 1,
        kPreChorus = 2,
        kChorus = 3,
        kBridge = 4,
        kFill = 5,
        kEnding = 6,
    };
    static constexpr const char* kSourceLabel = "Source File";
    // Most main-part candidates a kind takes, and the pool the loader asks for.
    static constexpr int kMaxPerKind = 6;
    static constexpr int kPoolLimit = 30;
    static constexpr int kEndingLimit = 6;

    // The block Type of a kind (0 Intro, 1 Verse, 3 Pre Chorus, 4 Chorus,
    // 2 Bridge, 6 Fill, 7 Ending); -1 outside 0 to 6.
    static int blockTypeOfKind(int kind);
    // "Intro ", "Verse ", "Pre Chorus ", "Chorus ", "Bridge ", "Fill ", "Ending ".
    static std::string kindWord(int kind);

    explicit SongwrightModel(SongwrightServices& services);
    ~SongwrightModel();
    SongwrightModel(const SongwrightModel&) = delete;
    SongwrightModel& operator=(const SongwrightModel&) = delete;

    void setPanel(SongwrightPanelLink* link) { panel = link; }

    // Makes the groove (copied) the source and starts loading its
    // suggestions; a null loop clears the source. False, with nothing
    // changed, while earlier results wait to be shown or the database is not
    // usable.
    bool setSourceGroove(const MidiLoop* loop, double tempo, const std::string& path, const std::string& name,
                         bool show);
    void setPendingSourceFile(const std::string& path, const std::string& name);
    // Takes the block read from a saved state; null records a pending clear.
    void setPendingBlock(std::unique_ptr<MidiDrumContainer> block, bool show);
    // Applies what is pending; what setSourceGroove refuses stays pending.
    void update();
    // Reads a "Songwright n {" or "ClearSongwright n" line of the editor's
    // state (the block's lines follow); false for any other keyword.
    bool readStateEntry(ReaderContext& ctx);
    void writeState(TextStream& out);

    void abortSuggestionsLoader();
    void stopLoaderThread();
    bool isLoading() const;

    // The panel's periodic update: true once when a load has finished, after
    // the source block took the Type of its list.
    bool takeResults();
    bool resultsReady() const { return resultsReadyFlag.load(std::memory_order_acquire); }
    float getProgress() const { return progress.load(std::memory_order_acquire); }

    // Copies of one kind's lists; empty outside 0 to 6.
    std::vector<StringList> getPathParts(int kind) const;
    std::vector<std::string> getFullPaths(int kind) const;
    std::vector<std::string> getLabels(int kind) const;

    MidiLoop* getPreviewLoop() const { return previewLoop.get(); }
    int getPreviewedKind() const { return previewedKind.load(std::memory_order_acquire); }
    int getPreviewedEntry() const { return previewedEntry.load(std::memory_order_acquire); }
    void setPreviewLoop(int kind, int entry, std::unique_ptr<MidiLoop> loop);
    void structureLoaded();
    void setSelectedStructurePath(const std::string& path) { selectedStructurePath = path; }
    const std::string& getSelectedStructurePath() const { return selectedStructurePath; }

    // The source block's loop (sourceBlock) or the preview loop as a file of
    // 960 ticks per quarter note with one track of that name at the host
    // tempo. False when there is no loop or the file cannot be written.
    bool writeGrooveMidiFile(const std::string& filePath, const std::string& trackName, bool sourceBlock);

    MidiDrumContainer* getSourceBlock() const { return sourceBlock.get(); }
    // What the source block plays and the browser path it came from; none
    // (empty) without a source block.
    const MidiLoop* getSourceBlockLoop() const;
    std::vector<std::string> getSourceBlockPathParts() const;
    const MidiLoop* getSourceLoop() const { return sourceLoop.get(); }
    const std::string& getSourcePath() const { return sourcePath; }
    bool hasPendingBlock() const { return pendingBlock != nullptr; }
    bool hasPendingClear() const { return pendingClear; }

    // What the loader copies when it starts.
    struct LoadContext
    {
        int hostTempo = 120;
        PieceVendor* vendor = nullptr;   // the loader thread holds a reference
        bool withPanel = false;
    };
    // Loader thread: fills lists for the source block (a copy of the model's:
    // its placement, whose part type the search may set, and the loop it
    // plays) and publishes them unless aborted. db may be null (the lists
    // only empty).
    void loadSuggestions(SongwrightDatabase* db, LoopContainer* source, const MidiLoop* sourcePlaying,
                         const LoadContext& context);
    // Loader thread: the candidates of mode 0 (main parts), 1 (fills) or
    // 2 (endings) for the source.
    std::vector<MidiEntityInfo> findCandidates(SongwrightDatabase& db, LoopContainer& source,
                                               const MidiLoop* sourcePlaying, int mode, int limit,
                                               const LoadContext& context);

    bool aborted() const { return abortFlag.load(std::memory_order_acquire); }

private:
    void startLoader();
    void publish(SuggestionLists lists);
    void clearPublishedLists();
    std::unique_ptr<MidiDrumContainer> copyOfSourceBlock() const;

    SongwrightServices& services;
    SongwrightPanelLink* panel = nullptr;

    mutable std::mutex listLock;
    SuggestionLists lists;   // guarded by listLock

    std::unique_ptr<MidiDrumContainer> sourceBlock;
    std::unique_ptr<MidiLoop> sourceLoop;
    std::unique_ptr<MidiLoop> previewLoop;
    std::atomic<float> progress {0.0f};
    std::atomic<bool> abortFlag {false};
    std::atomic<bool> resultsReadyFlag {false};
    std::atomic<int> previewedKind {-1};
    std::atomic<int> previewedEntry {-1};
    std::string sourcePath;
    bool pendingFile = false;
    std::string pendingFilePath;
    std::string pendingFileName;
    std::unique_ptr<MidiDrumContainer> pendingBlock;
    bool pendingShow = false;
    bool pendingClear = false;
    bool pendingStateFlag = true;
    std::string selectedStructurePath;
    std::unique_ptr<SuggestionsLoaderThread> loader;
};

class SuggestionsLoaderThread : public Thread
{
public:
    SuggestionsLoaderThread(SongwrightModel& model, std::unique_ptr<SongwrightDatabase> db,
                            std::unique_ptr<MidiDrumContainer> source, SongwrightModel::LoadContext context);
    ~SuggestionsLoaderThread() override;

protected:
    int run() override;

private:
    SongwrightModel& model;
    std::unique_ptr<SongwrightDatabase> db;
    std::unique_ptr<MidiDrumContainer> source;
    SongwrightModel::LoadContext context;
    // Keeps the context's mapping while the thread lives.
    PieceVendorRef vendorHold;
};
