/*
 * The base class runs the block: it steps the smoothed depth and effect, ticks both LFOs, turns
 * each sweep into a delay time, reads the delay lines and hands the wet block to shape(). The
 * derived classes supply the sweep range, the delay law, the filters and the parameter laws.
 * Filters exist only once setSampleRate() has stored a valid rate; until then process() copies the
 * input through.
 */
#include "effects/engines/modulation/VibratoChorusEngines.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/AlignedAlloc.h"
#include "effects/dsp/BlockMath.h"
#include "foundation/Log.h"
#include "effects/engines/modulation/ModulatedDelayCore.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/modulation/SyncedLfo.h"
#include "effects/core/params/StereoEffectParams.h"

// No filter is designed here, since the design hooks are virtual and the derived part is not built
// yet. Both LFOs start at the same phase; reset() sets them apart.
VibratoChorusEngine::VibratoChorusEngine(const EngineParamSpec* rows, int32_t rowCount)
    : rows_(rows), rowCount_(rowCount)
{
    modulation::startLfo(lfo_[0], dsp::Lfo::kTriangle);
    modulation::startLfo(lfo_[1], dsp::Lfo::kTriangle);
    depth_.settle(0.5f);
    effect_.settle(0.8f);
    for (dsp::DelayLine& d : delays_) {
        d.coefficient = 0.0f;
        d.combDelay = kResetDelay;
        d.clear();
    }
}

int32_t VibratoChorusEngine::reset()
{
    lfo_[0].phaseOffset = 0.0f;
    lfo_[0].phase = modulation::kCycleStart;
    lfo_[0].tick();
    lfo_[1].phaseOffset = kSecondLfoOffset;
    // Phase runs from −0.5 to 0.5 cycle, so an offset of 0.3 starts at −0.2. A synced LFO gets the
    // same phase from song position 0.
    lfo_[1].phase = dsp::lfoTruncate((kSecondLfoOffset - 0.5f) * dsp::kLfoCycle);
    lfo_[1].tick();
    for (dsp::DelayLine& d : delays_) {
        d.combDelay = kResetDelay;
        d.clear();
    }
    clearFilters();
    return 0;
}

void VibratoChorusEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = engineChannels(outputChannels);
    // An unusable or unchanged rate keeps the present design, but the channel counts above are
    // taken either way.
    if (!(sampleRate > 0.0f) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    for (dsp::Lfo& lfo : lfo_)
        lfo.setSampleRate(sampleRate);
    designFilters();
}

float VibratoChorusEngine::setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
{
    return applyNormalized(rows_, rowCount_, index, normalized, convertOnly);
}

void VibratoChorusEngine::setSongPosition(double beats)
{
    for (dsp::Lfo& lfo : lfo_)
        modulation::syncToSongPosition(lfo, beats);
}

void VibratoChorusEngine::setTempo(float beatsPerMinute)
{
    if (!(beatsPerMinute > 0.0f))
        return;
    for (dsp::Lfo& lfo : lfo_) {
        lfo.tempo = beatsPerMinute;
        lfo.increment = lfo.computeIncrement();
    }
}

void VibratoChorusEngine::setSyncNote(float value)
{
    // The value is cut to a whole index and held inside the note table, so an out-of-range value
    // selects the first or last note.
    for (dsp::Lfo& lfo : lfo_)
        lfo.setNoteLength(kSyncNotes19[std::clamp(int32_t(value), 0, kSyncNotes19Count - 1)]);
}

void VibratoChorusEngine::setSync(bool on)
{
    for (dsp::Lfo& lfo : lfo_)
        lfo.setSync(on);
}

void VibratoChorusEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    if (sampleRate_ <= 0.0f) {
        for (int32_t i = 0; i < outputChannels_; ++i)
            out[i].copyFrom(in[i < inputChannels_ ? i : 0]);
        return;
    }
    // Smoothers and LFOs advance once per block, outside the channel loop, so their speed does not
    // depend on the number of outputs.
    const float b = depth_.step();
    const float d = effect_.step();
    const float u1 = sweepValue(lfo_[0].tick());
    const float u2 = sweepValue(lfo_[1].tick());
    // The inputs are read after the outputs are written: keep them.
    dsp::SignalBuffer input[2];
    input[0].copyFrom(in[0]);
    input[1].copyFrom(in[inputChannels_ >= 2 ? 1 : 0]);
    for (int32_t i = 0; i < outputChannels_; ++i) {
        // In mono both channels follow the first LFO; the second is still ticked and keeps its
        // place.
        const float u = (mono != 0 || i == 0) ? u1 : u2;
        const float* x = input[i].samples();
        lastDelay_[i] = delaySeconds(b, u);
        float* y = out[i].samples();
        // The delay goes in as samples: the bass chorus at full depth and sweep reaches about 7.23
        // ms, or 319 samples at 44100 Hz, far below the line length.
        delays_[i].processModulatedComb(y, x, lastDelay_[i] * sampleRate_);
        shape(i, y, x, d);
        // A NaN or infinity would live on in the recursive filters and the delay line. Both
        // channels' filters are cleared, but only this channel's line, and the block falls back to
        // the dry input.
        if (!dsp::blockIsFinite(y)) {
            clearFilters();
            delays_[i].clear();
            out[i].copyFrom(input[i]);
        }
    }
}

