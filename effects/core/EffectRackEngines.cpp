// Engine management of the effect rack while it plays: every change is made
// on a copy of the structure, published by pointer and taken over by the
// audio thread between blocks; removed engines and old structures are freed
// after the audio thread has moved past them.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "effects/dsp/ChainFade.h"
#include "effects/core/EffectEngine.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/core/LatencyBypass.h"
#include "foundation/Log.h"
#include "effects/core/RelaxedAccess.h"

namespace {

struct OffsetTarget
{
    int32_t effectId;
    int32_t index;  // the engine's "Mix Offset" row
};

constexpr OffsetTarget kReverbOffsetTargets[] = {{125, 16}, {126, 14}, {127, 20}, {128, 11}};
constexpr OffsetTarget kDelayOffsetTargets[] = {{130, 9}, {131, 9}, {132, 9}, {133, 9}, {135, 8}};

int32_t offsetIndex(int32_t effectId, bool reverb)
{
    const auto targets = reverb ? std::span<const OffsetTarget>(kReverbOffsetTargets)
                                : std::span<const OffsetTarget>(kDelayOffsetTargets);
    for (const OffsetTarget& t : targets) {
        if (t.effectId == effectId)
            return t.index;
    }
    return -1;
}

bool isCategory(const char* category, const char* name)
{
    return category != nullptr && std::strcmp(category, name) == 0;
}

bool validRow(int32_t row)
{
    return row >= 0 && row < EffectRack::kRows;
}

}  // namespace

EffectRack::LayoutReader::LayoutReader(const EffectRack& rack) : rack_(rack)
{
    // Counted before the layout is read: a collection that finds no reader
    // has published its newest layout before this load can happen.
    rack_.readers_.fetch_add(1, std::memory_order_seq_cst);
    layout_ = rack_.latest_.load(std::memory_order_seq_cst);
}

EffectRack::LayoutReader::~LayoutReader()
{
    rack_.readers_.fetch_sub(1, std::memory_order_seq_cst);
}

RackLayout::~RackLayout()
{
    for (EffectChain& chain : chains)
        chain.releaseEngines();
}

// ---------------------------------------------------------------- audio side

void EffectRack::adoptLayout()
{
    if (pending_.load(std::memory_order_relaxed) == nullptr)
        return;
    RackLayout* next = pending_.exchange(nullptr, std::memory_order_acquire);
    if (next == nullptr)
        return;
    // Slots that stayed where they were keep their meters and bypass rings;
    // a slot that moved keeps its meter, with rings cleared.
    RackLayout& old = *live_;
    for (int32_t r = 0; r < kRows; ++r) {
        EffectChain& chain = next->chains[r];
        for (int32_t i = 0; i < chain.slotCount(); ++i) {
            dsp::RackSlot& to = chain.slot(i);
            if (old.chains[r].engineAt(i) == to.engine) {
                const dsp::RackSlot& from = old.chains[r].slot(i);
                relaxedStore(to.heldPeak, relaxedLoad(from.heldPeak));
                to.delayPosition = from.delayPosition;
                std::memcpy(to.delayMemory, from.delayMemory, sizeof to.delayMemory);
                continue;
            }
            for (int32_t oldRow = 0; oldRow < kRows; ++oldRow) {
                const int32_t at = old.chains[oldRow].indexOf(to.engine);
                if (at >= 0) {
                    const dsp::RackSlot& from = old.chains[oldRow].slot(at);
                    relaxedStore(to.heldPeak, relaxedLoad(from.heldPeak));
                    to.delayPosition = from.delayPosition;
                    break;
                }
            }
        }
    }
    live_ = next;
    // What getLatency tells changes with the layout that plays.
    realign(*next);
    adoptedVersion_.store(next->version, std::memory_order_release);
}

// ---------------------------------------------------------------- control side

std::unique_ptr<RackLayout> EffectRack::cloneLatest()
{
    try {
        auto next = std::make_unique<RackLayout>();
        const RackLayout& from = *latest_.load(std::memory_order_relaxed);
        for (int32_t r = 0; r < kRows; ++r) {
            if (!next->chains[r].copyStructureFrom(from.chains[r]))
                return nullptr;
        }
        for (EffectChain& chain : next->chains)
            chain.faults = &faults_;
        next->split1 = from.split1;
        next->split2 = from.split2;
        next->split3 = from.split3;
        next->picker = from.picker;
        return next;
    } catch (const std::bad_alloc&) {
        logError("EffectRack: out of memory for a change of the rack\n");
        return nullptr;
    }
}

