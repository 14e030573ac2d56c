#include "Core.h"

#include "Log.h"
#include "Preset.h"
#include "PresetXml.h"
#include "SharedRes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

Core::Core() : InstanceCounter<Core>(this)
{
    {
        // Decided and entered under the registry's lock: a last core leaving
        // on another thread cannot delete the resources in between.
        std::lock_guard guard(registryLock());
        if (registryEmpty())
            SharedRes::initialise();
        enterRegistry();
    }
    preset = std::make_unique<Preset>();
    preset->setFormat(getSampleRate(), getInputs(), getOutputs());
    preset->setTempo(getTempo());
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

// ---------------------------------------------------------------- the audio lock

namespace {

inline void cpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace

Core::ControlHold::ControlHold(Core& core) : core_(core)
{
    // The audio thread goes first: a control thread that finds it waiting
    // lets it have the lock at the next release.
    while (core_.audioWaiting.load(std::memory_order_acquire))
        std::this_thread::yield();
    core_.lock.lock();
}

Core::ControlHold::~ControlHold()
{
    core_.lock.unlock();
}

bool Core::enterForAudio()
{
    if (lock.try_lock())
        return true;
    audioWaiting.store(true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + kAudioWaitLimit;
    bool entered = false;
    while (!(entered = lock.try_lock()) && std::chrono::steady_clock::now() < deadline)
        cpuPause();
    audioWaiting.store(false, std::memory_order_release);
    if (!entered)
        skipped.fetch_add(1, std::memory_order_relaxed);
    return entered;
}

// ---------------------------------------------------------------- audio thread

bool Core::process(float* const* channels, int32_t frames, float* const* sidechain, int32_t sidechainCount)
{
    if (!enterForAudio())
        return false;
    std::unique_lock audio(lock, std::adopt_lock);
    applyPendingClock();
    // In place: inputs and outputs are the same first channels.
    const float* ins[kMaxChannels];
    float* outs[kMaxChannels];
    const int32_t inputs = std::min(getInputs(), kMaxChannels);
    const int32_t outputs = std::min(getOutputs(), kMaxChannels);
    for (int32_t c = 0; c < inputs; ++c)
        ins[c] = channels[c];
    for (int32_t c = 0; c < outputs; ++c)
        outs[c] = channels[c];
    const float* side[kMaxChannels];
    const int32_t sideCount = sidechain != nullptr ? std::clamp(sidechainCount, 0, kMaxChannels) : 0;
    for (int32_t c = 0; c < sideCount; ++c)
        side[c] = sidechain[c];
    preset->process(outs, ins, frames, sideCount > 0 ? side : nullptr, sideCount);
    return true;
}

bool Core::processWithCounts(float* const* channels, int32_t inputs, int32_t outputs, int32_t frames,
                             float* const* sidechain, int32_t sidechainCount)
{
    if (!enterForAudio())
        return false;
    std::unique_lock audio(lock, std::adopt_lock);
    if (inputs != getInputs() || outputs != getOutputs())
        setFormat(inputs, outputs, getSampleRate());
    return process(channels, frames, sidechain, sidechainCount);
}

void Core::applyPendingClock()
{
    if (tempoPending.exchange(false, std::memory_order_acquire))
        preset->setTempo(getTempo());
    if (positionPending.exchange(false, std::memory_order_acquire))
        preset->setSongPosition(songPosition.load(std::memory_order_relaxed));
}

// ---------------------------------------------------------------- format and clock

void Core::formatChanged(bool, int32_t newInputs, bool, int32_t newOutputs, bool, float newSampleRate)
{
    // From a control thread, or from the audio thread inside a block (the
    // lock is re-entrant and the audio thread is not waiting then).
    ControlHold hold(*this);
    preset->setFormat(newSampleRate, rackChannels(newInputs), rackChannels(newOutputs));
}

void Core::tempoChanged(float)
{
    std::unique_lock audio(lock, std::try_to_lock);
    if (!audio.owns_lock())
    {
        tempoPending.store(true, std::memory_order_release);
        return;
    }
    tempoPending.store(false, std::memory_order_relaxed);
    // The stored tempo, not the argument: of two callers racing, the rack
    // ends with the value the core keeps.
    preset->setTempo(getTempo());
}

void Core::setSongPosition(double beats)
{
    positionChanged(beats);
}

void Core::positionChanged(double beats)
{
    songPosition.store(beats, std::memory_order_relaxed);
    std::unique_lock audio(lock, std::try_to_lock);
    if (!audio.owns_lock())
    {
        positionPending.store(true, std::memory_order_release);
        return;
    }
    positionPending.store(false, std::memory_order_relaxed);
    preset->setSongPosition(beats);
}

int32_t Core::getLatency()
{
    std::lock_guard command(commandLock);
    return preset->getLatency();
}

void Core::reset()
{
    withPreset(true, [](Preset& p) { p.resetRack(); });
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
    // The format is given outside the audio lock (engines may allocate);
    // should the audio thread change it meanwhile, the swap gives it again.
    float rate = getSampleRate();
    int32_t inputs = getInputs();
    int32_t outputs = getOutputs();
    next->setFormat(rate, rackChannels(inputs), rackChannels(outputs));
    next->setTempo(getTempo());
    std::unique_ptr<Preset> old;
    {
        ControlHold hold(*this);
        if (rate != getSampleRate() || inputs != getInputs() || outputs != getOutputs())
            next->setFormat(getSampleRate(), rackChannels(getInputs()), rackChannels(getOutputs()));
        next->setTempo(getTempo());
        if (positionPending.exchange(false, std::memory_order_relaxed))
            next->setSongPosition(songPosition.load(std::memory_order_relaxed));
        tempoPending.store(false, std::memory_order_relaxed);
        old = std::move(preset);
        preset = std::move(next);
    }
    // The audio thread reaches the preset only under the audio lock, and
    // every other caller under the command lock held here: nobody sees the
    // old one any more. Its engines and buffers are freed outside the audio lock.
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
    std::lock_guard command(commandLock);
    return savePresetToFile(*preset, file);
}
