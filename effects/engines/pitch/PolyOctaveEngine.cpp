/*
 * Splits the signal into narrow bands and rebuilds it at other octaves by rotating each band with
 * a phasor per voice. A block goes into a delay line, and each band reads it at a delay that
 * offsets its filters' ringing. The band is then filtered, shaped by the onset and paired with a
 * copy shifted by 90°, while its zero crossings give the frequency that sets the rotation. The
 * engine keeps one core per channel, passes parameters to both and low-passes their output.
 * Setters store targets and coefficients for the next block; a new rate redoes the designs and the
 * alignment, and so the reported latency.
 */
#include "effects/engines/pitch/PolyOctaveEngine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "effects/dsp/LevelMeter.h"
#include "effects/engines/ModulationRegisters.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr int32_t kPhasorRenormalise = 1000000;  // samples between snaps back to exactly (1, 0)
constexpr double kTwoPi = 6.283185307179586;

// Group delay (samples) of a biquad at `hz`, from the phase slope.
double groupDelay(const dsp::Biquad& f, double hz, double rate)
{
    // The feedback terms are stored with the sign they have in the difference equation, hence the
    // minus signs in the denominator.
    auto phase = [&](double w) {
        const std::complex<double> z1 = std::polar(1.0, -w);
        const std::complex<double> z2 = z1 * z1;
        const std::complex<double> h = (double(f.b0) + double(f.b1) * z1 + double(f.b2) * z2)
                                       / (1.0 - double(f.a1) * z1 - double(f.a2) * z2);
        return std::arg(h);
    };
    const double w = kTwoPi * hz / rate;
    const double dw = 1e-5;
    double d = phase(w + dw) - phase(w - dw);
    // arg jumps a full turn at ±π. Left in, a jump of 6.28 between the two points would read as a
    // delay of about 314000 samples.
    while (d > M_PI)
        d -= 2.0 * M_PI;
    while (d < -M_PI)
        d += 2.0 * M_PI;
    return -d / (2.0 * dw);
}

}  // namespace

void PolyOctaveCore::Gain::step()
{
    // Runs once per block and covers 4% of the remaining distance, so a fade from 1 towards 0 is
    // below 0.1 after 57 blocks. Tiny values become exactly zero instead of decaying for ever.
    value += (target - value) * 0.04f;
    if (std::fabs(value) < 1e-6f)
        value = 0.0f;
}

PolyOctaveCore::PolyOctaveCore()
{
    // Four rows: 82 to 322 Hz in steps of 16, 340 to 515 in steps of 25, 540 to 980 in steps of
    // 40, then 28 geometric steps from 1020 to about 4815 Hz. In the linear rows the damping
    // follows spacing over centre, so it shrinks as the centre rises: about 0.23 at 82 Hz.
    for (int i = 0; i < kBands; ++i) {
        if (i < 16) {
            centre_[i] = 82.0f + 16.0f * float(i);
            damping_[i] = std::pow(16.0f / centre_[i], 0.9f);
            tableDelay_[i] = 0.0f;
        } else if (i < 24) {
            centre_[i] = 340.0f + 25.0f * float(i - 16);
            damping_[i] = std::pow(25.0f / centre_[i], 0.9f);
            tableDelay_[i] = 512.0f;
        } else if (i < 36) {
            centre_[i] = 540.0f + 40.0f * float(i - 24);
            damping_[i] = std::pow(40.0f / centre_[i], 0.9f);
            tableDelay_[i] = 828.0f;
        } else {
            centre_[i] = 1020.0f * std::pow(5.0f, float(i - 36) / 28.0f);
            damping_[i] = 0.1f;
            tableDelay_[i] = 1260.0f;
        }
    }
    for (int k = 0; k < kVoices; ++k)
        lfo_[k].tempo = 120.0f;
    setDetune(0.0f);
    setAttack(0.001f);
    line_.clear();
    // Needs the band tables filled above. sampleRate_ is still 0 here, so the unchanged-rate check
    // lets this first design through.
    setSampleRate(44100.0f);
    reset();
}

