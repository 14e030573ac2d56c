// The values of a pad's settings: the fields that kits, presets, saved
// states and the editor's parameters set, apart from the pad's playback
// and its sample matrix. A pad is its own settings record; the kit hands it
// out beside the pad (PadEntry) to those that set only these fields.
// Their keywords, units, defaults and ranges, and the groups that write and
// reset them, are the table in PadSettingTable.cpp (its test holds the
// defaults there equal to these).
#pragma once

#include <array>
#include <cstdint>

#include "foundation/RelaxedAtomic.h"
#include "sampler/Beat.h"
#include "sampler/VoicePart.h"

class Pad;

struct PadSettingValues
{
    uint8_t gather = 0;
    int32_t gatherOffset = 0;
    int32_t gatherUseOffset = 0;
    float gatherVol = 1.0f;
    float gatherAdjust = 1.0f;
    float gatherATime = 0.0f;
    float gatherAShape = 0.0f;
    float gatherALoss = 0.0f;
    float gatherAOffset = 0.0f;
    float gatherAAdjust = 0.0f;
    Pad* gatherLonger = nullptr;
    float gatherLongerTime = 0.0f;
    float toGatherXfade = 0.0f;
    float toGatherThreshold = 1.0f;
    uint8_t noteOffRelay = 0;
    uint8_t aftertouchRelay = 0;
    Pad* aftertoucher = nullptr;
    int32_t shapeLetter = 0;
    int32_t shapeLength = 0;
    int32_t futureHit = 0;
    float futureAttack = 0.01f;
    float futureImmediateAttack = -1.0f;
    int32_t futureVelTempo = 0;
    float futureVelTempoFactor = 1.0f;
    uint8_t futureVelTempoBlock = 0;
    uint8_t futureImmediate = 0;
    uint8_t autoAttackOn = 1;
    float autoAttackRef = 1.1f;  // "autoattack"
    float autoAttackTime = 0.07f;
    float autoAttackLevel = 0.64f;
    float autoAttackLoss = 0.0f;
    float autoAttackCtrl = 0.0f;
    float chorusDepth = 0.0f;
    float chorusLevel = 0.0f;
    uint8_t loop = 0;
    uint8_t solo = 0;
    uint8_t mute = 0;
    // The settings the editor's parameters (and through them host
    // automation and MIDI learn) set while notes play are single values
    // (RelaxedAtomic): the fade switches and times, the envelope, the swell
    // and the pitch.
    RelaxedAtomic<int32_t> fadeRatio = 0;
    RelaxedAtomic<int32_t> fade = 0;
    RelaxedAtomic<int32_t> fadeStart = 1;
    RelaxedAtomic<int32_t> blockNoteOff = 0;
    RelaxedAtomic<float> fadeTime = 0.0f;
    float fadeRelaxTime = 0.0f;
    int32_t fadeLoop = 0;
    int32_t fadeLoopCount = 0;
    int32_t fadeLoopLength = 0;
    float fadeXAmbient = 0.0f;
    RelaxedAtomic<float> fadeOnset = 0.0f;
    std::array<RelaxedAtomic<float>, Beat::kEnvelopeValues> envelope{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f};
    float pVolumeSet = 1.0f;
    float pVolume = 1.0f;               // the value in use
    RelaxedAtomic<float> swell = 1.0f;  // "swell": gain of every new voice on top of pvolume
    float reverseTime = 0.2f;
    RelaxedAtomic<float> pitchSetting = 1.0f;  // "pitch" as stored
    // The ratio hits read, within the pitch range at the rates it was set at
    // (set and read in PadPitch.h).
    RelaxedAtomic<float> pitchInUse = 1.0f;
    uint8_t variPitchEnable = 0;
    uint8_t variDirectEnable = 0;
    std::array<PitchNode, VoicePart::kPitchNodes> variPitchNodes{};
    int32_t alternate = 0;
    Pad* alternative = nullptr;
    uint8_t alternativeFlag = 0;
    Pad* substitute = nullptr;
    Pad* sustainPad = nullptr;
    float sustainTime = -0.003f;
    float sustainLoss = 0.0f;
    int32_t gate = 0;
    int32_t maxPoly = 0;
    uint8_t velRangeOn = 0;
    uint8_t velRangeLow = 0;
    uint8_t velRangeHigh = 127;
    float polyTime = 0.05f;
    float reviveTime = 0.0f;
    float reviveOffset = -1.0f;
    int32_t phaseSyncOn = 0;
    float phaseSyncLimit = 0.0f;
    uint8_t sendNoteOff = 0;
    uint8_t noSound = 0;
    uint8_t dummy = 0;
    int32_t velVol = 0;
    int32_t velVolDown = 0;
};
