#include "effects/engines/rotary/RotarySpeakerEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/DspConstants.h"
#include "effects/engines/rotary/RotaryImpulses.h"
#include "effects/dsp/RotarySpeaker.h"

namespace {

constexpr int32_t kSpeakerGroup = 2;
constexpr float kRotarySecondOutputAngle = 1.8849555f;  // 108 degrees, radians
constexpr float kRotarySmoothing = 0.04f;               // of the distance per block
constexpr float kSnap = 1e-6f;
constexpr float kHighPassFrequency = 20.0f;       // Hz, after the drive clipper
constexpr int32_t kHornDelayLength = 2048;        // samples
constexpr float kHornSweep = 0.000375f;           // seconds of delay per unit of sin
constexpr float kRotaryHornGain = 0.07f;
constexpr float kDipDepth = 0.36f;
constexpr float kBassGain = 0.007f;

// Construction values of rows 4..11: Hz, Hz, Hz, Hz, then seconds.
constexpr float kRotorDefaults[8] = {0.4f, 3.8f, 0.5f, 4.5f, 3.5f, 2.0f, 1.5f, 1.5f};

// A partition that could not be set up (no memory) stays silent.
void rotaryConvolve(dsp::ConvolutionPartition& partition, float* out, const float* in)
{
    if (partition.isSetUp())
        partition.process(out, in);
    else
        std::fill(out, out + dsp::kBlockSize, 0.0f);
}

float rotarySmoothTowards(float current, float target)
{
    current += (target - current) * kRotarySmoothing;
    return std::fabs(current) < kSnap ? 0.0f : current;
}

}  // namespace

RotarySpeakerEngine::RotarySpeakerEngine()
    : hornDelay_(kHornDelayLength), room_(new (std::nothrow) PlateReverbEngine(0))
{
    // Partitioned at the block size, so the rotors add no latency: the horn
    // and the baffle in one partition each, the cabinet in three.
    hornConvolution_.setup(dsp::kBlockSize, kHornImpulseLength, dsp::kBlockSize);
    hornConvolution_.loadImpulse(hornImpulse());
    rotorConvolution_.setup(dsp::kBlockSize, kRotorImpulseLength, dsp::kBlockSize);
    rotorConvolution_.loadImpulse(rotorImpulse());
    const int32_t growth[] = {4, 4, 4};
    cabinetConvolution_.setup(dsp::kBlockSize, 3, growth, kCabinetImpulseLength, dsp::kBlockSize);
    cabinetConvolution_.loadImpulse(cabinetImpulse());
    hornDelay_.clear();

    for (int32_t i = 0; i < 8; ++i)
        rotorSettings_[size_t(i)] = kRotorDefaults[i];
    setSampleRate(44100.0f, 1, 2);
    setParameter(kSpeed, 1.0f, 0);
    setParameterNormalized(kDistortion, 0.2f, 0);
    setParameter(kRoom, 0.0f, 0);
    setParameter(kBalance, 0.0f, 0);
    setParameter(kLevel, 0.0f, 0);
    // The room's own settings; its "Wet" follows "Room".
    for (int32_t row = 0; row < 14 && room_ != nullptr; ++row) {
        if (row != kRoomWetRow)
            room_->setParameter(row, kRoomSettings[row], 0);
    }
    setParameter(kNewMonoMode, 1.0f, 0);
    // Start at the settings rather than fading in from construction values.
    drive_ = driveTarget_;
    level_ = levelTarget_;
    bassBalance_ = bassBalanceTarget_;
    trebleBalance_ = trebleBalanceTarget_;
    reset();
}

RotarySpeakerEngine::~RotarySpeakerEngine() = default;

int32_t RotarySpeakerEngine::reset()
{
    bass_.stand();
    treble_.stand();
    hornRead_ = {0, 0};
    hornDelay_.clear();
    hornConvolution_.clear();
    rotorConvolution_.clear();
    cabinetConvolution_.clear();
    highPass_.reset();
    for (dsp::Biquad& dip : dipFilter_)
        dip.reset();
    return room_ != nullptr ? room_->reset() : 0;
}

void RotarySpeakerEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    sampleRate_ = sampleRate;
    controlRate_ = sampleRate / float(dsp::kBlockSize);
    inputs_ = engineChannels(inputChannels);
    outputs_ = engineChannels(outputChannels);
    highPass_.sampleRate = sampleRate;
    highPass_.setHighPass(kHighPassFrequency);
    // About −8 dB near 4.45 kHz, unity far from it.
    dipFilter_[0].sampleRate = sampleRate;
    dipFilter_[0].setFromAnalog(1.0f, 27645.2f, 781626560.0f, 1.0f, 70369.6f, 781626560.0f);
    dsp::Biquad& second = dipFilter_[1];
    second.sampleRate = sampleRate;
    second.b0 = dipFilter_[0].b0;
    second.b1 = dipFilter_[0].b1;
    second.b2 = dipFilter_[0].b2;
    second.a1 = dipFilter_[0].a1;
    second.a2 = dipFilter_[0].a2;
    // The rotors turn at their speeds in Hz whatever the rate: their steps
    // per tick follow the new control rate.
    recomputeRotors();
    if (room_ != nullptr)
        room_->setSampleRate(sampleRate, outputs_, outputs_);
}