void PolyOctaveCore::setSampleRate(float rate)
{
    // Written as a negated comparison so that NaN is rejected too.
    if (!(rate > 0.0f) || !std::isfinite(rate) || std::fabs(rate - sampleRate_) <= 0.001f)
        return;
    sampleRate_ = rate;
    // The narrow low bands ring longest; the table's read delays hold the
    // upper rows back to meet them. Each band's own delay (read delay plus
    // band-pass group delay at its centre) is evened out to the longest one,
    // and the dry path is delayed by the same amount.
    double totals[kBands];
    double longest = 0.0;
    double ringing[kBands];
    for (int i = 0; i < kBands; ++i) {
        for (dsp::Biquad& f : bandPass_[i]) {
            f.sampleRate = rate;
            f.setBandPass(centre_[i], damping_[i]);
        }
        // Doubled because the band passes through two identical sections in series.
        ringing[i] = 2.0 * groupDelay(bandPass_[i][0], centre_[i], rate);
        totals[i] = double(tableDelay_[i]) * rate / 44100.0 + ringing[i];
        longest = std::max(longest, totals[i]);
        const float w = 6.283f * centre_[i];
        // Coefficient of a first-order all-pass that turns the phase by 90° at the band's centre.
        allpass_[i] = (2.0f * rate - w) / (2.0f * rate + w);
        // Only periods within about 10% of the centre's count as a measurement. For 82 Hz at 44.1
        // kHz the bounds are 484 and 591, both exclusive, so roughly 74.7 to 90.9 Hz is accepted.
        minPeriod_[i] = int32_t(std::floor(0.9f * rate / centre_[i]));
        maxPeriod_[i] = int32_t(std::floor(1.1f * rate / centre_[i]));
        measured_[i] = smoothed_[i] = centre_[i];
    }
    latency_ = int32_t(std::ceil(longest));
    // A second pass, because the longest total is known only after all bands are designed. The
    // table delays act through that maximum alone; each band then waits for whatever its own
    // ringing leaves of the latency.
    for (int i = 0; i < kBands; ++i)
        readDelay_[i] = std::max(0, int32_t(std::lround(double(latency_) - ringing[i])));
    for (dsp::Lfo& lfo : lfo_)
        lfo.setSampleRate(rate);
    // Applied once per block and derived from the rate, so the times hold at any rate; the level
    // rises 100 times faster than it falls.
    envelopeAttack_ = 1.0f - std::pow(dsp::kMeterE, -16000.0f / rate);
    envelopeRelease_ = 1.0f - std::pow(dsp::kMeterE, -160.0f / rate);
    // The onset step depends on the rate and must be derived again.
    setAttack(attackSeconds_);
}

void PolyOctaveCore::setAttack(float seconds)
{
    attackSeconds_ = seconds;
    // Long onsets get make-up gain on the voices: 1 up to one second, then growing with the
    // logarithm, about 1.69 at two seconds.
    compensation_ = seconds > 1.0f ? std::log(seconds) + 1.0f : 1.0f;
    // Added to the onset once per block. At 1 s and 44.1 kHz it is about 3.6e-6, so a level of
    // 0.01 takes some 2756 blocks. A step of 1 switches the onset shaping off, as for times up to
    // 0.04 s.
    attackStep_ = seconds > 0.04f && sampleRate_ > 0.0f ? 0.16f / (seconds * sampleRate_) : 1.0f;
}

void PolyOctaveCore::setDetune(float position)
{
    detuneDepth_ = 0.03f * position;
    // Different rates keep the four LFOs from moving together. At position 0 they still run, but
    // the depth is 0 and the detune factor exactly 1.
    const float rates[kVoices] = {2.5f * position + 0.15f, 3.5f * position + 0.2f, 4.5f * position + 0.35f,
                                  6.0f * position + 0.5f};
    for (int k = 0; k < kVoices; ++k) {
        lfo_[k].configure(dsp::Lfo::kTriangle, rates[k], 0.5f);
        if (lfo_[k].sampleRate > 0.0f)
            lfo_[k].setSampleRate(sampleRate_);
    }
}

void PolyOctaveCore::reset()
{
    // The measured and smoothed frequencies and the gains are kept, so tracking and levels resume
    // where they were.
    for (int i = 0; i < kBands; ++i) {
        bandPass_[i][0].reset();
        bandPass_[i][1].reset();
        allpassX_[i] = allpassY_[i] = 0.0f;
        for (Phasor& p : phasor_[i])
            p = Phasor{};
        crossingCounter_[i] = 0;
        // Negative, so that the first sample at or above zero counts as a crossing and starts the
        // period count.
        previous_[i] = -0.5f;
        level_[i] = onset_[i] = 0.0f;
    }
    for (dsp::Lfo& lfo : lfo_) {
        lfo.phase = kLfoRestartPhase;
        lfo.tick();
    }
    line_.clear();
}

