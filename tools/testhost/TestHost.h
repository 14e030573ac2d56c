// A headless VST2 host for tests and for the command line: loads a plug-in
// library, answers its host callback, switches it on and renders scripted
// blocks with MIDI and transport, counting heap allocations inside every
// processReplacing (and processEvents) call.
//
//   testhost::TestHost host(options);
//   host.load("/usr/lib/vst/Kars-vst.so");     // VSTPluginMain, else main
//   host.start();                              // open, rate, block size, on
//   testhost::RenderPlan plan;  plan.frames = 48000; ...
//   testhost::RenderResult result;
//   host.render(plan, result);                 // result.outputs, result.blocks
//   host.stop();  host.unload();               // off, effClose, unload
//
// Editor mode (needs an X display): openEditor() asks effEditGetRect, makes
// a top-level window of that size and passes its XID to effEditOpen;
// idleEditor() is the host's GUI tick (effEditIdle, every kEditorIdleMs);
// screenshotEditor() writes the window as PNG; closeEditor() sends
// effEditClose. The plug-in's audioMasterSizeWindow resizes the window.
//
// Everything the host callback records during a render goes into storage
// reserved before the first block, so the host itself allocates nothing
// while a plug-in is being counted. The call counters take calls from any
// thread; the lists of calls and events keep only those made on the thread
// that drives the plug-in (the one that loaded it or renders), and only that thread gets
// the transport's time info (its fields as the call's filter asks, as hosts answer): calls from other threads (a plug-in's own
// threads, a test's control threads) are counted, and audioMasterGetTime
// answers them with no time info, as hosts may.
//
// Realtime mode (HostOptions::realtime) paces the blocks by the clock, as an
// audio device would: a block is handed over no earlier than the time its
// frames start, and one that ends after its frames were due counts as late.
#pragma once

#include "platform/vst2/AEffect.h"
#include "tools/testhost/AllocationCounter.h"
#include "tools/testhost/EditorWindow.h"
#include "tools/testsignal/InputSignal.h"
#include "tools/testhost/MidiScript.h"
#include "tools/testhost/Transport.h"
#include "platform/vst2/VstEvents.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testhost {

struct HostOptions
{
    double sampleRate = 44100.0;                   // Hz
    int32_t blockSize = 1024;                      // the largest block announced, frames
    intptr_t version = 2400;                       // answer to audioMasterVersion
    std::string vendor = "Marovia";
    std::string product = "marovia-testhost";
    int32_t vendorVersion = 1;
    // canDo texts answered 1; every other text 0.
    std::vector<std::string> canDo = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                                      "receiveVstMidiEvent", "startStopProcess", "acceptIOChanges",
                                      "sizeWindow"};
    // Answer "supplyIdle" and audioMasterNeedIdle with 1, then call effIdle
    // after every block once the plug-in has asked.
    bool supplyIdle = false;
    // Render offline: the process level answered is kVstProcessLevelOffline
    // (a plug-in may then take its time, for instance to load samples first).
    bool offline = false;
    int32_t maxPluginEvents = 4096;                // events kept of those the plug-in sends
    // The entry to call: empty for VSTPluginMain, else main; or exactly this
    // symbol ("main", "MAIN", "VSTPluginMain").
    std::string entryPoint;
    int32_t maxRecordedCalls = 1024;               // automation, edit and vendor calls kept
    // Leave the library mapped after unloading (RTLD_NODELETE), as hosts that
    // never unload a plug-in do: its process-wide state stays reachable.
    bool keepLoaded = false;
    // Pace the blocks by the clock (see above).
    bool realtime = false;
    // Compensate the plug-in's latency (its initialDelay at the render's
    // start, L frames) as Ardour 7 does: the plug-in is run L frames ahead of
    // the plan's timeline (a preroll of L frames first), its transport answer
    // names the position its output is heard at, the plan's notes reach it L
    // frames before their frame on that timeline, and outputs[t] is what it
    // made for frame t. Block reports, automation and input stay on the
    // plug-in's frames.
    bool compensateLatency = false;
    // What the host measures of the processing calls (effProcessEvents and
    // processReplacing). Both are off unless asked for: the thread's CPU
    // clock and its fault count are system calls, which a host that read
    // them around every block would charge to every block (a block of 64
    // frames pays as much for them as one of 4,096).
    // timeProcessing: RenderResult::processSeconds.
    bool timeProcessing = false;
    // countMajorFaults: RenderResult::processMajorFaults.
    bool countMajorFaults = false;
};

// One event the plug-in sent to the host (audioMasterProcessEvents).
struct PluginEvent
{
    int64_t frame = 0;                             // in the render: block start + deltaFrames
    int32_t block = 0;
    int32_t type = 0;                              // kVstMidiType, kVstSysExType
    int32_t deltaFrames = 0;
    uint8_t midiData[4] = {};
    int32_t sysexBytes = 0;
};

// audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit, audioMasterVendorSpecific.
struct RecordedCall
{
    int32_t opcode = 0;
    int32_t index = 0;
    intptr_t value = 0;
    float opt = 0.0f;
};

struct BlockReport
{
    int64_t start = 0;                             // frames into the render
    int32_t frames = 0;
    AllocationCounts process;                      // inside processReplacing
    AllocationCounts events;                       // inside effProcessEvents
    bool overrun = false;                          // wrote past the block's frames
    bool timeInfo = false;                         // the host had time info for it
    bool late = false;                             // realtime: processed after its frames were due
};

// A host parameter set (setParameter, as a host's automation does) before the
// first block that starts at or after its frame.
struct ParameterChange
{
    int64_t frame = 0;
    int32_t index = 0;
    float value = 0.0f;                            // normalized, 0 to 1
};

