// Envelope follower: the magnitude of one channel, or the mean magnitude of a
// stereo pair, followed with separate attack and release, per sample or per
// block, with a smoothing low-pass whose corner follows the attack time.
#pragma once

#include <cstdint>

namespace dsp {

class SignalBuffer;

// Per-sample coefficients are 1 − E^(−1/(t·rate)) and per-block ones
// 1 − E^(−16/(t·rate)), E = kMeterE. The smoothing low-passes (corner
// 0.8·π/attack rad/s) are designed here and run by the owner, except for the
// block-rate one that processBlockPeak applies. The hold time is stored and
// converted to samples for owners that implement a hold; neither process
// operation applies it.
class EnvelopeFollower
{
public:
    // Attack 0.001 s, release 0.1 s, hold 0, 44100 Hz, one channel; all
    // smoothing histories cleared.
    EnvelopeFollower();

    // Stores rate (Hz) and channels (1, or 2 for the mean of a pair); the
    // block rate is rate/16; recomputes every coefficient and the hold length.
    void setSampleRate(float rate, int32_t channels);
    // Changes only the channel count (owners whose detector switches between
    // the main and the side-chain channels from block to block).
    void setChannels(int32_t channels) { channels_ = channels; }
    // Seconds. An attack of exactly 0 makes the follower jump to every larger
    // input and the smoothing a wire.
    void setAttack(float seconds);
    void setRelease(float seconds);
    void setHold(float seconds);
    // Envelope, block envelope and every smoothing history become 0.
    void reset();

    // Per-sample follower over one block: `in` is one block, or a pair of
    // blocks (in[0], in[1]) when channels is 2. out may be in[0].
    void process(float* out, const SignalBuffer* in);
    // Block-rate follower on the block peak, then the block smoothing step;
    // the result stays in blockSmoothed().
    void processBlockPeak(const SignalBuffer* in);

    float sampleRate() const { return sampleRate_; }
    float blockRate() const { return blockRate_; }
    int32_t channels() const { return channels_; }
    float envelope() const { return envelope_; }
    float blockEnvelope() const { return blockEnvelope_; }
    float blockSmoothed() const { return blockOut_; }
    float attackCoefficient() const { return attackCoef_; }
    float attackCoefficientPerBlock() const { return attackCoefBlock_; }
    float releaseCoefficient() const { return releaseCoef_; }
    float releaseCoefficientPerBlock() const { return releaseCoefBlock_; }
    int32_t holdSamples() const { return holdSamples_; }
    // The per-sample smoothing low-pass, for the owner: b0, b1, a1 (feedback
    // added), and its two histories.
    float smoothingB0() const { return smoothB0_; }
    float smoothingB1() const { return smoothB1_; }
    float smoothingA1() const { return smoothA1_; }
    float& smoothingInput() { return smoothIn_; }
    float& smoothingOutput() { return smoothOut_; }

private:
    void updateAttack();
    void updateRelease();

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 1;
    float envelope_ = 0.0f;
    float attack_ = 0.001f;           // seconds
    float attackCoef_ = 0.0f;         // per sample
    float attackCoefBlock_ = 0.0f;    // per block
    float smoothRate_ = 44100.0f;     // Hz
    float smoothIn_ = 0.0f, smoothOut_ = 0.0f;
    float smoothB0_ = 1.0f, smoothB1_ = 0.0f, smoothA1_ = 0.0f;
    float blockRate_ = 2756.25f;      // Hz
    float blockIn_ = 0.0f, blockOut_ = 0.0f;
    float blockB0_ = 1.0f, blockB1_ = 0.0f, blockA1_ = 0.0f;
    float release_ = 0.1f;            // seconds
    float releaseCoef_ = 0.0f;
    float releaseCoefBlock_ = 0.0f;
    float hold_ = 0.0f;               // seconds
    int32_t holdSamples_ = 0;
    float blockEnvelope_ = 0.0f;
};

}  // namespace dsp
