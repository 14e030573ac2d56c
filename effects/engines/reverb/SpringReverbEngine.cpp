/*
 * Simulates a spring tank per channel: driven, clipped and predelayed input is convolved with a
 * recorded response, joined by tapped echoes and passed through an embedded plate. The convolvers
 * come in two sets, of which activeSet_ plays while loadResponse fills the other. process then
 * fades the wet signal out, swaps the sets at zero gain and fades back in. Parameter changes store
 * their value and call the update methods that depend on it, several of which also read model_.
 * The response table is loaded once and shared by all instances.
 */
#include "effects/engines/reverb/SpringReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/HeldPeak.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace {

constexpr float kSpringWetScale = 0.15f;
// The model crossfade moves 441/rate per block: 100 blocks at 44.1 kHz.
constexpr float kModelFadeRate = 441.0f;
// Drive 0 … 100 % is 0 … +14 dB of input gain.
constexpr float kDriveDecades = 0.7f;

// Model 3 has eight taps; the two zeros that end its row below are padding and are never read.
constexpr int32_t kTapCount[SpringReverbEngine::kModels] = {10, 10, 10, 8};
constexpr float kTapSeconds[SpringReverbEngine::kModels][10] = {
    {0.0994f, 0.15585f, 0.18916f, 0.2323f, 0.3323f, 0.4323f, 0.5323f, 0.6223f, 0.7123f, 0.8023f},
    {0.1225f, 0.17234f, 0.1883f, 0.2822f, 0.3883f, 0.4883f, 0.5883f, 0.6583f, 0.7483f, 0.8283f},
    {0.1217f, 0.1627f, 0.2397f, 0.3156f, 0.4156f, 0.5156f, 0.6156f, 0.7023f, 0.7923f, 0.8723f},
    {0.18077f, 0.24941f, 0.36245f, 0.45837f, 0.54546f, 0.63541f, 0.72191f, 0.81232f, 0.0f, 0.0f},
};

// The rows of the embedded plates.
using Plate = PlateReverbEngine;

// Returns an empty vector unless the resource has exactly the expected size, 4 × 12288 floats or
// 196608 bytes at 4 bytes each, so a table that does load can be indexed for each model without
// further checks.
std::vector<float> loadResponses()
{
    const std::span<const uint8_t> data = findResource("SpringReverb", "responses.bin");
    const size_t bytes = size_t(SpringReverbEngine::kModels) * SpringReverbEngine::kResponseLength * sizeof(float);
    if (data.size() != bytes) {
        logError("SpringReverbEngine: the resource SpringReverb/responses.bin holds %zu bytes, not %zu; "
                 "the springs are silent\n",
                 data.size(), bytes);
        return {};
    }
    std::vector<float> responses(bytes / sizeof(float));
    // Copied bytewise because the resource is a byte span with no promise of float alignment. The
    // floats are taken in the machine's own byte order.
    std::memcpy(responses.data(), data.data(), bytes);
    return responses;
}

}  // namespace

const float* SpringReverbEngine::responses()
{
    // Loaded on the first call and kept for the life of the program. A failed load is kept too, so
    // later calls return null without trying or logging again.
    static const std::vector<float> table = loadResponses();
    return table.empty() ? nullptr : table.data();
}

SpringReverbEngine::SpringReverbEngine(int32_t dryMode) : dryMode_(dryMode)
{
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 1.1f, -1.6f, 0.75f, -0.6f);
    // Target and current value are set together, so the first block starts at the middle mix
    // instead of gliding there.
    mix_.setValue(0.5f);
    mix_.current = 0.5f;
    // The plates must exist before setSampleRate, since applyRates and the update methods it calls
    // dereference them.
    for (Channel& ch : ch_)
        ch.plate.reset(new PlateReverbEngine(0));
    responses();  // read the table here, never first on the audio thread
    setSampleRate(44100.0f, 1, 1);
    // Both sets get their length and plan now, so that a later load only
    // replaces an impulse.
    loadResponse(1);
    loadResponse(0);
    // Set only after both loads: while it is false, loadResponse neither resets a convolver nor
    // starts a fade.
    constructed_ = true;
    reset();
}

// Hands the rate to each part before the update methods run, because those compute delays and
// coefficients from it. The plates are set to one channel in and out, as each Channel owns its
// own.
void SpringReverbEngine::applyRates()
{
    frame_.setSampleRate(sampleRate_, channels_, channels_);
    for (Channel& ch : ch_) {
        ch.convolver[0].setSampleRate(sampleRate_);
        ch.convolver[1].setSampleRate(sampleRate_);
        ch.coloringLowPass.sampleRate = sampleRate_;
        ch.coloringHighPass.sampleRate = sampleRate_;
        ch.brightShelf.sampleRate = sampleRate_;
        ch.plate->setSampleRate(sampleRate_, 1, 1);
    }
    updateTaps();
    updateFilters();
    updatePlateTime();
    updatePredelay();
}

