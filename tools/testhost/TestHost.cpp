/*
 * Loads a VST2 plug-in into this process, plays the host for it and measures how it behaves.
 * Control runs from load or loadEntry through adopt to start, then to one or more renders, and
 * back through stop and unload. During a render the plug-in calls back into hostCallback, which
 * finds the right TestHost in a process-wide table and lets answer reply from the state of the
 * current block. The render loop sets that state before it calls the plug-in, so the order of its
 * steps matters. The editor can be opened on a loaded plug-in and is closed before the plug-in is.
 */
#include "tools/testhost/TestHost.h"

#include "tools/testsignal/ScriptText.h"

#include "platform/vst2/ERect.h"
#include "foundation/Log.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstStrings.h"
#include "platform/vst2/VstTimeInfo.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstring>
#include <thread>

namespace testhost {

namespace {

// CPU time of the calling thread: what a plug-in's processing costs, without
// the time the thread waited for a processor on a busy machine.
double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Major page faults of the calling thread so far.
int64_t threadMajorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return int64_t(usage.ru_majflt);
}

// What two reads of the monotonic clock in a row add to the interval between
// them (the end of the first read and the start of the second), taken off
// every timed call. The median of a hundred pairs.
double clockReadSeconds()
{
    // The static is measured once, on first use, and reused after that. Render asks for it before
    // it starts its own clocks, so the measuring is not charged to the plug-in.
    static const double cost = [] {
        std::array<double, 101> pairs{};
        for (double& pair : pairs) {
            const auto first = std::chrono::steady_clock::now();
            pair = std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
        }
        // Index 50 of 101 sorted values has fifty on either side, so a few pairs stretched by an
        // interruption do not move the result.
        std::nth_element(pairs.begin(), pairs.begin() + 50, pairs.end());
        return pairs[50];
    }();
    return cost;
}

// Room past each block buffer, filled with a marker, to see a plug-in writing
// beyond the frames it was given.
constexpr int32_t kGuardFrames = 64;
constexpr uint32_t kGuardBits = 0x7FC0DEADu;   // a quiet NaN no plug-in computes

float guardValue()
{
    // The bits are copied, not converted, so the pattern stays exact. A NaN is unequal even to
    // itself, so later checks have to compare memory and not floats.
    float value;
    std::memcpy(&value, &kGuardBits, sizeof(value));
    return value;
}

// Which host a callback belongs to: effects are registered once loaded; calls
// made while an entry point runs (before the effect exists) go to the host
// that is loading on this thread.
struct Registration
{
    // A null effect marks a free slot; registerEffect claims it and unregisterEffect gives it
    // back.
    std::atomic<AEffect*> effect{nullptr};
    std::atomic<TestHost*> host{nullptr};
};
constexpr size_t kMaxHosts = 64;
Registration registrations[kMaxHosts];
// Set only around the entry call in adopt. It is per thread, so two hosts loading on different
// threads do not get each other's callbacks.
thread_local TestHost* loadingHost = nullptr;

TestHost* hostOf(AEffect* effect)
{
    // An effect that is not in the table falls through to the loading host as well, since a
    // plug-in may already pass its new record while its entry is still running. Outside a load the
    // result is null.
    if (effect) {
        for (Registration& r : registrations)
            if (r.effect.load(std::memory_order_acquire) == effect)
                return r.host.load(std::memory_order_acquire);
    }
    return loadingHost;
}

bool registerEffect(AEffect* effect, TestHost* host)
{
    for (Registration& r : registrations) {
        // A failed exchange writes the slot's current effect into expected, so it has to be null
        // again for each slot.
        AEffect* expected = nullptr;
        if (r.effect.compare_exchange_strong(expected, effect, std::memory_order_acq_rel)) {
            r.host.store(host, std::memory_order_release);
            return true;
        }
    }
    // Reached when all 64 slots are taken; adopt then closes the effect and reports the failure.
    return false;
}

void unregisterEffect(AEffect* effect)
{
    for (Registration& r : registrations) {
        if (r.effect.load(std::memory_order_acquire) == effect) {
            // The host goes first: once the effect is null another thread may claim the slot, and
            // a later store would wipe out that thread's host.
            r.host.store(nullptr, std::memory_order_release);
            r.effect.store(nullptr, std::memory_order_release);
        }
    }
}

void copyHostText(void* ptr, const std::string& text, size_t maxLen)
{
    if (ptr)
        vstStrncpy(static_cast<char*>(ptr), text.c_str(), maxLen);
}

}  // namespace

