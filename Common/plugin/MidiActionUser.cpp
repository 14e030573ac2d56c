/*
 * Incoming controller values enter through learnOrHandle: learning gets them first, and what it
 * does not consume is scaled to 0 to 1 and applied through the slot's binding. Learning hinges on
 * one atomic pointer, pending_: armLearn publishes a heap binding there, and learn or abortLearn
 * takes it out by exchange, so just one of them ends up owning it. Bindings displaced from slots
 * or from pending_ go to retirement_, and collectRetired frees them later. The text functions turn
 * a slot's binding into a line and back, finding parameters through registry_ and actions through
 * prototypes_.
 */
#include "plugin/MidiActionUser.h"

#include "foundation/ConfigFileReader.h"
#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

#include <cstdlib>
#include <mutex>

namespace {

// Hands every line of a "midilearn" block to the owner's binding reader.
class BindingBlockReader : public ConfigFileReader
{
public:
    explicit BindingBlockReader(MidiActionUser& owner) : owner_(owner) {}
    int readEntry(ReaderContext& ctx) override { return owner_.readBindingEntry(ctx); }

private:
    MidiActionUser& owner_;
};

constexpr int32_t kControlChange = 0xB0;

}  // namespace

MidiActionUser::MidiActionUser()
{
    // The 0 here is never compared with: learn returns early until armLearn has set every entry to
    // -1.
    for (int c = 0; c < kControllerCount; ++c) {
        lastValue_[c].store(0, std::memory_order_relaxed);
        repeatCount_[c].store(0, std::memory_order_relaxed);
    }
}

MidiActionUser::~MidiActionUser()
{
    // Deleted at once instead of retired, so the audio thread must have stopped calling learn by
    // now.
    delete pending_.exchange(nullptr, std::memory_order_acq_rel);
}

// --- audio thread -------------------------------------------------------------------

int32_t MidiActionUser::slotFor(int32_t status, int32_t data1) const
{
    // Controllers 125 to 127 come back as they are, so callers check the result against kSlotCount
    // before using it.
    return status == kControlChange ? data1 : -1;
}

bool MidiActionUser::applySlot(int32_t slot, float x, int32_t)
{
    const ActionBinding* binding = slots_.get(slot);
    return binding && binding->apply(x, 0);
}

bool MidiActionUser::learn(int32_t status, int32_t data1, int32_t data2)
{
    // The acquire pairs with the release store in armLearn, making the binding and the reset
    // counters visible before they are read.
    const ActionBinding* armed = pending_.load(std::memory_order_acquire);
    if (!armed || armed->parameterId <= 0)
        return false;
    const int32_t slot = slotFor(status, data1);
    if (slot < 0 || slot >= kSlotCount)
        return false;

    // Only control changes have a slot, so data1 is the controller number.
    std::atomic<int8_t>& last = lastValue_[data1];
    std::atomic<uint8_t>& repeats = repeatCount_[data1];
    const int32_t first = last.load(std::memory_order_relaxed);
    if (first < 0) {
        // The first value seen only starts the comparison.
        last.store(int8_t(data2), std::memory_order_relaxed);
        // Counting the first value as 1 lets a second 127 reach 2 and be learned.
        repeats.store(1, std::memory_order_relaxed);
        return true;
    }
    // The stored first value is not updated, so slow turning adds up: starting at 40, a value of
    // 59 (move 19) still waits and 60 (move 20) binds, and so does 20 on the way down.
    const int32_t move = data2 - first;
    if (move == 0 && data2 == 127) {
        // A button that only sends 127 is taken at its second press.
        const uint8_t count = uint8_t(repeats.load(std::memory_order_relaxed) + 1);
        repeats.store(count, std::memory_order_relaxed);
        if (count < 2)
            return true;
    } else {
        // Another value in between restarts the count: after 127 and 120, two more 127s are
        // needed.
        repeats.store(0, std::memory_order_relaxed);
        if (std::abs(move) <= 19)
            return true;
    }

    // Learned: the armed binding moves into the slot and learning ends. The
    // editor may have aborted meanwhile; then nothing is bound.
    ActionBinding* binding = pending_.exchange(nullptr, std::memory_order_acq_rel);
    // The slot's former binding comes back from the exchange and is retired, because deleting it
    // here would free memory on the audio thread.
    if (binding)
        retirement_.retireFromAudio(slots_.exchangeFromAudio(slot, binding));
    return true;
}

bool MidiActionUser::handle(int32_t status, int32_t data1, int32_t data2, int32_t flags)
{
    const int32_t slot = slotFor(status, data1);
    if (slot < 0 || slot >= kSlotCount)
        return false;
    const ActionBinding* binding = slots_.get(slot);
    // An unbound slot answers false, which leaves the event unconsumed for the caller.
    if (!binding || binding->parameterId < 1)
        return false;
    return applySlot(slot, float(data2) / 127.0f, flags);
}

bool MidiActionUser::learnOrHandle(int32_t status, int32_t data1, int32_t data2, int32_t flags)
{
    // While learning is armed, controllers 0 to 124 stop at learn, so existing bindings do not
    // move their parameters.
    return learn(status, data1, data2) || handle(status, data1, data2, flags);
}

// --- editor side ----------------------------------------------------------------------

