// The output variants an instrument may be described as, in the order they
// are tried, and the walk over the instrument's output pins that turns the
// outputs beyond the main stem into aux output stems. Describing an effect
// and rendering an instance both use it, so that the host's channels and the
// instrument's outputs line up the same way in both.
#pragma once

#include "platform/aax/AAX.h"
#include "AAX/AaxSetupInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct AEffect;

struct AaxVariant
{
    const char* word;                       // the last part of the effect identifier
    AAX_CTypeID pluginID;
    AAX_EStemFormat inputStem;
    AAX_EStemFormat outputStem;
    int32_t mainChannels;
    const char* (*names)();                 // the product's name list; null for "wrapped"
};

inline constexpr int kAaxVariantCount = 5;
extern const std::array<AaxVariant, kAaxVariantCount> kAaxVariants;
inline constexpr int kAaxWrappedVariant = 4;
inline constexpr int kAaxMixdownVariant = 2;

// The variant whose word this is; -1 for none.
int findAaxVariant(const std::string& word);

// The variant word of an effect identifier ("….GvkE.stereo" → "stereo").
std::string aaxVariantWord(const char* effectID);

struct AaxAuxStem
{
    AAX_EStemFormat format = AAX_eStemFormat_Mono;
    std::string name;                       // the pin's label
    int32_t firstOutput = 0;                // the instrument's output feeding its first channel
};

// The aux output stems of the outputs from firstOutput to the last one, at
// most kMaxAuxOutputStems: a pin answered stereo takes the next output as its
// second channel; a pin the instrument does not answer is skipped.
std::vector<AaxAuxStem> collectAuxStems(AEffect* effect, int32_t firstOutput);

// Whether the instrument counts as an instrument (synth flag or product switch).
bool aaxIsInstrument(const AEffect* effect);

// Which host output channel each instrument output feeds (-1: none), for the
// main stem's channels followed by the aux stems; answers the host's channel count.
int32_t mapAaxOutputs(int32_t instrumentOutputs, int32_t mainChannels, const std::vector<AaxAuxStem>& stems,
                      std::vector<int32_t>& hostChannelOfOutput);