AllocationCounts RenderResult::processAllocations(size_t fromBlock) const
{
    // Starting at a later block leaves out warm-up allocations. A fromBlock at or past the end
    // gives the counts of a default AllocationCounts.
    AllocationCounts total;
    for (size_t i = fromBlock; i < blocks.size(); ++i)
        total += blocks[i].process;
    return total;
}

AllocationCounts RenderResult::eventAllocations(size_t fromBlock) const
{
    AllocationCounts total;
    for (size_t i = fromBlock; i < blocks.size(); ++i)
        total += blocks[i].events;
    return total;
}

int32_t RenderResult::overruns() const
{
    return static_cast<int32_t>(std::count_if(blocks.begin(), blocks.end(), [](const BlockReport& b) { return b.overrun; }));
}

int32_t RenderResult::lateBlocks() const
{
    return static_cast<int32_t>(std::count_if(blocks.begin(), blocks.end(), [](const BlockReport& b) { return b.late; }));
}

TestHost::TestHost(HostOptions options)
    : options_(std::move(options)), offline_(options_.offline)
{
    // The reserved capacity doubles as the limit: recordCall appends only while there is room, so
    // the list does not grow during processing. A negative option counts as zero.
    recordedCalls_.reserve(static_cast<size_t>(std::max(options_.maxRecordedCalls, 0)));
    // Gives blockTime_ a value before the first render, so a time request made while the plug-in
    // loads is answered from this transport state.
    transport_.start(options_.sampleRate, {});
    blockTime_ = transport_.beginBlock(0);
}

TestHost::~TestHost()
{
    unload();
}

bool TestHost::fail(const std::string& message)
{
    error_ = message;
    logError("Test host: %s\n", message.c_str());
    return false;
}

bool TestHost::load(const std::string& path)
{
    // Whatever was loaded before goes first, so a failed load leaves the host empty and not with
    // the old plug-in.
    unload();
    // Written as a negated comparison so that a NaN sample rate is refused too.
    if (!(options_.sampleRate > 0.0) || options_.blockSize < 1)
        return fail("sample rate and block size must be positive");
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a render.
    // RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later. With
    // RTLD_NODELETE its code stays mapped after dlclose.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (options_.keepLoaded ? RTLD_NODELETE : 0));
    if (!library_) {
        const char* reason = dlerror();
        return fail("cannot load '" + path + "': " + (reason ? reason : "unknown reason"));
    }
    // dlsym on a handle searches the library and its dependencies; an entry
    // that does not lie in the library itself (some other "main") is not taken.
    struct link_map* map = nullptr;
    // Both this name and the one dladdr reports come from the dynamic loader, so they can be
    // compared as strings; the path given by the caller might be spelled differently.
    const char* ownName = dlinfo(library_, RTLD_DI_LINKMAP, &map) == 0 && map ? map->l_name : nullptr;
    auto entryInLibrary = [&](const char* name) -> VstPluginMainProc {
        void* symbol = dlsym(library_, name);
        Dl_info where{};
        if (!symbol || !ownName || !dladdr(symbol, &where) || !where.dli_fname
            || std::strcmp(where.dli_fname, ownName) != 0)
            return nullptr;
        return reinterpret_cast<VstPluginMainProc>(symbol);
    };
    VstPluginMainProc entry = nullptr;
    legacyEntry_ = false;
    // A named entry is the only one tried, and any name but VSTPluginMain marks it as legacy.
    // Without a name, VSTPluginMain is tried first and main second.
    if (!options_.entryPoint.empty()) {
        entry = entryInLibrary(options_.entryPoint.c_str());
        legacyEntry_ = options_.entryPoint != "VSTPluginMain";
        if (!entry) {
            unload();
            return fail("'" + path + "' does not export " + options_.entryPoint);
        }
    } else {
        entry = entryInLibrary("VSTPluginMain");
        if (!entry) {
            entry = entryInLibrary("main");
            legacyEntry_ = entry != nullptr;
        }
    }
    if (!entry) {
        unload();
        return fail("'" + path + "' exports neither VSTPluginMain nor main");
    }
    return adopt(entry);
}

