/*
 * Runs a block through the slots by ping-pong between two buffer sets, the chain's scratch and the
 * caller's out: an engine reads one, writes the other, and the two swap roles. setFormat fixes the
 * channel count of each slot and the widening slot, and process relies on both. makeSlot builds
 * the records that insertSlot and replaceEngine put into the list. The chain deletes its engines
 * when it dies, so one filled by copyStructureFrom must call releaseEngines first if the engines
 * live on elsewhere.
 */
#include "effects/core/EffectChain.h"

#include <cmath>
#include <utility>

#include "effects/dsp/BlockMath.h"
#include "effects/core/ChannelBlocks.h"
#include "effects/core/EffectEngine.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/core/EngineFactory.h"
#include "effects/core/EngineOwner.h"
#include "effects/core/LatencyBypass.h"
#include "foundation/Log.h"
#include "effects/core/RelaxedAccess.h"

namespace {

int32_t engineLatency(EffectEngine* engine)
{
    if (engine == nullptr)
        return 0;
    EngineInfo info;
    engine->getParamInfo(info);
    return info.latency;
}

// The buffers lie back to back.
bool outputIsSound(const dsp::SignalBuffer* blocks, int32_t channels)
{
    return dsp::blocksAreWithin(blocks[0].samples(), channels, EffectChain::kRunawayLevel);
}

// An engine that put out something other than numbers starts again from
// silence with the parameters its owner last gave it.
void restartEngine(EffectEngine& engine)
{
    engine.reset();
    for (int32_t i = 0; i < engine.paramCount; ++i) {
        // A negative cached position is skipped, so that parameter keeps whatever reset left it
        // at.
        const float position = engine.paramCacheValue(i);
        if (position >= 0.0f)
            engine.setParameterNormalized(i, position, 0);
    }
}

}  // namespace

EffectChain::~EffectChain()
{
    // Slots emptied by releaseEngines hold null here, and deleting null does nothing.
    for (int32_t i = 0; i < slots.size(); ++i)
        delete slots[i].engine;
}

void EffectChain::setFormat(float rate, int32_t inputChannels, int32_t outputChannels)
{
    sampleRate = rate;
    inChannels = inputChannels;
    outChannels = outputChannels;
    // Forget the widening slot of the previous format; it is searched for anew below.
    widenAt = -1;
    const int32_t count = slots.size();
    if (inChannels == outChannels) {
        for (int32_t i = 0; i < count; ++i)
            slots[i].engine->setSampleRate(rate, inChannels, inChannels);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        EffectEngine* engine = slots[i].engine;
        // With one input, two outputs and the second of three engines widening, the engines get 1
        // to 1, 1 to 2 and 2 to 2 channels.
        if (widenAt >= 0) {
            engine->setSampleRate(rate, outChannels, outChannels);
            continue;
        }
        EngineInfo info;
        engine->getParamInfo(info);
        if (info.widensToStereo && engine->mono == 0) {
            widenAt = i;
            engine->setSampleRate(rate, inChannels, outChannels);
        } else {
            engine->setSampleRate(rate, inChannels, inChannels);
        }
    }
}

int32_t EffectChain::slotInputChannels(int32_t index) const
{
    // Without a widening slot every engine was given the input count.
    if (inChannels == outChannels || widenAt < 0 || index <= widenAt)
        return inChannels;
    return outChannels;
}

void EffectChain::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                          int32_t sidechainChannels, const dsp::SignalBuffer* sidechain)
{
    processWithTaps(out, nullptr, nullptr, in, sidechainChannels, sidechain, -1, -1);
}

