// The changes that control threads hand to the audio thread of a playing
// effect rack: engine parameters and switches, the rack's own parameters,
// reset, tempo and the tuner, read at the start of each block.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/SpscRing.h"

class EffectEngine;

struct RackCommand
{
    enum Kind : uint8_t {
        kEngineValue,       // engine->setParameter(index, value, 0)
        kEngineNormalized,  // engine->setParameterNormalized(index, value, 0)
        kEngineActive,      // engine->setActiveState(int(value))
        kEngineMono,        // engine->setMono(int(value))
        kEngineData,        // engine->setData(index, data, count)
        kGlobal,            // the rack's global parameter `index`: value, position
        kOutMono,           // the output's mono switch: value
        kInputMode,         // both channels from input 1, or from the last: value
        kTunerOn,           // value: 1 on, 0 off
        kReset,
        kTempo,             // value, beats per minute
        kSongPosition,      // beats
    };

    Kind kind = kReset;
    int32_t index = 0;
    float value = 0.0f;
    float position = 0.0f;
    double beats = 0.0;
    EffectEngine* engine = nullptr;
    const void* data = nullptr;  // kEngineData: the rack keeps the bytes until the command is taken
    int32_t count = 0;
};

// One consumer, the audio thread, which never waits: it takes what has
// arrived and leaves the rest for its next block. Producers (control
// threads) take turns on a mutex that the audio thread never touches, so
// the ring (SpscRing) sees one producer at a time. It holds kCapacity
// commands; a full ring refuses further ones, and the
// caller decides what then happens (the rack rebuilds from its owner's
// state instead of blocking).
class RackCommandQueue
{
public:
    static constexpr uint32_t kCapacity = 1024;

    RackCommandQueue() = default;
    RackCommandQueue(const RackCommandQueue&) = delete;
    RackCommandQueue& operator=(const RackCommandQueue&) = delete;

    // Control threads. False when the ring is full.
    bool push(const RackCommand& command);

    // Audio thread: hands every command that has arrived to `apply`, oldest
    // first, and answers how many.
    template <class Apply>
    uint32_t drain(Apply&& apply)
    {
        const uint32_t arrived = ring_.size();
        RackCommand command;
        for (uint32_t n = 0; n < arrived && ring_.pop(command); ++n)
            apply(command);
        taken_.store(taken_.load(std::memory_order_relaxed) + arrived, std::memory_order_release);
        return arrived;
    }

    // Commands pushed and commands taken since construction: a command
    // pushed as number n has been applied once taken() exceeds n.
    uint64_t pushed() const { return pushed_.load(std::memory_order_acquire); }
    uint64_t taken() const { return taken_.load(std::memory_order_acquire); }

private:
    SpscRing<RackCommand, kCapacity> ring_;
    // The ring's own counters wrap at 32 bits; these count on.
    std::atomic<uint64_t> pushed_{0};  // written by producers under producers_
    std::atomic<uint64_t> taken_{0};   // written by the audio thread
    std::mutex producers_;
};
