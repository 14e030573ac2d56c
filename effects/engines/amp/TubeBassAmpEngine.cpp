/*
 * Models a bass amplifier as a chain of linear filters and two nonlinear triode stages. Each block
 * passes the preamp filters, gain control and preamp tube, then the compressor, tone stack and
 * driver tube, and finally the master gain, color low-pass, limiter and clamp. The four sections
 * of each filter cascade are shared out by slot among the apply methods, so a knob redesigns its
 * own slots and leaves the others running. setSampleRate redoes the whole design, because the
 * coefficients and tube networks depend on the rate.
 */
#include "effects/engines/amp/TubeBassAmpEngine.h"

#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/engines/amp/ToneStack.h"
#include "effects/engines/amp/TriodeCircuit.h"

namespace {

// A 200 kΩ logarithmic pot from 2000 to 198000 Ω (196000/29 per unit).
double logPot200k(double n)
{
    // At n = 0.5 this gives about 32260 Ω, far below the middle of the track. The ends stop 2000 Ω
    // short of 0 and 200000, so neither arm of a pot reaches zero.
    return 2000.0 + 6758.6206 * (std::pow(30.0, n) - 1.0);
}

amp::LoadedTriodeCircuit bassStageCircuit(float rk, float ra, float ck, float supply, float rl)
{
    amp::LoadedTriodeCircuit c;
    c.init(rk, ra, ck, supply, rl);
    return c;
}

dsp::FirstOrderCoefficients firstOrderOf(const dsp::OnePoleFilter& f)
{
    // The order is b0, b1, a1; the filter's memory is not carried over.
    return {f.b0, f.b1, f.a1};
}

// Plate swings of some 200 V leave the preamp tube, and this brings them down to about 10.
constexpr float kPreampTrim = 0.05f;  // between the preamp tube and the compressor
// The compressor's fixed settings.
constexpr float kCompressorInputGain = 1.1220185f;   // +1 dB
constexpr float kCompressorOutputGain = 1.0292006f;  // +0.25 dB
constexpr float kCompressorThreshold = 0.3548134f;   // −9 dB
constexpr float kCompressorThresholdDb = -9.0f;
constexpr float kCompressorSmoothingHz = 78.5f;
constexpr float kCompressorSidechainHz = 40.0f;

}  // namespace

// The exponent runs on 1 − c, so turning the control up shortens the time constant and opens the
// treble: the corner goes from about 760 Hz at 0 through 3.7 kHz at 0.5 to 12 kHz at 1.
float TubeBassAmpEngine::colorTimeConstant(float c)
{
    // 13 µs at c = 1 up to 209 µs at c = 0 (1.96e-4/29 per unit).
    return float(1.3e-5 + 6.7586207e-6 * (std::pow(30.0, 1.0 - double(c)) - 1.0));
}

float TubeBassAmpEngine::masterFactor(float v)
{
    // Runs from 0.000114 at v = 0 to 0.011286 at v = 1, about 40 dB, and does not reach silence.
    // The factors are this small because the driver tube's output is in plate volts.
    return float(1.14e-4 + 7.98e-4 * (std::pow(15.0, double(v)) - 1.0));
}

TubeBassAmpEngine::TubeBassAmpEngine()
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k) {
            // Each slot starts as a pass-through, which is what remains in place if a later design
            // is refused.
            preamp_[c].setSectionBypass(k);
            tone_[c].setSectionBypass(k);
        }
    master_.setValue(masterFactor(kDefaultMaster));
    // Starts at the target, so the first block does not glide in from another gain.
    master_.current = master_.target;
    sampleRate_ = 0.0f;
    setSampleRate(44100.0f, 1, 1);
    reset();
}

int32_t TubeBassAmpEngine::reset()
{
    // Signal memories are cleared here; knob positions, designs and the master gain survive.
    for (int c = 0; c < 2; ++c) {
        preamp_[c].reset();
        tone_[c].reset();
        color_[c].reset();
        oversampler_[c].reset();
        preampBlock_[c].clear();
    }
    preampStage_.reset();
    driverStage_.reset();
    compressor_.reset();
    limiter_.reset();
    return 0;
}

void TubeBassAmpEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    if (!(sampleRate > 0.0f))
        return;
    sampleRate_ = sampleRate;
    channels_ = engineChannels(inputChannels);
    outputChannels_ = outputChannels;
    color_[0].sampleRate = color_[1].sampleRate = sampleRate;
    // The preamp tube runs on base-rate blocks and is set up at that rate;
    // the driver at the rate it runs.
    preampStage_.setSampleRate(sampleRate, channels_);
    // Has to follow the same test as process: the driver sees 88200 Hz for a 44100 Hz host, and
    // the plain host rate above kOversampleUpTo.
    driverStage_.setSampleRate(sampleRate <= kOversampleUpTo ? 2.0f * sampleRate : sampleRate, channels_);
    applyGain();
    applyToneStack();
    applyColor();
    // Comes after both setSampleRate calls on the stages, since setNetwork computes its
    // coefficients from the rate stored there.
    applyCircuits();
    limiter_.setSampleRate(sampleRate);

    compressor_.setSampleRate(sampleRate, channels_);
    compressor_.setLinearMode(0);
    compressor_.inputGain.setValue(kCompressorInputGain);
    // Setting current along with the target skips the glide, as these gains are constants.
    compressor_.inputGain.current = kCompressorInputGain;
    compressor_.outputGain.setValue(kCompressorOutputGain);
    compressor_.outputGain.current = kCompressorOutputGain;
    compressor_.threshold = kCompressorThreshold;
    compressor_.thresholdDb = kCompressorThresholdDb;
    // The exponents give the times: over 20 ms the attack factor multiplies up to 1/kBase, and the
    // release coefficient takes 400 ms for the same fall.
    compressor_.attackFactor = std::pow(amp::BassOutputLimiter::kBase, -50.0f / sampleRate);
    compressor_.releaseCoefficient = std::pow(amp::BassOutputLimiter::kBase, -2.5f / sampleRate);
    compressor_.gainSmoother.sampleRate = sampleRate;
    compressor_.gainSmoother.setLowPass(kCompressorSmoothingHz);
    compressor_.setSidechainFrequency(kCompressorSidechainHz);
    compressor_.outputFilter[0].setPassThrough();
    compressor_.outputFilter[1].setPassThrough();
}

const EngineParamSpec* TubeBassAmpEngine::getParamInfo(EngineInfo& info)
{
    info.latency = latency();
    return describeEngine(info, kTubeBassAmpParams, kTubeBassAmpParamCount);
}

// The knob position is used, not the converted value; each control maps its own 0..1 range.
void TubeBassAmpEngine::applyParameter(int32_t index, float, float n)
{
    switch (index) {
    case kGain:
        gain_ = n;
        applyGain();
        break;
    case kCompression:
        // Position 0 gives a slope of 0 and position 1 gives −4.
        compressor_.slope = -4.0f * n;
        break;
    case kBass:
        bass_ = n;
        applyToneStack();
        break;
    case kMid:
        mid_ = n;
        applyToneStack();
        break;
    case kTreble:
        treble_ = n;
        applyToneStack();
        break;
    case kColor:
        colorPosition_ = n;
        applyColor();
        break;
    case kMaster:
        master_.setValue(masterFactor(n));
        break;
    default:
        break;
    }
}

void TubeBassAmpEngine::idle()
{
    // applyGain and applyToneStack return silently when a design is refused, so the report is left
    // to this call.
    dsp::logAnalogDesignRefusals();
}

