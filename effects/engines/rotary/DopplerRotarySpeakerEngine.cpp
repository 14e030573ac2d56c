/*
 * Turns each input block into one mono overdriven signal, plays it through a horn path and a drum
 * path, and runs their sum through a plate reverb. process() steps both rotors first, and their
 * phases then set the delays and left/right gains for that block. applyParameter() prepares what
 * process() uses: gain targets to glide towards, the clipper's shape, the room's wet amount, the
 * speed mode and the rotor settings. Convolutions, delay lines, read states and the filter carry
 * history between blocks, so reset() clears them together.
 */
#include "effects/engines/rotary/DopplerRotarySpeakerEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/rotary/DopplerImpulses.h"
#include "effects/dsp/DspConstants.h"
#include "effects/dsp/RotarySpeaker.h"

namespace doppler {

namespace {

using dsp::kBlockSize;

constexpr float kDopplerSecondOutputAngle = 1.8849555f;  // 0.6π: the right side's view of the drum
constexpr float kDopplerHighPassHz = 20.0f;              // after the clipper
constexpr float kDopplerHornGain = 0.07f;
constexpr float kDrumGain = 0.007f;

// A partition that is not set up yields a silent block, so stale scratch samples in out do not
// reach the mix.
void dopplerConvolve(dsp::ConvolutionPartition& partition, float* out, const float* in)
{
    if (partition.isSetUp())
        partition.process(out, in);
    else
        std::fill(out, out + kBlockSize, 0.0f);
}

}  // namespace

// The room may be null after a failed allocation, so each use of room_ has to test it first.
RotarySpeakerEngine::RotarySpeakerEngine() : room_(new (std::nothrow) PlateReverbEngine(0))
{
    // Partitioned at the block size, so the rotors add no latency.
    hornImpulse_.setup(kBlockSize, kHornLength, kBlockSize);
    hornImpulse_.loadImpulse(hornImpulse());
    drumImpulseB_.setup(kBlockSize, kDrumBLength, kBlockSize);
    drumImpulseB_.loadImpulse(drumImpulseB());
    const int32_t growth[] = {4, 4, 4};
    drumImpulseA_.setup(kBlockSize, 3, growth, kDrumALength, kBlockSize);
    drumImpulseA_.loadImpulse(drumImpulseA());

    // The rotor speeds and ramps get no setParameter() here: they keep their member initialisers,
    // which this call hands to both rotors through recomputeRotors().
    setSampleRate(44100.0f, 1, 2);
    setParameter(kSpeed, 1.0f, 0);
    setParameter(kDistortion, 4.0f, 0);
    setParameter(kRoom, 0.0f, 0);
    setParameter(kBalance, -20.0f, 0);
    setParameter(kLevel, 0.0f, 0);
    // The wet row is skipped because kRoom has already set it above; writing it here would undo
    // that.
    for (int32_t row = 0; row < 14 && room_ != nullptr; ++row) {
        if (row != kRoomWetRow)
            room_->setParameter(row, kRoomSettings[row], 0);
    }
    // Start at the settings rather than gliding from construction values.
    for (dsp::SmoothedGain* g : {&drive_, &level_, &bassBalance_, &trebleBalance_})
        g->current = g->target;
    reset();
}

RotarySpeakerEngine::~RotarySpeakerEngine() = default;

int32_t RotarySpeakerEngine::reset()
{
    inputHighPass_.reset();
    hornImpulse_.clear();
    drumImpulseB_.clear();
    drumImpulseA_.clear();
    delayA_.clear();
    delayB_.clear();
    readStates_.fill(0);
    // Both rotors stand and spin up under the current speed mode.
    bass_.stand();
    treble_.stand();
    return room_ != nullptr ? room_->reset() : 0;
}

// The control rate must be updated before recomputeRotors(), which reads it: rotors step once per
// block, so 44100 Hz with 16-sample blocks gives 2756.25 steps a second. The room takes the output
// count on both sides because it processes the finished mix.
void RotarySpeakerEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = engineChannels(outputChannels);
    sampleRate_ = sampleRate;
    controlRate_ = sampleRate / float(kBlockSize);
    inputHighPass_.sampleRate = sampleRate;
    inputHighPass_.setHighPass(kDopplerHighPassHz);
    recomputeRotors();
    if (room_ != nullptr)
        room_->setSampleRate(sampleRate, outputChannels_, outputChannels_);
}

