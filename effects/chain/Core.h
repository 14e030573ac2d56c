// The object behind one mixer effect chain: it owns the chain's preset (and
// with it the effect rack), keeps the chain's format and tempo, serialises
// processing against preset replacement and keeps the process's shared effect
// resources alive while it exists.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "CoreBase.h"
#include "InstanceCounter.h"

namespace juce {
class File;
class XmlElement;
}  // namespace juce
class Preset;

// Threads and locks.
// - `lock` (the audio lock) guards the preset pointer and keeps everything
//   that runs engine code (a parameter set, reset, format, tuner switch) apart
//   from the processing of a block. Control threads hold it for one such
//   operation (a few microseconds: a value set, a pointer swap) and step
//   aside while the audio thread asks for it. The audio thread never sleeps
//   on it: it tries, and when a control thread is inside, it raises its flag
//   and spins for at most kAudioWaitLimit; past that the block passes
//   unprocessed and is counted.
// - `commandLock` serialises the control threads' commands and keeps the
//   preset they look at alive: the old preset of a replacement is deleted
//   under it, after the audio lock has been let go. The audio thread never
//   takes it.
// - Tempo and song position may come from the audio thread (between blocks)
//   or from control threads: they take the audio lock only by trying and are
//   otherwise handed to the next processed block.
class Core : public qz::legacy::CoreBase, public qz::InstanceCounter<Core>
{
public:
    static constexpr int32_t kMaxChannels = 8;
    // The longest the audio thread spins for a control thread to leave.
    static constexpr std::chrono::microseconds kAudioWaitLimit{300};

    // Makes the shared effect resources when this is the first core, then a
    // default preset at 2 in, 2 out, 44100 Hz, 120 beats per minute.
    Core();
    ~Core() override;

    // ---- audio thread ----
    // One host block in place: the first getInputs() pointers of `channels`
    // are the inputs, the first getOutputs() the outputs (the same buffers),
    // then `sidechainCount` side-chain channels. False when a control thread
    // held the audio lock: the block then passes unchanged.
    bool process(float* const* channels, int32_t frames, float* const* sidechain, int32_t sidechainCount);
    // As process, after adapting the core's format to the block's counts (at
    // the current rate) when they differ from it.
    bool processWithCounts(float* const* channels, int32_t inputs, int32_t outputs, int32_t frames,
                           float* const* sidechain, int32_t sidechainCount);
    // Blocks that passed unprocessed because the audio lock was held.
    uint64_t skippedBlocks() const { return skipped.load(std::memory_order_relaxed); }

    // ---- any thread ----
    void setSongPosition(double beats);

    // ---- control threads ----
    // Gives the preset the core's format and tempo, swaps it in under the
    // audio lock and deletes the old preset after the lock is released.
    // Installing the preset that is in place changes nothing. True.
    bool installPreset(std::unique_ptr<Preset> preset);
    bool loadPresetFile(const juce::File& file);
    bool loadPresetXml(const juce::XmlElement& root);
    // The preset's XML text as the instrument's state carries it.
    bool loadPresetText(const char* text);
    bool savePresetFile(const juce::File& file);

    // Runs `action` on the preset under the command lock; with `exclusive`
    // also under the audio lock (anything that reaches engines).
    template <class Action>
    decltype(auto) withPreset(bool exclusive, Action&& action)
    {
        std::lock_guard command(commandLock);
        if (!exclusive)
            return action(*preset);
        ControlHold hold(*this);
        applyPendingClock();
        return action(*preset);
    }

    void reset();

    // ---- CoreBase ----
    void formatChanged(bool inputsChanged, int32_t newInputs, bool outputsChanged, int32_t newOutputs,
                       bool rateChanged, float newSampleRate) override;
    void tempoChanged(float beatsPerMinute) override;
    void positionChanged(double beats) override;
    int32_t getLatency() override;

    // The cores of the process in creation order.
    static std::vector<Core*> liveCores();
    // Deletes the shared effect resources when no core is left.
    static void releaseSharedResourcesIfUnused();
    // The registry's last core went: the shared resources go with it.
    static void lastInstanceGone();

private:
    // The audio lock for a control thread: waits while the audio thread asks for it.
    class ControlHold
    {
    public:
        explicit ControlHold(Core& core);
        ~ControlHold();
        ControlHold(const ControlHold&) = delete;
        ControlHold& operator=(const ControlHold&) = delete;

    private:
        Core& core_;
    };
    // The audio lock for the audio thread: true when it was had within the limit.
    bool enterForAudio();
    // With the audio lock held: tempo and position that arrived while it was taken.
    void applyPendingClock();

    std::unique_ptr<Preset> preset;   // never null; replaced under both locks
    std::recursive_mutex lock;        // the audio lock (re-entrant for the format change inside a block)
    std::mutex commandLock;
    std::atomic<bool> audioWaiting{false};   // the audio thread spins for the lock
    std::atomic<bool> tempoPending{false};
    std::atomic<bool> positionPending{false};
    std::atomic<double> songPosition{0.0};   // beats
    std::atomic<uint64_t> skipped{0};
};