void EffectChain::processWithTaps(dsp::SignalBuffer* out, dsp::SignalBuffer* tapA,
                                  dsp::SignalBuffer* tapB, const dsp::SignalBuffer* in,
                                  int32_t sidechainChannels, const dsp::SignalBuffer* sidechain,
                                  int32_t tapAIndex, int32_t tapBIndex)
{
    const int32_t count = slots.size();
    // From here on a count above 0 also means that the side-chain buffers exist.
    if (sidechain == nullptr)
        sidechainChannels = 0;
    // The fade advances with every block the chain plays, whichever slot it
    // names.
    float fadeGain = 1.0f;
    int32_t fadedSlot = -1;
    if (slotFade != nullptr) {
        fadeGain = slotFade->fade.step();
        fadedSlot = slotFade->slot.load(std::memory_order_relaxed);
    }

    if (count == 0) {
        channel_blocks::copyChannels(out, in, inChannels);
        if (outChannels > inChannels)
            out[1].copyFrom(in[0]);
    } else {
        // The input is const, while a fade scales the current buffers in place, so the chain works
        // on a copy.
        channel_blocks::copyChannels(scratch, in, inChannels);
        dsp::SignalBuffer* current = scratch;
        dsp::SignalBuffer* other = out;
        for (int32_t i = 0; i < count; ++i) {
            // The signal entering slot i, for the sends that branch off here.
            if ((tapA != nullptr && tapAIndex == i) || (tapB != nullptr && tapBIndex == i)) {
                for (dsp::SignalBuffer* tap : {tapA, tapB}) {
                    if (tap == nullptr || (tap == tapA ? tapAIndex : tapBIndex) != i)
                        continue;
                    tap[0].copyFrom(current[0]);
                    if (outChannels > 1) {
                        // Strictly before i, because the tap hears the signal entering the slot.
                        // With one input and widenAt 1, a tap at 1 gets the left channel on both
                        // sides and a tap at 2 gets the real right channel.
                        const bool stereoHere = inChannels > 1 || (widenAt >= 0 && widenAt < i);
                        tap[1].copyFrom(current[stereoHere ? 1 : 0]);
                    }
                }
            }

            // The slot being changed hears its input faded, whether its
            // engine plays or is passed by: the swap happens in silence.
            if (i == fadedSlot && fadeGain < 1.0f) {
                const int32_t fadedChannels = slotInputChannels(i);
                for (int32_t c = 0; c < fadedChannels; ++c)
                    dsp::blockScale(current[c].samples(), fadeGain);
            }

            dsp::RackSlot& s = slots[i];
            const bool passedBy = s.engineId == kDummyEffectId || relaxedLoad(s.engine->activeState) == 0;
            // A slot passed by that neither delays nor widens leaves the
            // signal as it is.
            if (passedBy && i != widenAt && !latencyIsMatched(s.latency))
                continue;
            const int32_t channels = slotInputChannels(i);
            if (!passedBy) {
                // The input is recorded while the engine plays too, so that the delayed bypass has
                // recent signal to draw on once the slot is switched off.
                if (latencyIsMatched(s.latency))
                    recordSlotInput(s, current, channels);
                if (relaxedLoad(s.sideChain) && sidechainChannels > 0) {
                    // The engine sees its input channels followed by the
                    // side-chain channels.
                    dsp::SignalBuffer feed[4];
                    // At most two input and two side-chain channels fill the four buffers; a mono
                    // input with a stereo side-chain uses three.
                    int32_t n = 0;
                    feed[n++].copyFrom(current[0]);
                    if (inChannels > 1)
                        feed[n++].copyFrom(current[1]);
                    feed[n++].copyFrom(sidechain[0]);
                    if (sidechainChannels > 1)
                        feed[n++].copyFrom(sidechain[1]);
                    s.engine->process(other, feed, sidechainChannels);
                    const float mix = relaxedLoad(s.sideChainLevel);
                    if (mix > 0.0f) {
                        dsp::blockAddScaled(other[0].samples(), sidechain[0].samples(), mix);
                        if (inChannels > 1) {
                            // A mono side-chain is mixed into both sides.
                            const int32_t last = sidechainChannels > 1 ? 1 : 0;
                            dsp::blockAddScaled(other[1].samples(), sidechain[last].samples(), mix);
                        }
                    }
                } else {
                    s.engine->process(other, current, 0);
                }
                const int32_t outs = i == widenAt ? outChannels : channels;
                // Checked before metering and before the swap, so that a bad block reaches neither
                // the meter nor the next slot.
                if (!outputIsSound(other, outs)) {
                    // Must be read before the buffers are cleared. A sample of 20000 is finite and
                    // counts as a reset and a runaway; a NaN counts as a reset only.
                    const bool numbers = dsp::blocksAreFinite(other[0].samples(), outs);
                    restartEngine(*s.engine);
                    for (int32_t c = 0; c < outs; ++c)
                        other[c].clear();
                    if (faults != nullptr) {
                        faults->resets.fetch_add(1, std::memory_order_relaxed);
                        if (numbers)
                            faults->runaways.fetch_add(1, std::memory_order_relaxed);
                        faults->lastEffectId.store(s.engineId, std::memory_order_relaxed);
                    }
                }
                if (relaxedLoad(s.metering)) {
                    // The meter follows the first channel only.
                    const float peak = dsp::blockPeak(other[0].samples());
                    if (peak > relaxedLoad(s.heldPeak))
                        relaxedStore(s.heldPeak, peak);
                }
                std::swap(current, other);
            } else {
                if (latencyIsMatched(s.latency)) {
                    const int32_t outs = i == widenAt ? outChannels : channels;
                    delaySlotBypass(s, other, current, channels, outs);
                    std::swap(current, other);
                }
                // The later slots were set up for two channels, so a widening slot that is passed
                // by still has to supply the second one.
                if (i == widenAt)
                    current[1].copyFrom(current[0]);
            }
        }
        // Each swap changes sides: after one, the result already lies in out; after two it is back
        // in scratch and has to be copied.
        if (current != out)
            channel_blocks::copyChannels(out, current, outChannels);
    }

    // Taps at or beyond the last slot take the chain's output (an empty chain
    // hands its input to both).
    for (dsp::SignalBuffer* tap : {tapA, tapB}) {
        // Runs last because out is final only now. A negative index never reaches count, so it
        // takes nothing.
        const int32_t index = tap == tapA ? tapAIndex : tapBIndex;
        if (tap != nullptr && index >= count)
            channel_blocks::copyChannels(tap, out, outChannels);
    }
}

