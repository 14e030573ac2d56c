/*
 * Splits each block into four bands, compresses them one after another and sums them, then blends
 * the sum with the dry input. Rows set the crossover frequencies, the gains into and out of each
 * band, the time constants, solo and mix. The drive and threshold variants share the whole signal
 * path and differ only in their row table and in how recomputeBandGains turns rows into gains.
 * Rate-dependent settings are stored in the engine as well, because setSampleRate has to apply
 * them again.
 */
#include "effects/engines/dynamics/MultibandCompressorEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Decibels.h"
#include "effects/dsp/DspConstants.h"
#include "effects/engines/HeldPeak.h"
#include "foundation/Log.h"
#include "effects/core/params/MultibandCompressorParams.h"

namespace {

// Rows 0–2 are the crossovers, 5–24 four groups of five band rows and 25–28 the solo switches;
// setParameter tests these limits in ascending order.
constexpr int32_t kMasterGainRow = 3;
constexpr int32_t kMasterLevelRow = 4;
constexpr int32_t kFirstBandRow = 5;
constexpr int32_t kRowsPerBand = 5;
constexpr int32_t kMultibandFirstSoloRow = 25;
constexpr int32_t kSidechainRow = 29;
constexpr int32_t kMixRow = 30;

}  // namespace

MultibandCompressorEngine::MultibandCompressorEngine(bool thresholdVariant)
    : thresholdVariant_(thresholdVariant)
{
    for (int32_t k = 0; k < kBands; ++k) {
        bands_[k].setSampleRate(44100.0f, 2);
        attackSeconds_[k] = dsp::CompressorCore::kDefaultAttackSeconds;
        releaseSeconds_[k] = dsp::CompressorCore::kDefaultReleaseSeconds;
    }
    // Designed now, so that the engine splits and sums correctly before the
    // first crossover row arrives; the band gains likewise start where their
    // rows' defaults put them, without a glide.
    updateCrossover();
    // This sets the gain targets, so it has to come before the loop that copies each target into
    // its current value.
    recomputeBandGains();
    for (int32_t k = 0; k < kBands; ++k) {
        bands_[k].core.inputGain.current = bands_[k].core.inputGain.target;
        bandLevels_[k].current = bandLevels_[k].target;
    }
}

EffectEngine* MultibandCompressorEngine::create(int32_t effectId)
{
    // Any id other than 313 gives the drive variant. The caller owns the new engine.
    return new MultibandCompressorEngine(effectId == kThresholdEffectId);
}

const EngineParamSpec* MultibandCompressorEngine::rows() const
{
    return thresholdVariant_ ? kMultibandThresholdParams : kMultibandDriveParams;
}

int32_t MultibandCompressorEngine::reset()
{
    for (int32_t c = 0; c < 2; ++c) {
        lowPass_[c].reset();
        bandPass_[c].reset();
        highPass_[c].reset();
        firstOrderLow_[c].reset();
        firstOrderHigh_[c].reset();
    }
    for (CompressorBand& band : bands_)
        band.reset();
    std::fill(std::begin(peakMeters_), std::end(peakMeters_), 0.0f);
    return 0;
}

void MultibandCompressorEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Taken over before the rate is checked, so a refused rate still changes the channel count.
    channels_ = engineChannels(inputChannels);
    // Written as a negation of the valid case, so NaN is refused along with infinity, zero and
    // negative rates, and no filter is designed from them.
    if (!(std::isfinite(sampleRate) && sampleRate > 0.0f)) {
        logError("Multiband Compressor: sample rate %g refused, the previous rate stays\n",
                 double(sampleRate));
        return;
    }
    // Both channels get the rate even for mono input, since updateCrossover designs on channel 0
    // and copies to channel 1.
    for (int32_t c = 0; c < 2; ++c) {
        lowPass_[c].sampleRate = sampleRate;
        bandPass_[c].sampleRate = sampleRate;
        highPass_[c].sampleRate = sampleRate;
        firstOrderLow_[c].sampleRate = sampleRate;
        firstOrderHigh_[c].sampleRate = sampleRate;
    }
    // A crossover designed for the old rate would split at the wrong
    // frequencies and no longer sum to the input's response.
    updateCrossover();
    for (int32_t k = 0; k < kBands; ++k) {
        CompressorBand& band = bands_[k];
        band.setSampleRate(sampleRate, channels_);
        // These follow band.setSampleRate so that the stored times are converted with the new
        // rate.
        band.core.setAttack(attackSeconds_[k]);
        band.setRelease(releaseSeconds_[k]);
        band.core.setSidechainFrequency(sidechainHz_);
    }
}