// Clears signal history and the input peaks, but not the parameters, the smoothed gains or a model
// fade in progress.
int32_t SpringReverbEngine::reset()
{
    for (Channel& ch : ch_) {
        ch.convolver[0].reset();
        ch.convolver[1].reset();
        ch.echoes.clear();
        ch.predelay.clear();
        ch.coloringLowPass.reset();
        ch.coloringHighPass.reset();
        ch.brightShelf.reset();
        ch.plate->reset();
        ch.inputPeak = 0.0f;
    }
    ticks_.recompute();
    return 0;
}

void SpringReverbEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = engineChannels(inputChannels);
    // Written as a negated comparison so that NaN is caught along with zero and negative rates. An
    // unusable or unchanged rate still updates the channel count but skips the costly redesign in
    // applyRates.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate) || sampleRate == sampleRate_) {
        frame_.setSampleRate(sampleRate_, channels_, channels_);
        ticks_.set(sampleRate_, channels_);
        return;
    }
    sampleRate_ = sampleRate;
    ticks_.set(sampleRate_, channels_);
    applyRates();
}

const EngineParamSpec* SpringReverbEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kSpringReverbParams, kSpringReverbParamCount, PlateReverbEngine::kReverbGroup);
    info.reserved += kMemoryBytes;
    return kSpringReverbParams;
}

void SpringReverbEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kModel:
        // The clamp keeps model_ a valid index into the tap tables and the response table. It is
        // stored first because all four calls below read it.
        model_ = std::clamp(int32_t(value), 0, kModels - 1);
        loadResponse(1 - activeSet_);
        updateTaps();
        updateFilters();
        updatePlateTime();
        break;
    case kTime:
        timeSeconds_ = value;
        timeN_ = position;
        updatePlateTime();
        break;
    case kBoingy:
        boingy_ = position;
        updateTaps();
        break;
    case kBright:
        bright_ = position;
        updateFilters();
        break;
    case kMix:
        mix_.setValue(position);
        break;
    case kTension:
        tension_ = value;
        // Loads the set that is not playing. If a fade is already running, the set written is
        // still the silent one, and modelFadeGain_ carries on from its present value, so there is
        // no jump.
        loadResponse(1 - activeSet_);
        break;
    case kDrive:
        // Position 0 gives a gain of 1 and position 1 gives 10^0.7, about 5.01.
        drive_.setValue(std::pow(10.0f, kDriveDecades * position));
        break;
    case kLevel:
        level_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kDry:
        dry_.setValue(position);
        break;
    case kPredelay:
        frame_.predelaySeconds = value;
        updatePredelay();
        break;
    case kPredelaySync:
        frame_.predelaySync = int32_t(value);
        updatePredelay();
        break;
    case kPredelayBpm:
        frame_.setPredelayNote(value);
        updatePredelay();
        break;
    case kLevelPerc:
        level_.setValue(position);  // the same target as Level, as a plain factor
        break;
    case kMixOffset:
        mixOffset_ = value;
        break;
    default:
        break;
    }
}

void SpringReverbEngine::setTempo(float beatsPerMinute)
{
    if (frame_.setTempo(beatsPerMinute))
        updatePredelay();
}

void SpringReverbEngine::updatePredelay()
{
    const int32_t samples = frame_.predelaySamples();
    for (Channel& ch : ch_)
        ch.predelay.setDelay(samples);
}

