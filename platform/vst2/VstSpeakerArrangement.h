// The speaker layout of a plug-in's inputs or outputs (effSetSpeakerArrangement:
// value the input arrangement, ptr the output arrangement).
#pragma once

#include "platform/vst2/VstPinProperties.h"

#include <cstddef>
#include <cstdint>

struct VstSpeakerProperties
{
    float azimuth;                  // radians
    float elevation;                // radians
    float radius;                   // metres
    float reserved;
    char name[64];
    int32_t type;
    char future[28];
};

struct VstSpeakerArrangement
{
    int32_t type;                   // VstSpeakerArrangementType
    int32_t numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert(offsetof(VstSpeakerProperties, name) == 16);
static_assert(offsetof(VstSpeakerProperties, type) == 80);
static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);
static_assert(sizeof(VstSpeakerArrangement) == 904);
