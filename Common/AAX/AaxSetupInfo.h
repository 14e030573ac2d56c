// What the description of one output variant hands to the component
// description: MIDI nodes, transport, meters, stems and identifiers.
#pragma once

#include "platform/aax/AAX.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Must agree with the additionalInputMIDI array in AaxRenderContext, whose fields 8 to 22 hold
// these nodes.
inline constexpr int32_t kMaxAdditionalMIDINodes = 15;
inline constexpr int32_t kMaxAuxOutputStems = 16;

// The defaults describe a mono effect without MIDI nodes, transport, meters or aux stems, so a
// description has to set only what differs.
struct AaxSetupInfo
{
    bool mNeedsGlobalMIDI = false;
    std::string mGlobalMIDINodeName = "GlobalMIDI";
    uint32_t mGlobalMIDIEventMask = 0xffff;
    bool mNeedsInputMIDI = false;
    std::string mInputMIDINodeName = "InputMIDI";
    // One bit for each MIDI channel, so 0xffff takes in all sixteen.
    uint32_t mInputMIDIChannelMask = 0xffff;
    int32_t mNumAdditionalInputMIDINodes = 0;
    bool mNeedsOutputMIDI = false;
    std::string mOutputMIDINodeName = "OutputMIDI";
    uint32_t mOutputMIDIChannelMask = 0xffff;
    bool mNeedsTransport = false;
    std::string mTransportMIDINodeName = "Transport";
    int32_t mNumMeters = 0;
    std::vector<AAX_CTypeID> mMeterIDs;
    int32_t mNumAuxOutputStems = 0;
    std::array<std::string, kMaxAuxOutputStems> mAuxOutputStemNames{};
    // Plain value-initialisation would give the entries the enum's zero value, so the array is
    // filled to make mono the default whatever number mono has.
    std::array<AAX_EStemFormat, kMaxAuxOutputStems> mAuxOutputStemFormats = []() {
        std::array<AAX_EStemFormat, kMaxAuxOutputStems> formats{};
        formats.fill(AAX_eStemFormat_Mono);
        return formats;
    }();
    AAX_EStemFormat mInputStemFormat = AAX_eStemFormat_Mono;
    AAX_EStemFormat mOutputStemFormat = AAX_eStemFormat_Mono;
    bool mUseHostGeneratedGUI = false;
    bool mCanBypass = true;
    AAX_CTypeID mManufacturerID = aaxFourCC("Brwk");
    AAX_CTypeID mProductID = 0;
    AAX_CTypeID mPluginID = 0;
};
