#include "effects/chain/Core.h"

#include "effects/core/EffectRack.h"
#include "foundation/Log.h"
#include "effects/chain/Preset.h"
#include "effects/chain/PresetXml.h"
#include "effects/chain/SharedRes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// The cores in creation order. The lock's destructor is trivial; the list
// exists only while cores do, so a library unloaded after its last core
// leaves nothing behind.
std::mutex& coreListLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<Core*>*& coreList()
{
    static std::vector<Core*>* list = nullptr;
    return list;
}

// The rack runs one or two channels; a block with more keeps the rest as it
// came (the chain works in place).
int32_t rackChannels(int32_t count)
{
    return std::clamp(count, 1, 2);
}

}  // namespace

Core::Core(float sampleRate) : InstanceCounter<Core>(this)
{
    {
        // Decided and entered under the registry's lock: a last core leaving
        // on another thread cannot delete the resources in between.
        std::lock_guard guard(registryLock());
        if (registryEmpty())
            SharedRes::initialise();
        enterRegistry();
    }
    // The format before the preset: nothing is built twice.
    setFormat(getInputs(), getOutputs(), sampleRate);
    preset = std::make_unique<Preset>();
    preset->setFormat(getSampleRate(), rackChannels(getInputs()), rackChannels(getOutputs()));
    preset->setTempo(getTempo());
    preset->getRack()->attachAudioThread();
    liveRack_.store(preset->getRack(), std::memory_order_release);
    std::lock_guard guard(coreListLock());
    std::vector<Core*>*& list = coreList();
    if (list == nullptr)
        list = new std::vector<Core*>;
    list->push_back(this);
}

Core::~Core()
{
    {
        std::lock_guard guard(coreListLock());
        std::vector<Core*>*& list = coreList();
        if (list != nullptr) {
            const auto at = std::find(list->begin(), list->end(), this);
            if (at != list->end())
                list->erase(at);
            if (list->empty()) {
                delete list;
                list = nullptr;
            }
        }
    }
    liveRack_.store(nullptr, std::memory_order_release);
    preset.reset();
    // The registry base leaves next and deletes the shared resources when
    // this was the last core.
}

std::vector<Core*> Core::liveCores()
{
    std::lock_guard guard(coreListLock());
    const std::vector<Core*>* list = coreList();
    return list != nullptr ? *list : std::vector<Core*>{};
}

void Core::lastInstanceGone()
{
    SharedRes::deleteInstance();
}

void Core::releaseSharedResourcesIfUnused()
{
    std::lock_guard guard(registryLock());
    if (registryEmpty())
        SharedRes::deleteInstance();
}

// ---------------------------------------------------------------- audio thread

bool Core::process(float* const* channels, int32_t frames, float* const* sidechain, int32_t sidechainCount)
{
    return processWithCounts(channels, getInputs(), getOutputs(), frames, sidechain, sidechainCount);
}

bool Core::processWithCounts(float* const* channels, int32_t inputs, int32_t outputs, int32_t frames,
                             float* const* sidechain, int32_t sidechainCount)
{
    if (channels == nullptr || frames <= 0 || inputs < 1 || outputs < 1)
        return false;
    inputs = std::min(inputs, kMaxChannels);
    outputs = std::min(outputs, kMaxChannels);

    // Entering a block: from here until the second increment a control
    // thread that swapped the rack waits before it frees the old one.
    activity_.fetch_add(1, std::memory_order_seq_cst);
    EffectRack& rack = *liveRack_.load(std::memory_order_seq_cst);
    applyPending(rack);

    const int32_t rackInputs = rack.inputs;
    const int32_t rackOutputs = rack.outputs;
    if (rackChannels(inputs) != rackInputs || rackChannels(outputs) != rackOutputs) {
        // Built by the next command of a control thread.
        wantedFormat_.store(static_cast<uint32_t>(inputs) << 8 | static_cast<uint32_t>(outputs),
                            std::memory_order_relaxed);
    }

    // In place: the rack's inputs and outputs are the host's first channels;
    // a rack input the host lacks repeats its last one, a rack output the
    // host lacks goes to scratch.
    const float* ins[2];
    for (int32_t c = 0; c < rackInputs; ++c)
        ins[c] = channels[std::min(c, inputs - 1)];
    const float* side[2] = {nullptr, nullptr};
    const int32_t sideCount = sidechain != nullptr ? std::clamp(sidechainCount, 0, 2) : 0;
    for (int32_t c = 0; c < sideCount; ++c)
        side[c] = sidechain[c];
    const bool scratchOutput = rackOutputs > outputs;
    const int32_t step = scratchOutput ? kScratchFrames : frames;
    for (int32_t done = 0; done < frames; done += step) {
        const int32_t n = std::min(step, frames - done);
        const float* in[2];
        float* out[2];
        const float* sc[2];
        for (int32_t c = 0; c < rackInputs; ++c)
            in[c] = ins[c] + done;
        for (int32_t c = 0; c < rackOutputs; ++c)
            out[c] = c < outputs ? channels[c] + done : scratch_[c];
        for (int32_t c = 0; c < sideCount; ++c)
            sc[c] = side[c] + done;
        rack.processHost(out, in, n, false, sideCount > 0 ? sc : nullptr, sideCount);
    }
    // A host output the rack lacks repeats the rack's last one.
    for (int32_t c = rackOutputs; c < std::min(outputs, 2); ++c)
        std::memcpy(channels[c], channels[rackOutputs - 1], sizeof(float) * static_cast<size_t>(frames));

    processed_.fetch_add(1, std::memory_order_relaxed);
    activity_.fetch_add(1, std::memory_order_release);
    return true;
}

