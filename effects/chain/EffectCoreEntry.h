// The instrument's entry points into its effect chains: create a core,
// process a block, and one command entry with opcodes, channel numbers, a
// float value and a text; plus the crossfader queries of the mixer's adapter.
#pragma once

#include <array>
#include <cstdint>

class Core;

// Opcodes of effectCoreDispatch. The mixer's adapters also send 2-5 and 8-11
// (named below for them); the core answers those, and any opcode not listed,
// with 0 and touches neither the core nor the text.
enum EffectCoreOpcode : int32_t
{
    kCoreDestroy = 0,
    kCoreReset = 1,
    kCoreParameterCount = 2,
    kCoreParameterName = 3,
    kCoreParameterText = 4,
    kCoreParameterValue = 5,
    kCoreGetParameter = 6,       // channel → value (table below)
    kCoreSetParameter = 7,       // channel, value
    kCoreNotifyValue = 8,
    kCoreNotifySecondValue = 9,
    kCoreNotify = 10,
    kCoreLoadPresetFile = 12,    // text = absolute path of a regular file; 1 when installed
    kCoreLoadPresetText = 13,    // text = the preset's XML; 1 when installed
    kCoreSavePresetFile = 14,    // text = absolute path; 1 when written
    kCoreSetTempo = 15,          // value = beats per minute
    kCoreLevelReading = 16,      // channel = rack meter 0-7 → dB, clears the held peak
    kCoreLatency = 17,           // → samples
    kCoreTunerSwitch = 18,       // value >= 0.5 on
    kCoreTunerReading = 19,      // → note number with cents as its fraction; -1 without pitch
    kCoreSongPosition = 20,      // value = beats
};

// What a channel number of opcodes 6 and 7 addresses.
enum class CoreChannelKind : uint8_t
{
    kSlotSwitch,   // a slot's "power", read inverted: 1 = bypassed
    kValue,        // normalized position 0..1
    kSwitch,       // normalized position 0 or 1; set: on from 0.5
    kChoice,       // the parameter's own value
    kCrossfader,   // a crossfader's position; numbers without crossfader give 0
};

struct CoreChannel
{
    CoreChannelKind kind;
    int16_t addressKind;    // preset channel 0-3, -1 global, -200 aux send; crossfaders: unused
    int16_t addressIndex;   // slot 0-4, -1 for a channel or global, send 0-1, crossfader 0-8
    const char* name;       // the parameter's name; null for crossfaders
};

inline constexpr int32_t kCoreChannelCount = 54;
// Channel numbers 0 to 53 in order.
const std::array<CoreChannel, kCoreChannelCount>& coreChannelTable();

// A new core at the rate (Hz), 2 inputs and 2 outputs; the first core of the
// process makes the shared effect resources. A rate that is not a positive
// finite number gives 44100 Hz with a log line.
Core* effectCoreCreate(float sampleRate);

// One host block in place: channels holds max(inputs, outputs) channel
// pointers, then sidechainCount side-chain pointers. Other counts than the
// core are played in the core's format and reformat it at the next command of a
// control thread (see Core). Never waits. Nothing happens for a null core or
// array, or frames <= 0.
void effectCoreProcess(Core* core, float** channels, int32_t inputs, int32_t outputs, int32_t frames,
                       int32_t sidechainCount);

// The command entry (see EffectCoreOpcode). Opcode 0 deletes the core and then,
// when no core is left, the shared effect resources (also when core is null).
float effectCoreDispatch(Core* core, int32_t opcode, int32_t channel, float value, char* text);

// The crossfaders of the core's preset: their number; how many parameters
// crossfader `index` drives (-1 at or beyond the number); its label, copied
// into buffer (size bytes, terminated; empty for an index out of range).
int32_t effectCoreXfaderCount(Core* core);
int32_t effectCoreXfaderParameterCount(Core* core, int32_t index);
void effectCoreXfaderLabel(Core* core, int32_t index, char* buffer, int32_t size);