const EngineParamSpec* RotarySpeakerEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = false;
    info.latency = 0;
    return describeEngine(info, kRotarySpeakerParams, kRotarySpeakerParamCount, kSpeakerGroup);
}

void RotarySpeakerEngine::applyParameter(int32_t index, float value, float p)
{
    switch (index) {
    case kSpeed:
        selector_ = static_cast<int32_t>(value);
        break;
    case kDistortion: {
        driveTarget_ = std::pow(10.0f, value * 0.05f);
        const float limit = 1.0f / ((p + 1.0f) * 0.5f);
        driveClipper_.setShape(dsp::SoftClipper::kQuadraticKnee, limit, -limit, 0.5f * limit, -0.5f * limit);
        break;
    }
    case kRoom:
        if (room_ != nullptr)
            room_->setParameterNormalized(kRoomWetRow, std::pow(10.0f, value * 0.05f) * 0.7f, 0);
        break;
    case kBalance: {
        const dsp::RotorLevels levels = dsp::RotarySpeaker::lookupRotorTable(p * 0.98f + 0.01f);
        bassBalanceTarget_ = levels.bass;
        trebleBalanceTarget_ = levels.treble;
        break;
    }
    case kLevel:
        levelTarget_ = std::pow(10.0f, value * 0.05f) * 0.7f;
        break;
    case kNewMonoMode:
        oldMono_ = value < 0.5f;
        break;
    default:
        rotorSettings_[size_t(index - kFirstRotorRow)] = value;
        recomputeRotors();
        break;
    }
}

void RotarySpeakerEngine::recomputeRotors()
{
    bass_.configure(rotorSettings_[kBassSlow], rotorSettings_[kBassFast], rotorSettings_[kBassAccel],
                    rotorSettings_[kBassDecel], controlRate_);
    treble_.configure(rotorSettings_[kTrebleSlow], rotorSettings_[kTrebleFast], rotorSettings_[kTrebleAccel],
                      rotorSettings_[kTrebleDecel], controlRate_);
}

void RotarySpeakerEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    bass_.step(selector_);
    treble_.step(selector_);

    // The mono drive signal.
    drive_ = rotarySmoothTowards(drive_, driveTarget_);
    float* work = work_.samples();
    if (inputs_ == 1 || oldMono_) {
        dsp::blockCopyScaled(work, in[0].samples(), drive_);
    } else {
        const float* a = in[0].samples();
        const float* b = in[1].samples();
        const float g = drive_ * 0.5f;
        for (int n = 0; n < dsp::kBlockSize; ++n)
            work[n] = (a[n] + b[n]) * g;
    }
    driveClipper_.process(work, dsp::kBlockSize);
    highPass_.processInPlace(work);

    level_ = rotarySmoothTowards(level_, levelTarget_);
    trebleBalance_ = rotarySmoothTowards(trebleBalance_, trebleBalanceTarget_);
    bassBalance_ = rotarySmoothTowards(bassBalance_, bassBalanceTarget_);
    const bool stereo = outputs_ > 1;
    float* o0 = out[0].samples();
    float* o1 = stereo ? out[1].samples() : nullptr;
    float* r = scratch_.samples();

    // Treble horn: the delay swings with the horn's distance (Doppler), and
    // the dip filter's share follows the horn's direction.
    const float theta = dsp::kTwoPi * treble_.phase;
    const float sines[2] = {std::sin(theta), std::sin(theta + kRotarySecondOutputAngle)};
    const float hornGain = trebleBalance_ * kRotaryHornGain * level_;
    rotaryConvolve(hornConvolution_, r, work);
    hornDelay_.write16(r);
    for (int32_t o = 0; o < (stereo ? 2 : 1); ++o) {
        float* block = o == 0 ? o0 : o1;
        const float s = sines[o];
        hornRead_[size_t(o)] =
            hornDelay_.readCubic(block, hornRead_[size_t(o)], 1.0f + (s + 1.0f) * sampleRate_ * kHornSweep, hornGain);
        dipFilter_[size_t(o)].process(r, block);
        dsp::blockAddScaled(block, r, -kDipDepth - kDipDepth * s);
    }

    // Bass rotor: the cabinet steadily, the baffle swelling as it turns.
    const float phi = dsp::kTwoPi * bass_.phase;
    const float bassGain = bassBalance_ * kBassGain * level_;
    cabinetConvolution_.process(r, work);
    dsp::blockAddScaled(o0, r, bassGain);
    if (stereo)
        dsp::blockAddScaled(o1, r, bassGain);
    rotaryConvolve(rotorConvolution_, r, work);
    dsp::blockAddScaled(o0, r, (0.55f - 0.45f * std::sin(-phi)) * bassGain);
    if (stereo)
        dsp::blockAddScaled(o1, r, (0.55f - 0.45f * std::sin(kRotarySecondOutputAngle - phi)) * bassGain);

    // The room (none when the heap refused it: the speaker plays dry).
    if (room_ == nullptr)
        return;
    room_->process(roomOut_.data(), out, 0);
    out[0].copyFrom(roomOut_[0]);
    if (stereo)
        out[1].copyFrom(roomOut_[1]);
}