void EffectRack::alignLatencies(RackLayout& layout)
{
    const EffectChain* c = layout.chains;
    // The sends branch off the input chain at their split points: a path's
    // latency is the part of the input chain before its split plus its own
    // chain. The aux 1 to aux 2 send is not aligned.
    const int32_t inputPath = c[kInputRow].totalLatency();
    const int32_t aux1Path = c[kInputRow].latencyBefore(layout.split1) + c[kAux1Row].totalLatency();
    const int32_t aux2Path = c[kInputRow].latencyBefore(layout.split2) + c[kAux2Row].totalLatency();
    const int32_t output = c[kOutputRow].totalLatency();
    layout.latencies = {inputPath, aux1Path, aux2Path, output};
    const int32_t slowest = std::max({inputPath, aux1Path, aux2Path});
    layout.mixerDelays = {slowest - inputPath, slowest - aux1Path, slowest - aux2Path};
}

void EffectRack::findPicker(RackLayout& layout)
{
    // The picker is followed by its engine, wherever inserts, removals, moves
    // and swaps put it.
    layout.pickerRow = -1;
    layout.pickerSlot = -1;
    for (int32_t r = 0; r < kRows && layout.picker != nullptr; ++r) {
        const int32_t at = layout.chains[r].indexOf(layout.picker);
        if (at >= 0) {
            layout.pickerRow = r;
            layout.pickerSlot = at;
        }
    }
    if (layout.pickerRow < 0)
        layout.picker = nullptr;
}

void EffectRack::alignPicker(RackLayout& layout)
{
    const EffectChain* c = layout.chains;
    const int32_t inputPath = layout.latencies[0];
    switch (layout.pickerRow) {
    case kInputRow:
        layout.pickerLatency = c[kInputRow].latencyBefore(layout.pickerSlot);
        break;
    case kAux1Row:
        layout.pickerLatency = c[kAux1Row].latencyBefore(layout.pickerSlot) + inputPath;
        break;
    case kAux2Row:
        layout.pickerLatency = inputPath + c[kAux2Row].latencyBefore(layout.pickerSlot);
        break;
    case kOutputRow:
        layout.pickerLatency = std::max(c[kAux1Row].totalLatency(), c[kAux2Row].totalLatency())
                               + c[kOutputRow].latencyBefore(layout.pickerSlot) + inputPath;
        break;
    default:
        layout.pickerLatency = -1;
        break;
    }
}

void EffectRack::publish(std::unique_ptr<RackLayout> layout)
{
    findPicker(*layout);
    alignLatencies(*layout);
    alignPicker(*layout);
    for (int32_t d : layout->mixerDelays) {
        if (d > RackMixer::kMaxDelay)
            logError("EffectRack: paths differ by %d samples; aligned only up to %d\n", d,
                     RackMixer::kMaxDelay);
    }
    layout->version = nextVersion_++;
    RackLayout* next = layout.release();
    retired_.push_back(latest_.load(std::memory_order_relaxed));
    latest_.store(next, std::memory_order_release);
    // A layout that was still pending is simply passed over; it stays in
    // retired_ until the audio thread is past its version.
    pending_.exchange(next, std::memory_order_acq_rel);
    if (!attached_) {
        // No audio thread: the layout is in force at once.
        adoptLayout();
        refreshLatencies();
    }
    reclaimLayouts();
}

void EffectRack::reclaimLayouts()
{
    if (readers_.load(std::memory_order_seq_cst) != 0)
        return;  // a reader may hold any of them; the next collection frees them
    const uint64_t adopted = adoptedVersion_.load(std::memory_order_acquire);
    std::erase_if(retired_, [adopted](RackLayout* layout) {
        if (layout->version >= adopted)
            return false;
        delete layout;  // its chains release the engines, which live on elsewhere
        return true;
    });
}

void EffectRack::pushOffset(EffectEngine* engine, int32_t effectId, bool reverb, float offset)
{
    const int32_t index = offsetIndex(effectId, reverb);
    if (engine != nullptr && index >= 0)
        engine->setParameter(index, offset, 0);
}

