// A tiny synth on our VST2 layer. For every note-on it writes the velocity
// (/127) as one sample into output 0 at the note's frame; output 1 holds the
// sounding note's number (/128) from its note-on to its note-off; outputs from
// 2 on (and on request 0 and 1) carry a known ramp. It echoes every MIDI event
// back to the host with the same delta frames, reads the time info each block,
// can be told to allocate inside processReplacing and, on request, calls the
// host with any opcode from the request, its processing or a thread of its own.
// TESTSYNTH_OUTPUTS (1, 2 or 32) sets its outputs. TESTSYNTH_MAIN_ONLY
// leaves out the entry "VSTPluginMain" (only the legacy entries remain);
// TESTSYNTH_NO_INSTANCE makes every entry answer null; TESTSYNTH_EDITOR
// gives it an editor.
#include "platform/vst2/AudioEffectX.h"
#include "tests/platform/vst2/plugin/TestSynthProtocol.h"
#ifdef TESTSYNTH_EDITOR
#include "tests/platform/vst2/plugin/TestSynthEditor.h"
#endif
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstStrings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef TESTSYNTH_OUTPUTS
// Two outputs carry just the impulses and the held note. With 1 there is no held note, and with 32
// the ramps fill outputs 2 to 31.
#define TESTSYNTH_OUTPUTS 2
#endif

namespace {

// Set by the legacy entry and not cleared again, so every synth created later in the same loaded
// library reports it too, whichever entry made it.
int32_t legacyEntered = 0;
// The log belongs to whoever sent the request and must stay valid as long as it is set here.
// Atomic, because the processing call reads it as well as the dispatcher.
std::atomic<TestSynthTrace*> trace{nullptr};

// The host's calls worth tracing: not the idle and event traffic, not the tests' requests.
void traceCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Pairs with the release store in vendorSpecific, so whatever was written to the log before it
    // was handed over is visible here.
    TestSynthTrace* log = trace.load(std::memory_order_acquire);
    if (log == nullptr || opcode == effEditIdle || opcode == effProcessEvents
        || (opcode == effVendorSpecific && index == kTestSynthIndex))
        return;
    // Reserves a slot of its own for each call, also when two threads arrive together. The count
    // runs on past the capacity, so a reader must limit it before using it as a number of entries.
    const int32_t at = log->count.fetch_add(1);
    if (at >= TestSynthTrace::kCapacity)
        return;
    TestSynthTraceEntry& entry = log->entries[at];
    entry.opcode = opcode;
    entry.index = index;
    entry.value = value;
    entry.opt = opt;
    entry.pointer = ptr;
    // The number of blocks processed so far places this call between them.
    entry.blocks = log->blocks.load();
    // For these requests the pointer is taken as a text, except with "opnm", where it is a buffer
    // that the synth has yet to fill. The copy is cut to the field and ends with a terminator.
    if (opcode == effVendorSpecific && index == vstFourCC("brwk") && ptr != nullptr
        && value != vstFourCC("opnm"))
        std::snprintf(entry.text, sizeof(entry.text), "%s", static_cast<const char*>(ptr));
}

// One line per host call into the journal file, when the environment names one.
void journalCall(int32_t opcode, int32_t index, intptr_t value, float opt)
{
    // Looked up at the first call and kept, so a later change of the variable has no effect in
    // this process.
    static const char* path = std::getenv("MAROVIA_TESTSYNTH_JOURNAL");
    if (path == nullptr || path[0] == '\0' || opcode == effProcessEvents)
        return;
    char line[128];
    // Opcode 5, index 1, value 2 and 0.5 give "plug: 5 1 2 0.5". Even the longest numbers stay
    // well below the buffer, so the length can be used for the write as it is.
    const int length = std::snprintf(line, sizeof(line), "plug: %d %d %lld %g\n", int(opcode), int(index),
                                     static_cast<long long>(value), double(opt));
    // Opened and closed for each line, so what was noted is in the file even if the process dies
    // right after. Append mode puts each line at the current end, also when several processes
    // share the journal.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line, static_cast<size_t>(length));
    ::close(fd);
}

// Reads the environment anew at each call, unlike the journal's path. A variable that is not set
// matches nothing, not even an empty value.
bool environmentSays(const char* name, const char* value)
{
    const char* set = std::getenv(name);
    return set != nullptr && std::strcmp(set, value) == 0;
}