void PolyOctaveCore::process(float* out, const float* in)
{
    constexpr int n = dsp::kBlockSize;
    float detune[kVoices];
    float amplitude[kVoices];
    for (int k = 0; k < kVoices; ++k) {
        detune[k] = 1.0f + lfo_[k].tick() * detuneDepth_;
        voice_[k].step();
        amplitude[k] = voice_[k].value * compensation_;
    }
    dry_.step();
    const float dry = dry_.value;

    // out is cleared before in is stored, so the two must be different buffers.
    std::memset(out, 0, sizeof(float) * n);
    line_.write16(in);
    const float toRadians = float(kTwoPi) / sampleRate_;

    for (int i = 0; i < kBands; ++i) {
        float b[n], q[n];
        line_.readInt(b, readDelay_[i]);
        bandPass_[i][0].processBandPassInPlace(b);
        bandPass_[i][1].processBandPassInPlace(b);
        float check = 0.0f;
        for (float x : b)
            check += x;
        if (!std::isfinite(check)) {
            // A non-number in the input must not stay in the band.
            bandPass_[i][0].reset();
            bandPass_[i][1].reset();
            allpassX_[i] = allpassY_[i] = 0.0f;
            level_[i] = onset_[i] = 0.0f;
            std::memset(b, 0, sizeof b);
        }
        // Neighbouring bands overlap, and between their centres the lower one lags while the upper
        // one leads. The flip changes how they sum, but not the peak or the crossing spacing
        // measured below.
        if ((i & 1) != 0)
            for (float& x : b)
                x = -x;

        float p = 0.0f;
        for (float x : b)
            p = std::max(p, std::fabs(x));
        level_[i] += (p - level_[i]) * (p > level_[i] ? envelopeAttack_ : envelopeRelease_);
        // Rises linearly but never above the level. When the level falls the onset falls with it,
        // so a later, louder note swells again.
        onset_[i] = std::min(onset_[i] + attackStep_, level_[i]);
        if (level_[i] > 0.0f && attackStep_ < 1.0f) {
            const float g = onset_[i] / level_[i];
            for (float& x : b)
                x *= g;
        }
        if (dryIntoAttack_)
            for (int s = 0; s < n; ++s)
                out[s] += dry * b[s];

        // Quadrature: the band shifted by 90° at its centre.
        const float c = allpass_[i];
        float x1 = allpassX_[i], y1 = allpassY_[i];
        for (int s = 0; s < n; ++s) {
            // The output leads the input by 90° at the centre: a cosine becomes a negative sine,
            // the sign the rotation below relies on.
            const float y = c * b[s] - x1 + c * y1;
            x1 = b[s];
            y1 = y;
            q[s] = y;
        }
        allpassX_[i] = x1;
        allpassY_[i] = y1;

        // Frequency from the spacing of upward zero crossings.
        int32_t counter = crossingCounter_[i];
        float previous = previous_[i];
        for (float x : b) {
            ++counter;
            if (previous < 0.0f && x >= 0.0f) {
                // A crossing outside the bounds still restarts the count but leaves the last
                // measurement in place.
                if (counter > minPeriod_[i] && counter < maxPeriod_[i])
                    measured_[i] = sampleRate_ / float(counter);
                counter = 0;
            }
            previous = x;
        }
        crossingCounter_[i] = counter;
        previous_[i] = previous;
        smoothed_[i] += 0.05f * (measured_[i] - smoothed_[i]);
        const float f = smoothed_[i];

        for (int k = 0; k < kVoices; ++k) {
            if (voice_[k].target == 0.0f)
                continue;
            // The rotation is the difference between target and source: 200 Hz at ratio 0.5 turns
            // by −100 Hz and lands on 100 Hz. Detune scales this difference, not the resulting
            // pitch, and (i + k) & 3 gives adjacent bands different LFOs.
            const double delta = double((f * kRatios[k] - f) * detune[(i + k) & 3] * toRadians);
            const double cd = std::cos(delta), sd = std::sin(delta);
            Phasor& ph = phasor_[i][k];
            const bool renormalise = ph.counter >= kPhasorRenormalise;
            if (!renormalise)
                ph.counter += n;
            const float m = amplitude[k];
            bool snapped = false;
            for (int s = 0; s < n; ++s) {
                // Advances the angle by delta without a sine or cosine per sample. cNext is held
                // back because the next line still needs the old cosine.
                const double cNext = ph.c * cd - ph.s * sd;
                ph.s = ph.s * cd + ph.c * sd;
                ph.c = cNext;
                // 0.96 is the cosine of about 16°. If no sample of this block lands that close,
                // the counter stays at its limit and the next block tries again.
                if (renormalise && !snapped && ph.c > 0.96) {
                    // Rounding slowly changes the phasor's length: near a
                    // zero angle it is put back on the unit circle.
                    ph.c = 1.0;
                    ph.s = 0.0;
                    ph.counter = 0;
                    snapped = true;
                }
                // With b = cos θ and q = −sin θ this is cos(θ + φ): one shifted tone without its
                // mirror image.
                out[s] += m * float(ph.s * double(q[s]) + ph.c * double(b[s]));
            }
        }
    }

    if (!dryIntoAttack_) {
        float delayed[n];
        // The undivided input waits for the full latency, so it lines up with the bands.
        line_.readInt(delayed, latency_);
        for (int s = 0; s < n; ++s)
            out[s] += dry * delayed[s];
    }
}

