// One row of the effect rack: an ordered list of slots, each holding one
// engine, through which a 16-sample block runs from the first slot to the
// last.
#pragma once

#include <atomic>
#include <cstdint>

#include "effects/dsp/ChainFade.h"
#include "effects/dsp/RackSlotArray.h"
#include "effects/dsp/SignalBuffer.h"

class EffectEngine;
class EngineOwner;

// The chain negotiates channel counts with its engines, passes switched-off
// engines by with the delay they would add, feeds a side-chain to engines
// that ask for it, keeps a peak meter per slot and hands out copies of the
// signal at two tap positions. Buffers are arrays of SignalBuffer, element 0
// the left or mono channel, element 1 the right.
//
// Processing runs on the audio thread and never allocates. Structural calls
// (replaceEngine, insertSlot, removeSlot) must not overlap processing; the
// rack makes its changes on a copy of the chain that the audio thread takes
// over between blocks (EffectRack). setMetering, readPeakDb and the
// side-chain switches may run while the chain plays.
class EffectChain
{
public:
    // A tap index at or beyond the slot count taps the chain's output; the
    // rack passes this for a tap it takes itself after its level gain.
    static constexpr int32_t kTapAfterLevel = 1000;
    // Peak readings: metering off, and a peak below 0.0001.
    static constexpr float kMeterOffDb = -1000.0f;
    static constexpr float kSilentDb = -10000.0f;

    // An engine output beyond this (80 dB above full scale) is no signal but
    // a filter or a loop that ran away, though its samples are numbers.
    static constexpr float kRunawayLevel = 10000.0f;

    // Where a chain counts the engines whose output stopped being numbers or
    // ran away past kRunawayLevel: each was reset, given its parameters again
    // and passed silence for that block. The rack's, shared by its layouts'
    // chains.
    struct Faults
    {
        std::atomic<uint64_t> resets{0};
        std::atomic<uint64_t> runaways{0};  // of the resets, those whose samples were all numbers
        std::atomic<int32_t> lastEffectId{-1};
    };

    // The 20 ms mute of the slot whose engine a control thread changes: the
    // chain steps the fade once per block and multiplies the input of that
    // slot by its gain. The rack's, shared by its layouts' chains (each
    // layout's chain is a copy), so that the fade outlives the swap.
    struct SlotFade
    {
        dsp::ChainFade fade;
        std::atomic<int32_t> slot{-1};  // −1: no slot
    };

    EffectChain() = default;
    // Deletes every slot's engine (releaseEngines first for a copy that
    // shares its engines).
    ~EffectChain();
    EffectChain(const EffectChain&) = delete;
    EffectChain& operator=(const EffectChain&) = delete;

    // Stores the rate and the counts and passes them to the engines. With
    // one input and two outputs, the first engine that can widen to stereo
    // and is not set to mono becomes the widening slot.
    void setFormat(float rate, int32_t inputChannels, int32_t outputChannels);

    // One block: `in` holds inChannels buffers, `out` receives outChannels;
    // the side-chain buffers reach the slots whose side-chain is on.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels,
                 const dsp::SignalBuffer* sidechain);
    // As process, and copies the signal entering slot tapAIndex into tapA and
    // the one entering slot tapBIndex into tapB (each a stereo pair); an index
    // at or beyond the slot count taps the output. Negative: no tap.
    void processWithTaps(dsp::SignalBuffer* out, dsp::SignalBuffer* tapA, dsp::SignalBuffer* tapB,
                         const dsp::SignalBuffer* in, int32_t sidechainChannels,
                         const dsp::SignalBuffer* sidechain, int32_t tapAIndex, int32_t tapBIndex);

    // Creates an engine by id and puts it into the existing slot `index`
    // (active, or switched off when bypassed, at the chain's format); the old
    // engine goes to the owner. An id that gives no engine leaves a TA_DUMMY
    // pass-through in the slot, so that the slots after it keep their places,
    // and answers null. Null with nothing changed for an index outside the
    // slots. Answers the new engine.
    EffectEngine* replaceEngine(EngineOwner& owner, int32_t effectId, int32_t index, bool bypassed);

    // A slot record for a new engine of the id (parameter store made, reset):
    // peak 0, metering and side-chain off, latency and ring position from the
    // engine, rings cleared. `engine` is null when the id gives none.
    static dsp::RackSlot makeSlot(int32_t effectId);

    // Inserts a record at 0 .. slotCount() (rings cleared). False with a log
    // line for an index outside that range.
    bool insertSlot(int32_t index, const dsp::RackSlot& slot);
    // Removes the record at index without deleting its engine.
    bool removeSlot(int32_t index);

    // Switching metering on clears the slot's peak first. Ignored for an index
    // outside the slots.
    void setMetering(int32_t index, bool on);
    // −1000 with metering off; else the peak since the last read in dB
    // (−10000 below 0.0001), and the peak is cleared.
    float readPeakDb(int32_t index);

    // Sum of the slots' latencies in samples, as their records hold them (the
    // rack asks the engines again after every change that can move them);
    // latencyBefore sums the slots before index (all of them for an index
    // beyond the count).
    int32_t totalLatency() const;
    int32_t latencyBefore(int32_t index) const;

    int32_t slotCount() const { return slots.size(); }
    // The slot record; index must lie in 0 .. slotCount() − 1.
    dsp::RackSlot& slot(int32_t index) { return slots[index]; }
    const dsp::RackSlot& slot(int32_t index) const { return slots[index]; }
    // The engine of a slot, or null for an index outside the slots.
    EffectEngine* engineAt(int32_t index) const;
    // Finds the slot of an engine; −1 when the chain does not hold it.
    int32_t indexOf(const EffectEngine* engine) const;

    // Makes this chain a copy of `other`'s format and slots; the copy shares
    // the engines, its rings start cleared and its ring positions at the
    // latencies. Safe while `other` plays.
    bool copyStructureFrom(const EffectChain& other);
    // Forgets the engines without deleting them (a copy that shared them).
    void releaseEngines();

    float sampleRate = 44100.0f;  // Hz, as the rack last gave it
    Faults* faults = nullptr;     // null: nothing counted
    SlotFade* slotFade = nullptr; // null: no slot fades
    int32_t inChannels = 2;
    int32_t outChannels = 2;
    int32_t widenAt = -1;  // the slot that turns one channel into two; −1 none

private:
    int32_t slotInputChannels(int32_t index) const;

    dsp::SignalBuffer scratch[2];
    dsp::RackSlotArray slots;
};
