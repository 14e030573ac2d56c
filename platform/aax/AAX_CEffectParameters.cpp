/*
 * Gives an instance's parameters object its default behaviour. Start-up runs through Initialize
 * into EffectInit, and later value changes are looked up by identifier in the parameter manager
 * filled with the automation delegate there. The chunk calls agree with one another: the count is
 * 0, so every index and id is refused.
 */
#include "platform/aax/AAX_CEffectParameters.h"

#include "foundation/Log.h"

#include <cmath>
#include <cstring>

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation)
{
    // Controller and parameter manager are set first, so that code in EffectInit can already use
    // both. Its result becomes the result of Initialize.
    mController = controller;
    mParameterManager.Initialize(automation);
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::EffectInit()
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(const char* identifier, double value,
                                                                 AAX_EUpdateSource)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // NaN fails every ordered comparison, so a range check further on could let it through.
    // Infinities and out-of-range numbers are passed on unchanged.
    if (std::isnan(value)) {
        logError("AAX: parameter '%s' was given no number\n", identifier);
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    parameter->UpdateNormalizedValue(value);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t bytes)
{
    // Null with 0 bytes counts as an empty field and succeeds; null with a size is refused before
    // memset.
    if (!data)
        return bytes == 0 ? AAX_SUCCESS : AAX_ERROR_INVALID_ARGUMENT;
    std::memset(data, 0, bytes);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::NotificationReceived(AAX_CTypeID, const void*, uint32_t)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count)
{
    if (!count)
        return AAX_ERROR_INVALID_ARGUMENT;
    *count = 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID*)
{
    return AAX_ERROR_INVALID_CHUNK_INDEX;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t*)
{
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*)
{
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*)
{
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, bool*)
{
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(char* identifier, size_t size) const
{
    const size_t length = std::strlen(kAAX_ParameterIdentifier_Bypass);
    // The identifier has 14 characters, so a size of 14 is refused and 15, with the terminating
    // zero, just fits.
    if (!identifier || size <= length)
        return AAX_ERROR_INVALID_ARGUMENT;
    std::memcpy(identifier, kAAX_ParameterIdentifier_Bypass, length + 1);
    return AAX_SUCCESS;
}
