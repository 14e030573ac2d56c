// MIDI learn: 125 controller slots bound to parameter instances, the learning
// of a controller while the editor has armed a binding, the application of
// incoming controller values, and the text of the bindings (the "midilearn"
// block of the saved state and the MIDI-learn presets).
//
// Threads: learnOrHandle, learn, handle and applySlot run on the audio thread
// and never allocate, free or lock. Everything else (arming, abortLearn,
// reading and writing texts, removal) runs on the editor side, serialised by
// an editor-side mutex that the audio thread never takes. Bindings are swapped
// whole through atomic pointers (BindingTable) and freed only after the audio
// thread has moved on.
//
// Binding line: <slot> <parameter name> <reversed> <action kind> {
//                 <the action's index lines>
//               }
// The parameter name is the learn name when it is not empty; a name holding
// blanks, quotes or braces is written in double quotes ("" for a quote).
#pragma once

#include "plugin/ActionBinding.h"
#include "plugin/BindingTable.h"
#include "plugin/ParamAction.h"
#include "plugin/NameToken.h"
#include "plugin/ParameterRegistry.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class ReaderContext;
class TextStream;

class MidiActionUser
{
public:
    static constexpr int32_t kSlotCount = 125;       // controllers 125 to 127 have no slot
    static constexpr int32_t kControllerCount = 128;
    static constexpr uint32_t kRegistryBuckets = 8;

    MidiActionUser();
    virtual ~MidiActionUser();
    MidiActionUser(const MidiActionUser&) = delete;
    MidiActionUser& operator=(const MidiActionUser&) = delete;

    // Ends learning (the armed binding is dropped).
    virtual void abortLearn();
    // The slot of a control change (status 0xB0 without its channel): data1; else -1.
    virtual int32_t slotFor(int32_t status, int32_t data1) const;
    // Applies a normalized value through the slot's binding (1 - x when
    // reversed); false when the slot has no action or no parameter.
    virtual bool applySlot(int32_t slot, float x, int32_t flags);
    // Whether learning consumed the event.
    virtual bool learn(int32_t status, int32_t data1, int32_t data2);
    // Whether the event was applied to a bound parameter.
    virtual bool handle(int32_t status, int32_t data1, int32_t data2, int32_t flags);
    // learn, and when that did not consume the event, handle. Called for every
    // incoming channel event with the channel masked off.
    virtual bool learnOrHandle(int32_t status, int32_t data1, int32_t data2, int32_t flags);
    // One binding line (the reader's entry). Named apart from ConfigFileReader's
    // readEntry/readBlock: the instrument object is a configuration reader too.
    virtual int readBindingEntry(ReaderContext& ctx);
    // Empties every slot, then reads a block of binding lines: a block read
    // replaces all bindings.
    virtual int readBindingBlock(ReaderContext& ctx);

    // --- editor side -------------------------------------------------------------
    // Arms learning with a prepared binding (parameter id, parameter, a clone of
    // the control's action, reversed for "MIDI Learn Reversed"). Arming again
    // while armed first aborts. A binding without parameter takes the one its id
    // names in the registry.
    void armLearn(ActionBinding binding);
    bool learning() const;
    // Puts a binding into a slot; an empty binding removes the slot's binding.
    // A binding without parameter takes the one its id names.
    void setSlot(int32_t slot, ActionBinding binding);
    void removeBinding(int32_t slot) { setSlot(slot, ActionBinding()); }
    // The binding lines of every bound slot, in slot order.
    void writeBindingBlock(TextStream& out) const;
    // The binding of slot i, or none.
    const ActionBinding* target(int32_t slot) const { return slots_.get(slot); }
    // The label of slot c in the editor's menus: "CC<c>".
    static std::string slotLabel(int32_t slot);

    // Frees bindings the audio thread has moved past (call from idle).
    void collectRetired();
    // The audio thread's block counter (see BindingRetirement).
    void setBlockClock(const std::atomic<uint32_t>* clock);

    ParameterRegistry& registry() { return registry_; }
    const ParameterRegistry& registry() const { return registry_; }
    ActionPrototypes& prototypes() { return prototypes_; }
    const ActionPrototypes& prototypes() const { return prototypes_; }

    // --- the binding line, shared with the host parameters ------------------------
    // Reads one binding line into slot and binding: false (with "Illegal MIDI
    // action specification" reported) when the slot lies outside 0 to
    // slotLimit, the parameter is unknown or the action kind has no
    // prototype; false without a report for a good line of slot slotLimit,
    // and, unless reportSlotRange, for any slot outside 0 to slotLimit - 1.
    // The action's block is read or skipped either way.
    bool parseBindingLine(ReaderContext& ctx, int32_t slotLimit, int32_t& slot, ActionBinding& binding,
                          bool reportSlotRange = true);
    void writeBindingLine(TextStream& out, int32_t slot, const ActionBinding& binding) const;

    // A binding without parameter takes the one its id names in the registry.
    void resolveParameter(ActionBinding& binding) const;

    std::recursive_mutex& editorMutex() const { return editorMutex_; }
    BindingRetirement& retirement() { return retirement_; }

private:
    ParameterRegistry registry_{kRegistryBuckets};
    ActionPrototypes prototypes_;
    BindingTable slots_{kSlotCount};
    // Learning is armed while this holds a binding with a parameter id above 0.
    std::atomic<ActionBinding*> pending_{nullptr};
    // Per controller since arming: the first value seen (-1: not seen) and how
    // often 127 came again.
    std::atomic<int8_t> lastValue_[kControllerCount];
    std::atomic<uint8_t> repeatCount_[kControllerCount];
    BindingRetirement retirement_;
    mutable std::recursive_mutex editorMutex_;
};
