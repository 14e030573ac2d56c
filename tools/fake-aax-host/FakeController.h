// The fake host's controller of one instance: the host's sample rate, the
// effect's stems and identifier, and the latency the instance reports.
#pragma once

#include "platform/aax/AAX_IController.h"

#include <string>

namespace fakeaax {

class AssertionLog;

class FakeController final : public AAX_IController
{
public:
    FakeController(AssertionLog& assertions, AAX_EStemFormat input, AAX_EStemFormat output, int32_t outputChannels,
                   std::string effectID)
        : assertions_(assertions), input_(input), output_(output), outputChannels_(outputChannels),
          effectID_(std::move(effectID))
    {
    }

    // known false: the host gives no rate.
    void setSampleRate(double rate, bool known = true)
    {
        rate_ = rate;
        rateKnown_ = known;
    }
    int32_t latency() const { return latency_; }
    int32_t latencyReports() const { return latencyReports_; }

    AAX_Result GetSampleRate(double* rate) const override;
    AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const override;
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const override;
    AAX_Result GetOutputChannelCount(int32_t* channels) const override;
    AAX_Result GetEffectID(char* text, size_t size) const override;
    AAX_Result SetSignalLatency(int32_t frames) override;
    AAX_IAssertionService* GetAssertionService() override;

private:
    AssertionLog& assertions_;
    AAX_EStemFormat input_;
    AAX_EStemFormat output_;
    int32_t outputChannels_;
    std::string effectID_;
    double rate_ = 44100.0;
    bool rateKnown_ = true;
    int32_t latency_ = 0;
    int32_t latencyReports_ = 0;
};

}  // namespace fakeaax
