// The object behind one mixer effect chain: it owns the chain's preset (and
// with it the effect rack), keeps the chain's format and tempo, hands every
// change to the audio thread without ever making it wait, and keeps the
// process's shared effect resources alive while it exists.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "effects/chain/CoreBase.h"
#include "effects/chain/InstanceCounter.h"

namespace juce {
class File;
class XmlElement;
}  // namespace juce
class EffectRack;
class Preset;

// Threads and hand-overs.
// - The audio thread sees only the rack it plays, through one pointer
//   (liveRack_). It takes no lock, never waits and processes every block:
//   parameter and switch changes reach the rack through the rack's command
//   queue; tempo, song position and reset through flags of this core, read at
//   the start of its next block (they may come from the audio thread itself).
// - A new preset, or the preset's rack built anew for a new format, is
//   prepared aside with everything applied, then swapped in with one atomic
//   exchange; the replaced one is freed once the audio thread is no longer
//   inside the block that may still be playing it.
// - `commandLock` serialises the control threads' commands and keeps the
//   preset they look at alive. The audio thread never takes it.
// - A block whose channel counts differ from the rack's is played in the
//   rack's format (a mono input feeds both rack inputs, a missing output
//   goes to scratch, a missing one is copied); the new format is built by
//   the next command from a control thread.
class Core : public qz::legacy::CoreBase, public qz::InstanceCounter<Core>
{
public:
    static constexpr int32_t kMaxChannels = 8;
    // The longest stretch of a host block processed at once while its
    // channel counts differ from the rack's (frames of scratch output).
    static constexpr int32_t kScratchFrames = 1024;

    // Makes the shared effect resources when this is the first core, then a
    // default preset at 2 in, 2 out, the rate (Hz), 120 beats per minute.
    explicit Core(float sampleRate = kDefaultSampleRate);
    ~Core() override;

    // ---- audio thread ----
    // One host block in place: the first inputs of `channels` are the inputs,
    // the first outputs the outputs (the same buffers), then `sidechainCount`
    // side-chain channels. Always processed; false only for a block that
    // cannot be one (no channels, no frames).
    bool process(float* const* channels, int32_t frames, float* const* sidechain, int32_t sidechainCount);
    bool processWithCounts(float* const* channels, int32_t inputs, int32_t outputs, int32_t frames,
                           float* const* sidechain, int32_t sidechainCount);
    // Host blocks processed since construction.
    uint64_t processedBlocks() const { return processed_.load(std::memory_order_relaxed); }

    // ---- any thread (taken over at the next block) ----
    void setSongPosition(double beats);
    void reset();

    // ---- control threads ----
    // Gives the preset the core's format and tempo, swaps its rack in and
    // frees the old preset once the audio thread has left it. Installing
    // the preset that is in place changes nothing. False for none.
    bool installPreset(std::unique_ptr<Preset> preset);
    bool loadPresetFile(const juce::File& file);
    bool loadPresetXml(const juce::XmlElement& root);
    // The preset's XML text as the instrument's state carries it.
    bool loadPresetText(const char* text);
    bool savePresetFile(const juce::File& file);

    // Runs `action` on the preset under the command lock; afterwards a rack
    // that could not take every change is built again, and faults the audio
    // thread met are logged.
    template <class Action>
    auto withPreset(Action&& action) -> decltype(action(std::declval<Preset&>()))
    {
        std::lock_guard command(commandLock);
        maintain();
        struct After
        {
            Core& core;
            ~After() { core.afterCommand(); }
        } after{*this};
        return action(*preset);
    }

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
    // Command lock held: a format the audio thread asked for is built.
    void maintain();
    // Command lock held: a rack that dropped changes is built again from the
    // preset; the engines do their idle work and faults are logged.
    void afterCommand();
    // Builds the preset's rack anew at the core's format and swaps it in.
    void rebuildRack();
    // Makes `rack` the one the audio thread plays and waits until no block
    // can still be inside the one it replaced.
    void play(EffectRack* rack);
    // The audio thread's clock and reset flags, applied to `rack`.
    void applyPending(EffectRack& rack);

    std::unique_ptr<Preset> preset;   // never null; replaced under the command lock
    std::recursive_mutex commandLock;
    std::atomic<EffectRack*> liveRack_{nullptr};
    // Odd while the audio thread is inside a block.
    std::atomic<uint64_t> activity_{0};
    std::atomic<uint64_t> processed_{0};
    std::atomic<bool> resetPending_{false};
    std::atomic<bool> tempoPending_{false};
    std::atomic<bool> positionPending_{false};
    std::atomic<double> songPosition_{0.0};   // beats
    // Counts the audio thread met (inputs << 8 | outputs); 0: none asked.
    std::atomic<uint32_t> wantedFormat_{0};
    float scratch_[2][kScratchFrames] = {};
};
