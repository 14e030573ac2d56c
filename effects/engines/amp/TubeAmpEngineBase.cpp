/*
 * Runs the fixed part of a tube amplifier around the hooks a model overrides. Each host block is
 * upsampled to twice the rate and processed as two sag sections, then downsampled, passed to
 * postProcess and scaled by the output level. The power stage's envelope at the end of a section
 * sets the sag for the next one, which closes the loop without an iteration. Parameter changes are
 * stored first and then trigger the matching recompute hook, while a new sample rate runs the
 * whole set of hooks.
 */
#include "effects/engines/amp/TubeAmpEngineBase.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/FiniteState.h"

namespace {

constexpr float kRampSeconds = 0.002f;      // input and output sag ramps, at the inner rate
constexpr float kBiasRampSeconds = 0.003f;

void multiplyInto(float* x, const dsp::SignalBuffer& ramp)
{
    for (int n = 0; n < dsp::kBlockSize; ++n)
        x[n] *= ramp[n];
}

}  // namespace

TubeAmpEngineBase::TubeAmpEngineBase()
{
    power_.sampleRate = 88200.0f;
    power_.configure(100.0f, -100.0f, 0.01f, 0.0f, 0.1f, 1.0f, 40.0f);
    power_.biasRamp.setTimeConstant(88200.0f, kBiasRampSeconds);
    // Computed once here, so that a block before the first setSampleRate runs
    // on defined coefficients; a model's constructor runs its own steps.
    setupRate(44100.0f, 1);
}

void TubeAmpEngineBase::setupRate(float sampleRate, int32_t channels)
{
    // Must be stored before innerRate() is read: 44100 Hz here means 88200 Hz for the ramps and
    // the power stage.
    sampleRate_ = sampleRate;
    channelCount_ = engineChannels(channels);
    const float inner = innerRate();
    inputRamp_.setTimeConstant(inner, kRampSeconds);
    outputRamp_.setTimeConstant(inner, kRampSeconds);
    power_.sampleRate = inner;
    power_.channels = channelCount_;
    power_.updateCoefficients();
    power_.biasRamp.setTimeConstant(inner, kBiasRampSeconds);
}

// Kept out of setupRate because the base constructor calls that, and a virtual call made there
// would not reach a model's override.
void TubeAmpEngineBase::runRecomputes()
{
    updateTubes();
    updateDrive();
    updateTone();
    updateVolume();
    updatePresence();
    updateModes();
}

int32_t TubeAmpEngineBase::reset()
{
    // The first sag section after a reset ramps both gains up from 0.
    inputRamp_.current = 0.0f;
    // The level gain, knob positions and modes are left alone; a reset clears signal history, not
    // settings.
    outputRamp_.current = 0.0f;
    for (Channel& c : channels_) {
        c.up.clearInterpolators();
        c.down.clearInterpolators();
        std::fill(std::begin(c.work), std::end(c.work), 0.0f);
    }
    power_.reset();
    sag_ = 1.0f;
    return 0;
}

void TubeAmpEngineBase::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones.
    if (!(sampleRate > 0.0f))
        return;
    setupRate(sampleRate, inputChannels);
    runRecomputes();
}

const EngineParamSpec* TubeAmpEngineBase::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kTubeAmpParams, kTubeAmpParamCount, 0);
    info.latency = dsp::Oversampler::kLatency2x;
    return kTubeAmpParams;
}

void TubeAmpEngineBase::applyParameter(int32_t index, float value, float position)
{
    // Stored before the switch, since the hooks take no arguments and a model reads the new
    // setting through position() or mode(). Row 9 goes to mode slot 0, and a value of 2.9 becomes
    // mode 2.
    if (index < kPositionRows)
        positions_[size_t(index)] = position;
    else if (index < kLevel)
        modes_[size_t(index - kMode1)] = int32_t(std::trunc(value));
    switch (index) {
    case kDrive:
        updateDrive();
        break;
    case kBass:
    case kMid:
    case kMidFreq:
    case kTreble:
        updateTone();
        break;
    case kDensity:
    case kPresence:
        updatePresence();
        break;
    case kVolume:
    case kBoost:
        updateVolume();
        break;
    case kMode1:
    case kMode2:
    case kMode3:
    case kMode4:
    case kMode5:
        updateModes();
        break;
    case kLevel:
        // Decibels to a linear factor: −6 gives about 0.5 and 0 gives 1.
        output_.setValue(std::pow(10.0f, 0.05f * value));
        break;
    default:
        break;
    }
}