void SpringReverbEngine::updateTaps()
{
    const float m = boingy_;
    const float t = m - 0.5f;
    // Doubles the slope above 0.6 without a step: both forms give 0.6 at that point, and full
    // Boingy reaches 1.4. It scales the middle taps.
    const float o = m > 0.6f ? 2.0f * m - 0.6f : m;
    // Stays zero up to 0.8 and reaches 0.2 at full. In models 0 to 2 it alone feeds the last three
    // taps, so those are silent until Boingy passes 0.8; at full they reach 0.06, 0.05 and 0.05.
    const float q = m >= 0.8f ? m - 0.8f : 0.0f;
    const float w = 0.299999982f * q;
    const float B = 0.25f * q;
    float gains[10];
    switch (model_) {
    case 1: {
        const float g[10] = {0.1f * t + 0.33f, 0.1f * t + 0.27f, 0.12f * t + 0.17f, 0.1f * t + 0.1f, 0.1f * o,
                             0.06f * o, 0.04f * o, w, B, B};
        std::copy(g, g + 10, gains);
        break;
    }
    case 3: {
        // Unlike in the other models, the late taps have a fixed part and sound at any Boingy. The
        // third tap is inverted, running from -0.02 to -0.18.
        const float g[10] = {0.1f * t + 0.23f, 0.1f * t + 0.23f, -0.1f - 0.16f * t, 0.05f * o + 0.06f,
                             0.042f * o + 0.054f, 0.175f * q + 0.047f, 0.165f * q + 0.04f, 0.14f * q + 0.033f,
                             0.0f, 0.0f};
        std::copy(g, g + 10, gains);
        break;
    }
    default: {  // models 0 and 2
        const float g[10] = {0.1f * t + 0.33f, 0.1f * t + 0.3f, 0.12f * t + 0.22f, 0.12f * t + 0.15f, 0.14f * o,
                             0.11f * o, 0.07f * o, w, B, B};
        std::copy(g, g + 10, gains);
        break;
    }
    }
    int32_t delays[10];
    const int32_t count = kTapCount[model_];
    for (int32_t i = 0; i < count; ++i) {
        delays[i] = int32_t(sampleRate_ * kTapSeconds[model_][i]);
        // At 192 kHz, for example, model 2's tap at 0.7023 s would need 134841 samples and is
        // muted, while the one at 0.6156 s, 118195 samples, still fits.
        if (delays[i] > kLongestTap) {
            delays[i] = kLongestTap;  // past the line: muted
            gains[i] = 0.0f;
        }
    }
    const bool model3 = model_ == 3;
    for (Channel& ch : ch_) {
        ch.echoes.setTaps(count, delays, gains);
        PlateReverbEngine& p = *ch.plate;
        // Fixed plate settings, apart from Diffusion and RtHC, which follow the model. Time and
        // Wet are missing here because updatePlateTime owns them.
        p.setParameter(Plate::kSize, 100.0f, 0);
        p.setParameter(Plate::kDiffusion, model3 ? 0.5f : 0.0f, 0);
        p.setParameter(Plate::kShape, 77.8f, 0);
        p.setParameter(Plate::kHigh, 0.65f, 0);
        p.setParameter(Plate::kLow, 1.0f, 0);
        p.setParameter(Plate::kLowFreq, 120.0f, 0);
        p.setParameter(Plate::kHighFreq, 3160.0f, 0);
        p.setParameter(Plate::kMotion, 30.0f, 0);
        p.setParameter(Plate::kRtHC, model3 ? 2600.0f : 3400.0f, 0);
        // process takes only the plate's output onwards, so the springs and echoes themselves
        // reach the mix through the plate's dry path.
        p.setParameter(Plate::kDry, 100.0f, 0);
        p.setParameter(Plate::kPredelay, 0.001f, 0);
        p.setParameter(Plate::kRegen, 0.0f, 0);
        p.setParameter(Plate::kPredelaySync, 0.0f, 0);
        p.setParameter(Plate::kPredelayBpm, 0.0f, 0);
        p.setParameter(Plate::kMixOffset, 0.0f, 0);
    }
}

void SpringReverbEngine::updateFilters()
{
    for (Channel& ch : ch_) {
        // Bright sweeps the shelf from -9 to 8 in model 1 and from -7 to 6 in the others; both
        // give -0.5 at the middle position.
        if (model_ == 1)
            ch.brightShelf.setHighShelf(17.0f * bright_ - 9.0f, 2000.0f, 1.7f, 1.7f);
        else
            ch.brightShelf.setHighShelf(13.0f * bright_ - 7.0f, 2800.0f, 1.8f, 1.8f);
        if (model_ == 3) {
            ch.coloringLowPass.setLowPassMatched(2400.0f);
            ch.coloringHighPass.setHighPass(220.0f);
        } else {
            ch.coloringLowPass.setPassThrough();
            ch.coloringHighPass.setPassThrough();
        }
    }
}

void SpringReverbEngine::updatePlateTime()
{
    float time = timeSeconds_;
    float wet;
    if (model_ == 3) {
        time = 0.85f * timeSeconds_;
        // Wet rises with Time from 20 through 40 at the middle to 60 at full.
        wet = timeN_ >= 0.5f ? (timeN_ + 0.5f) * 40.0f : 40.0f * timeN_ + 20.0f;
    } else {
        // Flat at 30 up to 0.7, then rising without a step to 39 at full Time.
        wet = timeN_ >= 0.7f ? (timeN_ + 0.3f) * 30.0f : 30.0f;
    }
    for (Channel& ch : ch_) {
        ch.plate->setParameter(Plate::kTime, time, 0);
        ch.plate->setParameter(Plate::kWet, wet, 0);
    }
}

