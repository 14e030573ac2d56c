// The effect chain core as the mixer's effect adapters address it: a command
// entry with opcodes, a processing call and the crossfader ("macro") queries.
// The product's cores are the real effect chain cores (ChainEffectCore over
// effects/chain's entry points); tests and benchmarks may install another
// factory, such as the stand-in core.
#pragma once

#include "effects/chain/EffectCoreEntry.h"

// Parameter numbers of opcodes 6 and 7 that the adapters and the stand-in use
// by name (the whole table is coreChannelTable()).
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
    kCoreParameterTotal = kCoreChannelCount,
};

class EffectCore
{
public:
    virtual ~EffectCore();
    // The command entry for every opcode but kCoreDestroy (deleting the
    // object destroys the core). text is an input, or for 3 and 4 an output
    // buffer of 256 bytes.
    virtual float dispatch(int opcode, int index, float value, char* text) = 0;
    // Processes max(inputs, outputs) channels in place, followed by the side
    // chains; a change of the counts reconfigures the core first.
    virtual void process(float** buffers, int inputs, int outputs, int frames, int sidechains) = 0;
    // Formats the core for blocks of `channels` inputs and outputs ahead of
    // the first block, which would otherwise reformat it on the audio thread.
    virtual void prepareChannels(int channels);
    // Macro controls of the loaded preset.
    virtual int macroCount() = 0;
    // The name of macro index into a buffer of 256 bytes.
    virtual void macroName(int index, char* buffer) = 0;
    // The number of assignments of macro index; -1 beyond the count.
    virtual int macroAssignments(int index) = 0;
};

// The command entry through the adapters' interface: opcode 0 deletes the
// core (answers 0), a null core answers 0.
float effectCoreDispatch(EffectCore* core, int opcode, int index, float value, char* text);

// Creates a core configured for the rate, 2 inputs and 2 outputs. Null when it
// cannot be made.
using EffectCoreFactory = EffectCore* (*)(float sampleRate);
// Null: the real effect chain core.
void setEffectCoreFactory(EffectCoreFactory factory);
EffectCore* createEffectCore(float sampleRate);