const EngineParamSpec* RotarySpeakerEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = false;
    info.latency = 0;
    return describeEngine(info, kRotarySpeakerParams, kRotarySpeaker2ParamCount, kSpeakerGroup);
}

void RotarySpeakerEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kSpeed:
        speedMode_ = static_cast<int32_t>(value);
        break;
    case kDistortion: {
        drive_.setValue(std::pow(10.0f, value / 20.0f));
        // More drive comes with a lower ceiling: position 0 clips at ±2 and position 1 at ±1, with
        // the knee starting at half the limit.
        const float b = 2.0f / (n + 1.0f);
        clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, b, -b, 0.5f * b, -0.5f * b);
        break;
    }
    // 0 dB sets the room's wet row to 0.7 of its range, and -20 dB to 0.07.
    case kRoom:
        if (room_ != nullptr)
            room_->setParameterNormalized(kRoomWetRow, 0.7f * std::pow(10.0f, value / 20.0f), 0);
        break;
    case kBalance: {
        // Squeezes positions 0..1 into 0.01..0.99, which keeps the lookup off both ends of the
        // table.
        const dsp::RotorLevels levels = dsp::RotarySpeaker::lookupRotorTable(n * 0.98f + 0.01f);
        bassBalance_.setValue(levels.bass);
        trebleBalance_.setValue(levels.treble);
        break;
    }
    case kLevel:
        level_.setValue(std::pow(10.0f, value / 20.0f) * 0.7f);
        break;
    case kBassSlow: bassSlowHz_ = value; recomputeRotors(); break;
    case kBassFast: bassFastHz_ = value; recomputeRotors(); break;
    case kTrebleSlow: trebleSlowHz_ = value; recomputeRotors(); break;
    case kTrebleFast: trebleFastHz_ = value; recomputeRotors(); break;
    case kBassAccel: bassAccelSec_ = value; recomputeRotors(); break;
    case kBassDecel: bassDecelSec_ = value; recomputeRotors(); break;
    case kTrebleAccel: trebleAccelSec_ = value; recomputeRotors(); break;
    case kTrebleDecel: trebleDecelSec_ = value; recomputeRotors(); break;
    default:
        break;
    }
}

// Has to run after any change to a speed, a ramp time or the control rate, since the rotors are
// configured from all of these.
void RotarySpeakerEngine::recomputeRotors()
{
    bass_.configure(bassSlowHz_, bassFastHz_, bassAccelSec_, bassDecelSec_, controlRate_);
    treble_.configure(trebleSlowHz_, trebleFastHz_, trebleAccelSec_, trebleDecelSec_, controlRate_);
}

// Phase 0.25 and phase 0.75 both give 0.5; the peak of 1 is at half a turn.
float RotarySpeakerEngine::hornTriangle(float treblePhase)
{
    return treblePhase <= 0.5f ? 2.0f * treblePhase : 2.0f - 2.0f * treblePhase;
}

void RotarySpeakerEngine::hornDelays(float h, float sampleRate, float* delays)
{
    const float k = sampleRate / 44100.0f;
    // At 44100 Hz: 57 + 58h and 67 + 48h (the horn's two paths into its
    // line), two reflections of 4…22 samples, and 115 − 64h and 124 − 50h.
    delays[0] = (0.0012925171f + 0.0013151928f * h) * sampleRate;
    delays[1] = (0.0015192744f + 0.0010884354f * h) * sampleRate;
    // At 44100 Hz this rises from 4 samples to 22 at h = 0.45, then falls to 0 at h = 1. The next
    // one falls from 44 to 22 near h = 0.61, then rises to 36. Both branches meet at the switch,
    // so the delay does not jump there.
    delays[2] = k * (40.0f * h <= 18.0f ? 40.0f * h + 4.0f : 40.0f - 40.0f * h);
    delays[3] = k * (36.0f * h <= 22.0f ? 44.0f - 36.0f * h : 36.0f * h);
    delays[4] = (0.0026077097f - 0.0014512471f * h) * sampleRate;
    delays[5] = (0.0028117914f - 0.0011337869f * h) * sampleRate;
}

void RotarySpeakerEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    bass_.step(speedMode_);
    treble_.step(speedMode_);

    // The driven input, clipped and rid of its lowest lows.
    const float drive = drive_.step();
    float* work = work_.samples();
    // Stereo input is summed at half gain, so the same signal on both sides drives the clipper as
    // hard as it would in mono.
    if (inputChannels_ < 2) {
        dsp::blockCopyScaled(work, in[0].samples(), drive);
    } else {
        dsp::blockSum(work, in[0].samples(), in[1].samples());
        dsp::blockScale(work, drive * 0.5f);
    }
    clipper_.process(work, kBlockSize);
    inputHighPass_.processInPlace(work);
    // One NaN or infinity would stay in the filter, the convolutions and the delay lines, so the
    // filter is reset and the block silenced before it reaches them.
    if (!dsp::blockIsFinite(work)) {
        inputHighPass_.reset();
        std::fill(work, work + kBlockSize, 0.0f);
    }

    const float d = level_.step();
    const float e = trebleBalance_.step();
    const float k = bassBalance_.step();
    const bool stereo = outputChannels_ >= 2;
    float* o0 = out[0].samples();
    float* o1 = stereo ? out[1].samples() : nullptr;
    float* r = roomOut_[0].samples();  // scratch until the room writes it

    // Horn.
    const float f = e * kDopplerHornGain * d;
    const float h = hornTriangle(treble_.phase);
    float delays[6];
    hornDelays(h, sampleRate_, delays);
    int32_t* state = readStates_.data();
    dopplerConvolve(hornImpulse_, r, work);
    // Line A holds the plain horn response. The two reads below add delayed copies to r, and line
    // B then stores that mix, so this order matters.
    delayA_.write16(r);
    state[0] = delayA_.readCubicAdd(r, state[0], delays[0], 0.75f);
    state[1] = delayA_.readCubicAdd(r, state[1], delays[1], 0.68f);
    delayB_.write16(r);
    // This copy replaces what the outputs held and later paths add to it, so it must stay first.
    // At h = 1 the horn is fully left, at h = 0 fully right.
    dsp::blockCopyScaled(o0, r, h * f);
    if (stereo)
        dsp::blockCopyScaled(o1, r, (1.0f - h) * f);
    for (int i = 2; i < 4; ++i) {
        state[i] = delayB_.readCubic(r, state[i], delays[i], 1.0f);
        dsp::blockAddScaled(o0, r, -0.178f * (1.0f - h) * f);
        if (stereo)
            dsp::blockAddScaled(o1, r, 0.7f * h * f);
    }
    // The last two reads grow from 0.178 f at h = 0 to 0.9 f at h = 1 on the left; the right gets
    // 0.3 of that with inverted sign.
    const float F = (0.722f * h + 0.178f) * f;
    const float G = -0.3f * F;
    state[4] = delayA_.readCubic(r, state[4], delays[4], 1.0f);
    dsp::blockAddScaled(o0, r, F);
    if (stereo)
        dsp::blockAddScaled(o1, r, G);
    state[5] = delayA_.readCubic(r, state[5], delays[5], 1.0f);
    dsp::blockAddScaled(o0, r, 0.75f * F);
    if (stereo)
        dsp::blockAddScaled(o1, r, 0.75f * G);

    // Drum: the cabinet steadily, the baffle turning.
    const float M = k * kDrumGain * d;
    // The baffle gain 0.55 - 0.45 sin swings between 0.1 and 1. The left peaks at phase 0.25 and
    // the right at 0.55, the 0.6π offset being 0.3 of a turn.
    const float N = std::sin(-dsp::kTwoPi * bass_.phase);
    const float O = std::sin(kDopplerSecondOutputAngle - dsp::kTwoPi * bass_.phase);
    drumImpulseA_.process(r, work);
    dsp::blockAddScaled(o0, r, M);
    if (stereo)
        dsp::blockAddScaled(o1, r, M);
    dopplerConvolve(drumImpulseB_, r, work);
    dsp::blockAddScaled(o0, r, (0.55f - 0.45f * N) * M);
    if (stereo)
        dsp::blockAddScaled(o1, r, (0.55f - 0.45f * O) * M);

    // The room (none when the heap refused it: the speaker plays dry).
    if (room_ == nullptr)
        return;
    // The room overwrites roomOut_, which r points into, so r is no longer usable as scratch from
    // here on.
    room_->process(roomOut_.data(), out, 0);
    out[0].copyFrom(roomOut_[0]);
    if (stereo)
        out[1].copyFrom(roomOut_[1]);
}

}  // namespace doppler
