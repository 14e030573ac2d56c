// One insert slot of a mixer channel: at most one effect processor made by an
// effect provider from a numeric type, with the slot's settings, and the
// slot's block of the channel text.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ConfigFileReader.h"
#include "mixer/EffectDSP.h"
#include "foundation/HandOverPtr.h"

class EffectDSP;
class EffectDSPProvider;
class EffectHost;
class OutChannel;
class TargetVector;
class TextStream;

class EffectBag : public virtual ConfigFileReader
{
public:
    EffectBag();
    ~EffectBag() override;
    EffectBag(const EffectBag&) = delete;
    EffectBag& operator=(const EffectBag&) = delete;

    // Makes an effect of the type (0: the slot empties) and hands it to the
    // audio thread, which takes it between blocks; the old effect is deleted
    // once the audio thread has left it. The provider is the slot's, else the
    // host's, else the process default; a created effect is reset at once; a
    // type nothing can make leaves the slot empty (type 0).
    void setEffect(int type);
    EffectDSP* getEffect() const { return effect.get(); }
    // Audio thread: the effect to process in this block (taken between blocks).
    EffectDSP* effectInForce() { return effect.take(); }
    // How many effects (or empty slots) any slot of the process has published
    // so far, raised after each: an audio thread that finds the count it saw
    // last knows that no slot has a new effect for it to take since.
    static uint32_t publications() { return publications_.load(std::memory_order_acquire); }
    // "reset": every parameter set again to the value the processor knew.
    void reapplyParameters();

    // The slot's block of the channel text (see the .cpp for the keys).
    int readEntry(ReaderContext& ctx) override;
    // The slot's entries: the type, the preset name, then, with an effect,
    // "active" and writeState.
    void write(TextStream& out) const;
    // The effect's own state: its chunk, program and saved parameters, and
    // "linked".
    void writeState(TextStream& out) const;

    // The channel allocated blocks of frames.
    void setBlockSize(int frames);
    // The sidechain name becomes a channel (found by name; an old "Bus n"
    // names bus pair n); the name is cleared either way.
    void resolveSidechain(TargetVector& targets);
    // The latency the effect adds when it is processed (samples), else 0.
    int latency() const;
    // The provider a new effect would come from.
    EffectDSPProvider* effectiveProvider() const;

    EffectDSPProvider* provider = nullptr;   // not owned; null: the host's
    const EffectHost* host = nullptr;        // not owned
    int key = 0;                             // (slot << 16) | channel index
    int blockSize = 0;                       // frames
    int inputLatency = 0;                    // samples, in force
    int stagedInputLatency = 0;              // samples, for the next order
    // The control threads' view is the newest effect; the audio thread's is
    // effectInForce().
    HandOverPtr<EffectDSP> effect;
    int effectType = 0;   // 0 = empty
    uint8_t active = 1;
    uint8_t stereo = 0;
    std::string presetName;
    OutChannel* sidechain = nullptr;
    std::string sidechainName;
    uint8_t linked = 0;

private:
    static inline std::atomic<uint32_t> publications_ {0};
};
