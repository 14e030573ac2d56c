#include "gui/editor/main/EditorChangers.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/Log.h"
#include "gui/editor/main/ChangerListener.h"
#include "gui/editor/main/SongAreaState.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/editor/main/RhythmEngineLink.h"
#include "gui/editor/main/SongAreaViews.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "gui/song/SongViewContainer.h"
#include "midi/DrumBlockAmounts.h"
#include "midi/DrumBlockQuery.h"
#include "midi/MidiLoop.h"
#include "songtrack/MVSongMidiTrack.h"

namespace {

// One changer of a kind at a time: a request while one exists is dropped.
template <class ChangerThread, class... Args>
void startChanger(std::unique_ptr<ChangerThread>& slot, const char* kind, Args... args)
{
    if (slot)
        return;
    slot = std::make_unique<ChangerThread>(args...);
    if (!slot->start()) {
        logDebug("%s change: the thread did not start\n", kind);
        slot.reset();
    }
}

}  // namespace

EditorChangers::EditorChangers(Window window) : window(std::move(window)) {}

std::vector<MidiDrumContainer*> EditorChangers::selectedSongBlocks() const
{
    MRV2SongMidiTrackView* view = window.songArea.songView ? window.songArea.songView->songView() : nullptr;
    return view ? view->selectedBlocks() : std::vector<MidiDrumContainer*>();
}

RhythmEngineLink& EditorChangers::amountRhythm()
{
    if (!amountEngine)
        amountEngine = std::make_unique<RhythmEngineLink>(window.blockListener());
    return *amountEngine;
}

bool EditorChangers::loadKnockseekWeightsFor(const MidiDrumContainer& block)
{
    // The amount thread computes on the engine while it runs.
    return !amountThread && amountRhythm().loadFor(queryOf(block));
}

RhythmEngineLink& EditorChangers::roomRhythm()
{
    if (!roomEngine)
        roomEngine = std::make_unique<RhythmEngineLink>(window.blockListener());
    return *roomEngine;
}

BlockAmountChanger::Context EditorChangers::amountChangerContext()
{
    BlockAmountChanger::Context context;
    // The rhythm network of the blocks' meter when there is one (loaded here,
    // on the GUI thread, before the amount thread starts); without it the
    // drums keep their hits (startAmountChange refuses).
    const std::vector<MidiDrumContainer*> blocks = selectedSongBlocks();
    if (!blocks.empty() && blocks.front() && amountRhythm().loadFor(queryOf(*blocks.front())))
        context.engine = amountEngine.get();
    context.percussion = window.listener.preparedPercussionVariations();
    context.drumViews = window.drumViews();
    context.selectedPieces = window.selectedPieces();
    context.referenceAmount = amountReference;
    return context;
}

void EditorChangers::startAmountChange(double amount, int32_t index, bool flag)
{
    if (amountThread)
        return;  // a running or uncollected change drops the request
    amountContext = amountChangerContext();
    const std::vector<MidiDrumContainer*> blocks = selectedSongBlocks();
    if (!amountContext.engine && !blocks.empty() && changesDrums(amountContext, index)) {
        // New hits come only from the rhythm network of the block's meter.
        const MidiLoop* loop = blocks.front() ? queryOf(*blocks.front()).getPlayingLoop() : nullptr;
        const int numerator = loop ? loop->numerator : 0;
        const int denominator = loop ? loop->denominator : 0;
        logError("More/Less: no rhythm network for %d/%d; the block is unchanged\n", numerator, denominator);
        window.listener.amountRefused();
        window.noRhythmNetwork();
        return;
    }
    amountCopies.take(blocks);
    startChanger(amountThread, "Amount", &window.work, amount, index, flag);
    if (!amountThread)
        amountCopies.clear();
}

bool EditorChangers::changesDrums(const BlockAmountChanger::Context& context, int32_t index)
{
    if (index < 0)
        return true;
    const std::vector<int32_t>& pieces = context.selectedPieces;
    if (pieces.empty())
        return index < context.drumViews;
    return std::any_of(pieces.begin(), pieces.end(), [&](int32_t piece) { return piece < context.drumViews; });
}

