// The effect chain core as the mixer's effect adapters address it: a command
// entry with opcodes, a processing call and the macro queries. The real chain
// core installs its factory; until then cores are the stand-in.
#pragma once

// Opcodes of the command entry.
enum EffectCoreOpcode : int
{
    kCoreDestroy = 0,
    kCoreReset = 1,
    kCoreParameterCount = 2,   // 2-5 and 8-11 do nothing and answer 0
    kCoreParameterName = 3,
    kCoreParameterText = 4,
    kCoreParameterValue = 5,
    kCoreGetParameter = 6,
    kCoreSetParameter = 7,
    kCoreNotifyValue = 8,
    kCoreNotifySecondValue = 9,
    kCoreNotify = 10,
    kCoreTextOperation = 12,   // 12 and 14 take a text, answer 1 or 0
    kCoreLoadPreset = 13,      // an XML preset text; 1 on success
    kCorePresetTextOperation = 14,
    kCoreSetTempo = 15,
    kCoreState = 17,   // an integer state of the preset: its latency (samples)
};

// Parameter numbers of opcodes 6 and 7.
enum EffectCoreParameter : int
{
    kCoreOutVolume = 35,
    kCoreOutPan = 36,
    kCoreOutBypass = 37,
    kCoreFirstMacro = 38,   // 38-46: macro controls 0-8 of the loaded preset
    kCoreMacroCount = 9,
    kCoreInLevel = 51,
    kCoreSidechainOn = 52,
    kCoreSidechainMix = 53,
    kCoreParameterTotal = 54,
};

class EffectCore
{
public:
    virtual ~EffectCore();
    // The command entry for every opcode but kCoreDestroy (effectCoreDispatch
    // deletes the core for it). text is an input, or for 3 and 4 an output
    // buffer of 256 bytes.
    virtual float dispatch(int opcode, int index, float value, char* text) = 0;
    // Processes max(inputs, outputs) channels in place, followed by the side
    // chains; a change of the counts reconfigures the core first.
    virtual void process(float** buffers, int inputs, int outputs, int frames, int sidechains) = 0;
    // Macro controls of the loaded preset.
    virtual int macroCount() = 0;
    // The name of macro index into a buffer of 256 bytes.
    virtual void macroName(int index, char* buffer) = 0;
    // The number of assignments of macro index; -1 beyond the count.
    virtual int macroAssignments(int index) = 0;
};

// The core's command entry: opcode 0 destroys the core (answers 0).
float effectCoreDispatch(EffectCore* core, int opcode, int index, float value, char* text);

// Creates a core configured for the rate, blocks of 128 frames, 2 inputs and
// 2 outputs. Null when it cannot be made.
using EffectCoreFactory = EffectCore* (*)(float sampleRate);
void setEffectCoreFactory(EffectCoreFactory factory);   // null: the stand-in
EffectCore* createEffectCore(float sampleRate);