constexpr int32_t kNumPrograms = 2;
constexpr int32_t kNumParams = 2;
constexpr int32_t kNumOutputs = TESTSYNTH_OUTPUTS;
// Events beyond this number in one block are still counted in the report but are neither played
// nor echoed.
constexpr int kMaxBlockEvents = 256;
// Also the capacity reserved for each list of allocations, so a push below this limit does not
// allocate.
constexpr int kMaxLeaks = 4096;

// The host's calls come in through dispatcher. processEvents gathers MIDI events, and the next
// processReplacing plays, echoes and clears them. Nearly everything is noted in report_, which a
// test fetches through vendorSpecific, the channel that also switches the misbehaviours on and
// off.
class TestSynth : public AudioEffectX
{
public:
    explicit TestSynth(audioMasterCallback host)
        : AudioEffectX(host, kNumPrograms, kNumParams)
    {
        setNumInputs(0);
        setNumOutputs(kNumOutputs);
        report_.numOutputs = kNumOutputs;
        isSynth();
        canProcessReplacing();
        programsAreChunks();
        setUniqueID(kTestSynthIndex);
        // Copied at construction, so an instance keeps its value even if a legacy entry is called
        // later.
        report_.legacyEntry = legacyEntered;
        vstStrncpy(report_.programName, "Init", sizeof(report_.programName) - 1);
        // The list's pointers are set once to fixed storage inside this object, so sending an echo
        // needs no allocation. For the same reason the object must not be copied or moved.
        for (int i = 0; i < kMaxBlockEvents; ++i)
            echo_.events[i] = reinterpret_cast<VstEvent*>(&echoStore_[i]);
        // The command-line tests choose a misbehaviour this way.
        if (const char* mode = std::getenv("MAROVIA_TESTSYNTH_ALLOCATE"))
            mode_ = static_cast<AllocationMode>(std::atoi(mode));
#ifdef TESTSYNTH_EDITOR
        setEditor(new TestSynthEditor(this, report_));
#endif
        // Space for the bookkeeping is taken now, so that while processing only the heap use asked
        // for takes place.
        leaks_.reserve(kMaxLeaks);
        newed_.reserve(kMaxLeaks);
        vectors_.reserve(kMaxLeaks);
        freeable_.reserve(kMaxLeaks);
    }

    ~TestSynth() override
    {
        // Each list goes back through the function that matches its allocation: free for the
        // malloc family, array delete for new[], plain delete for the vectors.
        for (void* p : leaks_)
            std::free(p);
        for (void* p : freeable_)
            std::free(p);
        for (char* p : newed_)
            delete[] p;
        for (std::vector<int>* v : vectors_)
            delete v;
    }

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override
    {
        // Logged before anything else, so calls that are refused, answered early or end in an
        // exception appear as well.
        journalCall(opcode, index, value, opt);
        traceCall(opcode, index, value, ptr, opt);
        if (opcode == effEditOpen && environmentSays("MAROVIA_TESTSYNTH_BEGIN_EDIT", "1")) {
            // The editor has to be open before the edit is begun, and the host still gets the
            // answer of the opening.
            const intptr_t opened = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
            beginEdit(0);
            return opened;
        }
        if (opcode == effEditClose) {
            if (TestSynthTrace* log = trace.load(std::memory_order_acquire)) {
                // Marked before the sleep, so blocks processed while the close is still waiting
                // are counted as coming after it.
                log->editClosed.store(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(log->editCloseMilliseconds));
            }
            // Thrown before the base dispatcher sees the close. The switch stays on, so each
            // further close throws too until a request turns it off.
            if (throwOnClose_)
                throw std::runtime_error("the test synth's editor refuses to close");
        }
        if (opcode == effEditKeyDown || opcode == effEditKeyUp) {
            // Noted before the answer is chosen, so a refused key is reported too.
            report_.keyOpcode = opcode;
            report_.keyIndex = index;
            report_.keyValue = static_cast<int32_t>(value);
            report_.keyOpt = opt;
            if (environmentSays("MAROVIA_TESTSYNTH_KEYS", "refuse"))
                return 0;
            // Only key presses that were accepted count; the count shows up in the chunk.
            if (opcode == effEditKeyDown)
                ++keyDowns_;
            // The standalone program's tests: a key asks the program to quit, as the instrument's menu does.
            if (opcode == effEditKeyDown && environmentSays("MAROVIA_TESTSYNTH_KEYS", "exit"))
                callHost(audioMasterVendorSpecific, vstFourCC("brwk"), vstFourCC("exit"), nullptr, 0.0f);
            // Key opcodes end here and do not go on to the base dispatcher.
            return 1;
        }
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }

