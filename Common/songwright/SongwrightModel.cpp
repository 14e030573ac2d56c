/*
 * Keeps one source groove and has suggestion lists loaded for it on a second thread. Dropped files
 * and restored blocks are only recorded at first; update() later passes them to setSourceGroove,
 * which stops the old load, replaces the source and starts a new load. The loader works on copies
 * and hands its lists over through publish, and takeResults then accepts them on the GUI side.
 * Until that happens setSourceGroove refuses a new source, so whoever shows the lists has to keep
 * calling takeResults. Saving and restoring go through the same pending fields.
 */
#include "songwright/SongwrightModel.h"

#include <chrono>
#include <thread>
#include <utility>

#include "foundation/Log.h"
#include "midi/MidiDrumContainer.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoop.h"
#include "kit/PieceVendorRef.h"
#include "foundation/ReaderContext.h"
#include "songwright/SongwrightDatabase.h"
#include "foundation/TextStream.h"

namespace {

struct KindRow
{
    int blockType;
    const char* word;
};

// The row position is the kind number, so the rows must stay in the order of the Kind enum. Block
// types follow another order: kind 2 gives type 3, kind 4 gives type 2, and no kind gives type 5.
constexpr KindRow kKinds[SongwrightModel::kKindCount] = {
    {0, "Intro "}, {1, "Verse "}, {3, "Pre Chorus "}, {4, "Chorus "}, {2, "Bridge "}, {6, "Fill "}, {7, "Ending "},
};

// Never returns null: when copyRange yields nothing, the whole loop is copied into a new one of
// the same meter.
std::unique_ptr<MidiLoop> copyCutToLength(const MidiLoop& loop)
{
    std::unique_ptr<MidiLoop> copy = loop.copyRange(0.0, loop.length);
    if (copy)
        return copy;
    auto whole = std::make_unique<MidiLoop>(loop.numerator, loop.denominator);
    whole->copyFrom(loop);
    return whole;
}

// A loop the block holds: a fresh copy (the block keeps one holder reference).
MidiLoop* heldCopy(const MidiLoop& loop)
{
    // The unique_ptr gives up ownership here, so the result must go straight to a block that takes
    // it over.
    return copyCutToLength(loop).release();
}

}  // namespace

int SongwrightModel::blockTypeOfKind(int kind)
{
    return kind >= 0 && kind < kKindCount ? kKinds[kind].blockType : -1;
}

std::string SongwrightModel::kindWord(int kind)
{
    return kind >= 0 && kind < kKindCount ? std::string(kKinds[kind].word) : std::string();
}

SongwrightModel::SongwrightModel(SongwrightServices& s) : services(s) {}

SongwrightModel::~SongwrightModel()
{
    // The loader uses this model's lock, lists and flags, so it has to be joined while they still
    // exist. Setting the abort flag lets a running load end early.
    stopLoaderThread();
}

// --- source and pending work ------------------------------------------------------------

bool SongwrightModel::setSourceGroove(const MidiLoop* loop, double tempo, const std::string& path,
                                      const std::string& name, bool show)
{
    // Tested before anything is touched, so a refusal leaves the old source and its lists intact
    // and the caller can simply try again.
    if (resultsReadyFlag.load(std::memory_order_acquire) || !services.isDatabaseUsable())
        return false;
    abortSuggestionsLoader();
    // The loader may have published between the test above and the join. Those results belong to
    // the old source and are dropped here.
    resultsReadyFlag.store(false, std::memory_order_release);

    if (loop != nullptr)
        services.adoptLoopTempoAndMeter(*loop, tempo);
    services.stopSongwrightPreview();

    sourceLoop = loop != nullptr ? copyCutToLength(*loop) : nullptr;
    sourcePath = path;

    services.stopPreviewAndClearLists();
    if (show && (panel == nullptr || !panel->isExpanded()))
        services.showSongwrightArea();

    if (sourceLoop) {
        const double length = sourceLoop->length;
        // An existing block is reused and keeps its start: with start 4 and a new length of 8 it
        // ends at 12. It gets two separate copies, one to play and one as its groove.
        if (sourceBlock) {
            sourceBlock->EndTime = sourceBlock->StartTime + length;
            sourceBlock->resizeEnd = length;
            sourceBlock->setMidiLoop(heldCopy(*sourceLoop));
            sourceBlock->setGrooveLoop(heldCopy(*sourceLoop));
        } else {
            sourceBlock = std::make_unique<MidiDrumContainer>(services.blockListener(), heldCopy(*sourceLoop),
                                                              heldCopy(*sourceLoop), services.currentPieceVendor());
        }
        sourceBlock->setGuiBox(nullptr);
        sourceBlock->setName(name);
        sourceBlock->setBrowserPathParts(StringList(services.toRelativePath(path), '/'));
        sourceBlock->setTypeFromName(std::string());
    } else {
        // The view goes first, while the block it shows still exists.
        if (panel != nullptr)
            panel->removeSourceBlockView();
        sourceBlock.reset();
    }
    if (panel != nullptr)
        panel->refreshSourceBlock();

    // Also frees a loader that had already finished, which the abort above leaves in place. It
    // sets the abort flag, so the flag may only be cleared after this call; otherwise the new load
    // would start out aborted.
    stopLoaderThread();
    if (sourceLoop) {
        abortFlag.store(false, std::memory_order_release);
        startLoader();
    } else {
        // Without a source there is nothing to search, so the load runs directly on this thread
        // with null arguments and no loader is created.
        LoadContext none;
        loadSuggestions(nullptr, nullptr, nullptr, none);
    }
    return true;
}

