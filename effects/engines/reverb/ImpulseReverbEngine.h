// The impulse-response reverb (TA_REVIR, 319): the rack hands it a coded
// impulse response, which it keeps, cuts to Length with a fade-out and
// convolves with the pre-delayed input; Level sets wet and dry alike and Mix
// balances them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "effects/dsp/Convolver.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/ReverbParams.h"
#include "effects/engines/EngineWorkerThread.h"
#include "foundation/LatestValue.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// Loading never runs on the audio thread: setData (which the rack calls there)
// checks the stream's header, copies its words into a hand-over slot (three
// slots, lock-free on both sides) and wakes the engine's loading thread; a
// Length change only wakes it. The loading thread decodes, keeps the whole
// response, cuts and fades it, and installs it in the convolver with its
// crossfade. A stream that is refused (no header, a frame count outside
// 1 … 65536, fewer words than its blocks need, blocks that do not decode)
// changes nothing: the previous response keeps playing.
class ImpulseReverbEngine : public TableEngine<kImpulseReverbParams, kImpulseReverbParamCount>
{
public:
    static constexpr int32_t kEffectId = 319;
    static constexpr int32_t kReverbGroup = 6;
    static constexpr int32_t kMemoryBytes = 524288;
    static constexpr int32_t kPredelayLength = 65536;  // samples
    static constexpr int32_t kShortestPredelay = 16;   // samples
    static constexpr float kWetScale = 0.08f;
    static constexpr float kImpulseRate = 44100.0f;     // the rate responses are stored at

    enum Row : int32_t { kLevel, kMix, kLength, kPredelay };

    ImpulseReverbEngine();
    ~ImpulseReverbEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Kind 0: a coded impulse response of `count` words; other kinds are
    // ignored.
    void setData(int32_t kind, const void* data, int32_t count) override;
    // Logs the streams refused since the last call; frees convolution units
    // that finished crossfades retired. Not on the audio thread.
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Returns once every load and rebuild asked for so far is done (tests,
    // offline rendering). Not on the audio thread.
    void waitForLoad();

    // The cut and faded response of the last rebuild: m frames per channel
    // into left and right (each kMaxCodedImpulseFrames floats). Not on the
    // audio thread.
    int32_t copyImpulse(float* left, float* right) const;
    // Frames of the kept response (0 before one arrives).
    int32_t responseFrames() const;
    uint64_t refusedStreams() const { return refused_.load(std::memory_order_acquire); }
    int32_t predelaySamples() const { return predelay_[0].delay(); }
    float levelTarget() const { return level_.target; }
    float lengthFraction() const { return lengthFraction_.load(std::memory_order_relaxed); }
    dsp::Convolver& convolver() { return convolver_; }

    // Cuts `frames` frames to trunc(frames·length) and fades from
    // trunc(0.5·length²·frames) to the end with ((count − i)/count)^p,
    // p = min(3·(1 − length) + 0.5, 2), in place. Answers the frames kept.
    static int32_t cutAndFade(float* samples, int32_t frames, float length);

private:
    void applyParameter(int32_t index, float value, float position) override;

    void updatePredelay();
    // Loading thread: takes the latest stream, rebuilds if asked.
    void runLoads();
    // Under loadMutex_: cut, fade and install.
    void rebuildImpulse();
    void requestWork();

    float sampleRate_ = 44100.0f;
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    float predelaySeconds_ = 0.0f;
    dsp::SmoothedGain level_;
    dsp::SmoothedGain mix_;
    dsp::DelayLine predelay_[2] = {dsp::DelayLine(kPredelayLength), dsp::DelayLine(kPredelayLength)};
    // A new predelay fades over kPredelayFadeBlocks blocks from the old read
    // position to the new one once the engine plays: a jump would click.
    static constexpr int32_t kPredelayFadeBlocks = 32;  // 11.6 ms at 44.1 kHz
    bool played_ = false;
    int32_t predelayFrom_ = 0;  // samples: the read position fading out
    int32_t predelayFade_ = 0;  // blocks of the fade still to run
    dsp::Convolver convolver_;
    std::atomic<float> lengthFraction_ {1.0f};
    std::atomic<bool> hasResponse_ {false};
    std::atomic<bool> rebuildWanted_ {false};

    // The hand-over of streams: the audio side fills and publishes the
    // newest, the loading thread takes it (an untaken one is overwritten).
    struct Stream
    {
        std::unique_ptr<uint32_t[]> words;  // kMaxStreamWords, made in the constructor
        int32_t count = 0;
    };
    LatestValue<Stream> streams_;
    EngineRequests requests_;

    // Refused streams, for idle() to log.
    std::atomic<uint64_t> refused_ {0};
    std::atomic<int32_t> refusedWords_ {0};
    std::atomic<int32_t> refusedFrames_ {0};
    uint64_t reportedRefusals_ = 0;

    // The loading side (loadMutex_).
    mutable std::mutex loadMutex_;
    std::unique_ptr<float[]> response_[2];  // the whole response
    std::unique_ptr<float[]> scratch_[2];   // a stream being decoded
    std::unique_ptr<float[]> cut_[2];       // the last cut and faded copy
    int32_t frames_ = 0;
    int32_t cutFrames_ = 0;

    std::unique_ptr<EngineWorkerThread> loadThread_;
};

// createEngine's creator for 319.
EffectEngine* createImpulseReverbEngine();