bool TestHost::loadEntry(VstPluginMainProc entry)
{
    // No library handle exists on this path, so unload later skips dlclose and the code behind the
    // entry must stay mapped by other means.
    unload();
    if (!(options_.sampleRate > 0.0) || options_.blockSize < 1)
        return fail("sample rate and block size must be positive");
    if (!entry)
        return fail("no entry to call");
    legacyEntry_ = false;
    return adopt(entry);
}

bool TestHost::adopt(VstPluginMainProc entry)
{
    // Remembers the calling thread as the driver; render sets it again, so loading and rendering
    // may happen on different threads.
    driver_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // The entry may ask for the host version or the sample rate before it returns an effect, and
    // those calls can reach this host only through loadingHost.
    loadingHost = this;
    AEffect* effect = entry(&TestHost::hostCallback);
    loadingHost = nullptr;
    if (!effect) {
        unload();
        return fail("the plug-in's entry answered no effect");
    }
    // Without the magic number the record's other fields mean nothing, so it is dropped without a
    // call to effClose.
    if (effect->magic != kEffectMagic || !effect->dispatcher) {
        unload();
        return fail("the plug-in's entry answered a record that is not a VST2 effect");
    }
    if (!registerEffect(effect, this)) {
        // effect_ is not set yet, so unload would not close this effect; it has to be done
        // directly, while the library is still mapped.
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        unload();
        return fail("too many plug-ins loaded at once");
    }
    effect_ = effect;
    return true;
}

intptr_t TestHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // With no effect the answer is 0, so callers such as queryText get an empty text and need no
    // check of their own.
    if (!effect_)
        return 0;
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string TestHost::queryText(int32_t opcode, int32_t index)
{
    char text[256] = {};
    dispatch(opcode, index, 0, text, 0.0f);
    // The last byte is forced to zero so that a plug-in that fills the buffer without a terminator
    // still gives a string that ends.
    text[sizeof(text) - 1] = 0;
    return text;
}

void TestHost::prepareBuffers()
{
    // A block size of 512 gives buffers of 576 frames, the last 64 of which no block hands to the
    // plug-in.
    const size_t capacity = static_cast<size_t>(options_.blockSize) + kGuardFrames;
    const size_t inputs = static_cast<size_t>(std::max(effect_->numInputs, 0));
    const size_t outputs = static_cast<size_t>(std::max(effect_->numOutputs, 0));
    guard_.assign(capacity, guardValue());
    guardFrom_ = static_cast<int32_t>(capacity);   // all zeros: the first block lays the marker
    inputBuffers_.assign(inputs, std::vector<float>(capacity, 0.0f));
    outputBuffers_.assign(outputs, std::vector<float>(capacity, 0.0f));
    inputPointers_.resize(inputs);
    outputPointers_.resize(outputs);
    // The pointers are taken after the buffers have their final size. A later assign may move the
    // storage, so both are rebuilt together here.
    for (size_t i = 0; i < inputs; ++i)
        inputPointers_[i] = inputBuffers_[i].data();
    for (size_t i = 0; i < outputs; ++i)
        outputPointers_[i] = outputBuffers_[i].data();
    ioChanged_ = false;
}

bool TestHost::start()
{
    if (!effect_)
        return fail("no plug-in loaded");
    // The plug-in is opened first, then told the rate and block size while it is still switched
    // off, and only then switched on and started.
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(options_.sampleRate));
    dispatch(effSetBlockSize, 0, options_.blockSize);
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    started_ = true;
    // Comes last because the plug-in may change its channel counts while it handles the calls
    // above; it also clears an I/O change announced by then.
    prepareBuffers();
    return true;
}

void TestHost::stop()
{
    if (!effect_ || !started_)
        return;
    // Undoes start in reverse order. Clearing started_ makes a second stop do nothing and makes
    // render refuse until the next start.
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    started_ = false;
}

void TestHost::unload()
{
    // The editor closes through dispatch, which needs effect_, so this has to come before the
    // effect is let go.
    closeEditor();
    if (effect_) {
        stop();
        AEffect* effect = effect_;
        // Cleared before effClose, so a dispatch made from a callback during closing does nothing.
        // The table entry stays until effClose returns, so callbacks made meanwhile still find
        // this host.
        effect_ = nullptr;
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        unregisterEffect(effect);
    }
    if (library_) {
        // Comes last, because the effect's functions live in this library.
        dlclose(library_);
        library_ = nullptr;
    }
}

