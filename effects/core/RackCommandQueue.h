// The changes that control threads hand to the audio thread of a playing
// effect rack: engine parameters and switches, the rack's own parameters,
// reset, tempo and the tuner, read at the start of each block.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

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
// threads) take turns on a mutex that the audio thread never touches. The
// ring holds kCapacity commands; a full ring refuses further ones, and the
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
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        const uint64_t head = head_.load(std::memory_order_acquire);
        for (uint64_t at = tail; at < head; ++at)
            apply(ring_[at % kCapacity]);
        tail_.store(head, std::memory_order_release);
        return static_cast<uint32_t>(head - tail);
    }

    // Commands pushed and commands taken since construction: a command
    // pushed as number n has been applied once taken() exceeds n.
    uint64_t pushed() const { return head_.load(std::memory_order_acquire); }
    uint64_t taken() const { return tail_.load(std::memory_order_acquire); }

private:
    std::array<RackCommand, kCapacity> ring_{};
    std::atomic<uint64_t> head_{0};  // next free place (producers)
    std::atomic<uint64_t> tail_{0};  // next command to take (audio thread)
    std::mutex producers_;
};