// Only records the request; a second file set before the next update replaces the first.
void SongwrightModel::setPendingSourceFile(const std::string& path, const std::string& name)
{
    pendingFilePath = path;
    pendingFileName = name;
    pendingFile = true;
}

void SongwrightModel::setPendingBlock(std::unique_ptr<MidiDrumContainer> block, bool show)
{
    // A pending block and a pending clear exclude each other, so the latest call wins.
    pendingShow = show;
    if (block) {
        pendingBlock = std::move(block);
        pendingClear = false;
    } else {
        pendingBlock.reset();
        pendingClear = true;
    }
}

void SongwrightModel::update()
{
    // A restored source waits until setSourceGroove takes it: it refuses while
    // earlier results are not shown yet or the database is busy, and the
    // saved source must not be lost then.
    if (pendingBlock && services.isDatabaseUsable()) {
        MidiLoop* loop = pendingBlock->getPlayingLoop();
        // The tempo of -1 passed below keeps a restored source from changing the song's tempo, as
        // only a positive one is adopted.
        std::unique_ptr<MidiLoop> copy = loop != nullptr ? copyCutToLength(*loop) : nullptr;
        if (setSourceGroove(copy.get(), -1.0, pendingBlock->browserPathParts.join('/'), pendingBlock->Name,
                            pendingShow))
            pendingBlock.reset();
    } else if (pendingClear) {
        if (setSourceGroove(nullptr, -1.0, std::string(), std::string(), pendingShow))
            pendingClear = false;
    }
    // Handled after the block, so a file pending at the same time becomes the final source. If it
    // is refused, the request stays and the file is read again at the next update. A file that
    // does not load is dropped, or it would be tried and logged on every call.
    if (pendingFile) {
        double tempo = -1.0;
        std::unique_ptr<MidiLoop> loop(services.loadGrooveFile(pendingFilePath, &tempo));
        if (!loop) {
            logDebug("Songwright: the dropped groove %s does not load\n", pendingFilePath.c_str());
            pendingFile = false;
        } else if (setSourceGroove(loop.get(), tempo, pendingFilePath, pendingFileName, true)) {
            pendingFile = false;
            if (panel != nullptr)
                panel->refreshSourceBlock();
        }
    }
}

// --- loader ----------------------------------------------------------------------------------

const MidiLoop* SongwrightModel::getSourceBlockLoop() const
{
    return sourceBlock ? sourceBlock->getPlayingLoop() : nullptr;
}

std::vector<std::string> SongwrightModel::getSourceBlockPathParts() const
{
    return sourceBlock ? sourceBlock->browserPathParts.items() : std::vector<std::string> {};
}