const EngineParamSpec* MultibandCompressorEngine::getParamInfo(EngineInfo& info)
{
    return describeEngine(info, rows(), kMultibandCompressorParamCount);
}

float MultibandCompressorEngine::setParameterNormalized(int32_t index, float normalized,
                                                        int32_t convertOnly)
{
    return applyNormalized(rows(), kMultibandCompressorParamCount, index, normalized, convertOnly);
}

float MultibandCompressorEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    // A negative position or a convert-only call returns here, before any engine state changes.
    const float position = clampToRow(rows(), kMultibandCompressorParamCount, index, value);
    if (position < 0.0f || convertOnly != 0)
        return position;
    if (index < kMasterGainRow) {
        // The crossover design works in rad/s: 800 Hz becomes about 5026.
        const float w = value * dsp::kTwoPiShort;
        (index == 0 ? w0_ : index == 1 ? w1_ : w2_) = w;
        updateCrossover();
    } else if (index == kMasterGainRow) {
        masterGainDb_ = value;
        recomputeBandGains();
    } else if (index == kMasterLevelRow) {
        masterLevel_.setValue(dsp::dbToGain(value));
    } else if (index < kMultibandFirstSoloRow) {
        // Index 17 is 12 rows past the first band row: 12 / 5 gives band 2 and 12 % 5 gives case
        // 2, its release.
        const int32_t k = (index - kFirstBandRow) / kRowsPerBand;
        CompressorBand& band = bands_[k];
        switch ((index - kFirstBandRow) % kRowsPerBand) {
        case 0:
            gainDb_[k] = value;
            recomputeBandGains();
            break;
        case 1:
            attackSeconds_[k] = value;
            band.core.setAttack(value);
            break;
        case 2:
            releaseSeconds_[k] = value;
            band.setRelease(value);
            break;
        // The ratio takes the row's position, not its value, unlike the other band rows.
        case 3: band.setRatio(position); break;
        default:
            levelDb_[k] = value;
            recomputeBandGains();
            break;
        }
    } else if (index < kSidechainRow) {
        solo_[index - kMultibandFirstSoloRow] = value > 0.5f ? 1 : 0;
        // Rebuilt from all four switches, so that clearing one solo keeps the solo mix while
        // another is still on.
        anySolo_ = 0;
        for (uint8_t s : solo_)
            anySolo_ |= s;
    } else if (index == kSidechainRow) {
        sidechainHz_ = value;
        for (CompressorBand& band : bands_)
            band.core.setSidechainFrequency(value);
    } else if (index == kMixRow) {
        mix_.setValue(position);
    }
    return position;
}

void MultibandCompressorEngine::updateCrossover()
{
    // ω1ω2/D, (ω1 + ω2)s/D and s²/D with D = s² + (ω1 + ω2)s + ω1ω2 add up
    // to 1, and so do ω0/(s + ω0) and s/(s + ω0).
    const float sum = w1_ + w2_;
    // Both corners enter all three second-order filters, so a change to w1_ or w2_ means
    // redesigning the three together; redesigning one alone would break the sum to 1.
    const float product = w1_ * w2_;
    lowPass_[0].setFromAnalog(0.0f, 0.0f, product, 1.0f, sum, product);
    bandPass_[0].setFromAnalog(0.0f, sum, 0.0f, 1.0f, sum, product);
    highPass_[0].setFromAnalog(1.0f, 0.0f, 0.0f, 1.0f, sum, product);
    // This pair filters the low part, not the input, so bands 0 and 1 add up to the low part
    // again.
    firstOrderLow_[0].setFromAnalog(0.0f, w0_, 1.0f, w0_);
    firstOrderHigh_[0].setFromAnalog(1.0f, 0.0f, 1.0f, w0_);
    lowPass_[1].copyDesignFrom(lowPass_[0]);
    bandPass_[1].copyDesignFrom(bandPass_[0]);
    highPass_[1].copyDesignFrom(highPass_[0]);
    firstOrderLow_[1].copyDesignFrom(firstOrderLow_[0]);
    firstOrderHigh_[1].copyDesignFrom(firstOrderHigh_[0]);
}