bool TestHost::render(const RenderPlan& plan, RenderResult& result)
{
    if (!effect_ || !started_)
        return fail("render needs a started plug-in");
    if (plan.frames < 0)
        return fail("render length is negative");
    // A size of zero is allowed between others, but a list with zeros alone would never advance
    // the loops below. An empty list fails this test too, before its size is used as a divisor.
    const bool anyFrames = std::any_of(plan.blockSizes.begin(), plan.blockSizes.end(), [](int32_t s) { return s > 0; });
    for (int32_t size : plan.blockSizes)
        if (size < 0 || size > options_.blockSize)
            return fail("block of " + std::to_string(size) + " frames exceeds the announced " +
                        std::to_string(options_.blockSize));
    if (!anyFrames)
        return fail("no block size with frames");

    // Everything the loop touches is made now: the events as VstEvent records,
    // one list with room for all of them, and the result's storage.
    std::vector<VstMidiEvent> midiEvents(plan.midi.size());
    std::vector<VstMidiSysexEvent> sysexEvents(plan.midi.size());
    // Event i uses slot i of one of the two record lists and leaves the other one idle. The lists
    // have their full size from the start, so these pointers stay valid.
    std::vector<VstEvent*> eventPointers(plan.midi.size());
    for (size_t i = 0; i < plan.midi.size(); ++i) {
        const std::vector<uint8_t>& bytes = plan.midi[i].bytes;
        if (bytes.empty())
            return fail("empty MIDI event in the plan");
        if (bytes[0] == 0xF0) {
            VstMidiSysexEvent& event = sysexEvents[i];
            event.type = kVstSysExType;
            event.byteSize = sizeof(VstMidiSysexEvent);
            event.dumpBytes = static_cast<int32_t>(bytes.size());
            // The record points into the plan's own bytes without copying them, so the plan must
            // stay unchanged while the render runs.
            event.sysexDump = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes.data()));
            eventPointers[i] = reinterpret_cast<VstEvent*>(&event);
        } else {
            VstMidiEvent& event = midiEvents[i];
            event.type = kVstMidiType;
            event.byteSize = sizeof(VstMidiEvent);
            // Copies at most three bytes, so a longer plan entry that is not system exclusive is
            // cut; parseMidiScript does not produce one.
            for (size_t b = 0; b < bytes.size() && b < 3; ++b)
                event.midiData[b] = static_cast<char>(bytes[b]);
            eventPointers[i] = reinterpret_cast<VstEvent*>(&event);
        }
    }
    // VstEvents header followed by the pointers: numEvents, reserved, events[].
    std::vector<intptr_t> listStorage(2 + std::max<size_t>(plan.midi.size(), 2), 0);
    auto* list = reinterpret_cast<VstEvents*>(listStorage.data());

    // Compensated latency: the plug-in runs that many frames ahead.
    const int64_t lead = options_.compensateLatency ? std::max<int64_t>(effect_->initialDelay, 0) : 0;
    // With 1000 frames wanted and a delay of 100, the plug-in runs for 1100 and the first 100 are
    // not kept.
    const int64_t total = plan.frames + lead;
    int64_t blockCount = 0;
    // Walks the sizes once in advance so that room for every report can be reserved. A total of
    // 1000 in blocks of 256 counts four; the loop below trims the last one to 232.
    for (int64_t done = 0, i = 0; done < total; ++i) {
        int32_t size = plan.blockSizes[static_cast<size_t>(i) % plan.blockSizes.size()];
        done += size;
        ++blockCount;
    }
    // The output storage of the last render is kept: a caller rendering a long
    // piece in chunks would otherwise fault in fresh pages for every chunk.
    // Every frame of it is written by the blocks below.
    std::vector<std::vector<float>> outputs = std::move(result.outputs);
    result = RenderResult();
    outputs.resize(static_cast<size_t>(std::max(effect_->numOutputs, 0)));
    for (std::vector<float>& output : outputs)
        output.resize(static_cast<size_t>(plan.frames));
    result.outputs = std::move(outputs);
    result.blocks.reserve(static_cast<size_t>(blockCount));
    // As with the recorded calls, the capacity is the limit: recordPluginEvents counts what no
    // longer fits instead of growing the list.
    result.pluginEvents.reserve(static_cast<size_t>(std::max(options_.maxPluginEvents, 0)));
    driver_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    transport_.start(options_.sampleRate, plan.transport, int32_t(lead));
    if (ioChanged_)
        prepareBuffers();
    // From here until the end of the loop, events the plug-in sends are stored in the caller's
    // result.
    result_ = &result;

    size_t nextEvent = 0;
    size_t nextParameter = 0;
    int64_t start = 0;
    const bool timed = options_.timeProcessing;
    const double clockCost = timed ? clockReadSeconds() : 0.0;
    const double cpuBegan = timed ? threadCpuSeconds() : 0.0;
    double wallInCalls = 0.0;   // seconds inside the processing calls, by the monotonic clock
    double slept = 0.0;         // seconds the realtime pacing waited
    const auto began = std::chrono::steady_clock::now();
    // Realtime: when the frames from `frame` on are due, seconds after the start.
    const auto dueAt = [&](int64_t frame) {
        // Due times are reckoned from the start of the render, so a late block does not push back
        // the ones after it. At 48000 Hz, frame 24000 is due after half a second.
        return began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(double(frame) / options_.sampleRate));
    };
    for (int64_t block = 0; start < total; ++block) {
        const int32_t size = static_cast<int32_t>(
            std::min<int64_t>(plan.blockSizes[static_cast<size_t>(block) % plan.blockSizes.size()], total - start));
        BlockReport report;
        report.start = start;
        report.frames = size;
        // These three describe the current block to the callbacks, so they must be set before the
        // plug-in is called.
        blockStart_ = start;
        blockIndex_ = static_cast<int32_t>(block);
        blockTime_ = transport_.beginBlock(start);
        report.timeInfo = blockTime_ != nullptr;

        // Automation before the block, on the thread that renders, as hosts do.
        while (nextParameter < plan.parameters.size() && plan.parameters[nextParameter].frame <= start) {
            // A change takes effect at the first block that starts at or after its frame: with
            // blocks of 64, one at frame 100 is applied at 128. The cursor moves on even when the
            // index is out of range, so such a change is passed over.
            const ParameterChange& change = plan.parameters[nextParameter++];
            if (change.index >= 0 && change.index < effect_->numParams)
                effect_->setParameter(effect_, change.index, change.value);
        }
        int32_t count = 0;
        while (nextEvent < plan.midi.size() && plan.midi[nextEvent].frame < start + size) {
            VstEvent* event = eventPointers[nextEvent];
            // An event at frame 300 in a block starting at 256 gets an offset of 44. Event frames
            // are not shifted by the lead: the plug-in's delay and the shift of the stored output
            // cancel out.
            event->deltaFrames = static_cast<int32_t>(plan.midi[nextEvent].frame - start);
            ::eventPointers(list)[count++] = event;
            ++nextEvent;
        }
        if (options_.realtime) {
            // The wait is measured so that it can be taken off the wall time at the end; otherwise
            // pacing would look like time without a processor.
            const auto sleeping = std::chrono::steady_clock::now();
            std::this_thread::sleep_until(dueAt(start));
            if (timed)
                slept += std::chrono::duration<double>(std::chrono::steady_clock::now() - sleeping).count();
        }
        const int32_t inputs = static_cast<int32_t>(inputPointers_.size());
        const int32_t outputs = static_cast<int32_t>(outputPointers_.size());
        plan.input.fill(inputPointers_.data(), inputs, start, size, options_.sampleRate);
        // The marker is put back only where an earlier, longer block wrote.
        if (size < guardFrom_)
            for (auto& buffer : outputBuffers_)
                std::copy(guard_.begin() + size, guard_.begin() + guardFrom_, buffer.begin() + size);
        // From this frame on the buffers hold the marker again. Going from a block of 512 to one
        // of 256 copies frames 256 to 511; going to a longer block needs no copy.
        guardFrom_ = size;

        // Lets audioMasterGetCurrentProcessLevel answer realtime for calls made inside the
        // processing.
        processing_ = true;
        const int64_t faultsBefore = options_.countMajorFaults ? threadMajorFaults() : 0;
        const auto processStart = timed ? std::chrono::steady_clock::now() : began;
        if (count > 0) {
            list->numEvents = count;
            // Counting is switched on just around the plug-in's calls, so the host's own work is
            // not counted. Events and audio get separate counts.
            AllocationCounter::arm();
            effect_->dispatcher(effect_, effProcessEvents, 0, 0, list, 0.0f);
            report.events = AllocationCounter::disarm();
        }
        if ((effect_->flags & effFlagsCanReplacing) && effect_->processReplacing) {
            AllocationCounter::arm();
            effect_->processReplacing(effect_, inputPointers_.data(), outputPointers_.data(), size);
            report.process = AllocationCounter::disarm();
        } else if (effect_->process) {
            // The older process call adds to what is in the buffers, so they have to start at
            // silence; processReplacing overwrites them.
            for (auto& buffer : outputBuffers_)
                std::fill(buffer.begin(), buffer.begin() + size, 0.0f);
            AllocationCounter::arm();
            effect_->process(effect_, inputPointers_.data(), outputPointers_.data(), size);
            report.process = AllocationCounter::disarm();
        }
        // The clock's own cost can exceed the length of a very short call, hence the floor at
        // zero.
        if (timed)
            wallInCalls += std::max(
                0.0, std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count() - clockCost);
        if (options_.countMajorFaults)
            result.processMajorFaults += threadMajorFaults() - faultsBefore;
        processing_ = false;
        // A block is late when it finishes after the next one is due: 480 frames at 48000 Hz leave
        // ten milliseconds.
        report.late = options_.realtime && std::chrono::steady_clock::now() > dueAt(start + size);

        for (int32_t c = 0; c < outputs; ++c) {
            std::vector<float>& buffer = outputBuffers_[static_cast<size_t>(c)];
            // Compared as bits: the marker is a NaN.
            if (std::memcmp(buffer.data() + size, guard_.data() + size, sizeof(float) * (buffer.size() - size)) != 0) {
                report.overrun = true;
                // The marker is repaired, or the next block would report this overrun again.
                std::copy(guard_.begin() + size, guard_.end(), buffer.begin() + size);
            }
            // The frames made before the compensated latency has passed are the preroll's.
            const int64_t skip = std::max<int64_t>(lead - start, 0);
            // With a lead of 100 and blocks of 64, the first block is skipped whole. The second
            // starts at 64, skips 36 and stores its last 28 frames from output position 0.
            // Channels added during the render have no place in the result and are left out.
            if (static_cast<size_t>(c) < result.outputs.size() && skip < size)
                std::copy(buffer.begin() + skip, buffer.begin() + size,
                          result.outputs[static_cast<size_t>(c)].begin() + (start + skip - lead));
        }
        result.blocks.push_back(report);
        transport_.endBlock(size);
        start += size;
        // The request flag is not cleared here, so after one request effIdle follows each block.
        if (options_.supplyIdle && idleRequested_)
            dispatch(effIdle);
        if (ioChanged_)
            prepareBuffers();   // between blocks, as a host does after audioMasterIOChanged
    }
    if (timed) {
        // The calls' share of the render's wall time, charged with the CPU
        // time the thread had over the render.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() - slept;
        const double cpu = threadCpuSeconds() - cpuBegan;
        // If the calls took 0.8 seconds of a 2 second render and the thread had a processor for 1
        // second, 0.4 is charged. The cap at 1 keeps clock differences from raising the figure
        // above the measured time.
        result.processSeconds = wall > 0.0 ? wallInCalls * std::min(1.0, cpu / wall) : 0.0;
    }
    // The result belongs to the caller and may be gone later, so events sent outside a render must
    // not reach it.
    result_ = nullptr;
    return true;
}