void Core::applyPending(EffectRack& rack)
{
    // Each flag is read before it is exchanged: a quiet block takes no
    // locked instruction.
    const auto take = [](std::atomic<bool>& flag) {
        return flag.load(std::memory_order_relaxed) && flag.exchange(false, std::memory_order_acquire);
    };
    if (take(resetPending_))
        rack.applyOnAudioThread(RackCommand{.kind = RackCommand::kReset});
    if (take(tempoPending_))
        rack.applyOnAudioThread(RackCommand{.kind = RackCommand::kTempo, .value = getTempo()});
    if (take(positionPending_))
        rack.applyOnAudioThread(RackCommand{.kind = RackCommand::kSongPosition,
                                            .beats = songPosition_.load(std::memory_order_relaxed)});
}

// ---------------------------------------------------------------- any thread

void Core::reset()
{
    resetPending_.store(true, std::memory_order_release);
}

void Core::tempoChanged(float)
{
    tempoPending_.store(true, std::memory_order_release);
}

void Core::setSongPosition(double beats)
{
    positionChanged(beats);
}

void Core::positionChanged(double beats)
{
    songPosition_.store(beats, std::memory_order_relaxed);
    positionPending_.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------- control threads

void Core::play(EffectRack* rack)
{
    liveRack_.exchange(rack, std::memory_order_seq_cst);
    // A block that began before the exchange may still run on the old rack:
    // wait for it to end (one block at most; none while nothing plays).
    const uint64_t inside = activity_.load(std::memory_order_seq_cst);
    if ((inside & 1) == 0)
        return;
    while (activity_.load(std::memory_order_acquire) == inside)
        std::this_thread::yield();
}

void Core::formatChanged(bool, int32_t, bool, int32_t, bool, float)
{
    std::lock_guard command(commandLock);
    if (preset != nullptr)
        rebuildRack();
}

void Core::rebuildRack()
{
    std::unique_ptr<EffectRack> old = preset->rebuildRack(getSampleRate(), rackChannels(getInputs()),
                                                          rackChannels(getOutputs()), getTempo());
    preset->setSongPosition(songPosition_.load(std::memory_order_relaxed));
    preset->getRack()->attachAudioThread();
    play(preset->getRack());
    // Freed here, outside the audio thread, now that it has left it.
    old.reset();
}

void Core::maintain()
{
    const uint32_t wanted = wantedFormat_.exchange(0, std::memory_order_relaxed);
    if (wanted != 0)
        setFormat(static_cast<int32_t>(wanted >> 8), static_cast<int32_t>(wanted & 0xFF), getSampleRate());
}

void Core::afterCommand()
{
    EffectRack& rack = *preset->getRack();
    if (rack.droppedCommands() != 0)
        rebuildRack();
    preset->getRack()->idle();
}

int32_t Core::getLatency()
{
    return withPreset([](Preset& p) { return p.getLatency(); });
}

// ---------------------------------------------------------------- presets

bool Core::installPreset(std::unique_ptr<Preset> next)
{
    if (next == nullptr)
        return false;
    std::lock_guard command(commandLock);
    if (next.get() == preset.get())
    {
        next.release();   // the caller handed back the preset in place
        return true;
    }
    // Prepared aside: nothing plays the new preset's rack yet.
    next->setFormat(getSampleRate(), rackChannels(getInputs()), rackChannels(getOutputs()));
    next->setTempo(getTempo());
    next->setSongPosition(songPosition_.load(std::memory_order_relaxed));
    next->getRack()->attachAudioThread();
    std::unique_ptr<Preset> old = std::move(preset);
    preset = std::move(next);
    play(preset->getRack());
    // The audio thread has left the old rack and every other caller holds
    // the command lock held here: its engines and buffers go now.
    old.reset();
    return true;
}

bool Core::loadPresetFile(const juce::File& file)
{
    std::unique_ptr<Preset> loaded = loadPresetFromFile(file);
    return loaded != nullptr && installPreset(std::move(loaded));
}

bool Core::loadPresetXml(const juce::XmlElement& root)
{
    std::unique_ptr<Preset> loaded = loadPresetFromXml(root, false, juce::File());
    return loaded != nullptr && installPreset(std::move(loaded));
}

bool Core::loadPresetText(const char* text)
{
    if (text == nullptr)
        return false;
    // The bytes come from a host's chunk: they are checked as UTF-8 before
    // anything is decoded, and a refused text leaves the chain in force.
    std::unique_ptr<Preset> loaded = loadPresetFromUtf8(std::string_view(text));
    return loaded != nullptr && installPreset(std::move(loaded));
}

bool Core::savePresetFile(const juce::File& file)
{
    return withPreset([&file](Preset& p) { return savePresetToFile(p, file); });
}