void MultibandCompressorEngine::recomputeBandGains()
{
    for (int32_t k = 0; k < kBands; ++k) {
        // With a threshold of −20 dB, a level of 5 dB and no master gain, the band enters at +20
        // dB and leaves at −15 dB; uncompressed, only the 5 dB remain.
        if (thresholdVariant_) {
            // The band enters its core |threshold| dB hotter and leaves as
            // much lower: the level row is the make-up.
            bands_[k].setInputGainDb(masterGainDb_ - gainDb_[k]);
            bandLevels_[k].setValue(dsp::dbToGain(levelDb_[k] + gainDb_[k]));
        } else {
            // Drive is not taken back at the output: 12 dB of drive also makes an uncompressed
            // band 12 dB louder.
            bands_[k].setInputGainDb(masterGainDb_ + gainDb_[k]);
            bandLevels_[k].setValue(dsp::dbToGain(levelDb_[k]));
        }
    }
}

// Holds the band's peak before compression, compresses it, applies the level and adds the result
// to out. The band buffer itself carries the compressed signal afterwards, so its split signal is
// gone. The first band overwrites out instead of adding, because out still holds unrelated samples
// at that point.
void MultibandCompressorEngine::compressBand(int32_t k, dsp::SignalBuffer* band, const float* level,
                                             dsp::SignalBuffer* out, bool first)
{
    float peak = peakMeters_[k];
    for (int32_t c = 0; c < channels_; ++c)
        peak = std::max(peak, dsp::blockPeak(band[c].samples()));
    peakMeters_[k] = peak;
    bands_[k].process(band, coreOut_);
    for (int32_t c = 0; c < channels_; ++c) {
        dsp::blockMultiply(band[c].samples(), level);
        // A soloed band is added here with its level applied and also goes to out; process
        // replaces out by this sum at the end.
        if (solo_[k] != 0)
            dsp::blockAdd(soloSum_[c].samples(), band[c].samples());
        if (first)
            out[c].copyFrom(band[c]);
        else
            dsp::blockAdd(out[c].samples(), band[c].samples());
    }
}

void MultibandCompressorEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                        int32_t)
{
    alignas(16) float levels[kBands][dsp::kBlockSize];
    // Every band's level is ramped in each block, soloed or not, so the glides keep in step.
    for (int32_t k = 0; k < kBands; ++k)
        bandLevels_[k].ramp(levels[k]);
    if (anySolo_ != 0)
        for (dsp::SignalBuffer& sum : soloSum_)
            sum.clear();

    for (int32_t c = 0; c < channels_; ++c) {
        // The low part needs its own buffer: band 1 is filtered from it after band_ has been
        // overwritten by band 0. The input is read again for bands 2 and 3 and for the dry mix,
        // after out has been written, so out must not share memory with in.
        lowPass_[c].process(lowPart_[c].samples(), in[c].samples());
        firstOrderLow_[c].process(band_[c].samples(), lowPart_[c].samples());
    }
    // band_ is reused for all four bands, so each one has to be compressed and summed before the
    // next is filtered into it.
    compressBand(0, band_, levels[0], out, true);
    for (int32_t c = 0; c < channels_; ++c)
        firstOrderHigh_[c].process(band_[c].samples(), lowPart_[c].samples());
    compressBand(1, band_, levels[1], out, false);
    for (int32_t c = 0; c < channels_; ++c)
        bandPass_[c].process(band_[c].samples(), in[c].samples());
    compressBand(2, band_, levels[2], out, false);
    for (int32_t c = 0; c < channels_; ++c)
        highPass_[c].process(band_[c].samples(), in[c].samples());
    compressBand(3, band_, levels[3], out, false);

    alignas(16) float wet[dsp::kBlockSize];
    alignas(16) float dry[dsp::kBlockSize];
    dsp::rampMixGains(mix_, masterLevel_, wet, dry);
    for (int32_t c = 0; c < channels_; ++c) {
        // Solo only swaps the sum. Unsoloed bands were compressed as usual, so their detectors and
        // meters keep running, and the dry share of the mix stays audible.
        if (anySolo_ != 0)
            out[c].copyFrom(soloSum_[c]);
        dsp::blockBlend(out[c].samples(), in[c].samples(), wet, dry);
    }
}

void MultibandCompressorEngine::getDisplayData(int32_t, int32_t kind, void* out)
{
    if (out == nullptr || kind < 0 || kind >= kBands)
        return;
    bands_[kind].drawTransferCurve(0, static_cast<float*>(out));
}

float MultibandCompressorEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    return kind >= 0 && kind < kBands ? bands_[kind].gainReductionDb() : 0.0f;
}

float MultibandCompressorEngine::getMeterValueAt(int32_t kind, int32_t, int32_t index)
{
    // Checked before the kind, since both kinds use index to pick a band.
    if (index < 0 || index >= kBands)
        return 0.0f;
    if (kind == 3)
        return bands_[index].gainReductionDb();
    if (kind == 4)
        return takeHeldPeakDb(peakMeters_[index]);
    return 0.0f;
}
