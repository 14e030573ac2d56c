// The VST2 effect record that a host and a plug-in share, its callbacks and flags
// (C layout of the VST 2.4 interface on x86-64).
#pragma once

#include <cstddef>
#include <cstdint>

struct AEffect;

// Both directions use one signature: (effect, opcode, index, value, pointer, option).
typedef intptr_t (*audioMasterCallback)(AEffect* effect, int32_t opcode, int32_t index,
                                        intptr_t value, void* ptr, float opt);
typedef intptr_t (*AEffectDispatcherProc)(AEffect* effect, int32_t opcode, int32_t index,
                                          intptr_t value, void* ptr, float opt);
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                   int32_t sampleFrames);
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                         int32_t sampleFrames);
typedef void (*AEffectSetParameterProc)(AEffect* effect, int32_t index, float value);
typedef float (*AEffectGetParameterProc)(AEffect* effect, int32_t index);

// The signature of the exported entry points VSTPluginMain, main and MAIN.
typedef AEffect* (*VstPluginMainProc)(audioMasterCallback host);

// Four characters packed big-endian, the way the interface spells ids ('VstP', 'gvke').
constexpr int32_t vstFourCC(const char (&text)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24)
                                | (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16)
                                | (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8)
                                | static_cast<uint32_t>(static_cast<uint8_t>(text[3])));
}

inline constexpr int32_t kEffectMagic = vstFourCC("VstP");   // 0x56737450
inline constexpr int32_t kVstVersion = 2400;                  // VST 2.4

enum VstAEffectFlags : int32_t
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

struct AEffect
{
    int32_t magic;                                   // kEffectMagic
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;                      // accumulating; deprecated
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;                                   // VstAEffectFlags
    intptr_t resvd1;                                 // left to the host
    intptr_t resvd2;
    int32_t initialDelay;                            // frames
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;                                    // the plug-in's own object
    void* user;
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(sizeof(void*) == 8, "the VST2 layer is laid out for 64-bit pointers");
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

// Marks a plug-in's entry points for export from its shared library; a plug-in
// is built with hidden visibility so that only these leave it.
#define VST_EXPORT __attribute__((visibility("default")))