void SpringReverbEngine::loadResponse(int32_t target)
{
    const float* table = responses();
    static const float kSilence[1] = {0.0f};
    // Without a table the impulse is a single zero sample, so the convolver still gets a valid
    // impulse and simply outputs silence.
    const float* samples = table != nullptr ? table + size_t(model_) * kResponseLength : kSilence;
    const int32_t count = table != nullptr ? kResponseLength : 1;
    for (Channel& ch : ch_) {
        ch.convolver[target].setImpulse(samples, count, tension_, kConvolverLength);
        if (constructed_)
            ch.convolver[target].reset();
    }
    // Filling the playing set, as the constructor does for set 0, needs no fade.
    if (constructed_ && target != activeSet_)
        modelFadeState_ = 1;
}

void SpringReverbEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const float mix = mix_.step();
    const float drive = drive_.step();
    const float dry = dry_.step();
    const float level = level_.step();
    const float c = std::clamp(mix + mixOffset_, 0.0f, 1.0f);
    // Part of the drive gain is taken back: at full Drive the wet gain is divided by about 2.24,
    // so 14 dB more input raises an unclipped signal by only 7 dB.
    float wet = drive > 0.0f ? c * kSpringWetScale / std::sqrt(drive) : 0.0f;

    const float step = kModelFadeRate / sampleRate_;
    if (modelFadeState_ == 1) {
        modelFadeGain_ -= step;
        if (modelFadeGain_ <= 0.0f) {
            modelFadeGain_ = 0.0f;
            modelFadeState_ = 2;
            // The swap happens only at zero wet gain, so the jump between two unrelated responses
            // is not heard. At 44.1 kHz the fall and the rise take about 100 blocks each.
            activeSet_ = 1 - activeSet_;
        }
    } else if (modelFadeState_ == 2) {
        modelFadeGain_ += step;
        if (modelFadeGain_ >= 1.0f) {
            modelFadeGain_ = 1.0f;
            modelFadeState_ = 0;
        }
    }
    if (modelFadeState_ != 0)
        wet *= modelFadeGain_;
    wet_ = wet;

    for (int32_t i = 0; i < channels_; ++i) {
        Channel& ch = ch_[i];
        alignas(16) float y[dsp::kBlockSize];
        dsp::blockCopyScaled(y, in[i].samples(), drive);
        // Measured after the drive gain but before the clipper, so the meter shows how hard the
        // clipper is being driven.
        ch.inputPeak = std::max(ch.inputPeak, dsp::blockPeak(y));
        clipper_.process(y, dsp::kBlockSize);
        alignas(16) float p[dsp::kBlockSize];
        ch.predelay.readWrite16(p, y);
        ch.convolver[activeSet_].process(y, p);
        dsp::SignalBuffer e;
        dsp::SignalBuffer spring;
        // The echoes read a copy because y is needed again below as the direct spring sound.
        spring.setFromBlock(y);
        ch.echoes.process(e, spring);
        ch.coloringLowPass.processInPlace(e.samples());
        ch.coloringHighPass.processInPlace(e.samples());
        // Added after the colouring filters, so these shape the echoes alone and the direct spring
        // sound enters the plate unfiltered.
        dsp::blockAdd(e.samples(), y);
        dsp::SignalBuffer tank;
        ch.plate->process(&tank, &e, 0);
        float* o = out[i].samples();
        dsp::blockCopyScaled(o, tank.samples(), wet);
        // Runs before the dry signal joins, so Bright leaves the dry sound untouched.
        ch.brightShelf.processInPlace(o);
        if (dryMode_ == kDryLevel)
            dsp::blockAddScaled(o, in[i].samples(), dry);
        else if (dryMode_ == kDryComplement)
            dsp::blockAddScaled(o, in[i].samples(), 1.0f - c);
        dsp::blockScale(o, level);
    }

    for (int32_t i = 0; i < channels_; ++i)
        if (!dsp::blockIsFinite(out[i].samples())) {
            reset();
            break;
        }
    ticks_.injectClick(out);
}

float SpringReverbEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    // process updates peaks only for the channels in use, so in mono the second peak gets no new
    // values.
    return takeHeldPeakDb(ch_[kind == 0 ? 0 : 1].inputPeak);
}

EffectEngine* createSpringReverbEngine()
{
    // Returns null when there is no memory for the engine object itself, so the caller has to
    // check the result.
    return new (std::nothrow) SpringReverbEngine(SpringReverbEngine::kDryLevel);
}
