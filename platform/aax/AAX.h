// The basic vocabulary of our AAX stand-in: result codes, four-character ids,
// stem formats, property ids, categories and the other numbers an AAX host
// and a plug-in exchange while describing and running effects.
#pragma once

#include <cstdint>

typedef int32_t AAX_Result;
typedef uint32_t AAX_CTypeID;          // four characters, the first in the most significant byte
typedef int32_t AAX_CFieldIndex;       // a field of a render context, in pointer-sized slots

// Four characters packed big-endian: aaxFourCC("GvkE") == 'GvkE'.
constexpr AAX_CTypeID aaxFourCC(const char (&text)[5])
{
    return (static_cast<AAX_CTypeID>(static_cast<uint8_t>(text[0])) << 24)
         | (static_cast<AAX_CTypeID>(static_cast<uint8_t>(text[1])) << 16)
         | (static_cast<AAX_CTypeID>(static_cast<uint8_t>(text[2])) << 8)
         | static_cast<AAX_CTypeID>(static_cast<uint8_t>(text[3]));
}

enum AAX_EResult : AAX_Result
{
    AAX_SUCCESS = 0,
    AAX_ERROR_NULL_OBJECT = -20004,             // an object that was asked for does not exist
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    // Our own codes, below the kit's range.
    AAX_ERROR_INVALID_PARAMETER_ID = -20040,
    AAX_ERROR_INVALID_CHUNK_ID = -20041,
    AAX_ERROR_CHUNK_TOO_SMALL = -20042,         // the host's chunk cannot hold the data
    AAX_ERROR_NOT_INITIALIZED = -20043,         // the instance has nothing to work on
    AAX_ERROR_INVALID_ARGUMENT = -20044,
    AAX_ERROR_DUPLICATE_ID = -20045,
};

// A stem's layout index in the upper 16 bits and its channel count in the lower.
enum AAX_EStemFormat : int32_t
{
    AAX_eStemFormat_None = 0,
    AAX_eStemFormat_Mono = 1,
    AAX_eStemFormat_Stereo = 0x10002,
};

constexpr int32_t aaxStemChannelCount(int32_t stemFormat)
{
    return stemFormat & 0xFFFF;
}

enum AAX_EProperty : int32_t
{
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_UsesHostGeneratedGUI = 151,
    // Set to 1 by every effect of ours; what they switch is the host's business.
    AAX_eProperty_Kit301 = 301,
    AAX_eProperty_Kit308 = 308,
};

enum AAX_EPlugInCategory : uint32_t
{
    AAX_ePlugInCategory_SWGenerators = 0x800,   // software instruments
    AAX_ePlugInCategory_Effect = 0x2000,
};

enum AAX_EResourceType : int32_t
{
    AAX_eResourceType_PageTable = 1,            // a file in the bundle's Resources folder
};

// The creators an effect descriptor registers (AAX_IEffectDescriptor::AddProcPtr).
enum AAX_EProcPtrID : int32_t
{
    AAX_eProcPtrID_Create_EffectParameters = 0, // AAX_CreateEffectParametersProc
    AAX_eProcPtrID_Create_EffectGUI = 1,        // AAX_CreateEffectGUIProc
};

enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
    AAX_eMIDINodeType_Transport = 3,
};

// Who changed a parameter (AAX_CEffectParameters::UpdateParameterNormalizedValue).
enum AAX_EUpdateSource : int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Automation = 1,           // the host's automation or the plug-in's own request
    AAX_eUpdateSource_Chunk = 2,
};

enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Continuous = 0,
    AAX_eParameterType_Discrete = 1,
};

// What a host tells an instance between render calls (NotificationReceived).
enum AAX_ENotificationEvent : AAX_CTypeID
{
    AAX_eNotificationEvent_SampleRateChanged = aaxFourCC("srCh"),   // the controller has the new rate
};

// The identifier of the master-bypass parameter every effect may have.
inline constexpr const char* kAAX_ParameterIdentifier_Bypass = "MasterBypassID";

// The one symbol a plug-in bundle's library exports: the host calls it with a
// collection, and the plug-in describes its effects into it.
class AAX_ICollection;
typedef AAX_Result (*AAX_RegisterEffectsProc)(AAX_ICollection* collection);
inline constexpr const char* kAAX_RegisterEffectsSymbol = "aaxRegisterEffects";
