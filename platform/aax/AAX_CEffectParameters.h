// The base of an instance's effect-parameters object: the object a host
// creates through the effect's creator (procedure 0), initialises with its
// controller and automation, and then calls for parameters, chunks, context
// fields and notifications. A plug-in derives from it and overrides what it
// answers; the base owns the parameter manager and answers the rest.
//
// Threads: Initialize and the chunk, parameter and notification calls come on
// the host's main threads; the render procedure runs on the render thread.
#pragma once

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_CParameterManager.h"
#include "platform/aax/AAX_SPlugInChunk.h"

#include <cstddef>

class AAX_IAutomationDelegate;
class AAX_IController;

class AAX_CEffectParameters
{
public:
    AAX_CEffectParameters() = default;
    virtual ~AAX_CEffectParameters() = default;

    AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

    // The host, once, right after creating the instance: keeps both (they
    // outlive the instance), then answers EffectInit.
    AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation);

    // The plug-in's set-up. The base has nothing to set up.
    virtual AAX_Result EffectInit();

    // The host changed a parameter: the base stores the value. Unknown
    // identifiers and NaN are refused.
    virtual AAX_Result UpdateParameterNormalizedValue(const char* identifier, double value,
                                                      AAX_EUpdateSource source);
    // The host (re)initialises a private-data field of the render context:
    // the base clears it.
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t bytes);
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t bytes);

    // Chunks: the base has none (count 0; every index and identifier refused).
    virtual AAX_Result GetNumberOfChunks(int32_t* count);
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID);
    virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* bytes);
    virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk);
    virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk);
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* equal);

    // "MasterBypassID", the identifier a bypass parameter takes.
    AAX_Result GetMasterBypassParameter(char* identifier, size_t size) const;

    // The parameters as the host sees them.
    int32_t GetNumberOfParameters() const { return mParameterManager.NumParameters(); }
    AAX_IParameter* GetParameter(int32_t index) const { return mParameterManager.GetParameter(index); }
    AAX_IParameter* GetParameterByID(const char* identifier) const
    {
        return mParameterManager.GetParameterByID(identifier);
    }

    AAX_IController* Controller() const { return mController; }

protected:
    AAX_CParameterManager mParameterManager;

private:
    AAX_IController* mController = nullptr;
};