std::unique_ptr<MidiDrumContainer> SongwrightModel::copyOfSourceBlock() const
{
    // Null when either loop is missing; startLoader then loads without a thread.
    if (!sourceBlock || sourceBlock->getPlayingLoop() == nullptr || sourceBlock->getGrooveLoop() == nullptr)
        return nullptr;
    // The copy is given no listener, since it is handed to the loader thread.
    auto copy = std::make_unique<MidiDrumContainer>(
        nullptr, heldCopy(*sourceBlock->getPlayingLoop()), heldCopy(*sourceBlock->getGrooveLoop()),
        sourceBlock->getPieceVendor());
    copy->StartTime = sourceBlock->StartTime;
    copy->EndTime = sourceBlock->EndTime;
    copy->Offset = sourceBlock->Offset;
    copy->RealEndTime = sourceBlock->RealEndTime;
    copy->resizeEnd = sourceBlock->resizeEnd;
    copy->Name = sourceBlock->Name;
    copy->browserPathParts = sourceBlock->browserPathParts;
    copy->type = sourceBlock->type;
    return copy;
}

void SongwrightModel::startLoader()
{
    // Everything the loader needs from the services is fetched here, before the thread starts.
    std::unique_ptr<SongwrightDatabase> db = services.openReadOnlyDatabase();
    std::unique_ptr<MidiDrumContainer> copy = copyOfSourceBlock();
    LoadContext context;
    context.hostTempo = services.hostTempo();
    context.vendor = services.currentPieceVendor();
    context.withPanel = panel != nullptr;
    if (!db || !copy) {
        loadSuggestions(nullptr, nullptr, nullptr, context);
        return;
    }
    loader = std::make_unique<SuggestionsLoaderThread>(*this, std::move(db), std::move(copy), context);
    loader->setName("Songwright");
    if (!loader->start())
        logError("Songwright: the suggestions loader did not start\n");
}

void SongwrightModel::abortSuggestionsLoader()
{
    // Stops a running load but keeps the thread object; stopLoaderThread also destroys it. The
    // join blocks the caller until the load has noticed the abort flag and returned.
    if (loader && loader->state() == Thread::kRunning) {
        loader->requestStop();
        abortFlag.store(true, std::memory_order_release);
        loader->join();
    }
}

void SongwrightModel::stopLoaderThread()
{
    if (!loader)
        return;
    loader->requestStop();
    abortFlag.store(true, std::memory_order_release);
    loader->join();
    loader.reset();
}

bool SongwrightModel::isLoading() const
{
    // A finished loader stays allocated until the next stop, so its state decides, not the
    // pointer.
    return loader && loader->state() == Thread::kRunning;
}

SuggestionsLoaderThread::SuggestionsLoaderThread(SongwrightModel& m, std::unique_ptr<SongwrightDatabase> d,
                                                 std::unique_ptr<MidiDrumContainer> s,
                                                 SongwrightModel::LoadContext c)
    : model(m), db(std::move(d)), source(std::move(s)), context(c), vendorHold(PieceVendorRef::share(c.vendor))
{
}

SuggestionsLoaderThread::~SuggestionsLoaderThread()
{
    // Must happen in this destructor: run() uses the members below, which are destroyed as soon as
    // it ends.
    stopAndJoin();
}

int SuggestionsLoaderThread::run()
{
    model.loadSuggestions(db.get(), source.get(), source->getPlayingLoop(), context);
    // Releases the connection when the load ends, as the thread object can live on until the
    // source changes.
    db.reset();
    return 1;
}

// --- results ---------------------------------------------------------------------------------

void SongwrightModel::clearPublishedLists()
{
    std::lock_guard<std::mutex> guard(listLock);
    lists = SuggestionLists();
}

void SongwrightModel::publish(SuggestionLists result)
{
    {
        std::lock_guard<std::mutex> guard(listLock);
        lists = std::move(result);
    }
    // Set only after the lists are in place. The release store pairs with the acquire load in
    // takeResults, so whoever sees the flag also sees the new lists.
    resultsReadyFlag.store(true, std::memory_order_release);
}

bool SongwrightModel::takeResults()
{
    if (!resultsReadyFlag.load(std::memory_order_acquire))
        return false;
    int type = -1;
    {
        std::lock_guard<std::mutex> guard(listLock);
        type = lists.sourceType;
    }
    // A type of -1 leaves the block as it is, and the block may be gone if the source was cleared.
    if (type >= 0 && sourceBlock)
        sourceBlock->type = type;
    // Cleared last; from here on setSourceGroove accepts a new source again.
    resultsReadyFlag.store(false, std::memory_order_release);
    return true;
}