PolyOctaveEngine::PolyOctaveEngine()
{
    for (dsp::Biquad& f : output_)
        f.sampleRate = sampleRate_;
    updateOutputFilter();
}

void PolyOctaveEngine::updateOutputFilter()
{
    output_[0].setLowPass(cutoff_, damping_);
    output_[1].copyDesignFrom(output_[0]);
}

int32_t PolyOctaveEngine::reset()
{
    cores_[0].reset();
    cores_[1].reset();
    output_[0].reset();
    output_[1].reset();
    return 0;
}

void PolyOctaveEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Taken over even when the rate is rejected below.
    channels_ = engineChannels(inputChannels);
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    sampleRate_ = sampleRate;
    cores_[0].setSampleRate(sampleRate);
    cores_[1].setSampleRate(sampleRate);
    output_[0].sampleRate = output_[1].sampleRate = sampleRate;
    updateOutputFilter();
}

const EngineParamSpec* PolyOctaveEngine::getParamInfo(EngineInfo& info)
{
    // Both cores run at the same rate and so share one latency.
    info.latency = cores_[0].latency();
    return describeEngine(info, kPolyOctaveParams, kPolyOctaveParamCount);
}

void PolyOctaveEngine::applyParameter(int32_t index, float value, float n)
{
    for (PolyOctaveCore& core : cores_) {
        switch (index) {
        case kDry:
            // Squared taper: half way gives 0.25. The voices use the same curve scaled to a
            // maximum of 1.42, about +3 dB.
            core.setDryTarget(n * n);
            break;
        case kAttack:
            core.setAttack(n == 0.0f ? 0.0f : value);
            break;
        case kDetune:
            core.setDetune(n);
            break;
        case kDryIntoAttack:
            core.setDryIntoAttack(n > 0.5f);
            break;
        default:
            if (index >= kVoiceFirst && index < kVoiceFirst + PolyOctaveCore::kVoices)
                core.setVoiceTarget(index - kVoiceFirst, 1.42f * n * n);
            break;
        }
    }
    // Outside the loop because one design serves both channels.
    if (index == kCutoff) {
        cutoff_ = value;
        updateOutputFilter();
    } else if (index == kQ) {
        // value must not be 0.
        damping_ = 1.0f / value;
        updateOutputFilter();
    }
}

void PolyOctaveEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    for (int32_t c = 0; c < channels_; ++c) {
        float* y = out[c].samples();
        cores_[c].process(y, in[c].samples());
        output_[c].processInPlace(y);
        float check = 0.0f;
        for (int i = 0; i < dsp::kBlockSize; ++i)
            check += y[i];
        // The core clears its own bands; this drops the output filter's state, which would
        // otherwise carry the bad value into later blocks.
        if (!std::isfinite(check))
            output_[c].reset();
    }
}