// --- bass chorus

namespace {

constexpr float kBassShelfLowHz = 70.0f;
constexpr float kBassShelfLowGain = 3.981072f;  // +12 dB
constexpr float kBassShelfHighHz = 5000.0f;
constexpr float kChorusBassLowPassHz = 7000.0f;

}  // namespace

BassChorusEngine::BassChorusEngine() : VibratoChorusEngine(kBassChorusParams, kBassChorusParamCount) {}

const EngineParamSpec* BassChorusEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    return describeEngine(info, kBassChorusParams, kBassChorusParamCount, kChorusGroup);
}

float BassChorusEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float n = clampToRow(kBassChorusParams, kBassChorusParamCount, index, value);
    // A negative position from clampToRow() is handed back with nothing changed; with convertOnly
    // set the caller gets just the conversion.
    if (n < 0.0f || convertOnly != 0)
        return n;
    switch (index) {
    case kEffect:
        // Square law: position 0.5 gives a wet gain of 0.3, position 1 gives 1.2.
        effect_.setValue(1.2f * n * n);
        break;
    case kFilter:
        filterPosition_ = n;
        // Before the first rate only the position is kept; designFilters() picks it up later.
        if (sampleRate_ > 0.0f)
            designSweptFilters();
        break;
    case kSpeed:
        for (dsp::Lfo& lfo : lfo_)
            lfo.setRate(value);
        break;
    case kSyncNote:
        setSyncNote(value);
        break;
    case kSync:
        setSync(value > 0.5f);
        break;
    case kDepth:
        // Maps to 0.01..0.99, so a little sweep remains at the bottom of the knob.
        depth_.setValue(n * 0.98f + 0.01f);
        break;
    default:
        break;
    }
    return n;
}

float BassChorusEngine::highPassHz(float n)
{
    // Equal knob steps give equal frequency ratios: position 0.5 lands at about 164 Hz, the
    // geometric mean of the two ends.
    return std::pow(30.0f, 2.0f - n);  // 900 Hz at 0, 30 Hz at 1
}

float BassChorusEngine::delaySeconds(float depth, float u) const
{
    // The product must not be negative, as a fractional power of a negative number is NaN;
    // sweepValue() therefore maps the LFO to 0..1. Depth 0.5 at u = 1 gives about 0.319 · 4.5 +
    // 2.8 = 4.23 ms.
    return std::pow(depth * u, 1.65f) * 0.0045f + 0.0028f;
}

void BassChorusEngine::designSweptFilters()
{
    const float a = 1.0f - filterPosition_;
    highPass_[0].setHighPass(highPassHz(filterPosition_), 1.4f);
    // The upper shelf gain moves with the filter knob as well, from 10^−0.6 (−12 dB) at position 0
    // to 10^−0.75 (−15 dB) at 1.
    shelf_[0].setDualShelf(kBassShelfLowHz, kBassShelfLowGain, kBassShelfHighHz,
                           std::pow(10.0f, 0.15f * a * a - 0.75f));
    highPass_[1].copyDesignFrom(highPass_[0]);
    shelf_[1].copyDesignFrom(shelf_[0]);
}

void BassChorusEngine::designFilters()
{
    // The rates have to be in place before the designs below, which also run for each later move
    // of the filter knob.
    for (int c = 0; c < 2; ++c)
        highPass_[c].sampleRate = shelf_[c].sampleRate = lowPass_[c].sampleRate = sampleRate_;
    designSweptFilters();
    lowPass_[0].setLowPass(kChorusBassLowPassHz, 0.707f);
    lowPass_[1].copyDesignFrom(lowPass_[0]);
}

void BassChorusEngine::clearFilters()
{
    for (int c = 0; c < 2; ++c) {
        highPass_[c].reset();
        shelf_[c].reset();
        lowPass_[c].reset();
    }
}

void BassChorusEngine::shape(int32_t c, float* wet, const float* x, float effect)
{
    highPass_[c].processInPlace(wet);
    shelf_[c].processInPlace(wet);
    lowPass_[c].processInPlace(wet);
    // The dry signal is added after the filters, so they colour only the wet path, and effect 0
    // would leave x unchanged.
    for (int n = 0; n < dsp::kBlockSize; ++n)
        wet[n] = wet[n] * effect + x[n];
}

// --- scanner chorus

namespace {

constexpr float kScannerPeakDb = 1.5f;
constexpr float kScannerPeakHz = 830.0f;
// k/(s² + a1·s + a0) low-passes, unity at DC: corners near 9565 Hz (Q 4.63),
// 7510 Hz (Q 1.33) and 4619 Hz (Q 0.60).
constexpr float kScannerLowPasses[3][3] = {
    {3.6115e9f, 12972.0f, 3.6115e9f}, {2.2268e9f, 35439.0f, 2.2268e9f}, {8.4216e8f, 48410.0f, 8.4216e8f}};

}  // namespace