    void open() override { ++report_.opens; }
    void close() override { ++report_.closes; }
    void resume() override
    {
        ++report_.resumes;
        // The ramps are computed from this count, so they begin at frame 0 again after each
        // resume.
        report_.framesRendered = 0;
        AudioEffectX::resume();
    }
    void suspend() override { ++report_.suspends; }
    int32_t startProcess() override { return ++report_.starts, 1; }
    int32_t stopProcess() override { return ++report_.stops, 1; }
    void setSampleRate(float rate) override
    {
        AudioEffectX::setSampleRate(rate);
        report_.sampleRate = rate;
    }
    void setBlockSize(int32_t size) override
    {
        AudioEffectX::setBlockSize(size);
        report_.blockSize = size;
    }

    void setProgram(int32_t program) override
    {
        AudioEffectX::setProgram(program);
        report_.program = program;
    }
    void setProgramName(const char* name) override
    {
        vstStrncpy(report_.programName, name, sizeof(report_.programName) - 1);
    }
    void getProgramName(char* name) override { std::strcpy(name, report_.programName); }
    bool getProgramNameIndexed(int32_t, int32_t index, char* text) override
    {
        // The two valid numbers are 0 and 1; for others the text is left untouched.
        if (index < 0 || index >= kNumPrograms)
            return false;
        std::strcpy(text, index == 0 ? "Init" : "A program name longer than twenty-four");
        return true;
    }

    void setParameter(int32_t index, float value) override
    {
        report_.lastParameterIndex = index;
        report_.lastParameterValue = value;
        // The index is used without a check, so callers must keep it at 0 or 1. The value is
        // stored unchanged, which lets tests see what arrived.
        parameters_[index] = value;
    }
    float getParameter(int32_t index) override { return parameters_[index]; }
    void getParameterName(int32_t index, char* text) override
    {
        std::strcpy(text, index == 0 ? "Gain" : "Parameter with a long name");
    }
    void getParameterLabel(int32_t index, char* text) override { std::strcpy(text, index == 0 ? "dB" : "units"); }
    void getParameterDisplay(int32_t index, char* text) override
    {
        // May write up to 64 bytes, so the caller's buffer must be that large; 0.5 gives "0.500".
        std::snprintf(text, 64, "%.3f", static_cast<double>(parameters_[index]));
    }
    bool string2parameter(int32_t index, char* text) override
    {
        // Text without a number counts as 0. A null text leaves the value alone, yet the answer is
        // still true.
        if (text)
            parameters_[index] = static_cast<float>(std::atof(text));
        return true;
    }

    int32_t getChunk(void** data, bool) override
    {
        // Every key the editor took changes the state (a project's unsaved change).
        chunk_ = state_;
        // After two accepted keys the chunk reads "test synth state 2", 19 bytes with the
        // terminator. It lives in a member, so the pointer given out holds until the next
        // getChunk.
        if (keyDowns_ > 0)
            chunk_ += " " + std::to_string(keyDowns_);
        *data = chunk_.data();
        return static_cast<int32_t>(chunk_.size() + 1);
    }
    int32_t setChunk(void* data, int32_t byteSize, bool) override
    {
        // Minus one marks a null pointer, which differs from a chunk of 0 bytes.
        report_.chunkBytes = data ? byteSize : -1;
        // A state it was given is its state from then on (up to its terminator).
        if (data != nullptr && byteSize > 0) {
            const char* text = static_cast<const char*>(data);
            // The search for the terminator stops at the given size, so data without one is read
            // no further than its end.
            state_.assign(text, strnlen(text, size_t(byteSize)));
            // The given text already holds any earlier count, so counting starts anew: "test synth
            // state 2" and one more key give "test synth state 2 1".
            keyDowns_ = 0;
        }
        return 1;
    }