bool TestHost::openEditor()
{
    if (!effect_)
        return fail("no plug-in loaded");
    if (!(effect_->flags & effFlagsHasEditor))
        return fail("the plug-in has no editor");
    if (editorOpen())
        return true;
    // The plug-in answers with a pointer to a rectangle of its own, which is read at once and not
    // kept.
    ERect* rect = nullptr;
    if (!dispatch(effEditGetRect, 0, 0, &rect) || !rect)
        return fail("the plug-in answered no editor rectangle");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    // Held locally until it has opened, so a failure here leaves no half-made window in
    // editorWindow_.
    auto window = std::make_unique<EditorWindow>();
    std::string error;
    if (!window->open(width, height, options_.product, error))
        return fail(error);
    // Stored before effEditOpen, because the plug-in may ask for another size while it opens, and
    // that answer goes through editorWindow_.
    editorWindow_ = std::move(window);
    if (!dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(editorWindow_->xid())))) {
        editorWindow_.reset();
        return fail("the plug-in did not open its editor");
    }
    return true;
}

void TestHost::idleEditor()
{
    if (!editorOpen())
        return;
    editorWindow_->pump();
    dispatch(effEditIdle);
}

void TestHost::runEditor(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The body comes before the test, so even 0 milliseconds gives one idle call. The last pause
    // may run past the requested time.
    do {
        idleEditor();
        std::this_thread::sleep_for(std::chrono::milliseconds(kEditorIdleMs));
    } while (std::chrono::steady_clock::now() < until);
}

