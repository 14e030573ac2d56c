// What a host tells one instance about its context and takes from it: the
// sample rate, the stems of the effect the instance was created for, the
// instance's latency, and the assertion service.
#pragma once

#include "platform/aax/AAX.h"

#include <cstddef>

class AAX_IAssertionService;

class AAX_IController
{
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(double* rate) const = 0;                 // Hz
    virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const = 0;
    virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const = 0;
    // Channels of the instance's output buffers: the output stem's, then
    // those of every aux output stem the effect described.
    virtual AAX_Result GetOutputChannelCount(int32_t* channels) const = 0;
    // The identifier the effect was added to the collection under.
    virtual AAX_Result GetEffectID(char* text, size_t size) const = 0;
    virtual AAX_Result SetSignalLatency(int32_t frames) = 0;
    virtual AAX_IAssertionService* GetAssertionService() = 0;
};