    bool getOutputProperties(int32_t index, VstPinProperties* properties) override
    {
        // Both labels fill their whole field, leaving no room for a terminator.
        char label[128];
        // The text has 70 characters for a one-digit number, so the 64 bytes copied from it are
        // all letters and no terminator slips in.
        std::snprintf(label, sizeof(label), "Test synth output %d with a label longer than the sixty-four characters",
                      index + 1);
        std::memcpy(properties->label, label, sizeof(properties->label));
        std::memcpy(properties->shortLabel, "TS123456", sizeof(properties->shortLabel));
        // Outputs 0, 2 and so on carry the stereo flag as the first of a pair; the odd ones do
        // not.
        properties->flags = kVstPinIsActive | (index % 2 == 0 ? kVstPinIsStereo : 0);
        properties->arrangementType = kSpeakerArrStereo;
        return true;
    }
    bool getEffectName(char* name) override
    {
        // All 55 characters and the terminator are written, so the caller must pass a larger
        // buffer than the interface's limit asks for.
        std::strcpy(name, "Marovia Test Synth, a name beyond thirty-two characters");
        return true;
    }
    bool getVendorString(char* text) override
    {
        std::strcpy(text, "Marovia");
        return true;
    }
    bool getProductString(char* text) override
    {
        std::strcpy(text, "Marovia Test Synth product string that runs on beyond the sixty-four characters");
        return true;
    }
    int32_t getVendorVersion() override { return 1234; }
    int32_t canDo(const char* text) override
    {
        // Noted before the comparison, so texts the synth does not know are reported too.
        vstStrncpy(report_.lastCanDo, text, sizeof(report_.lastCanDo) - 1);
        static const char* const yes[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
                                          "sendVstEvents", "sendVstMidiEvent"};
        for (const char* known : yes)
            if (std::strcmp(text, known) == 0)
                return 1;
        return -1;
    }
    bool setBypass(bool onOff) override
    {
        report_.bypass = onOff;
        return true;
    }
    int32_t getMidiKeyName(int32_t, MidiKeyName* keyName) override
    {
        // The key number is read from the struct, so the caller must fill it in first: 60 gives
        // "Key 60".
        std::snprintf(keyName->keyName, sizeof(keyName->keyName), "Key %d", keyName->thisKeyNumber);
        return 1;
    }
    int32_t getNumMidiInputChannels() override { return 16; }
    int32_t getNumMidiOutputChannels() override { return 1; }

    // The value picks the request, and opt or ptr carries its argument. The answer is 1 for a
    // request that was handled and 0 for others, including one that lacks its pointer.
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override
    {
        // Stands before the index check because this question comes under another index. While
        // names are switched off it falls through to that check and gets 0.
        if (index == vstFourCC("brwk") && value == vstFourCC("opnm") && ptr && report_.namesOutputs) {
            // A name that leaves no room for its terminator, but for output 0.
            if (static_cast<int32_t>(opt) == 0)
                std::strcpy(static_cast<char*>(ptr), "Kick L");
            else
                std::memset(ptr, 'N', 64);
            return 1;
        }
        if (index != kTestSynthIndex)
            return 0;
        if (value == kTestSynthTrace) {
            // The release store publishes the log's contents together with the pointer; a null
            // pointer ends the tracing.
            trace.store(static_cast<TestSynthTrace*>(ptr), std::memory_order_release);
            return 1;
        }
        if (value == kTestSynthThrowOnClose) {
            throwOnClose_ = opt != 0.0f;
            return 1;
        }
        if (value == kTestSynthNames) {
            report_.namesOutputs = opt != 0.0f;
            return 1;
        }
#ifdef TESTSYNTH_EDITOR
        if (value == kTestSynthEditorSize && ptr) {
            const auto* size = static_cast<const int32_t*>(ptr);
            // The constructor installs this editor type in this build, which is what the cast
            // relies on. The pointer must lead to two numbers.
            return static_cast<TestSynthEditor*>(getEditor())->resize(size[0], size[1]) ? 1 : 0;
        }
#endif
        if (value == kTestSynthReport && ptr) {
            // Copies the whole struct, so the buffer must have room for a complete report.
            std::memcpy(ptr, &report_, sizeof(report_));
            return 1;
        }
        if (value == kTestSynthAllocate) {
            mode_ = static_cast<AllocationMode>(static_cast<int32_t>(opt));
            // Lays in a stock for the Free mode, which gives back one piece per block. Every such
            // request adds up to 64 pieces, whatever the mode, until 4096 are held.
            for (int i = 0; i < 64 && static_cast<int>(freeable_.size()) < kMaxLeaks; ++i)
                freeable_.push_back(std::malloc(16));
            return 1;
        }
        if (value == kTestSynthRamp) {
            report_.rampMode = opt != 0.0f;
            return 1;
        }
        if (value == kTestSynthEcho) {
            echoOn_ = opt != 0.0f;
            return 1;
        }
        if (value == kTestSynthOverrun) {
            // A negative count becomes 0, which switches the stray writes off.
            overrunFrames_ = std::max(0, static_cast<int32_t>(opt));
            return 1;
        }
        if (value == kTestSynthCallHost && ptr) {
            auto* call = static_cast<TestSynthHostCall*>(ptr);
            switch (call->place) {
            case HostCallPlace::Now:
                makeCall(*call);
                break;
            case HostCallPlace::Process:
                // The request is copied before the flag is released, so the processing call finds
                // it complete. The answer goes into report_.lastCall and not into the caller's
                // struct. There is one place, so a request must have been processed before the
                // next is sent.
                pendingCall_ = *call;
                callPending_.store(true, std::memory_order_release);
                break;
            case HostCallPlace::Thread: {
                std::thread caller([this, call] { makeCall(*call); });
                // Joined before returning, so the caller's struct is still valid during the call
                // and holds the result afterwards.
                caller.join();
                break;
            }
            }
            return 1;
        }
        if (value == kTestSynthAskHost && ptr) {
            // The host is asked anew at each such request; a plain report shows the answers of the
            // last one.
            report_.hostVersion = getMasterVersion();
            report_.hostCanDoSupplyIdle = canHostDo("supplyIdle");
            report_.hostProcessLevel = getCurrentProcessLevel();
            report_.hostVendorVersion = getHostVendorVersion();
            report_.hostNeedIdle = needIdle();
            getHostVendorString(report_.hostVendor);
            getHostProductString(report_.hostProduct);
            std::memcpy(ptr, &report_, sizeof(report_));
            return 1;
        }
        return 0;
    }