bool TestHost::closeEditor()
{
    if (!editorWindow_)
        return false;
    // The plug-in takes its view down while the parent window still exists; the window goes after
    // that.
    dispatch(effEditClose);
    editorWindow_.reset();
    return true;
}

bool TestHost::screenshotEditor(const std::string& path)
{
    if (!editorOpen())
        return fail("no editor open");
    std::string error;
    if (!editorWindow_->screenshot(path, error))
        return fail(error);
    return true;
}

int32_t TestHost::callCount(int32_t opcode) const
{
    // An opcode outside the table was not counted by answer either, so it reads as zero.
    if (opcode < 0 || opcode >= static_cast<int32_t>(callCounts_.size()))
        return 0;
    return callCounts_[static_cast<size_t>(opcode)].load(std::memory_order_relaxed);
}

void TestHost::recordCall(int32_t opcode, int32_t index, intptr_t value, float opt)
{
    // The list has no lock, so calls refused by onDriver() are left out. They still show up in
    // callCount, whose counters are atomic.
    if (!onDriver())
        return;
    if (recordedCalls_.size() < recordedCalls_.capacity())
        recordedCalls_.push_back(RecordedCall{opcode, index, value, opt});
}

void TestHost::recordPluginEvents(const VstEvents* events)
{
    if (!onDriver() || !events || !result_)
        return;
    VstEvent* const* list = eventPointers(events);
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (!event)
            continue;
        if (result_->pluginEvents.size() >= result_->pluginEvents.capacity()) {
            ++result_->droppedPluginEvents;
            continue;
        }
        PluginEvent recorded;
        recorded.block = blockIndex_;
        recorded.type = event->type;
        recorded.deltaFrames = event->deltaFrames;
        // Counts from the start of the run, preroll included: offset 20 in a block starting at 512
        // gives 532, and a compensated lead is not subtracted.
        recorded.frame = blockStart_ + event->deltaFrames;
        // The records differ by type, so the cast follows the type field. For system exclusive
        // just the length is kept, not the plug-in's data.
        if (event->type == kVstMidiType)
            std::memcpy(recorded.midiData, reinterpret_cast<const VstMidiEvent*>(event)->midiData, 4);
        else if (event->type == kVstSysExType)
            recorded.sysexBytes = reinterpret_cast<const VstMidiSysexEvent*>(event)->dumpBytes;
        result_->pluginEvents.push_back(recorded);
    }
}

