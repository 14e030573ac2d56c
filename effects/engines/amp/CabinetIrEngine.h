// The impulse-response speaker cabinet (TA_CABIR, 290): a cabinet given as a
// response recorded at 44.1 kHz, resampled to the convolution rate and
// convolved by a non-uniformly partitioned convolution; above 48 kHz the
// convolution runs at half the host rate.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "effects/core/params/AmpParams.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/PartitionedConvolution.h"
#include "effects/dsp/Resampler.h"
#include "effects/engines/TableEngine.h"

class CabinetIrEngine : public TableEngine<kCabinetIrParams, kCabinetIrParamCount>
{
public:
    static constexpr int32_t kEffectId = 290;
    static constexpr int32_t kClassCount = 4;
    static constexpr int32_t kClassLengths[kClassCount] = {2048, 4096, 8192, 16384};  // samples
    static constexpr int32_t kMaxImpulse = 16384;     // samples at 44.1 kHz
    static constexpr int32_t kStoreLength = 26398;    // floats, the response and zeros after it
    static constexpr float kImpulseRate = 44100.0f;   // Hz, the rate responses are recorded at
    static constexpr float kHalfRateAbove = 48000.0f; // Hz
    // No recorded response holds a sample this large (+24 dB); words of a
    // coded stream or of other data read as floats pass it at once.
    static constexpr float kLargestSample = 16.0f;

    // True for a response the engine plays: 1 to kMaxImpulse samples, each a
    // number within ±kLargestSample.
    static bool acceptsResponse(const float* samples, int32_t count);

    CabinetIrEngine();
    ~CabinetIrEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Kind 0: count floats of a response at 44.1 kHz (at most 16384 are
    // kept). A response whose kept samples acceptsResponse refuses leaves the
    // cabinet as it was (idle logs it). Other kinds are ignored.
    void setData(int32_t kind, const void* data, int32_t count) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Logs the responses setData refused since the last call.
    void idle() override;

    // Index 1, 2, 3: the 4096, 8192, 16384 class; any other the 2048 class.
    // A change makes that class current and rebuilds; the current class
    // rebuilds nothing.
    void selectLengthClass(int32_t index);

    bool loaded() const { return loaded_; }
    bool halfRate() const { return halfRate_; }
    int32_t lengthClass() const { return kClassLengths[currentClass_]; }
    int32_t impulseCount() const { return count_; }
    // Input samples per convolution sample of the last rebuild.
    float ratio() const { return ratio_; }
    // Block of the convolution: 16, or 8 at half rate.
    int32_t convolutionBlock() const { return halfRate_ ? dsp::kBlockSize / 2 : dsp::kBlockSize; }
    float levelGain() const { return level_; }
    // Samples by which the path delays: none at full rate; at half rate
    // where the 2:1 decimator and interpolator's impulse response peaks.
    int32_t latency() const { return latency_; }
    // The response as the convolutions hold it: class length samples at the
    // convolution rate, each scaled by the ratio.
    const float* resampledImpulse() const { return resampled_.get(); }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::Oversampler rate;  // 2:1 decimator and interpolator above 48 kHz
        float low[dsp::kBlockSize / 2] = {};
        float lowOut[dsp::kBlockSize / 2] = {};
    };
    void setupConvolutions();
    void chooseClass();
    void rebuild();
    float ratioForRate() const;

    // store_[0] is a zero in front of the response: the resampler forms each
    // output from the second sample of its window on.
    std::unique_ptr<float[]> store_;
    std::unique_ptr<float[]> resampled_;
    std::array<std::array<dsp::PartitionedConvolution, 2>, kClassCount> convolutions_;
    std::array<Channel, 2> channels_;
    dsp::Resampler resampler_;
    float sampleRate_ = 44100.0f;
    float ratio_ = 1.0f;
    float level_ = 1.0f;
    int32_t channelCount_ = -1;
    int32_t currentClass_ = 0;
    int32_t latency_ = 0;
    int32_t count_ = 0;
    // Refused by setData (audio thread), logged by idle (a control thread).
    std::atomic<int32_t> refused_{0};
    std::atomic<int32_t> refusedCount_{0};
    bool loaded_ = false;
    bool updating_ = false;
    bool halfRate_ = false;
};

// A response recorded at sourceRate, resampled to 44.1 kHz, cut to 16384
// samples and scaled so that its whole 16-sample blocks (those ending before
// the last sample) hold an energy of 0.0625. Hands the caller a 16-byte
// aligned buffer of the answered length, to release with dsp::alignedFree.
// A silent response comes back unscaled; a source too short for one output
// sample, a count below 1 or a rate that is not positive gives no buffer
// (result null) and 0.
int32_t normalizeCabinetImpulse(float** result, const float* samples, int32_t count, float sourceRate);