void EditorChangers::startVelocityChange(double factor)
{
    if (velocityThread)
        return;
    velocityCopies.take(selectedSongBlocks());
    velocityPieces = window.selectedPieces();
    startChanger(velocityThread, "Velocity", &window.work, factor);
    if (!velocityThread)
        velocityCopies.clear();
}

void EditorChangers::stopChangerThreads()
{
    for (Thread* thread : {static_cast<Thread*>(amountThread.get()), static_cast<Thread*>(velocityThread.get())})
        if (thread) {
            thread->requestStop();
            thread->join();
        }
    // Joined threads that were asked to stop report nothing.
    amountThread.reset();
    velocityThread.reset();
    amountCopies.clear();
    velocityCopies.clear();
    window.work.amountDone.store(false, std::memory_order_relaxed);
    window.work.velocityDone.store(false, std::memory_order_relaxed);
    window.work.amountResult.store(0, std::memory_order_relaxed);
}

void EditorChangers::swapInChangedBlocks(BlockWorkCopies& copies)
{
    MRV2SongMidiTrackView* view = window.songArea.songView ? window.songArea.songView->songView() : nullptr;
    MVSongMidiTrack* track = view ? view->getTrack() : nullptr;
    copies.swapInOnTrack(track);
    if (view) {
        view->updateBlockImages();
        view->invalid();
    }
}

void EditorChangers::collectChangerThreads()
{
    ChangerWork& work = window.work;
    if (work.velocityDone.exchange(false, std::memory_order_acquire)) {
        const bool stopped = velocityThread && velocityThread->stopRequested();
        if (velocityThread)
            velocityThread->join();
        velocityThread.reset();
        if (!stopped) {
            swapInChangedBlocks(velocityCopies);
            ++collectedVelocityChanges;
        }
        velocityCopies.clear();
        // The popup may start the next change, with copies of its own.
        if (!stopped)
            window.listener.velocityCollected();
    }
    if (work.amountDone.exchange(false, std::memory_order_acquire)) {
        const bool stopped = amountThread && amountThread->stopRequested();
        if (amountThread)
            amountThread->join();
        amountThread.reset();
        if (!stopped) {
            swapInChangedBlocks(amountCopies);
            collectedAmountSteps = work.amountResult.load(std::memory_order_relaxed);
            if (changerSignRefresh && changerFocus >= 0)
                window.songState.signPieceIndex = changerFocus;
        }
        const bool signRefresh = changerSignRefresh;
        const int32_t focus = changerFocus;
        amountCopies.clear();
        changerSignRefresh = false;
        work.amountResult.store(0, std::memory_order_relaxed);
        // The popup may start the next change at once: this one is wholly
        // collected first, so the next keeps the copies it takes.
        if (!stopped)
            window.listener.amountCollected(collectedAmountSteps, signRefresh, focus);
    }
}

int32_t EditorChangers::computeAmountSteps(const Thread& thread, double amount, int32_t index, bool flag)
{
    BlockAmountChanger::Context context = amountContext;
    context.aborted = [&thread] { return thread.stopRequested(); };
    // The engine stops at the next bar or hit when the change is asked to.
    if (amountEngine && context.engine == amountEngine.get())
        amountEngine->aborted = context.aborted;
    const std::vector<MidiDrumContainer*>& blocks = amountCopies.copies();
    context.countHits = true;
    BlockAmountChanger changer(context);
    changer.focusedPiece = changerFocus;
    const int32_t result = changer.computeAmountChange(blocks, amount, index, flag ? 1 : 0);
    changerHits = changer.hitCount;
    changerFocus = changer.focusedPiece;
    changerSignRefresh = changer.signRefresh;
    return result;
}

void EditorChangers::applyVelocityFactor(const Thread& thread, float factor)
{
    for (MidiDrumContainer* block : velocityCopies.copies()) {
        if (thread.stopRequested())
            return;
        amountsOf(*block).setVelocityFactor(factor, velocityPieces);
    }
}

void EditorChangers::finishVelocityChange(const Thread& thread)
{
    // The song view settles for 100 ms before the popup reads the notes.
    for (int waited = 0; waited < 100 && !thread.stopRequested(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window.work.velocityDone.store(true, std::memory_order_release);
}
