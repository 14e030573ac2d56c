// What the test synth tells its tests: vendor-specific calls (index kTestSynthIndex)
// and the report it fills in.
#pragma once

#include "VstTimeInfo.h"

#include <cstdint>

inline constexpr int32_t kTestSynthIndex = 0x4D767473;        // 'Mvts', also the unique id

// value of the vendor-specific call
inline constexpr intptr_t kTestSynthReport = 0x7265706F;      // 'repo': ptr TestSynthReport*
inline constexpr intptr_t kTestSynthAllocate = 0x616C6C6F;    // 'allo': opt the AllocationMode
inline constexpr intptr_t kTestSynthAskHost = 0x61736B68;     // 'askh': ptr TestSynthReport*, asks the host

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
};