    int32_t processEvents(VstEvents* events) override
    {
        ++report_.processEventsCalls;
        // The recent list covers the latest call only, up to 32 MIDI events, while the other
        // counters keep running.
        report_.recentCount = 0;
        for (int32_t i = 0; i < events->numEvents; ++i) {
            const VstEvent* event = eventPointers(events)[i];
            ++report_.eventsReceived;
            // The type is checked first, because only then does the event have the size of the
            // larger MIDI struct. Copied, since the list belongs to the host.
            if (event->type == kVstMidiType && report_.recentCount < 32)
                std::memcpy(&report_.recent[report_.recentCount++], event, sizeof(VstMidiEvent));
            if (event->type == kVstSysExType)
                ++report_.sysexReceived;
            // Adds to what is already waiting, so several calls before one block are all played in
            // it.
            if (event->type == kVstMidiType && pending_ < kMaxBlockEvents)
                std::memcpy(&blockEvents_[pending_++], event, sizeof(VstMidiEvent));
        }
        return 1;
    }

    // The order inside matters: counters, time info, the heap use and host call asked for, then
    // the sound, the ramps, any stray writes and last the echo, for which the gathered events must
    // still be there.
    void processReplacing(float**, float** outputs, int32_t frames) override
    {
        ++report_.blocks;
        if (TestSynthTrace* log = trace.load(std::memory_order_acquire)) {
            log->blocks.fetch_add(1);
            if (log->editClosed.load() != 0)
                log->blocksAfterEditClose.fetch_add(1);
        }
        // All bits set asks for every kind of time info. Without an answer the last one is kept
        // and the miss is counted.
        if (const VstTimeInfo* time = getTimeInfo(~0))
            report_.lastTime = *time;
        else
            ++report_.timeInfoMissing;
        misbehave();
        if (callPending_.load(std::memory_order_acquire)) {
            makeCall(pendingCall_);
            // Cleared only after the call, since pendingCall_ is in use until then.
            callPending_.store(false, std::memory_order_release);
        }

        float* impulses = outputs[0];
        float* held = kNumOutputs > 1 ? outputs[1] : nullptr;
        int next = 0;
        for (int32_t i = 0; i < frames; ++i) {
            // Set to zero first, because play adds to it and the buffer may hold anything.
            impulses[i] = 0.0f;
            // Takes events in the order they came, so they should have rising deltas: one for
            // frame 10 that follows one for frame 50 plays at frame 50 too.
            while (next < pending_ && clampedDelta(blockEvents_[next], frames) <= i)
                play(blockEvents_[next++], impulses[i]);
            // Written after this frame's events, so a note is held from its own frame on and gone
            // from the frame of its note-off.
            if (held)
                held[i] = heldNote_ < 0 ? 0.0f : static_cast<float>(heldNote_) / 128.0f;
        }
        // Ramp mode starts at output 0 and so overwrites the notes. The running frame count
        // carries the ramp on across blocks, and it may be raised only after this loop.
        for (int32_t k = report_.rampMode ? 0 : 2; k < kNumOutputs; ++k)
            for (int32_t i = 0; i < frames; ++i)
                outputs[k][i] = testSynthRamp(k, report_.framesRendered + i);
        report_.framesRendered += frames;
        // With 3 and a block of 100 this writes frames 100, 101 and 102, so the host's buffer must
        // have room behind the block.
        for (int32_t i = 0; i < overrunFrames_; ++i)
            outputs[kNumOutputs - 1][frames + i] = 0.0f;
        // With the echo off the events are dropped here, the echo list stays empty and nothing is
        // sent.
        if (!echoOn_)
            pending_ = 0;
        echo_.numEvents = 0;
        for (int i = 0; i < pending_; ++i) {
            // Copied into the storage that the list's pointers lead to, which leaves the input
            // array free for new events.
            echoStore_[i] = blockEvents_[i];
            echo_.numEvents = i + 1;
        }
        // Cleared before the send, so events the host might deliver during that call wait for the
        // next block and are not lost.
        pending_ = 0;
        if (echo_.numEvents > 0)
            sendVstEventsToHost(echo_.list());
    }

private:
    // Calls the host as the request says and keeps the answer.
    void makeCall(TestSynthHostCall& call)
    {
        // These arrays live only until this function returns, so the host has to copy what it
        // wants to keep.
        VstMidiEvent events[16] = {};
        VstEventsArray<16> list;
        void* ptr = nullptr;
        switch (call.pointer) {
        case HostCallPointer::None:
            break;
        case HostCallPointer::Events:
            // At most 16 events fit; a higher count in the request is cut to that.
            for (int32_t i = 0; i < call.numEvents && i < 16; ++i) {
                events[i].type = kVstMidiType;
                events[i].byteSize = sizeof(VstMidiEvent);
                events[i].deltaFrames = call.deltaFrames[i];
                std::memcpy(events[i].midiData, call.midi[i], 4);
                list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
                list.numEvents = i + 1;
            }
            ptr = list.list();
            break;
        case HostCallPointer::Number:
            ptr = &call.number;
            break;
        case HostCallPointer::Text:
            ptr = call.text;
            break;
        case HostCallPointer::Byte:
            // Starts from a known value, so a change made by the host can be seen in the request.
            call.byte = 0xFF;
            ptr = &call.byte;
            break;
        }
        call.result = callHost(call.opcode, call.index, call.value, ptr, call.opt);
        call.done = 1;
        // Copied after the result and the done mark are set, so the report holds the finished
        // call. This is where a test finds the answer of a call made while processing.
        report_.lastCall = call;
        ++report_.callsDone;
    }