intptr_t TestHost::hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    TestHost* host = hostOf(effect);
    // A call that belongs to no host still gets a version, 2400 for VST 2.4, since plug-ins
    // commonly ask for it first and may refuse to load on 0.
    if (!host)
        return opcode == audioMasterVersion ? 2400 : 0;
    return host->answer(effect, opcode, index, value, ptr, opt);
}

intptr_t TestHost::answer(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Counted before the switch and on whichever thread calls, so opcodes that are answered with 0
    // are counted too.
    if (opcode >= 0 && opcode < static_cast<int32_t>(callCounts_.size()))
        callCounts_[static_cast<size_t>(opcode)].fetch_add(1, std::memory_order_relaxed);

    switch (opcode) {
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterVendorSpecific:
        recordCall(opcode, index, value, opt);
        return opcode == audioMasterVendorSpecific ? 0 : 1;
    case audioMasterVersion:
        return options_.version;
    case audioMasterWantMidi:
        return 1;
    case audioMasterGetTime: {
        if (!onDriver() || blockTime_ == nullptr)
            return 0;
        // As hosts do, only the fields the filter asks for; the transport's
        // state, the sample position and rate always.
        answeredTime_ = *blockTime_;
        constexpr intptr_t kFiltered = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid
                                       | kVstCyclePosValid | kVstTimeSigValid | kVstSmpteValid | kVstClockValid;
        // Clears the optional flags that were not requested. If value holds just kVstTempoValid,
        // the tempo flag stays as the transport set it, the other seven are dropped, and flags
        // outside the mask are untouched.
        answeredTime_.flags &= int32_t(~(kFiltered & ~value));
        return reinterpret_cast<intptr_t>(&answeredTime_);
    }
    case audioMasterProcessEvents:
        recordPluginEvents(static_cast<const VstEvents*>(ptr));
        return 1;
    case audioMasterIOChanged:
        // The change is only noted here, because the plug-in may be in the middle of a block that
        // uses the current buffers.
        ioChanged_ = true;
        return 1;
    case audioMasterNeedIdle:
        idleRequested_ = true;
        return options_.supplyIdle ? 1 : 0;
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(options_.sampleRate);
    case audioMasterGetBlockSize:
        return options_.blockSize;
    case audioMasterGetCurrentProcessLevel:
        // Offline wins over the processing state, so an offline host gives the same answer inside
        // and outside a block.
        if (offline_.load(std::memory_order_relaxed))
            return kVstProcessLevelOffline;
        return processing_ ? kVstProcessLevelRealtime : kVstProcessLevelUser;
    case audioMasterGetVendorString:
        copyHostText(ptr, options_.vendor, kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetProductString:
        copyHostText(ptr, options_.product, kVstMaxProductStrLen);
        return 1;
    case audioMasterGetVendorVersion:
        return options_.vendorVersion;
    case audioMasterCanDo: {
        if (!ptr)
            return 0;
        const char* text = static_cast<const char*>(ptr);
        // The length is bounded so that a text without a terminator is not read on and on.
        // Comparing lengths first makes the match exact, not a prefix match.
        const size_t length = strnlen(text, 256);
        if (options_.supplyIdle && length == 10 && std::memcmp(text, "supplyIdle", 10) == 0)
            return 1;
        for (const std::string& known : options_.canDo)
            if (known.size() == length && std::memcmp(known.data(), text, length) == 0)
                return 1;
        return 0;
    }
    case audioMasterUpdateDisplay:
        return 1;
    case audioMasterSizeWindow:
        // index: width, value: height (pixels).
        return editorOpen() && editorWindow_->resize(index, static_cast<int>(value)) ? 1 : 0;
    default:
        return 0;
    }
}

bool parseParameterScript(std::string_view text, std::vector<ParameterChange>& changes, std::string& error)
{
    std::vector<ParameterChange> parsed;
    for (std::string_view item : splitText(text, ';')) {
        item = trimText(item);
        // Empty items are passed over, so a trailing semicolon is accepted.
        if (item.empty())
            continue;
        const size_t colon = item.find(':');
        const size_t equals = item.find('=');
        ParameterChange change;
        int64_t index = 0;
        double value = 0.0;
        // For "100:3=0.5" the colon is at 3 and the equals sign at 5, which gives frame 100, index
        // 3 and value 0.5. The test that the equals sign follows the colon must come before the
        // substr calls, since the unsigned length between them would wrap.
        if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon
            || !parseInteger(trimText(item.substr(0, colon)), change.frame) || change.frame < 0
            || !parseInteger(trimText(item.substr(colon + 1, equals - colon - 1)), index) || index < 0
            || index > INT32_MAX || !parseNumber(trimText(item.substr(equals + 1)), value)) {
            error = "parameters: '" + std::string(item) + "' is not frame:index=value";
            return false;
        }
        change.index = int32_t(index);
        change.value = float(value);
        // Render applies changes with one forward cursor, so the order is required here and not
        // repaired by sorting. Equal frames are fine and keep their order.
        if (!parsed.empty() && change.frame < parsed.back().frame) {
            error = "parameters: changes must come in frame order";
            return false;
        }
        parsed.push_back(change);
    }
    // The caller's list changes only once the whole script has been accepted.
    changes = std::move(parsed);
    return true;
}

}  // namespace testhost