std::vector<StringList> SongwrightModel::getPathParts(int kind) const
{
    std::lock_guard<std::mutex> guard(listLock);
    return kind >= 0 && kind < kKindCount ? lists.pathParts[kind] : std::vector<StringList>();
}

std::vector<std::string> SongwrightModel::getFullPaths(int kind) const
{
    std::lock_guard<std::mutex> guard(listLock);
    return kind >= 0 && kind < kKindCount ? lists.fullPaths[kind] : std::vector<std::string>();
}

std::vector<std::string> SongwrightModel::getLabels(int kind) const
{
    std::lock_guard<std::mutex> guard(listLock);
    return kind >= 0 && kind < kKindCount ? lists.labels[kind] : std::vector<std::string>();
}

// --- preview ---------------------------------------------------------------------------------

void SongwrightModel::setPreviewLoop(int kind, int entry, std::unique_ptr<MidiLoop> loop)
{
    // The previous loop is held until the function returns, so it is still alive while the
    // services switch over to the new one.
    std::unique_ptr<MidiLoop> old = std::move(previewLoop);
    previewLoop = std::move(loop);
    previewedKind.store(kind, std::memory_order_release);
    previewedEntry.store(entry, std::memory_order_release);
    services.refreshSongwrightPreview();
}

void SongwrightModel::structureLoaded()
{
    // A structure is not a suggestion, so no kind or entry counts as previewed.
    previewedKind.store(-1, std::memory_order_release);
    previewedEntry.store(-1, std::memory_order_release);
    if (panel != nullptr)
        selectedStructurePath = panel->selectedStructurePath();
    std::unique_ptr<MidiLoop> old = std::move(previewLoop);
    previewLoop.reset(services.structureAsLoop());
    services.refreshSongwrightPreview();
    // Freed only after the refresh has moved the preview to the new loop.
    old.reset();
    if (panel != nullptr)
        panel->refreshSelectedStructure();
}

bool SongwrightModel::writeGrooveMidiFile(const std::string& filePath, const std::string& trackName, bool fromSource)
{
    const MidiLoop* loop = fromSource ? (sourceBlock ? sourceBlock->getPlayingLoop() : nullptr) : previewLoop.get();
    if (loop == nullptr) {
        logError("Songwright: no groove to write to %s\n", filePath.c_str());
        return false;
    }
    std::unique_ptr<MidiLoop> copy = copyCutToLength(*loop);
    if (!writeLoopAsMidiFile(*copy, trackName, services.hostTempo(), filePath)) {
        logError("Songwright: the groove could not be written to %s\n", filePath.c_str());
        return false;
    }
    return true;
}

// --- saved state -----------------------------------------------------------------------------

void SongwrightModel::writeState(TextStream& out)
{
    // Pending work comes before the current source. A state saved before update() has applied a
    // restored block therefore writes that block, not the source it is about to replace.
    MidiDrumContainer* block = pendingBlock ? pendingBlock.get() : (pendingClear ? nullptr : sourceBlock.get());
    const bool expanded = panel != nullptr && panel->isExpanded();
    if (block != nullptr) {
        const bool flag = pendingBlock ? pendingStateFlag : expanded;
        out << "Songwright " << flag << " {";
        out.newline();
        block->writeText(out, -1);
        out << "}";
        out.newline();
    } else {
        out << "ClearSongwright " << expanded;
        out.newline();
    }
}

bool SongwrightModel::readStateEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "ClearSongwright") {
        setPendingBlock(nullptr, ctx.blockNumber() != 0);
        return true;
    }
    if (key != "Songwright")
        return false;
    const bool show = ctx.blockNumber() != 0;
    // Two separate empty 4/4 loops, because the block takes over each of them; the lines read next
    // fill the block.
    auto block = std::make_unique<MidiDrumContainer>(services.blockListener(), new MidiLoop(4, 4),
                                                     new MidiLoop(4, 4), services.currentPieceVendor());
    if (ctx.opensBlock())
        block->readBlock(ctx);
    block->rebuildLoop();
    // The block does not become the source yet: the database may not be usable at this point, so
    // update() applies it later.
    setPendingBlock(std::move(block), show);
    return true;
}
