#include "effects/engines/eq/ModFilterEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/eq/EqSupport.h"
#include "effects/dsp/Prewarp.h"

namespace {

// Step sequences: n values, then the first one again so that the
// interpolation between steps can wrap.
struct StepSequence
{
    int32_t length;
    float values[33];
};

constexpr StepSequence kSequences[ModFilterEngine::kSequenceCount] = {
    {16, {1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1}},
    {16, {0, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 0, 0, 1, 1, 0.5f, 0.5f, 1, 1, 0, 0}},
    {16, {0.5f, 0, 0.5f, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 0, 1, 1, 0, 0, 0.5f}},
    {16, {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0.125f}},
    {16, {1, 0, 1, 0, 1, 0.5f, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}},
    {16, {1, 1, 0.5f, 0, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 0, 1, 0, 1}},
    {12, {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1}},
    {12, {1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
    {12, {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
    {32, {1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0,
          0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
};

// One stage of the filter: an analog prototype turned digital by the
// bilinear transform. With ω the pre-warped angular cutoff, W = ω², q = 1/Q:
//   LP1(x) = x/(s + x), HP1(x) = s/(s + x)               x = scale·ω
//   LP2 = scale·W/(s² + b·qω·s + scale·W), HP2 = s²/(same)
//   BP = a·qω·s/(s² + b·qω·s + W), BR = (s² + W)/(s² + b·qω·s + W)
enum StageKind : uint8_t { LP1, HP1, LP2, HP2, BP, BR };

struct Stage
{
    StageKind kind;
    float scale;  // LP1/HP1: of ω; LP2/HP2: of W
    float a;      // BP: numerator, in qω
    float b;      // damping, in qω
};

struct StageSet
{
    int32_t count;
    Stage stages[4];
};

constexpr Stage lp1(float x) { return {LP1, x, 0, 0}; }
constexpr Stage hp1(float x) { return {HP1, x, 0, 0}; }
constexpr Stage lp2(float w, float b) { return {LP2, w, 0, b}; }
constexpr Stage hp2(float w, float b) { return {HP2, w, 0, b}; }
constexpr Stage bp(float a, float b) { return {BP, 1, a, b}; }
constexpr Stage br(float b) { return {BR, 1, 0, b}; }

// [poles][mode]: low-pass, high-pass, band-pass, band-reject.
constexpr StageSet kDigital[4][4] = {
    {{1, {lp1(1)}}, {1, {hp1(1)}}, {1, {bp(1, 1)}}, {1, {br(1)}}},
    {{1, {lp2(1, 1)}}, {1, {hp2(1, 1)}}, {2, {bp(1, 1), bp(1.2f, 1)}}, {2, {br(1), br(1)}}},
    {{2, {lp2(1, 1), lp1(1.1f)}}, {2, {hp2(1, 1), hp1(0.9f)}},
     {3, {bp(1, 1), bp(1.2f, 1), bp(1.2f, 1)}}, {3, {br(1), br(1), br(1)}}},
    {{2, {lp2(1, 1), lp2(1, 1)}}, {2, {hp2(1, 1), hp2(1, 1)}},
     {4, {bp(1, 1), bp(1.2f, 1), bp(1.2f, 1), bp(1.2f, 1)}}, {4, {br(1), br(1), br(1), br(1)}}},
};

constexpr StageSet kAnalog[4][4] = {
    {{1, {lp1(1)}}, {1, {hp1(1)}}, {1, {bp(1.05f, 1)}}, {1, {br(1)}}},
    {{1, {lp2(1, 1)}}, {1, {hp2(1, 1)}}, {2, {bp(1.1f, 1.1f), bp(1.2f, 1)}},
     {2, {br(1.1f), br(1)}}},
    {{2, {lp2(1, 1), lp1(1)}}, {2, {hp2(1, 1), hp1(1)}},
     {3, {bp(1.3f, 1.3f), bp(1.32f, 1.1f), bp(1.2f, 1)}}, {3, {br(1.3f), br(1.1f), br(1)}}},
    {{2, {lp2(1.3f, 1.2f), lp2(1, 1)}}, {2, {hp2(1.3f, 1.2f), hp2(1, 1)}},
     {4, {bp(1.3f, 1.3f), bp(1.56f, 1.3f), bp(1.2f, 1), bp(1.2f, 1)}},
     {4, {br(1.3f), br(1.3f), br(1), br(1)}}},
};

// Pre-warped angular frequency and its square, as the filter was tuned:
// ω = 1.999941·A and W = 3.9997637·A² with A = rate·tan(π·f/rate).
constexpr double kOmegaScale = 1.999941;
constexpr double kModFilterOmegaSquaredScale = 3.9997637;

// The cutoff range after modulation, Hz.
constexpr float kModFilterLowestCutoff = 20.0f;
constexpr float kHighestCutoff = 20000.0f;
// Octaves of sweep at full depth for the LFOs and sequences, and the scale
// of the envelope (an RMS of 0.1 at full depth is 8 octaves).
constexpr float kModFilterSweepOctaves = 6.0f;
constexpr float kEnvelopeOctaves = 80.0f;

constexpr float kDetectorHz = 400.0f;
constexpr float kShelfHz = 7000.0f;
constexpr float kShelfGain = 0.7f;
constexpr float kModClipLimit = 4.0f;
constexpr float kModClipKnee = 0.2f;

// Where a cycle starts: the phase at which the saw reads −1, the position
// that the song position gives at the start of a bar.
constexpr int32_t kCycleStart = -2147450880;  // −kLfoCycle/2

float envelopeReleaseCoefficient(float seconds, float rate)
{
    return std::pow(0.01f, float(dsp::kBlockSize) / (seconds * rate));
}

}  // namespace

const float ModFilterEngine::kSyncLengths[kSyncLengthCount] = {
    4.0f,        3.0f,     2.0f,         1.0f,        0.75f,        0.5f,      1.0f / 3.0f,
    0.375f,      0.25f,    1.0f / 6.0f,  0.1875f,     0.125f,       1.0f / 12.0f,
    0.09375f,    0.0625f,  1.0f / 24.0f, 0.046875f,   0.03125f,     1.0f / 48.0f,
};

ModFilterEngine::ModFilterEngine()
{
    frequency_.setValue(1000.0f);
    frequency_.current = 1000.0f;
    depth_.setValue(0.0f);
    depth_.current = 0.0f;

    for (dsp::Lfo* clock : {&lfo1_, &lfo2_, &sequenceClock1_, &sequenceClock2_})
        setBlockRate(*clock, sampleRate_);
    reconfigureLfo1();
    lfo2_.tempo = 120.0f;
    lfo2_.noteLength = 1.0f;
    lfo2_.setSync(true);
    sequenceClock1_.configure(dsp::Lfo::kSaw, 1.0f, 0.5f);
    sequenceClock2_.configure(dsp::Lfo::kSaw, 0.0f, 0.5f);
    sequenceClock2_.tempo = 120.0f;
    sequenceClock2_.noteLength = 1.0f;
    sequenceClock2_.setSync(true);
    for (dsp::Lfo* clock : {&lfo1_, &lfo2_, &sequenceClock1_, &sequenceClock2_}) {
        clock->phase = kCycleStart;
        clock->tick();
    }

    detector_.setHighPass(kDetectorHz);
    releaseCoefficient_ = envelopeReleaseCoefficient(envelopeRelease_, sampleRate_);
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, kModClipLimit, -kModClipLimit, kModClipKnee,
                      -kModClipKnee);
    for (dsp::OnePoleFilter& shelf : highShelves_)
        shelf.setHighShelf(kShelfHz, kShelfGain);
    designStages(frequency_.current);
}

void ModFilterEngine::setBlockRate(dsp::Lfo& lfo, float rate)
{
    lfo.sampleRate = rate / float(dsp::kBlockSize);
    lfo.period = float(dsp::kBlockSize) / rate;
    lfo.increment = lfo.computeIncrement();
}

void ModFilterEngine::reconfigureLfo1()
{
    lfo1_.configure(lfoWaveform_, lfoSpeed_, 0.5f);
    // The synced LFO keeps its own rate; only the waveform follows.
    lfo2_.waveform = lfoWaveform_;
}

int32_t ModFilterEngine::reset()
{
    envelope_ = 0.0f;
    for (dsp::Biquad& stage : stages_)
        stage.reset();
    for (dsp::OnePoleFilter& shelf : highShelves_)
        shelf.reset();
    detector_.reset();
    lfo1_.phase = kCycleStart;
    lfo1_.tick();
    return 0;
}

void ModFilterEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels >= 2 ? 2 : 1;
    if (sampleRate == sampleRate_ || !eq::usableSampleRate(sampleRate, "Creative Filter"))
        return;
    sampleRate_ = sampleRate;
    for (dsp::Biquad& stage : stages_)
        stage.sampleRate = sampleRate;
    detector_.sampleRate = sampleRate;
    detector_.setHighPass(kDetectorHz);
    releaseCoefficient_ = envelopeReleaseCoefficient(envelopeRelease_, sampleRate);
    // The sequence clocks follow the rate too, so that their speeds in
    // seconds and bars hold at every rate.
    for (dsp::Lfo* clock : {&lfo1_, &lfo2_, &sequenceClock1_, &sequenceClock2_})
        setBlockRate(*clock, sampleRate);
    reconfigureLfo1();
    for (dsp::OnePoleFilter& shelf : highShelves_) {
        shelf.sampleRate = sampleRate;
        shelf.setHighShelf(kShelfHz, kShelfGain);
    }
}

const EngineParamSpec* ModFilterEngine::getParamInfo(EngineInfo& info)
{
    return eq::describe(info, kModFilterParams, kModFilterParamCount, eq::kFilterGroup, 0);
}

void ModFilterEngine::applyParameter(int32_t index, float value, float position)
{
    const auto whole = static_cast<int32_t>(value);
    switch (index) {
    case 0: frequency_.setValue(value); break;
    case 1: resonance_.setValue(value); break;
    case 2: poles_ = whole; break;
    case 3: mode_ = whole; break;
    case 4:
        // Back to digital: the shelves start from silence the next time the
        // analog flavour runs.
        if (analog_ == 1 && whole == 0)
            for (dsp::OnePoleFilter& shelf : highShelves_)
                shelf.reset();
        analog_ = whole;
        break;
    case 5:
        modulationType_ = whole;
        if (whole == kSequenceModulation || whole == kSyncedSequenceModulation)
            syncedSequence_ = whole == kSyncedSequenceModulation ? 1 : 0;
        break;
    case 6: depth_.setValue(position); break;
    case 7: polarity_ = value >= 0.5f ? -1.0f : 1.0f; break;
    case 8: output_.setValue(std::pow(10.0f, value / 20.0f)); break;
    case 9:
        lfoSpeed_ = value;
        reconfigureLfo1();
        break;
    case 10:
        if (whole >= dsp::Lfo::kTriangle && whole <= dsp::Lfo::kRandomSteps)
            lfoWaveform_ = whole;
        reconfigureLfo1();
        break;
    case 11: lfo2_.setNoteLength(kSyncLengths[std::clamp(whole, 0, kSyncLengthCount - 1)]); break;
    case 12:
        envelopeRelease_ = value;
        releaseCoefficient_ = envelopeReleaseCoefficient(value, sampleRate_);
        break;
    case 13: sequence_ = std::clamp(whole, 0, kSequenceCount - 1); break;
    case 14: sequenceClock1_.setRate(1.0f / value); break;
    case 15:
        sequenceClock2_.setNoteLength(2.0f * kSyncLengths[std::clamp(whole, 0, kSyncLengthCount - 1)]);
        break;
    default: break;
    }
}

void ModFilterEngine::setSongPosition(double beats)
{
    // The sync lengths count bars of four beats.
    const double bars = beats / 4.0;
    lfo2_.setPhaseFromSongPosition(bars);
    sequenceClock2_.setPhaseFromSongPosition(bars);
}

void ModFilterEngine::setTempo(float beatsPerMinute)
{
    for (dsp::Lfo* clock : {&lfo2_, &sequenceClock2_}) {
        clock->tempo = beatsPerMinute;
        clock->increment = clock->computeIncrement();
    }
}

float ModFilterEngine::sequenceValue(float x) const
{
    const StepSequence& s = kSequences[sequence_];
    const float y = float(s.length) * (x + 1.0f) * 0.5f;
    // The saw reaches 1.0 in single precision just before it wraps: hold the
    // index on the last step then.
    const int32_t i = std::clamp(static_cast<int32_t>(y), 0, s.length - 1);
    return s.values[i] + (s.values[i + 1] - s.values[i]) * (y - float(i));
}

float ModFilterEngine::modulationOctaves()
{
    if (modulationType_ == kNoModulation)
        return 0.0f;
    const float depth = depth_.step();
    switch (modulationType_) {
    case kLfoModulation:
        return depth * polarity_ * (lfo1_.tick() + 1.0f) * 0.5f * kModFilterSweepOctaves;
    case kEnvelopeModulation:
        return polarity_ * envelope_ * depth * kEnvelopeOctaves;
    case kSequenceModulation:
    case kSyncedSequenceModulation: {
        dsp::Lfo& clock = syncedSequence_ != 0 ? sequenceClock2_ : sequenceClock1_;
        return sequenceValue(clock.tick()) * depth * polarity_ * kModFilterSweepOctaves;
    }
    case kSyncedLfoModulation:
        return depth * polarity_ * (lfo2_.tick() + 1.0f) * 0.5f * kModFilterSweepOctaves;
    default:
        return 0.0f;
    }
}

void ModFilterEngine::designStages(float cutoff, bool glide)
{
    const float q = 1.0f / resonance_.step();
    const double rate = sampleRate_;
    const double f = dsp::clampToPrewarpRange(cutoff, sampleRate_);
    const double a = rate * std::tan(3.14159265358979323846 * f / rate);
    const float omega = static_cast<float>(kOmegaScale * a);
    const float bigW = static_cast<float>(kModFilterOmegaSquaredScale * a * a);
    const float qOmega = q * omega;

    const int32_t p = std::clamp(poles_, 0, 3);
    const int32_t m = std::clamp(mode_, 0, 3);
    const StageSet& set = (analog_ != 0 ? kAnalog : kDigital)[p][m];
    // A new stage set (poles or mode switched) is taken at once.
    glide = glide && set.count == stageCount_;
    for (int32_t k = 0; k < set.count; ++k) {
        const Stage& s = set.stages[k];
        dsp::Biquad& stage = glide ? targets_[k] : stages_[k];
        stage.sampleRate = stages_[k].sampleRate;
        switch (s.kind) {
        case LP1: stage.setFirstOrderFromAnalog(0.0f, s.scale * omega, 1.0f, s.scale * omega); break;
        case HP1: stage.setFirstOrderFromAnalog(1.0f, 0.0f, 1.0f, s.scale * omega); break;
        case LP2:
            stage.setFromAnalog(0.0f, 0.0f, s.scale * bigW, 1.0f, s.b * qOmega, s.scale * bigW);
            break;
        case HP2: stage.setFromAnalog(1.0f, 0.0f, 0.0f, 1.0f, s.b * qOmega, s.scale * bigW); break;
        case BP: stage.setFromAnalog(0.0f, s.a * qOmega, 0.0f, 1.0f, s.b * qOmega, bigW); break;
        case BR: stage.setFromAnalog(1.0f, 0.0f, bigW, 1.0f, s.b * qOmega, bigW); break;
        }
        if (glide)
            continue;
        stages_[4 + k].copyDesignFrom(stage);
    }
    gliding_ = glide;
    stageCount_ = set.count;
    lastCutoff_ = cutoff;
}

dsp::BiquadCoefficients ModFilterEngine::stage(int32_t k) const
{
    return k >= 0 && k < 4 ? stages_[k].coefficients() : dsp::BiquadCoefficients{};
}

void ModFilterEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // The envelope: RMS of the high-passed first channel, with output 0 as
    // scratch.
    float* scratch = out[0].samples();
    detector_.process(scratch, in[0].samples());
    const float rms = std::sqrt(dsp::blockSumOfSquares(scratch) / float(dsp::kBlockSize));
    envelope_ = rms * (1.0f - releaseCoefficient_) + releaseCoefficient_ * envelope_;

    const float f0 = frequency_.step();
    const float octaves = modulationOctaves();
    const float cutoff = std::clamp(f0 * std::exp2(octaves), kModFilterLowestCutoff, kHighestCutoff);
    designStages(cutoff, true);

    alignas(16) float gain[dsp::kBlockSize];
    output_.ramp(gain);
    for (int32_t c = 0; c < 2; ++c) {
        if (c >= channels_) {
            // An unused channel's stages follow the design, so that a second
            // channel starts on it.
            for (int32_t k = 0; gliding_ && k < stageCount_; ++k) {
                dsp::Biquad& stage = stages_[4 * c + k];
                stage.b0 = targets_[k].b0;
                stage.b1 = targets_[k].b1;
                stage.b2 = targets_[k].b2;
                stage.a1 = targets_[k].a1;
                stage.a2 = targets_[k].a2;
            }
            continue;
        }
        float* samples = out[c].samples();
        dsp::blockProduct(samples, in[c].samples(), gain);
        for (int32_t k = 0; k < stageCount_; ++k) {
            if (gliding_)
                stages_[4 * c + k].processToward(samples, samples, targets_[k].coefficients());
            else
                stages_[4 * c + k].processInPlace(samples);
        }
        if (analog_ != 0) {
            clipper_.process(samples, dsp::kBlockSize);
            highShelves_[c].processInPlace(samples);
        }
    }
}