void TubeAmpEngineBase::runSagSection(float* ch0, float* ch1)
{
    const bool stereo = channelCount_ > 1;
    // The preamp is driven harder by 1/sag and its output is scaled back by sag. At a sag of 0.8
    // that is 1.25 in and 0.8 out, so a linear preamp would keep its level while a distorting one
    // saturates more.
    const dsp::SignalBuffer& in = inputRamp_.rampTo(1.0f / sag_);
    multiplyInto(ch0, in);
    if (stereo)
        multiplyInto(ch1, in);
    processPreamp(ch0, ch1);
    const dsp::SignalBuffer& outRamp = outputRamp_.rampTo(sag_);
    multiplyInto(ch0, outRamp);
    if (stereo)
        multiplyInto(ch1, outRamp);
    if (power_.amount != 0.0f) {
        // Divided by driveScale because the offset is added ahead of the clipper, and the signal
        // is multiplied by driveScale after it.
        const dsp::SignalBuffer& bias =
            power_.biasRamp.rampTo(-power_.amount * std::min(power_.envelope, 1.0f) / power_.driveScale);
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            ch0[n] += bias[n];
            if (stereo)
                ch1[n] += bias[n];
        }
    }
    float* chs[2] = {ch0, ch1};
    float clipped = 0.0f;
    for (int32_t c = 0; c < (stereo ? 2 : 1); ++c) {
        float* x = chs[c];
        // The larger measure of the two channels feeds one envelope, so both sides of a stereo
        // signal sag together.
        clipped = std::max(clipped, power_.clipper.processMeasure(x, dsp::kBlockSize));
        for (int n = 0; n < dsp::kBlockSize; ++n)
            x[n] *= power_.driveScale;
        power_.highPass[c].processInPlace(x);
    }
    power_.envelope += (power_.driveScale * 0.5f * clipped - power_.envelope) * power_.envelopeCoefficient;
    // A non-finite envelope would pass through sag_ into both gain ramps of the next section.
    if (!dsp::allFinite(power_.envelope))
        power_.envelope = 0.0f;
    // The envelope counts up to 1 at most: depth 0.3 with envelope 0.5 gives 0.85, and an envelope
    // of 2 gives 0.7. depth has to stay below 1, as the next section divides by the sag.
    sag_ = power_.envelope > 1.0f ? 1.0f - power_.depth : 1.0f - power_.envelope * power_.depth;
}

void TubeAmpEngineBase::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const int32_t channels = channelCount_;
    bool finiteIn = true;
    for (int32_t c = 0; c < channels; ++c) {
        const float* x = in[c].samples();
        for (int n = 0; n < dsp::kBlockSize; ++n)
            finiteIn = finiteIn && std::isfinite(x[n]);
        channels_[size_t(c)].up.upsample(channels_[size_t(c)].work, x);
    }
    float* w0 = channels_[0].work;
    float* w1 = channels_[1].work;
    // The order matters, because the second half of the oversampled block uses the sag the first
    // half has just produced.
    runSagSection(w0, w1);
    runSagSection(w0 + dsp::kBlockSize, w1 + dsp::kBlockSize);
    for (int32_t c = 0; c < channels; ++c)
        channels_[size_t(c)].down.downsample2x(out[c].samples(), channels_[size_t(c)].work);
    postProcess(out);
    float gains[dsp::kBlockSize];
    // Computed once per block and shared, so the channels follow the same glide and the smoother
    // advances a single block.
    output_.ramp(gains);
    for (int32_t c = 0; c < channels; ++c) {
        float* y = out[c].samples();
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y[n] *= gains[n];
    }
    // The clippers turn a NaN into silence, but the half-band filters before
    // them would keep it: every memory starts over after such a block.
    if (!finiteIn)
        reset();
}

// Empty defaults let a model override just the steps it has; with this one the signal reaches the
// power stage unshaped.
void TubeAmpEngineBase::processPreamp(float*, float*) {}
void TubeAmpEngineBase::postProcess(dsp::SignalBuffer*) {}
void TubeAmpEngineBase::updateTubes() {}
void TubeAmpEngineBase::updateDrive() {}
void TubeAmpEngineBase::updateTone() {}
void TubeAmpEngineBase::updateVolume() {}
void TubeAmpEngineBase::updatePresence() {}
void TubeAmpEngineBase::updateModes() {}
