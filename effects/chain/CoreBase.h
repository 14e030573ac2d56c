// The base of an effect chain core: its audio format and tempo, and the
// notifications of their changes.
#pragma once

#include <atomic>
#include <cstdint>

namespace qz::legacy {

// The fields are atomics: the audio thread changes the channel counts when a
// host block arrives with other counts, while control threads read them.
class CoreBase
{
public:
    static constexpr int32_t kDefaultChannels = 2;
    static constexpr float kDefaultSampleRate = 44100.0f;  // Hz
    static constexpr float kDefaultTempo = 120.0f;         // beats per minute

    CoreBase() = default;
    virtual ~CoreBase();
    CoreBase(const CoreBase&) = delete;
    CoreBase& operator=(const CoreBase&) = delete;

    // Stores each value; when any of the three changed, formatChanged runs
    // once with a flag for each.
    void setFormat(int32_t inputs, int32_t outputs, float sampleRate);
    // Stores the tempo and calls tempoChanged only when it differs.
    void setTempo(float beatsPerMinute);

    int32_t getInputs() const { return inputs.load(std::memory_order_relaxed); }
    int32_t getOutputs() const { return outputs.load(std::memory_order_relaxed); }
    float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    float getTempo() const { return tempo.load(std::memory_order_relaxed); }

    virtual void formatChanged(bool inputsChanged, int32_t newInputs, bool outputsChanged, int32_t newOutputs,
                               bool rateChanged, float newSampleRate) = 0;
    virtual void tempoChanged(float beatsPerMinute);
    virtual void positionChanged(double beats);
    // Samples from input to output; the base has none.
    virtual int32_t getLatency();

private:
    std::atomic<int32_t> inputs{kDefaultChannels};
    std::atomic<int32_t> outputs{kDefaultChannels};
    std::atomic<float> sampleRate{kDefaultSampleRate};
    std::atomic<float> tempo{kDefaultTempo};
};

}  // namespace qz::legacy
