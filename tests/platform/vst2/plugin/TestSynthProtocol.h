// What the test synth tells its tests: vendor-specific calls (index kTestSynthIndex)
// and the report it fills in.
#pragma once

#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstTimeInfo.h"

#include <atomic>
#include <cstdint>

inline constexpr int32_t kTestSynthIndex = 0x4D767473;        // 'Mvts', also the unique id

// value of the vendor-specific call
inline constexpr intptr_t kTestSynthReport = 0x7265706F;      // 'repo': ptr TestSynthReport*
inline constexpr intptr_t kTestSynthAllocate = 0x616C6C6F;    // 'allo': opt the AllocationMode
inline constexpr intptr_t kTestSynthAskHost = 0x61736B68;     // 'askh': ptr TestSynthReport*, asks the host
inline constexpr intptr_t kTestSynthRamp = 0x72616D70;        // 'ramp': opt 1 puts outputs 0 and 1 on the ramp too
inline constexpr intptr_t kTestSynthEcho = 0x6563686F;        // 'echo': opt 0 stops echoing MIDI to the host
inline constexpr intptr_t kTestSynthOverrun = 0x6F766572;     // 'over': opt n > 0 writes n frames past the block
                                                              // on the last output, 0 stops it
inline constexpr intptr_t kTestSynthCallHost = 0x63616C6C;    // 'call': ptr TestSynthHostCall*, calls the host
inline constexpr intptr_t kTestSynthNames = 0x6E616D65;       // 'name': opt 1 answers the standalone host's
                                                              // 'opnm': output 0 "Kick L", others fill all 64 bytes
inline constexpr intptr_t kTestSynthTrace = 0x74726163;       // 'trac': ptr TestSynthTrace* (null: no more), kept
                                                              // by the library and shared by its instances
inline constexpr intptr_t kTestSynthThrowOnClose = 0x7468726F; // 'thro': opt 1 makes effEditClose throw
inline constexpr intptr_t kTestSynthEditorSize = 0x6564737A;  // 'edsz': ptr int32_t[2], the open editor's new
                                                              // width and height (vst2testsynth_gui)

// The known signal of output k at frame f (frames since the synth was switched
// on): outputs from 2 on always carry it, outputs 0 and 1 in ramp mode. The
// values are exact in float, and so are sums of up to 32 outputs.
inline float testSynthRamp(int32_t output, int64_t frame)
{
    return static_cast<float>(output + 1) / 64.0f + static_cast<float>(frame % 256) / 65536.0f;
}

// The host's calls of the synth's dispatcher in order (but for effEditIdle,
// effProcessEvents and the tests' own requests), with its processReplacing
// calls, in storage the test owns: it outlives the instances it traces.
struct TestSynthTraceEntry
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
    const void* pointer;
    char text[256];      // effVendorSpecific with index 'brwk' and a pointer: the text there
    int64_t blocks;      // processReplacing calls before this one
};

struct TestSynthTrace
{
    static constexpr int32_t kCapacity = 256;
    std::atomic<int32_t> count{0};
    TestSynthTraceEntry entries[kCapacity] = {};
    std::atomic<int64_t> blocks{0};                // processReplacing calls
    std::atomic<int32_t> editClosed{0};            // effEditClose has come
    std::atomic<int64_t> blocksAfterEditClose{0};  // processReplacing calls after it
    int32_t editCloseMilliseconds = 0;             // how long effEditClose takes
};

// Where the synth calls the host from.
enum class HostCallPlace : int32_t
{
    Now = 0,       // inside the 'call' request, on the caller's thread
    Process,       // at the start of the next processReplacing (the audio thread)
    Thread,        // from a thread of its own, joined before the request returns
};

// What the call hands the host as its pointer.
enum class HostCallPointer : int32_t
{
    None = 0,
    Events,        // a VstEvents of the MIDI events below
    Number,        // an int32 holding `number`; the host may write into it
    Text,          // `text`; the host may write into it
    Byte,          // one byte 0xFF; the host may write into it
};

struct TestSynthHostCall
{
    int32_t opcode = 0;
    int32_t index = 0;
    intptr_t value = 0;
    float opt = 0.0f;
    HostCallPlace place = HostCallPlace::Now;
    HostCallPointer pointer = HostCallPointer::None;
    int32_t numEvents = 0;              // Events: up to 16
    uint8_t midi[16][4] = {};
    int32_t deltaFrames[16] = {};
    int32_t number = 0;                 // Number: in and out
    uint8_t byte = 0;                   // Byte: out
    char text[80] = {};                 // Text: in and out
    intptr_t result = 0;                // the host's answer
    int32_t done = 0;                   // 1 once the call was made
};

// What processReplacing does to the heap in each block.
enum class AllocationMode : int32_t
{
    None = 0,
    New,
    Malloc,
    Calloc,
    Realloc,
    PosixMemalign,
    AlignedAlloc,
    Strdup,
    VectorGrowth,
    Free,
};

struct TestSynthReport
{
    int32_t legacyEntry;              // an entry through main or MAIN has happened
    int32_t opens, closes, resumes, suspends, starts, stops;
    float sampleRate;                 // Hz, as set by the host
    int32_t blockSize;                // frames
    int32_t program;
    int32_t processEventsCalls;
    int32_t eventsReceived;           // MIDI and SysEx, all blocks
    int32_t sysexReceived;
    int32_t blocks;
    int32_t timeInfoMissing;          // blocks without time info
    VstTimeInfo lastTime;             // as the layer handed it over
    float lastParameterValue;
    int32_t lastParameterIndex;
    int32_t bypass;
    char lastCanDo[64];
    char programName[32];
    int32_t chunkBytes;               // the last chunk set
    // Filled by kTestSynthAskHost:
    int32_t hostVersion;
    int32_t hostCanDoSupplyIdle;
    int32_t hostProcessLevel;
    int32_t hostVendorVersion;
    int32_t hostNeedIdle;
    char hostVendor[80];
    char hostProduct[80];
    // The last host call made on request ('call'), with its answer.
    TestSynthHostCall lastCall;
    int32_t callsDone;
    int32_t numOutputs;               // as built
    int32_t rampMode;
    int32_t namesOutputs;
    int64_t framesRendered;           // since the synth was switched on
    // The last editor key (effEditKeyDown or effEditKeyUp); the synth uses every key.
    int32_t keyOpcode;
    int32_t keyIndex;
    int32_t keyValue;
    float keyOpt;
    // The MIDI events of the last effProcessEvents call (at most 32).
    int32_t recentCount;
    VstMidiEvent recent[32];
    // The editor (vst2testsynth_gui): opens and closes, and the last control
    // change that reached its listener.
    int32_t editorOpens;
    int32_t editorCloses;
    int32_t editorChanges;
    int32_t editorTag;
    float editorValue;
    char editorText[64];
};