EffectEngine* EffectRack::placeEngine(int32_t effectId, int32_t row, int32_t index, bool bypassed,
                                      const char* category, bool replace)
{
    if (!validRow(row)) {
        logError("EffectRack: no row %d for effect id %d\n", row, effectId);
        return nullptr;
    }
    std::lock_guard lock(controlMutex_);
    std::unique_ptr<RackLayout> next = cloneLatest();
    if (!next)
        return nullptr;
    EffectChain& chain = next->chains[row];
    EffectEngine* engine = nullptr;
    if (replace) {
        if (index < 0 || index >= chain.slotCount()) {
            logError("EffectRack: row %d has no slot %d to replace\n", row, index);
            return nullptr;
        }
        EffectEngine* before = chain.engineAt(index);
        engine = chain.replaceEngine(*this, effectId, index, bypassed);
        if (chain.engineAt(index) == before)
            return nullptr;  // nothing could be built: the slot is as it was
    } else {
        if (index < 0 || index > chain.slotCount()) {
            logError("EffectRack: row %d has no place %d (it has %d slots)\n", row, index,
                     chain.slotCount());
            return nullptr;
        }
        dsp::RackSlot slot = EffectChain::makeSlot(effectId);
        if (slot.engine == nullptr) {
            logError("EffectRack: effect id %d has no engine; nothing inserted\n", effectId);
            return nullptr;
        }
        slot.engine->setActiveState(bypassed ? 0 : 1);
        slot.engine->setSampleRate(chain.sampleRate, chain.inChannels, chain.inChannels);
        if (!chain.insertSlot(index, slot)) {
            delete slot.engine;
            return nullptr;
        }
        engine = slot.engine;
    }
    // The offsets reach a new engine before it plays; the others received
    // them when they were set.
    if (isCategory(category, "reverb"))
        pushOffset(engine, effectId, true, reverbOffset.load(std::memory_order_relaxed));
    else if (isCategory(category, "echo"))
        pushOffset(engine, effectId, false, delayOffset.load(std::memory_order_relaxed));
    if (effectId == kSamplePickerEffectId && engine != nullptr)
        next->picker = engine;
    if (replace && attached_)
        publishFaded(std::move(next), row, index);
    else
        publish(std::move(next));
    return engine;
}

