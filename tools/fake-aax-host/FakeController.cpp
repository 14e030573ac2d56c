/*
 * Answers a plug-in's questions about its host from values set at construction or through
 * setSampleRate, and records the latency reported back. Queries write through the caller's pointer
 * only on success.
 */
#include "tools/fake-aax-host/FakeController.h"

#include "tools/fake-aax-host/FakeCollection.h"

#include <cstring>

namespace fakeaax {

AAX_Result FakeController::GetSampleRate(double* rate) const
{
    if (!rate || !rateKnown_)
        return AAX_ERROR_NULL_OBJECT;
    *rate = rate_;
    return AAX_SUCCESS;
}

AAX_Result FakeController::GetInputStemFormat(AAX_EStemFormat* format) const
{
    if (!format)
        return AAX_ERROR_INVALID_ARGUMENT;
    *format = input_;
    return AAX_SUCCESS;
}

AAX_Result FakeController::GetOutputStemFormat(AAX_EStemFormat* format) const
{
    if (!format)
        return AAX_ERROR_INVALID_ARGUMENT;
    *format = output_;
    return AAX_SUCCESS;
}

AAX_Result FakeController::GetOutputChannelCount(int32_t* channels) const
{
    if (!channels)
        return AAX_ERROR_INVALID_ARGUMENT;
    *channels = outputChannels_;
    return AAX_SUCCESS;
}

AAX_Result FakeController::GetEffectID(char* text, size_t size) const
{
    // The size must exceed the text's length so that the terminator fits: three characters need a
    // size of at least 4.
    if (!text || size <= effectID_.size())
        return AAX_ERROR_INVALID_ARGUMENT;
    std::memcpy(text, effectID_.c_str(), effectID_.size() + 1);
    return AAX_SUCCESS;
}

AAX_Result FakeController::SetSignalLatency(int32_t frames)
{
    latency_ = frames;
    // Counted on every report, so a repeated or zero latency still shows.
    ++latencyReports_;
    return AAX_SUCCESS;
}

AAX_IAssertionService* FakeController::GetAssertionService()
{
    return &assertions_;
}

}  // namespace fakeaax