ScannerChorusEngine::ScannerChorusEngine(int32_t modeFlag)
    : VibratoChorusEngine(kScannerChorusParams, kScannerChorusParamCount), modeFlag_(modeFlag != 0 ? 1 : 0)
{
    // The allocation may fail. cascades_ then stays null, and each use of it is guarded so that
    // the chorus still runs.
    pair_ = dsp::alignedCreate<CascadePair>();
    if (pair_ == nullptr)
        logError("ScannerChorusEngine: no memory for its filter cascades; the wet path stays unfiltered\n");
    else
        cascades_ = pair_->channel;
}

ScannerChorusEngine::~ScannerChorusEngine()
{
    // cascades_ points into this block and owns nothing, so there is just one release.
    dsp::alignedDestroy(pair_);
}

const EngineParamSpec* ScannerChorusEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    return describeEngine(info, kScannerChorusParams, kScannerChorusParamCount, kChorusGroup);
}

void ScannerChorusEngine::speedLaw(float n, float& rateHz, float& width)
{
    // The cycle is built from two times. At position 0 they are 3 s and 1 s, giving 0.25 Hz and
    // width 0.75; at 1 about 0.140 s and 0.130 s, giving 3.7 Hz and width 0.52.
    const float tFall = 1.0f / (6.8f * n + 0.33333f);
    const float tRise = 1.0f / (6.7f * n + 1.0f);
    rateHz = 1.0f / (tRise + tFall);
    width = tFall * rateHz;
}

float ScannerChorusEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float n = clampToRow(kScannerChorusParams, kScannerChorusParamCount, index, value);
    if (n < 0.0f || convertOnly != 0)
        return n;
    switch (index) {
    case kSpeed: {
        float rate = 0.0f, width = 0.0f;
        speedLaw(n, rate, width);
        // This also replaces the plain triangle set by the base constructor, and both LFOs must
        // get the same shape and rate to hold their offset.
        for (dsp::Lfo& lfo : lfo_)
            lfo.configure(dsp::Lfo::kSkewedTriangle, rate, width);
        break;
    }
    case kDepth:
        depth_.setValue(n * 0.98f + 0.01f);
        break;
    case kEffect:
        // Exponential law scaled to 0.01..0.99: position 0.5 gives only about 0.115.
        effect_.setValue((std::pow(70.0f, n) - 1.0f) * 0.014202898f + 0.01f);
        break;
    case kSyncNote:
        setSyncNote(value);
        break;
    case kSync:
        setSync(value > 0.5f);
        break;
    default:
        break;
    }
    return n;
}

float ScannerChorusEngine::delaySeconds(float depth, float u) const
{
    // The sweep value is used with its sign here, so the delay swings around 5.5 ms: at depth 0.99
    // from 4.51 to 6.49 ms for u from −1 to 1.
    return depth * u * 0.001f + 0.0055f;
}

void ScannerChorusEngine::designFilters()
{
    for (dsp::Biquad& s : sections_)
        s.sampleRate = sampleRate_;
    sections_[0].setPeak(kScannerPeakDb, kScannerPeakHz, 1.0f);
    for (int k = 0; k < 3; ++k) {
        const float* p = kScannerLowPasses[k];
        // Arguments are the numerator's s², s and constant terms, then the denominator's.
        sections_[k + 1].setFromAnalog(0.0f, 0.0f, p[0], 1.0f, p[1], p[2]);
    }
    bandPass_[0].sampleRate = sampleRate_;
    // Passes roughly 12 Hz to 2.8 kHz, with a peak gain just under 1.
    bandPass_[0].setFromAnalog(0.0f, 17592.4f, 0.0f, 1.0f, 17667.797f, 1326396.5f);  // poles at 75.4 and 17592.4 rad/s
    bandPass_[1].copyDesignFrom(bandPass_[0]);
    // sections_ holds the design only; the audio runs through the cascades, so a changed section
    // has to be copied into both channels again.
    if (cascades_ != nullptr)
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 4; ++k)
                cascades_[c].setSection(k, sections_[k].coefficients());
}

void ScannerChorusEngine::clearFilters()
{
    if (cascades_ != nullptr) {
        cascades_[0].reset();
        cascades_[1].reset();
    }
    bandPass_[0].reset();
    bandPass_[1].reset();
}

// x is the base class's private copy of the input, so it is still intact when wet is overwritten.
// The effect gain comes after the cascade in both modes; only the place of the band-pass differs.
void ScannerChorusEngine::shape(int32_t c, float* wet, const float* x, float effect)
{
    if (cascades_ != nullptr)
        cascades_[c].processBlock(wet);
    if (modeFlag_ != 0) {
        bandPass_[c].processInPlace(wet);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            wet[n] = wet[n] * effect + x[n];
    } else {
        for (int n = 0; n < dsp::kBlockSize; ++n)
            wet[n] = wet[n] * effect + x[n];
        // Running after the sum, the band-pass narrows the dry signal too.
        bandPass_[c].processInPlace(wet);
    }
}