    static int32_t clampedDelta(const VstMidiEvent& event, int32_t frames)
    {
        // In a block of 100, a delta of -5 becomes 0 and one of 100 becomes 99, so an event
        // outside the block is still played inside it.
        return event.deltaFrames < 0 ? 0 : (event.deltaFrames >= frames ? frames - 1 : event.deltaFrames);
    }

    void play(const VstMidiEvent& event, float& impulse)
    {
        // Made unsigned and stripped of the channel: 93 hex counts as 90 hex.
        const int status = static_cast<uint8_t>(event.midiData[0]) & 0xF0;
        const int note = event.midiData[1] & 0x7F;
        const int velocity = event.midiData[2] & 0x7F;
        if (status == 0x90 && velocity > 0) {
            impulse += static_cast<float>(velocity) / 127.0f;
            // One note is held at a time. A new one replaces the old, which does not come back on
            // release.
            heldNote_ = note;
        } else if ((status == 0x80 || status == 0x90) && note == heldNote_) {
            // Reached also by a note-on with velocity 0. A note-off for a note that was replaced
            // meanwhile is ignored, so the newer one sounds on.
            heldNote_ = -1;
        }
    }

    // Heap use the tests ask for; what is allocated stays reachable so that
    // the compiler cannot drop it.
    void misbehave()
    {
        // Modes that leave the switch by break put their memory here, and the end of the function
        // files it for the destructor to free; the others return on their own.
        void* p = nullptr;
        switch (mode_) {
        case AllocationMode::None:
            return;
        case AllocationMode::New:
            if (static_cast<int>(newed_.size()) < kMaxLeaks)
                newed_.push_back(new char[32]);
            return;
        case AllocationMode::Malloc:
            p = std::malloc(32);
            break;
        case AllocationMode::Calloc:
            p = std::calloc(4, 8);
            break;
        case AllocationMode::Realloc:
            // With a null pointer realloc allocates like malloc.
            p = std::realloc(nullptr, 32);
            break;
        case AllocationMode::PosixMemalign:
            if (posix_memalign(&p, 64, 32) != 0)
                p = nullptr;
            break;
        case AllocationMode::AlignedAlloc:
            p = std::aligned_alloc(64, 64);
            break;
        case AllocationMode::Strdup:
            p = strdup("a text copied on the audio thread");
            break;
        case AllocationMode::VectorGrowth: {
            auto* grown = new (std::nothrow) std::vector<int>();
            // The first element makes the empty vector allocate its storage, besides the
            // allocation of the vector object itself.
            if (grown)
                grown->push_back(1);
            if (grown && static_cast<int>(vectors_.size()) < kMaxLeaks)
                vectors_.push_back(grown);   // reserved: no allocation here
            return;
        }
        case AllocationMode::Free:
            // Gives back one prepared piece per block and does nothing once the stock is used up.
            if (!freeable_.empty()) {
                std::free(freeable_.back());
                freeable_.pop_back();
            }
            return;
        }
        if (p && static_cast<int>(leaks_.size()) < kMaxLeaks)
            leaks_.push_back(p);
    }

