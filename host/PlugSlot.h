// The one hosted plug-in instance of the standalone engine: its effect, the
// output buffers its processReplacing writes (2048 frames each), its MIDI
// channel mask and whether it is between a begin and an end edit.
//
// The buffers are made in attach() and freed in the destructor; the engine
// deletes a slot only after the audio thread has left the block that may use
// it, so process() needs no lock.
#pragma once

#include "foundation/Lock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct AEffect;

class PlugSlot
{
public:
    static constexpr int32_t kMaxFrames = 2048;   // frames per buffer and per call

    PlugSlot() = default;
    ~PlugSlot();
    PlugSlot(const PlugSlot&) = delete;
    PlugSlot& operator=(const PlugSlot&) = delete;

    // Null: false. Otherwise keeps the effect (not owned), lets every channel
    // through and makes the buffers: none for a plug-in without outputs,
    // else max(2, numOutputs), a mono plug-in's second pointer repeating its
    // first buffer. False when a buffer cannot be had.
    bool attach(AEffect* effect);

    // The plug-in's dispatcher (value widened from 32 bits); 0 without an effect.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr, float opt = 0.0f);

    // processReplacing over `frames` (at most kMaxFrames) into the output
    // buffers; a plug-in with inputs reads silence. Audio thread.
    void process(float** inputs, int32_t frames);

    // The slot lock, for callers off the audio thread that need one.
    void lock() { slotLock_.enter(); }
    void unlock() { slotLock_.leave(); }

    AEffect* effect() const { return effect_; }
    int32_t outputBufferCount() const { return outputBufferCount_; }
    float* const* outputBuffers() const { return outputBufferCount_ > 0 ? outputs_.data() : nullptr; }

    // Bit c lets MIDI channel c + 1 through.
    uint16_t channelMask() const { return channelMask_.load(std::memory_order_relaxed); }
    void setChannelMask(uint16_t mask) { channelMask_.store(mask, std::memory_order_relaxed); }

    bool editing() const { return editing_.load(std::memory_order_relaxed); }
    void setEditing(bool on) { editing_.store(on, std::memory_order_relaxed); }

private:
    Lock slotLock_;
    int32_t outputBufferCount_ = 0;
    std::vector<float*> outputs_;
    std::vector<std::unique_ptr<float[]>> buffers_;   // each buffer once
    std::vector<float*> inputs_;                      // silent input buffers
    std::unique_ptr<float[]> silence_;
    AEffect* effect_ = nullptr;
    std::atomic<uint16_t> channelMask_{0xFFFF};
    std::atomic<bool> editing_{false};
};
