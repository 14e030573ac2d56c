// What a plug-in tells about one of its input or output pins
// (effGetInputProperties, effGetOutputProperties).
#pragma once

#include <cstddef>
#include <cstdint>

enum VstPinPropertiesFlags : int32_t
{
    kVstPinIsActive = 1,
    kVstPinIsStereo = 2,            // the first of a stereo pair
    kVstPinUseSpeaker = 4,          // arrangementType is valid
};

enum VstSpeakerArrangementType : int32_t
{
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};

struct VstPinProperties
{
    char label[64];                 // kVstMaxLabelLen
    int32_t flags;                  // VstPinPropertiesFlags
    int32_t arrangementType;        // VstSpeakerArrangementType
    char shortLabel[8];             // kVstMaxShortLabelLen
    char future[48];
};

static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(offsetof(VstPinProperties, future) == 80);
static_assert(sizeof(VstPinProperties) == 128);

// Records this layer passes through without reading them: the plug-in that
// answers the opcode fills them.
struct VstSpeakerArrangement;
struct VstParameterProperties;