dsp::RackSlot EffectChain::makeSlot(int32_t effectId)
{
    dsp::RackSlot slot;
    slot.engineId = effectId;
    slot.engine = createEngine(effectId);
    if (slot.engine == nullptr)
        return slot;
    // The latency is asked for only after the parameter store exists and the engine has been
    // reset.
    slot.engine->createParamValues();
    slot.engine->reset();
    slot.latency = engineLatency(slot.engine);
    // The mask wraps the position into the ring, which requires a ring length that is a power of
    // two.
    slot.delayPosition = slot.latency & (kBypassRingLength - 1);
    return slot;
}

bool EffectChain::insertSlot(int32_t index, const dsp::RackSlot& slot)
{
    return slots.insertAt(index, slot);
}

bool EffectChain::removeSlot(int32_t index)
{
    return slots.removeAt(index);
}

EffectEngine* EffectChain::replaceEngine(EngineOwner& owner, int32_t effectId, int32_t index,
                                         bool bypassed)
{
    if (index < 0 || index >= slots.size()) {
        logError("EffectChain: no slot %d to replace (the chain has %d)\n", index, slots.size());
        return nullptr;
    }
    dsp::RackSlot slot = makeSlot(effectId);
    const bool found = slot.engine != nullptr;
    if (!found) {
        // Removing the slot would move every later slot away from the place
        // the preset keeps it at; an empty slot keeps them where they are.
        logError("EffectChain: effect id %d has no engine; slot %d becomes empty\n", effectId, index);
        slot = makeSlot(kDummyEffectId);
        if (slot.engine == nullptr)
            return nullptr;  // out of memory: the old engine stays
    }
    // The new engine is given its state and format before it enters the slot.
    slot.engine->setActiveState(bypassed ? 0 : 1);
    slot.engine->setSampleRate(sampleRate, inChannels, inChannels);
    // Handed over instead of deleted here, because a chain sharing this engine may still be
    // playing it.
    owner.deferDelete(slots[index].engine);
    slots[index] = slot;
    // Null does not prove the slot unchanged: it may hold the pass-through by now.
    return found ? slot.engine : nullptr;
}