// "frame:index=value; ..." in frame order, e.g. "0:0=0.5; 44100:0=1".
bool parseParameterScript(std::string_view text, std::vector<ParameterChange>& changes, std::string& error);

struct RenderPlan
{
    int64_t frames = 0;                            // length of the render
    std::vector<int32_t> blockSizes{512};          // repeated until the render ends
    std::vector<ScheduledEvent> midi;              // in frame order
    std::vector<TransportChange> transport;
    std::vector<ParameterChange> parameters;       // in frame order
    InputSignal input;
};

struct RenderResult
{
    std::vector<std::vector<float>> outputs;       // one per plug-in output, plan.frames long
    std::vector<BlockReport> blocks;
    std::vector<PluginEvent> pluginEvents;
    int64_t droppedPluginEvents = 0;
    // With HostOptions::timeProcessing: the CPU time of the host thread
    // inside effProcessEvents and processing. Each call is timed by the
    // monotonic clock (read without a system call); the sum is scaled by
    // the thread's CPU time over the render's wall time, so that time the
    // thread spent waiting for a processor is not counted.
    double processSeconds = 0.0;
    // With HostOptions::countMajorFaults: major page faults (a page read from
    // disk) of the host thread inside effProcessEvents and processing: the
    // audio thread's rule is none.
    int64_t processMajorFaults = 0;

    AllocationCounts processAllocations(size_t fromBlock = 0) const;
    AllocationCounts eventAllocations(size_t fromBlock = 0) const;
    int32_t overruns() const;
    int32_t lateBlocks() const;
};

class TestHost
{
public:
    explicit TestHost(HostOptions options = {});
    ~TestHost();

    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Loads the library and creates the effect through VSTPluginMain, else main.
    bool load(const std::string& path);
    // Creates the effect through an entry linked into this program (a
    // plug-in built in process); unload then closes it and unloads nothing.
    bool loadEntry(VstPluginMainProc entry);
    // effOpen, effSetSampleRate, effSetBlockSize, effMainsChanged 1, effStartProcess.
    bool start();
    bool render(const RenderPlan& plan, RenderResult& result);
    // effStopProcess, effMainsChanged 0.
    void stop();
    // effClose (the plug-in deletes itself), then the library is unloaded.
    void unload();

    AEffect* effect() const { return effect_; }
    bool loadedThroughLegacyEntry() const { return legacyEntry_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // --- the plug-in's editor ---------------------------------------------------------
    static constexpr int kEditorIdleMs = 20;
    bool openEditor();
    void idleEditor();
    // Idles every kEditorIdleMs for ms milliseconds.
    void runEditor(int ms);
    bool closeEditor();
    bool editorOpen() const { return editorWindow_ && editorWindow_->isOpen(); }
    EditorWindow* editorWindow() const { return editorWindow_.get(); }
    bool screenshotEditor(const std::string& path);

    // A text the plug-in answers (effGetEffectName, effGetParamName, ...), read
    // into a zeroed buffer of 256 bytes.
    std::string queryText(int32_t opcode, int32_t index = 0);

    const HostOptions& options() const { return options_; }
    // Renders from now on offline, or in real time again, as a host that
    // starts or ends an export (freewheeling) does with a plug-in already
    // running.
    void setOffline(bool on) { offline_.store(on, std::memory_order_relaxed); }
    const std::string& error() const { return error_; }

    // What the plug-in asked of the host so far.
    int32_t callCount(int32_t opcode) const;
    const std::vector<RecordedCall>& recordedCalls() const { return recordedCalls_; }
    bool idleRequested() const { return idleRequested_.load(std::memory_order_relaxed); }
    // The time info the host answers at the moment (transport's current block).
    const VstTimeInfo& currentTimeInfo() const { return transport_.info(); }

    // The callback handed to plug-ins.
    static intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt);

private:
    // Calls the entry and takes the effect it answers.
    bool adopt(VstPluginMainProc entry);
    intptr_t answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void recordCall(int32_t opcode, int32_t index, intptr_t value, float opt);
    void recordPluginEvents(const VstEvents* events);
    void prepareBuffers();
    bool fail(const std::string& message);

    HostOptions options_;
    std::string error_;
    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
    bool legacyEntry_ = false;
    bool started_ = false;
    // Set by the driving thread, read by callbacks from any thread.
    std::atomic<bool> processing_{false};         // inside a processing call
    std::atomic<bool> idleRequested_{false};
    std::atomic<bool> offline_{false};            // the process level answered: offline
    std::atomic<bool> ioChanged_{false};
    std::atomic<std::thread::id> driver_{};       // the thread that loaded the plug-in or renders
    bool onDriver() const { return std::this_thread::get_id() == driver_.load(std::memory_order_relaxed); }

    std::array<std::atomic<int32_t>, 128> callCounts_{};
    std::vector<RecordedCall> recordedCalls_;

    Transport transport_;
    const VstTimeInfo* blockTime_ = nullptr;      // the transport's time info for the block
    VstTimeInfo answeredTime_{};                  // what audioMasterGetTime answers: the fields asked for

    std::unique_ptr<EditorWindow> editorWindow_;

    // Render state, reserved before the first block.
    RenderResult* result_ = nullptr;
    int64_t blockStart_ = 0;
    int32_t blockIndex_ = 0;
    std::vector<std::vector<float>> inputBuffers_;
    std::vector<std::vector<float>> outputBuffers_;
    std::vector<float> guard_;      // an output buffer's length of the marker
    int32_t guardFrom_ = 0;         // the output buffers hold the marker from here on
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
};

}  // namespace testhost