void EffectRack::publishFaded(std::unique_ptr<RackLayout> layout, int32_t row, int32_t slot)
{
    // The new engine is built already: the slot's input fades out over 20
    // ms, the audio thread takes the new layout over while the slot hears
    // silence, and the input fades in again. Without audio the wait gives up
    // after about 60 ms and the change goes ahead. Once a block confirmed the
    // mute, audio runs: the wait for it to take the new layout over allows
    // late blocks of a busy machine (a second at most), since fading in before
    // would let the change step.
    EffectChain::SlotFade& f = slotFades_[size_t(row)];
    f.slot.store(slot, std::memory_order_relaxed);
    const bool muted = f.fade.fadeOutAndWait();
    publish(std::move(layout));
    if (muted) {
        const uint64_t version = latest_.load(std::memory_order_relaxed)->version;
        using Clock = std::chrono::steady_clock;
        const auto giveUp = Clock::now() + std::chrono::milliseconds(dsp::ChainFade::kMaxWaitMs);
        while (adoptedVersion_.load(std::memory_order_acquire) < version && Clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    f.fade.release();
}

EffectEngine* EffectRack::insertEngine(int32_t effectId, int32_t row, int32_t index, bool bypassed,
                                       const char* category)
{
    return placeEngine(effectId, row, index, bypassed, category, false);
}

EffectEngine* EffectRack::replaceEngine(int32_t effectId, int32_t row, int32_t index, bool bypassed,
                                        const char* category)
{
    return placeEngine(effectId, row, index, bypassed, category, true);
}

void EffectRack::removeEngine(int32_t row, int32_t index)
{
    if (!validRow(row))
        return;
    std::lock_guard lock(controlMutex_);
    if (index < 0 || index >= latest_.load(std::memory_order_relaxed)->chains[row].slotCount())
        return;
    std::unique_ptr<RackLayout> next = cloneLatest();
    if (!next)
        return;
    EffectChain& chain = next->chains[row];
    deferDelete(chain.engineAt(index));
    chain.removeSlot(index);
    publish(std::move(next));
}

void EffectRack::moveEngine(int32_t row, int32_t index, int32_t newRow, int32_t newIndex)
{
    if (!validRow(row) || !validRow(newRow))
        return;
    std::lock_guard lock(controlMutex_);
    if (index < 0 || index >= latest_.load(std::memory_order_relaxed)->chains[row].slotCount())
        return;
    std::unique_ptr<RackLayout> next = cloneLatest();
    if (!next)
        return;
    // The copy is still private to this thread: its records can be read
    // plainly.
    const dsp::RackSlot moved = next->chains[row].slot(index);
    next->chains[row].removeSlot(index);
    if (!next->chains[newRow].insertSlot(newIndex, moved)) {
        logError("EffectRack: cannot move slot %d of row %d to place %d of row %d\n", index, row,
                 newIndex, newRow);
        return;
    }
    publish(std::move(next));
}

void EffectRack::swapEngines(int32_t row, int32_t index, int32_t row2, int32_t index2)
{
    if (!validRow(row) || !validRow(row2) || (row == row2 && index == index2))
        return;
    std::lock_guard lock(controlMutex_);
    const RackLayout& latest = *latest_.load(std::memory_order_relaxed);
    if (index < 0 || index >= latest.chains[row].slotCount() || index2 < 0
        || index2 >= latest.chains[row2].slotCount())
        return;
    std::unique_ptr<RackLayout> next = cloneLatest();
    if (!next)
        return;
    dsp::RackSlot& a = next->chains[row].slot(index);
    dsp::RackSlot& b = next->chains[row2].slot(index2);
    std::swap(a, b);
    // Each moved record starts with cleared rings (the copy's rings are
    // clear already).
    publish(std::move(next));
}

void EffectRack::setSplit(int32_t send, int32_t index)
{
    if (send < 0 || send > 2) {
        logError("EffectRack: no send %d\n", send);
        return;
    }
    std::lock_guard lock(controlMutex_);
    std::unique_ptr<RackLayout> next = cloneLatest();
    if (!next)
        return;
    (send == 0 ? next->split1 : send == 1 ? next->split2 : next->split3) = index;
    publish(std::move(next));
}

void EffectRack::deferDelete(EffectEngine* engine)
{
    if (engine == nullptr)
        return;
    // Removed from the layout that is about to be published: the audio
    // thread may reach it until it has taken that layout over.
    deleteLists[currentList].push_back(QueuedEngine{engine, nextVersion_});
}

void EffectRack::collectGarbage()
{
    std::lock_guard lock(controlMutex_);
    reclaimLayouts();
    const uint64_t adopted = adoptedVersion_.load(std::memory_order_acquire);
    // An engine goes once the audio thread has taken over a layout without
    // it and no reader on another thread can still be inside it.
    const bool readersAway = readers_.load(std::memory_order_seq_cst) == 0;
    const int32_t other = 1 - currentList;
    const uint64_t taken = commands_.taken();
    for (QueuedEngine queued : deleteLists[other]) {
        // Out of every layout and out of reach of every reader: no command
        // can name it after the ones pushed by now.
        if (readersAway && queued.removedIn <= adopted && queued.commandsBefore == UINT64_MAX)
            queued.commandsBefore = commands_.pushed();
        if (queued.commandsBefore <= taken)
            delete queued.engine;
        else
            deleteLists[currentList].push_back(queued);  // the next collection looks again
    }
    deleteLists[other].clear();
    currentList = other;
}

int32_t EffectRack::pendingDeletions() const
{
    std::lock_guard lock(controlMutex_);
    return static_cast<int32_t>(deleteLists[0].size() + deleteLists[1].size());
}

void EffectRack::applyReverbOffset(float offset)
{
    reverbOffset.store(offset, std::memory_order_relaxed);
    LayoutReader layout(*this);
    for (EffectChain& chain : layout->chains) {
        for (int32_t i = 0; i < chain.slotCount(); ++i) {
            const int32_t index = offsetIndex(chain.slot(i).engineId, true);
            if (index >= 0)
                submitEngine(RackCommand::kEngineValue, chain.slot(i).engine, index, offset);
        }
    }
}

void EffectRack::applyDelayOffset(float offset)
{
    delayOffset.store(offset, std::memory_order_relaxed);
    LayoutReader layout(*this);
    for (EffectChain& chain : layout->chains) {
        for (int32_t i = 0; i < chain.slotCount(); ++i) {
            const int32_t index = offsetIndex(chain.slot(i).engineId, false);
            if (index >= 0)
                submitEngine(RackCommand::kEngineValue, chain.slot(i).engine, index, offset);
        }
    }
}

int32_t EffectRack::getSplit(int32_t send) const
{
    if (send < 0 || send > 2)
        return -1;
    LayoutReader layout(*this);
    return send == 0 ? layout->split1 : send == 1 ? layout->split2 : layout->split3;
}

int32_t EffectRack::slotCount(int32_t row) const
{
    if (!validRow(row))
        return 0;
    LayoutReader layout(*this);
    return layout->chains[row].slotCount();
}

EffectEngine* EffectRack::engineAt(int32_t row, int32_t slot) const
{
    if (!validRow(row))
        return nullptr;
    LayoutReader layout(*this);
    return layout->chains[row].engineAt(slot);
}

int32_t EffectRack::effectIdAt(int32_t row, int32_t slot) const
{
    if (!validRow(row))
        return kNoEffectId;
    LayoutReader layout(*this);
    const EffectChain& chain = layout->chains[row];
    return slot >= 0 && slot < chain.slotCount() ? chain.slot(slot).engineId : kNoEffectId;
}