    TestSynthReport report_{};
    float parameters_[kNumParams] = {1.0f, 0.0f};
    std::string chunk_;
    std::string state_ = "test synth state";
    int32_t keyDowns_ = 0;
    AllocationMode mode_ = AllocationMode::None;
    std::vector<void*> leaks_;
    std::vector<void*> freeable_;
    std::vector<char*> newed_;
    std::vector<std::vector<int>*> vectors_;
    VstMidiEvent blockEvents_[kMaxBlockEvents] = {};
    int pending_ = 0;
    // Minus one means no note, as 0 is a valid note number.
    int heldNote_ = -1;
    bool echoOn_ = true;
    int32_t overrunFrames_ = 0;   // written past the block on the last output
    bool throwOnClose_ = false;
    TestSynthHostCall pendingCall_;
    std::atomic<bool> callPending_{false};
    VstMidiEvent echoStore_[kMaxBlockEvents] = {};
    VstEventsArray<kMaxBlockEvents> echo_;
};

AEffect* createTestSynth(audioMasterCallback host)
{
#ifdef TESTSYNTH_NO_INSTANCE
    // The version is asked for even in this build, so the host sees the usual first call and then
    // gets null.
    if (host)
        host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
    return nullptr;
#endif
    // A version of 0 counts as no usable host, and no synth is created.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // Failed memory for the object becomes a null answer and not an exception that would cross the
    // C entry.
    AudioEffect* effect = new (std::nothrow) TestSynth(host);
    return effect ? effect->getAeffect() : nullptr;
}

}  // namespace

// A program that builds several synths in names each one's entry.
#ifndef TESTSYNTH_ENTRY
#define TESTSYNTH_ENTRY VSTPluginMain
#endif

#ifndef TESTSYNTH_MAIN_ONLY
extern "C" VST_EXPORT AEffect* TESTSYNTH_ENTRY(audioMasterCallback host)
{
    return createTestSynth(host);
}
#endif

// The legacy entry: one function exported as both "main" and "MAIN" (left
// out where the synth is built into a program, which has a main of its own).
#ifndef TESTSYNTH_NO_LEGACY_ENTRY
extern "C" VST_EXPORT AEffect* legacyMain(audioMasterCallback host) asm("main");
// The asm labels set the exported names, since C++ does not let a library function simply be
// called main. The alias gives both names one address, which the test compares, and needs its
// target defined in this same source.
extern "C" VST_EXPORT AEffect* legacyMAIN(audioMasterCallback host) asm("MAIN") __attribute__((alias("main")));

AEffect* legacyMain(audioMasterCallback host)
{
    // Set before the synth is created, because its constructor reads the mark. It stays set even
    // if the host is then refused.
    legacyEntered = 1;
    return createTestSynth(host);
}
#endif