void MidiActionUser::abortLearn()
{
    std::lock_guard lock(editorMutex_);
    // Retired, not deleted: learn may have loaded this pointer just before and still be reading
    // its parameterId.
    retirement_.retire(pending_.exchange(nullptr, std::memory_order_acq_rel));
}

void MidiActionUser::armLearn(ActionBinding binding)
{
    std::lock_guard lock(editorMutex_);
    // Aborting comes before the id check, so arming with an id of 0 or less simply ends learning.
    // abortLearn locks again, which the recursive mutex allows.
    if (pending_.load(std::memory_order_acquire))
        abortLearn();
    if (binding.parameterId <= 0)
        return;
    // The parameter is looked up here rather than on the audio thread.
    resolveParameter(binding);
    // The resets must precede the store to pending_, or learn could compare with values left from
    // an earlier round.
    for (int c = 0; c < kControllerCount; ++c) {
        lastValue_[c].store(-1, std::memory_order_relaxed);
        repeatCount_[c].store(0, std::memory_order_relaxed);
    }
    pending_.store(new ActionBinding(std::move(binding)), std::memory_order_release);
}

bool MidiActionUser::learning() const
{
    const ActionBinding* armed = pending_.load(std::memory_order_acquire);
    return armed && armed->parameterId > 0;
}

void MidiActionUser::setSlot(int32_t slot, ActionBinding binding)
{
    std::lock_guard lock(editorMutex_);
    // Resolved before the swap, so the audio thread does not meet the binding half prepared.
    resolveParameter(binding);
    slots_.replace(slot, std::move(binding), retirement_);
}

void MidiActionUser::resolveParameter(ActionBinding& binding) const
{
    if (!binding.parameter && binding.parameterId > 0)
        binding.parameter = registry_.findEditorParameterById(binding.parameterId);
}

std::string MidiActionUser::slotLabel(int32_t slot)
{
    return "CC" + std::to_string(slot);
}

void MidiActionUser::collectRetired()
{
    std::lock_guard lock(editorMutex_);
    retirement_.collect();
}

void MidiActionUser::setBlockClock(const std::atomic<uint32_t>* clock)
{
    std::lock_guard lock(editorMutex_);
    retirement_.setBlockClock(clock);
}

// --- text --------------------------------------------------------------------------------

bool MidiActionUser::parseBindingLine(ReaderContext& ctx, int32_t slotLimit, int32_t& slot, ActionBinding& binding,
                                      bool reportSlotRange)
{
    // slot is set even when false is returned; binding changes only on success.
    slot = parseInt(ctx.keyword());
    const std::string name = ctx.nextText();
    const int32_t reversed = ctx.nextInt();
    const std::string kind = ctx.nextText();

    const ParameterRegistry::Found found = registry_.findByName(name);
    // The block is consumed before any check can return, so the reader stands at the next line
    // even after a bad one.
    std::unique_ptr<ParamAction> action = prototypes_.cloneOf(kind);
    if (action && ctx.opensBlock())
        action->readBlock(ctx);
    else
        ctx.skipBlock();

    // A line may name the slot count itself: such a line is well formed and
    // fills nothing (controllers 125 to 127 have no slot).
    const bool slotInRange = slot >= 0 && (slot < slotLimit || (reportSlotRange && slot == slotLimit));
    if (!slotInRange && !reportSlotRange)
        return false;
    if (!slotInRange || !found.parameter || !action) {
        ConfigFileReader::reportError(ctx, "Illegal MIDI action specification\n");
        return false;
    }
    // Tested after the error check, so with a limit of 125 a good line for 125 is dropped
    // silently, while one with an unknown parameter is still reported.
    if (slot == slotLimit)
        return false;
    binding = ActionBinding(std::move(action), found.parameter, found.id, reversed);
    return true;
}

void MidiActionUser::writeBindingLine(TextStream& out, int32_t slot, const ActionBinding& binding) const
{
    const MLParameterBase* parameter =
        binding.parameter ? binding.parameter : registry_.findEditorParameterById(binding.parameterId);
    if (!parameter)
        return;   // nothing a reader could find again
    out << slot << ' ';
    writeNameToken(out, parameter->textName());
    // A binding without an action is written as "basic" with an empty block, keeping the line's
    // four words complete for parseBindingLine.
    out << ' ' << binding.reversed << ' ' << (binding.action ? binding.action->kindName() : "basic") << " {\n";
    if (binding.action)
        binding.action->write(out);
    out << "}\n";
}

int MidiActionUser::readBindingEntry(ReaderContext& ctx)
{
    std::lock_guard lock(editorMutex_);
    int32_t slot = 0;
    ActionBinding binding;
    if (parseBindingLine(ctx, kSlotCount, slot, binding))
        slots_.replace(slot, std::move(binding), retirement_);
    return 1;
}

int MidiActionUser::readBindingBlock(ReaderContext& ctx)
{
    // Held across clearing and reading, so other editor-side calls do not see a half-filled table;
    // the audio thread can.
    std::lock_guard lock(editorMutex_);
    slots_.clearAll(retirement_);
    BindingBlockReader reader(*this);
    return reader.readBlock(ctx);
}

void MidiActionUser::writeBindingBlock(TextStream& out) const
{
    std::lock_guard lock(editorMutex_);
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (const ActionBinding* binding = slots_.get(slot); binding && binding->bound())
            writeBindingLine(out, slot, *binding);
}