void TubeBassAmpEngine::applyGain()
{
    // p and q are the two arms of the gain pot, and each stays between 2000 and 198000 Ω.
    const double p = logPot200k(gain_);
    const double q = 200000.0 - p;
    dsp::AnalogPolynomial n, d, one;
    // Ascending powers of s. The zero constant term means the network blocks DC. The products are
    // formed in double and rounded to float once, at the end.
    const double nc[4] = {0.0, 0.0727 * p, 7.27e-11 * p * q + 1.50212e-4 * p, 1.50212e-13 * p * q};
    const double dc[4] = {q + 1150000 + p, (1e-9 * p + 0.1081364) * q + 50334.36 + 0.1069864 * p,
                          (1.069864e-10 * p + 2.0535315e-4) * q + 28.0596 + 1.5501879e-4 * p,
                          (1.5501878e-13 * p + 2.80596e-8) * q};
    for (int k = 0; k < 4; ++k) {
        n.coefficients[k] = float(nc[k]);
        d.coefficients[k] = float(dc[k]);
    }
    n.count = d.count = 4;
    n.trimOrder();
    d.trimOrder();
    one.coefficients[0] = 1.0f;
    dsp::Biquad bq;
    dsp::OnePoleFilter fo;
    bq.sampleRate = fo.sampleRate = sampleRate_;
    // On refusal the previous sections stay in use, so the sound keeps the last valid setting.
    if (!dsp::designCascadeFromFactors(bq, fo, n, one, d, one, false))
        return;
    for (int c = 0; c < 2; ++c) {
        // A third-order network needs a biquad plus a first-order section. Slots 0 and 1 of this
        // cascade belong to applyCircuits.
        preamp_[c].setSection(2, bq.coefficients());
        preamp_[c].setSectionFirstOrder(3, firstOrderOf(fo));
    }
}

void TubeBassAmpEngine::applyToneStack()
{
    const float t = 2000.0f + 196000.0f * treble_;
    // Runs from 200 to 20000 Ω, which keeps the lower arm above zero; at 0.5 it is 10100 Ω, with
    // 10000 Ω added to the bass arm.
    const float m = 200.0f + 19800.0f * mid_;
    const float b = float(logPot200k(bass_));
    dsp::Biquad bq;
    dsp::OnePoleFilter fo;
    bq.sampleRate = fo.sampleRate = sampleRate_;
    // A 200 kΩ treble pot, a 200 kΩ log bass pot in series with the upper
    // part of a 20 kΩ middle pot whose lower part is Rm.
    if (!amp::designToneStack(32000.0f, 200000.0f - t, 3.3e-10f, 33000.0f, t, 1e-7f,
                              b + 20000.0f * (1.0f - mid_), 2.2e-8f, m, 133000.0f, bq, fo))
        return;
    for (int c = 0; c < 2; ++c) {
        tone_[c].setSection(0, bq.coefficients());
        tone_[c].setSectionFirstOrder(1, firstOrderOf(fo));
    }
}

void TubeBassAmpEngine::applyColor()
{
    color_[0].setFirstOrderFromAnalog(0.0f, 1.0f, colorTimeConstant(colorPosition_), 1.0f);
    const dsp::Biquad& c0 = color_[0];
    // Copies the five coefficients instead of the whole filter, which would overwrite channel 1's
    // memory with channel 0's.
    color_[1].b0 = c0.b0;
    color_[1].b1 = c0.b1;
    color_[1].b2 = c0.b2;
    color_[1].a1 = c0.a1;
    color_[1].a2 = c0.a2;
}

void TubeBassAmpEngine::applyCircuits()
{
    dsp::OnePoleFilter section;
    section.sampleRate = sampleRate_;
    const amp::LoadedTriodeCircuit a = bassStageCircuit(2200, 47000, 3.3e-8f, 300, 350000);
    // The section is designed for one tube, copied into both channels and then reused for the
    // next. With 2200 Ω in series this one lifts the treble by about 4 dB.
    a.designPartialBypassFilter(section, 2200);
    for (int c = 0; c < 2; ++c)
        preamp_[c].setSectionFirstOrder(0, firstOrderOf(section));
    const amp::LoadedTriodeCircuit b = bassStageCircuit(1800, 100000, 3.3e-5f, 300, 2200000);
    b.designPartialBypassFilter(section, 100);
    for (int c = 0; c < 2; ++c)
        preamp_[c].setSectionFirstOrder(1, firstOrderOf(section));
    // The cathode filters are 1 at DC, so the gains are applied separately as one factor, here
    // about 13.8·30.2 ≈ 416. The first tube stays linear and the second supplies the curve.
    preampGain_ = a.gain * b.gain;
    preampStage_.setOperatingPoint(b.vLow, b.vQuiescent, b.vHigh);
    preampStage_.setNetwork(0.0f, b.gain, 2.2e-8f, 1e6f);

    // −1 marks an unbypassed cathode; no cathode filter is designed for the driver pair.
    const amp::LoadedTriodeCircuit c = bassStageCircuit(2200, 100000, -1, 300, 150000);
    const amp::LoadedTriodeCircuit d = bassStageCircuit(1800, 100000, -1, 300, 5000000);
    driverGain_ = c.gain * d.gain;
    // Both limits move inwards by a factor of 1.09, from about 78.7 and 294.1 V to 85.8 and 269.8
    // V. The driver therefore saturates earlier than the plain circuit would.
    driverStage_.setOperatingPoint(1.09f * d.vLow, d.vQuiescent, 0.9174312f * d.vHigh);
    driverStage_.setNetwork(0.0f, d.gain, 2.2e-8f, 1e6f);

    // −10 dB above about 2.2 kHz.
    section.setFromAnalog(7.277533e-5f, 1.0f, 2.3033233e-4f, 1.0f);
    for (int ch = 0; ch < 2; ++ch) {
        tone_[ch].setSectionFirstOrder(2, firstOrderOf(section));
        // Slot 3 has no use in this cascade, and slots 0 and 1 belong to applyToneStack.
        tone_[ch].setSectionBypass(3);
    }
}

void TubeBassAmpEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    (void)sidechainChannels;
    const bool finiteIn = dsp::blocksAreFinite(in[0].samples(), channels_);
    const int32_t channels = channels_;
    for (int32_t c = 0; c < channels; ++c) {
        float* p = preampBlock_[c].samples();
        preampBlock_[c].copyFrom(in[c]);
        preamp_[c].processBlock(p);
        // Ahead of the tube, because the stage expects plate volts: its bias threshold and swing
        // are in that unit.
        dsp::blockScale(p, preampGain_);
    }
    preampStage_.process(preampBlock_[0].samples(), preampBlock_[1].samples(), dsp::kBlockSize);
    for (int32_t c = 0; c < channels; ++c)
        dsp::blockScale(preampBlock_[c].samples(), kPreampTrim);
    // The preamp blocks are the compressor's input and its side chain.
    compressor_.process(out, preampBlock_, 0);
    for (int32_t c = 0; c < channels; ++c) {
        tone_[c].processBlock(out[c].samples());
        dsp::blockScale(out[c].samples(), driverGain_);
    }
    // Oversampling keeps the driver's harmonics from folding back at low host rates. The 32
    // samples are two per host sample of a 16-sample block.
    if (sampleRate_ <= kOversampleUpTo) {
        for (int32_t c = 0; c < channels; ++c)
            oversampler_[c].upsample(work_[c], out[c].samples());
        driverStage_.process(work_[0], work_[1], 32);
        for (int32_t c = 0; c < channels; ++c)
            oversampler_[c].downsample2x(out[c].samples(), work_[c]);
    } else {
        // A mono engine passes a work buffer as the second pointer, so out[1] is not touched; the
        // stage ignores it with one channel.
        driverStage_.process(out[0].samples(), channels > 1 ? out[1].samples() : work_[1], dsp::kBlockSize);
    }
    float master[dsp::kBlockSize];
    // One ramp serves both channels, so they glide alike and the smoother advances once per block.
    master_.ramp(master);
    for (int32_t c = 0; c < channels; ++c) {
        float* o = out[c].samples();
        color_[c].processInPlace(o);
        dsp::blockMultiply(o, master);
        // The limiter comes after the master gain, so it acts on the final level, and the clamp
        // bounds what it lets through.
        limiter_.process(c, o, dsp::kBlockSize);
        dsp::blockClamp(o);
    }
    // The half-band filters would keep a NaN: every memory starts over.
    if (!finiteIn)
        reset();
}

float TubeBassAmpEngine::getMeterValue(int32_t kind, const void* data, int32_t count)
{
    (void)data;
    (void)count;
    // Kind 0 reports clipping and kind 1 the compressor's gain reduction; other kinds answer 0.
    if (kind == 0)
        return limiter_.takeClipFlag();
    if (kind == 1)
        return compressor_.gainReductionDb();
    return 0.0f;
}