void EffectChain::setMetering(int32_t index, bool on)
{
    if (index < 0 || index >= slots.size())
        return;
    dsp::RackSlot& s = slots[index];
    // Only the change from off to on clears the peak; switching on again keeps the one being held.
    if (on && !relaxedLoad(s.metering))
        relaxedStore(s.heldPeak, 0.0f);
    relaxedStore(s.metering, on);
}

float EffectChain::readPeakDb(int32_t index)
{
    if (index < 0 || index >= slots.size())
        return kMeterOffDb;
    dsp::RackSlot& s = slots[index];
    if (!relaxedLoad(s.metering))
        return kMeterOffDb;
    // Reading and clearing in one step keeps a peak that arrives between the two from being wiped
    // unread.
    const float peak = relaxedExchange(s.heldPeak, 0.0f);
    // The floor also keeps zero away from the logarithm. A peak of 1 reads 0 dB, 0.5 about -6 dB
    // and 0.0001 -80 dB.
    return peak < channel_blocks::kPeakFloor ? kSilentDb : 20.0f * std::log10(peak);
}

int32_t EffectChain::totalLatency() const
{
    return latencyBefore(slots.size());
}

int32_t EffectChain::latencyBefore(int32_t index) const
{
    int32_t sum = 0;
    // The second test lets an index beyond the count sum all slots; 0 or a negative index gives 0.
    for (int32_t i = 0; i < index && i < slots.size(); ++i)
        sum += relaxedLoad(slots[i].latency);
    return sum;
}

EffectEngine* EffectChain::engineAt(int32_t index) const
{
    if (index < 0 || index >= slots.size())
        return nullptr;
    return slots[index].engine;
}

int32_t EffectChain::indexOf(const EffectEngine* engine) const
{
    for (int32_t i = 0; i < slots.size(); ++i) {
        if (slots[i].engine == engine)
            return i;
    }
    return -1;
}

// The rows are appended, so this chain should be empty beforehand; slots it already had would stay
// in front of the copies.
bool EffectChain::copyStructureFrom(const EffectChain& other)
{
    sampleRate = other.sampleRate;
    inChannels = other.inChannels;
    outChannels = other.outChannels;
    widenAt = other.widenAt;
    slotFade = other.slotFade;
    for (int32_t i = 0; i < other.slots.size(); ++i) {
        // Field by field: the audio thread may be writing the other chain's
        // peaks and rings right now; the copy takes only what the control
        // side owns, and the peak through its atomic access.
        const dsp::RackSlot& from = other.slots[i];
        dsp::RackSlot row;
        row.engine = from.engine;
        row.heldPeak = relaxedLoad(from.heldPeak);
        row.metering = relaxedLoad(from.metering);
        row.engineId = from.engineId;
        row.sideChain = relaxedLoad(from.sideChain);
        row.sideChainLevel = relaxedLoad(from.sideChainLevel);
        row.latency = relaxedLoad(from.latency);
        row.delayPosition = row.latency & (kBypassRingLength - 1);
        if (!slots.insertAt(slots.size(), row)) {
            // The engines still belong to the other chain, so they are let go before this
            // half-filled copy can delete them.
            releaseEngines();
            return false;
        }
    }
    return true;
}

// The rows stay and only their engine pointers become null, so slotCount is unchanged. Calls that
// use the engines, such as setFormat, must not follow.
void EffectChain::releaseEngines()
{
    for (int32_t i = 0; i < slots.size(); ++i)
        slots[i].engine = nullptr;
}
