#include "effects/core/EffectRack.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

#include "effects/dsp/AlignedAlloc.h"
#include "effects/dsp/AntiDenormalNoise.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/ChainFade.h"
#include "effects/core/ChannelBlocks.h"
#include "effects/dsp/Decibels.h"
#include "effects/core/EffectEngine.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/core/InputAnalyzerEstimator.h"
#include "effects/core/LatencyBypass.h"
#include "effects/core/PassThroughRun.h"
#include "foundation/Log.h"
#include "effects/core/RelaxedAccess.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/core/params/RackGlobalParams.h"

namespace {

constexpr float kSilentGain = 0.00001f;  // a send or gate gain at or below this leaves the noise floor
constexpr float kSilentDb = -10000.0f;

// Global parameter kinds.
enum GlobalKind : int32_t {
    kInLevel = 0,
    kGateOnOff = 1,
    kGateThresh = 2,
    kOutLevel = 3,
    kLow = 4,
    kHigh = 5,
    kReverbOffs = 6,
    kDelayOffs = 7,
    kHighLowLevel = 8,
    kMonoStereo = 9,
    kInRailLevel = 10,
    kAux1SendAmount = 11,
    kInPhase = 12,
    kAux1Phase = 13,
    kAux2SendAmount = 14,
    kAux2Phase = 15,
    kAux1ToAux2Amount = 16,
    kFirstLfoKind = 17,  // five per LFO: waveform, speed, sync speed, sync, depth
    kInMute = 37,        // 37..39 mutes, 40..42 solos of input, aux 1, aux 2
    kInSolo = 40,
    kInPan = 43,
    kAux1Level = 44,
    kAux1Pan = 45,
    kAux2Level = 46,
    kAux2Pan = 47,
};

// Synchronised LFO lengths in whole notes for "LFOn Sync Speed" 0..18: 4, 3,
// 2, 1, then dotted, straight and triplet halves down to 1/32.
constexpr float kSyncLengths[19] = {4.0f,      3.0f,     2.0f,    1.0f,      0.75f,
                                    0.5f,      0.333333f, 0.375f, 0.25f,     0.166667f,
                                    0.1875f,   0.125f,   0.083333f, 0.09375f, 0.0625f,
                                    0.041667f, 0.046875f, 0.03125f, 0.020833f};

// "LFOn Waveform" 0 sine, 1 square, 2 triangle, 3 saw, as Lfo waveforms.
constexpr int32_t kLfoShapes[4] = {dsp::Lfo::kSine, dsp::Lfo::kSquare, dsp::Lfo::kTriangle,
                                   dsp::Lfo::kSaw};

float peakToDb(float peak)
{
    return peak < channel_blocks::kPeakFloor ? kSilentDb : 20.0f * std::log10(peak);
}

uint64_t packTarget(const EffectRack::LfoTarget& t)
{
    return static_cast<uint64_t>(static_cast<uint16_t>(t.row))
           | static_cast<uint64_t>(static_cast<uint16_t>(t.slot)) << 16
           | static_cast<uint64_t>(static_cast<uint32_t>(t.index)) << 32;
}

EffectRack::LfoTarget unpackTarget(uint64_t word)
{
    EffectRack::LfoTarget t;
    t.row = static_cast<int16_t>(word & 0xFFFF);
    t.slot = static_cast<int16_t>((word >> 16) & 0xFFFF);
    t.index = static_cast<int32_t>(static_cast<uint32_t>(word >> 32));
    return t;
}

void fillNoiseFloor(dsp::SignalBuffer* bus, int32_t channels)
{
    for (int32_t c = 0; c < channels; ++c)
        bus[c].copyFrom(dsp::antiDenormalNoiseBlock);
}

// The bus times the ramp's gains of one block, sample by sample; answers the
// gain the block ends at.
float rampChannels(dsp::SignalBuffer* bus, int32_t channels, GainRamp& ramp)
{
    alignas(16) float gains[dsp::kBlockSize];
    const float end = ramp.ramp(gains);
    for (int32_t c = 0; c < channels; ++c)
        dsp::blockMultiply(bus[c].samples(), gains);
    return end;
}

}  // namespace

void EffectRack::AlignedFree::operator()(float* p) const
{
    dsp::alignedFree(p);
}

EffectRack::EffectRack()
    : ramps{GainRamp::at(1.0f), GainRamp::at(1.0f), GainRamp::at(1.0f), GainRamp::at(0.0f),
            GainRamp::at(0.0f), GainRamp::at(0.0f), GainRamp::at(0.0f)}
{
    std::fill(std::begin(globalCache), std::end(globalCache), -1.0f);
    for (int32_t n = 0; n < kLfoCount; ++n) {
        dsp::Lfo& lfo = lfos[n];
        lfo.tempo = 120.0f;
        lfo.rate = 1.0f;
        lfo.noteLength = 1.0f;
        lfo.waveform = dsp::Lfo::kSine;  // "LFOn Waveform" 0
        lfoTargets[n].store(packTarget(LfoTarget{}), std::memory_order_relaxed);
    }

    const size_t fifoFloats = static_cast<size_t>(4) * kFifoLength;
    fifoMemory.reset(static_cast<float*>(dsp::alignedAlloc(fifoFloats * sizeof(float), 16)));
    if (!fifoMemory)
        throw std::bad_alloc();
    std::memset(fifoMemory.get(), 0, fifoFloats * sizeof(float));
    for (int c = 0; c < 4; ++c)
        fifo[c] = fifoMemory.get() + static_cast<size_t>(c) * kFifoLength;
    captureL = std::make_unique<float[]>(kCaptureLength);
    captureR = std::make_unique<float[]>(kCaptureLength);

    live_ = new RackLayout;
    for (EffectChain& chain : live_->chains)
        chain.faults = &faults_;
    for (int32_t r = 0; r < kRows; ++r)
        live_->chains[r].slotFade = &slotFades_[size_t(r)];
    ticks_.recompute();
    latest_.store(live_, std::memory_order_release);
    tuner_.setPitchEstimator(std::make_unique<InputAnalyzerEstimator>());
    retired_.reserve(16);
    deleteLists[0].reserve(kDeleteListCapacity);
    deleteLists[1].reserve(kDeleteListCapacity);

    gate.reset();
    setFormat(44100.0f, 1, 2);
}

EffectRack::~EffectRack()
{
    // No audio thread any more: take over what was published last and drop
    // the commands nobody took, so that the two collections delete
    // everything queued.
    adoptLayout();
    commands_.drain([](const RackCommand&) {});
    collectGarbage();
    collectGarbage();
    RackLayout* latest = latest_.load(std::memory_order_acquire);
    for (EffectChain& chain : latest->chains) {
        for (int32_t i = 0; i < chain.slotCount(); ++i)
            delete chain.slot(i).engine;
    }
    for (RackLayout* layout : retired_)
        delete layout;
    delete latest;
}

// ---------------------------------------------------------------- format

void EffectRack::reformatForMono()
{
    // The engines take the format again with the new switch. A playing rack
    // keeps its format (setFormat leaves it): the engines would allocate and
    // lose their state on the audio thread, and as every chain of the rack
    // runs at equal channel counts, no slot widens and the switch changes no
    // engine's format there.
    if (!attached_)
        setFormat(sampleRate, inputs, outputs);
}

void EffectRack::setFormat(float rate, int32_t inputCount, int32_t outputCount)
{
    if (attached_) {
        // Engines may allocate for a new format: a playing rack keeps its
        // own, and its owner builds a new rack for the new one.
        if (rate != sampleRate || std::clamp(inputCount, 1, 2) != inputs
            || std::clamp(outputCount, 1, 2) != outputs)
            logError("EffectRack: the format of a playing rack does not change (%g Hz, %d in, %d out "
                     "refused)\n", double(rate), inputCount, outputCount);
        return;
    }
    if (inputCount < 1 || inputCount > 2 || outputCount < 1 || outputCount > 2) {
        logError("EffectRack: %d inputs and %d outputs are not supported; using 1 or 2\n",
                 inputCount, outputCount);
    }
    inputs = std::clamp(inputCount, 1, 2);
    outputs = std::clamp(outputCount, 1, 2);
    if (std::fabs(rate - sampleRate) > 1.0f) {
        gate.setSampleRate(rate);
        tuner_.setSampleRate(rate);
        pitchSmoothing = 1.0f - std::pow(10.0f, -2.0f / (rate / 16.0f));
    }
    sampleRate = rate;
    noteAudioChange();
    adoptLayout();
    for (EffectChain& chain : live_->chains)
        chain.setFormat(rate, outputs, outputs);
    for (EffectChain::SlotFade& f : slotFades_)
        f.fade.setSampleRate(rate);
    ticks_.set(rate, outputs);
    mixer.setSampleRate(rate);
    mixer.setChannels(outputs, outputs);
    // The LFOs tick once per block.
    for (dsp::Lfo& lfo : lfos) {
        lfo.sampleRate = rate / 16.0f;
        lfo.period = 16.0f / rate;
        lfo.increment = lfo.computeIncrement();
    }
    // A look-ahead in milliseconds is a different number of samples now.
    refreshLatencies();
}

void EffectRack::reset()
{
    submit(RackCommand{.kind = RackCommand::kReset});
}

void EffectRack::resetSignalState()
{
    adoptLayout();
    // The FIFOs are read only below their fill, which starts at the 16 held
    // samples.
    for (float* channel : fifo)
        std::fill(channel, channel + dsp::kBlockSize, 0.0f);
    fifoFill = 16;
    pending = 0;
    directMode.store(true, std::memory_order_relaxed);
    for (dsp::SignalBuffer& block : staging)
        block.clear();
    pickerOut[0].clear();
    pickerOut[1].clear();
    gate.reset();
    tuner_.reset();
    relaxedStore(pitch, -1.0f);
    for (EffectChain& chain : live_->chains) {
        for (int32_t i = 0; i < chain.slotCount(); ++i)
            chain.slot(i).engine->reset();
    }
    mixer.clear();
    for (dsp::Lfo& lfo : lfos)
        lfo.phase = 0;
    ticks_.recompute();
}

void EffectRack::setTempo(float beatsPerMinute)
{
    submit(RackCommand{.kind = RackCommand::kTempo, .value = beatsPerMinute});
}

void EffectRack::applyTempo(float beatsPerMinute)
{
    RackLayout* layout = live_;
    for (EffectChain& chain : layout->chains) {
        for (int32_t i = 0; i < chain.slotCount(); ++i)
            chain.slot(i).engine->setTempo(beatsPerMinute);
    }
    for (dsp::Lfo& lfo : lfos) {
        lfo.tempo = beatsPerMinute;
        lfo.increment = lfo.computeIncrement();
    }
}

void EffectRack::setSongPosition(double beats)
{
    submit(RackCommand{.kind = RackCommand::kSongPosition, .beats = beats});
}

void EffectRack::applySongPosition(double beats)
{
    RackLayout* layout = live_;
    for (EffectChain& chain : layout->chains) {
        for (int32_t i = 0; i < chain.slotCount(); ++i)
            chain.slot(i).engine->setSongPosition(beats);
    }
    // The LFO counts its cycle in whole notes (noteLength of them), four
    // beats each, as its synced rate runs it.
    for (dsp::Lfo& lfo : lfos) {
        if (lfo.tempoSync != 0)
            lfo.setPhaseFromSongPosition(beats / 4.0);
    }
}

// ---------------------------------------------------------------- one block

void EffectRack::processBlock(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                              int32_t sidechainChannels)
{
    dsp::ScopedFlushToZero flushToZero;
    applyDrained();
    // Samples that are not numbers enter as silence.
    dsp::SignalBuffer clean[4];
    const int32_t channels = std::min(inputs + std::clamp(sidechainChannels, 0, 2), 4);
    int64_t replaced = 0;
    for (int32_t c = 0; c < channels; ++c) {
        clean[c].copyFrom(in[c]);
        replaced += dsp::blockReplaceNonFinite(clean[c].samples());
    }
    if (replaced != 0)
        nonFiniteInputs_.fetch_add(uint64_t(replaced), std::memory_order_relaxed);
    runBlock(out, clean, sidechainChannels);
    blocksProcessed_.fetch_add(1, std::memory_order_relaxed);
}

void EffectRack::raisePeak(int32_t number, const dsp::SignalBuffer& block)
{
    const float peak = dsp::blockPeak(block.samples());
    if (peak > relaxedLoad(peaks[number]))
        relaxedStore(peaks[number], peak);
}

void EffectRack::runLfos()
{
    for (int32_t n = 0; n < kLfoCount; ++n) {
        const LfoTarget target = unpackTarget(lfoTargets[n].load(std::memory_order_relaxed));
        if (target.row < 0 || !(lfoDepth[n] > 0.0f))
            continue;
        EffectEngine* engine = engineIn(*live_, target.row, target.slot);
        if (engine == nullptr)
            continue;
        // The store keeps the unmodulated position; the engine gets it moved
        // by up to half the depth either way.
        const float value = lfos[n].tick();
        const float position = std::clamp(
            value * lfoDepth[n] * 0.5f + engine->paramCacheValue(target.index), 0.0f, 1.0f);
        engine->setParameterNormalized(target.index, position, 0);
    }
}

bool EffectRack::passesThrough(bool inputChainOnly, int32_t sidechainChannels)
{
    if (inputChainOnly || sidechainChannels != 0)
        return false;
    // A slot fading for an engine change needs its chain to play.
    for (const EffectChain::SlotFade& f : slotFades_)
        if (f.fade.state() != dsp::ChainFade::kIdle)
            return false;
    for (int32_t n = 0; n < kLfoCount; ++n) {
        const LfoTarget target = unpackTarget(lfoTargets[n].load(std::memory_order_relaxed));
        if (target.row >= 0 && lfoDepth[n] > 0.0f)
            return false;
    }
    if (planMadeAt_ != audioChanges_) {
        planHolds_ = planPassThrough(plan_);
        planMadeAt_ = audioChanges_;
    }
    return planHolds_ && (plan_.scaledSlot == nullptr || !relaxedLoad(plan_.scaledSlot->metering));
}

bool EffectRack::planPassThrough(PassThroughPlan& plan) const
{
    if (gateOn || tunerOn)
        return false;
    const RackLayout& layout = *live_;
    if (layout.picker != nullptr || !mixer.settled())
        return false;
    plan = PassThroughPlan{};
    for (int32_t row = 0; row < kRows; ++row) {
        const EffectChain& chain = layout.chains[row];
        // Chains as wide as the rack's outputs: none widens a mono signal.
        if (chain.inChannels != outputs || chain.outChannels != outputs)
            return false;
        // Every slot is one that processWithTaps passes by without a look,
        // but for one engine of the output chain that only scales (a chain's
        // own output stage).
        for (int32_t i = 0; i < chain.slotCount(); ++i) {
            const dsp::RackSlot& s = chain.slot(i);
            if (i == chain.widenAt || latencyIsMatched(s.latency))
                return false;
            if (s.engineId == kDummyEffectId || relaxedLoad(s.engine->activeState) == 0)
                continue;
            if (row != kOutputRow || plan.scaledSlot != nullptr || !s.engine->settledGains(plan.engine))
                return false;
            plan.scaledSlot = &s;
        }
    }
    for (const GainRamp& ramp : ramps)
        if (!ramp.resting())
            return false;
    return std::fabs(ramps[kRampAux1Send].current) <= kSilentGain
           && std::fabs(ramps[kRampAux2Send].current) <= kSilentGain
           && std::fabs(ramps[kRampAux1ToAux2].current) <= kSilentGain;
}

int32_t EffectRack::runPassThrough(float* const* outs, const float* const* sources, int32_t count, int32_t offset)
{
    const PassThroughPlan& plan = plan_;
    // What runBlock does to such a block, operation for operation in its
    // order, so that every sample comes out the same: the input plus the
    // noise floor times the input level and the rail; the sends silent, so
    // both aux buses carry the noise floor, aux 1's return times its level;
    // the mixer's sum of the three paths by their pan gains, from 0 in path
    // order; the output chain's scaling engine, if any; the output level
    // last. What runBlock would do more (inputs that are not numbers, an
    // engine's output past the runaway level) is left to it: the frames
    // passed through are answered, and the rack's blocks play the rest.
    const float* noise = dsp::antiDenormalNoiseBlock.samples();
    const float inLevel = ramps[kRampInLevel].current;
    const float rail = ramps[kRampInRail].current;
    const float outLevel = ramps[kRampOutLevel].current;
    const auto pathGain = [this](int32_t path, int32_t c) {
        return mixer.ramps[static_cast<size_t>(2 * path + c)].current;
    };

    const float auxGains[5] = {ramps[kRampAux1Level].current, pathGain(RackMixer::kAux1Path, 0),
                               pathGain(RackMixer::kAux1Path, 1), pathGain(RackMixer::kAux2Path, 0),
                               pathGain(RackMixer::kAux2Path, 1)};
    PassThroughAux& aux = passAux;
    bool sameGains = aux.made;
    for (int32_t n = 0; n < 5; ++n)
        sameGains = sameGains && aux.gainBits[n] == std::bit_cast<uint32_t>(auxGains[n]);
    if (!sameGains) {
        for (int32_t k = 0; k < dsp::kBlockSize; ++k)
            aux.aux1Return[k] = noise[k] * auxGains[0];
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t k = 0; k < dsp::kBlockSize; ++k) {
                aux.fromAux1[c][k] = auxGains[1 + c] * aux.aux1Return[k];
                aux.fromAux2[c][k] = auxGains[3 + c] * noise[k];
            }
        }
        aux.aux1Peak = dsp::blockPeak(aux.aux1Return);
        aux.aux2Peak = dsp::blockPeak(noise);
        for (int32_t c = 0; c < 2; ++c)
            aux.rowsLargest[c] = dsp::blockPeak(aux.fromAux1[c]) + dsp::blockPeak(aux.fromAux2[c]);
        std::memcpy(aux.gainBits, auxGains, sizeof(auxGains));
        aux.made = true;
    }
    const float (*fromAux1)[dsp::kBlockSize] = aux.fromAux1;
    const float (*fromAux2)[dsp::kBlockSize] = aux.fromAux2;
    const float inputGain[2] = {pathGain(RackMixer::kInputPath, 0), pathGain(RackMixer::kInputPath, 1)};
    // A mono output takes the left sum on both sides.
    const int32_t rightSum = outMono != 0 ? 0 : 1;
    // A mono rack (its chains and mixer one channel wide) makes one output,
    // from its first input.
    const int32_t channels = outputs;
    // Without a scaling engine nothing is reset, however loud: only numbers
    // that are not finite are left to the blocks.
    const float limit = plan.scaledSlot != nullptr ? EffectChain::kRunawayLevel : std::numeric_limits<float>::max();

    const int32_t left = 0;
    const int32_t right = inputs < 2 ? 0 : 1;
    // The largest magnitudes of the inputs and of the outputs over the
    // frames passed through; a mono input's and a mono output's meters show
    // their one channel on both sides.
    float inPeak[2] = {};
    float outPeak[2] = {};
    int32_t done = 0;
    if (inputs == channels && (channels == 1 || rightSum == 1)) {
        // Each output from its own input (stereo in and out, or mono in and
        // out): each channel reads only itself, in one loop from the host's
        // input to its output, which reads a frame before it writes it (the
        // host may hand the same buffers in and out).
        float* const to[2] = {outs[0] + offset, channels > 1 ? outs[1] + offset : nullptr};
        passthroughrun::Gains gains{inLevel, rail, {inputGain[0], inputGain[1]}, outLevel};
        gains.engine[0] = plan.engine[0];
        gains.engine[1] = plan.engine[1];
        gains.limit = limit;
        gains.noiseLargest = aux.aux2Peak;
        gains.auxLargest[0] = aux.rowsLargest[0];
        gains.auxLargest[1] = aux.rowsLargest[1];
        if (passthroughrun::straightRun(to, sources, channels, count, noise, fromAux1, fromAux2, gains, inPeak,
                                        outPeak))
            done = count;
        inPeak[1] = inPeak[inputs > 1 ? 1 : 0];
        outPeak[1] = outPeak[channels > 1 ? 1 : 0];
    } else {
        // Each block position's largest magnitudes.
        alignas(16) float inPeaks[2][dsp::kBlockSize] = {};
        alignas(16) float outPeaks[2][dsp::kBlockSize] = {};
        bool finite = true;
        for (int32_t c = 0; c < inputs; ++c)
            finite = finite && dsp::blocksAreFinite(sources[c], count / dsp::kBlockSize);
        // Block by block from a copy of the block's inputs: an output may
        // read another channel's input.
        for (; finite && done < count; done += dsp::kBlockSize) {
            alignas(16) float staged[2][dsp::kBlockSize];
            for (int32_t c = 0; c < inputs; ++c)
                for (int32_t k = 0; k < dsp::kBlockSize; ++k)
                    staged[c][k] = sources[c][done + k] + noise[k];
            alignas(16) float sums[2][dsp::kBlockSize];
            for (int32_t c = 0; c < channels; ++c) {
                const float* in = staged[c == 0 ? left : right];
                for (int32_t k = 0; k < dsp::kBlockSize; ++k) {
                    float sum = 0.0f;
                    sum += inputGain[c] * (in[k] * inLevel * rail);
                    sum += fromAux1[c][k];
                    sum += fromAux2[c][k];
                    sums[c][k] = sum;
                }
            }
            alignas(16) float scaled[2][dsp::kBlockSize];
            bool within = true;
            for (int32_t c = 0; c < channels; ++c) {
                const float* sum = sums[c == 0 ? 0 : rightSum];
                for (int32_t k = 0; k < dsp::kBlockSize; ++k) {
                    scaled[c][k] = sum[k] * plan.engine[c];
                    within = within && std::fabs(scaled[c][k]) <= limit;
                }
            }
            if (!within)
                break;
            // Both input meters read the rack's inputs, whatever the outputs.
            for (int32_t c = 0; c < 2; ++c) {
                const float* in = staged[c == 0 ? left : right];
                for (int32_t k = 0; k < dsp::kBlockSize; ++k) {
                    const float magnitude = std::fabs(in[k]);
                    inPeaks[c][k] = magnitude > inPeaks[c][k] ? magnitude : inPeaks[c][k];
                }
            }
            for (int32_t c = 0; c < channels; ++c) {
                float* out = outs[c] + offset + done;
                for (int32_t k = 0; k < dsp::kBlockSize; ++k) {
                    out[k] = scaled[c][k] * outLevel;
                    const float magnitude = std::fabs(out[k]);
                    outPeaks[c][k] = magnitude > outPeaks[c][k] ? magnitude : outPeaks[c][k];
                }
            }
        }
        inPeak[0] = dsp::blockPeak(inPeaks[0]);
        inPeak[1] = dsp::blockPeak(inPeaks[1]);
        outPeak[0] = dsp::blockPeak(outPeaks[0]);
        outPeak[1] = dsp::blockPeak(outPeaks[channels > 1 ? 1 : 0]);
    }
    if (done == 0)
        return 0;

    const float aux1Peak = aux.aux1Peak;
    const float aux2Peak = aux.aux2Peak;
    const float blockPeaks[kPeakCount] = {inPeak[0], inPeak[1], outPeak[0], outPeak[1],
                                          aux1Peak,  aux1Peak,  aux2Peak,   aux2Peak};
    for (int32_t n = 0; n < kPeakCount; ++n)
        if (blockPeaks[n] > relaxedLoad(peaks[n]))
            relaxedStore(peaks[n], blockPeaks[n]);
    // The mixer's rings hold what it last mixed; a path delayed later must
    // not read that old signal.
    ringsStale = true;
    // Only the audio thread counts: no locked add.
    if (done == count)
        passedThrough_.store(passedThrough_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return done;
}

void EffectRack::runBlock(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                          int32_t sidechainChannels)
{
    // Glides, fades and engines move on.
    noteAudioChange();
    if (ringsStale) {
        mixer.clear();
        ringsStale = false;
    }
    RackLayout& layout = *live_;
    EffectChain& inputChain = layout.chains[kInputRow];
    EffectChain& aux1Chain = layout.chains[kAux1Row];
    EffectChain& aux2Chain = layout.chains[kAux2Row];
    EffectChain& outputChain = layout.chains[kOutputRow];
    const dsp::SignalBuffer* sidechain = in + inputs;
    const int32_t busChannels = inputChain.outChannels;

    runLfos();

    raisePeak(0, in[0]);
    raisePeak(1, in[inputs > 1 ? 1 : 0]);

    if (tunerOn) {
        const float note = tuner_.detect(in[0]);
        float next = -1.0f;
        if (note >= 0.0f) {
            const float previous = relaxedLoad(pitch);
            next = previous < 0.0f ? note : (1.0f - pitchSmoothing) * previous + pitchSmoothing * note;
        }
        relaxedStore(pitch, next);
    }

    mainBus[0].copyFrom(in[0]);
    mainBus[1].copyFrom(in[inputs >= 2 ? 1 : 0]);
    rampChannels(mainBus, 2, ramps[kRampInLevel]);

    if (gateOn) {
        dsp::blockMaxAbs(gateDetector.samples(), mainBus[0].samples(), mainBus[1].samples());
        gate.process(gateGains.samples(), gateDetector.samples());
        if (gateGains[0] >= kSilentGain) {
            dsp::blockMultiply(mainBus[0].samples(), gateGains.samples());
            dsp::blockMultiply(mainBus[1].samples(), gateGains.samples());
        } else {
            fillNoiseFloor(mainBus, 2);
        }
    }

    inputChain.processWithTaps(out, aux1Bus, aux2Bus, mainBus, sidechainChannels, sidechain,
                               layout.split1, layout.split2);

    rampChannels(out, busChannels, ramps[kRampInRail]);
    if (layout.split1 >= EffectChain::kTapAfterLevel)
        channel_blocks::copyChannels(aux1Bus, out, busChannels);
    if (layout.split2 >= EffectChain::kTapAfterLevel)
        channel_blocks::copyChannels(aux2Bus, out, busChannels);

    if (std::fabs(rampChannels(aux1Bus, busChannels, ramps[kRampAux1Send])) <= kSilentGain)
        fillNoiseFloor(aux1Bus, 2);
    if (std::fabs(rampChannels(aux2Bus, busChannels, ramps[kRampAux2Send])) <= kSilentGain)
        fillNoiseFloor(aux2Bus, 2);

    aux1Chain.processWithTaps(mainBus, aux1Tap, spareBus, aux1Bus, sidechainChannels, sidechain,
                              layout.split3, -1);
    rampChannels(mainBus, aux1Chain.outChannels, ramps[kRampAux1Level]);
    if (layout.split3 >= EffectChain::kTapAfterLevel)
        channel_blocks::copyChannels(aux1Tap, mainBus, aux1Chain.outChannels);
    raisePeak(4, mainBus[0]);
    raisePeak(5, mainBus[aux1Chain.outChannels > 1 ? 1 : 0]);

    alignas(16) float aux1ToAux2[dsp::kBlockSize];
    if (std::fabs(ramps[kRampAux1ToAux2].ramp(aux1ToAux2)) > kSilentGain) {
        for (int32_t c = 0; c < aux1Chain.outChannels; ++c) {
            dsp::SignalBuffer part;
            dsp::blockProduct(part.samples(), aux1Tap[c].samples(), aux1ToAux2);
            dsp::blockAdd(aux2Bus[c].samples(), part.samples());
        }
    }

    aux2Chain.process(aux1Bus, aux2Bus, sidechainChannels, sidechain);
    raisePeak(6, aux1Bus[0]);
    raisePeak(7, aux1Bus[aux2Chain.outChannels > 1 ? 1 : 0]);

    channel_blocks::copyChannels(aux2Bus, out, busChannels);
    mixer.mix(aux2Bus, aux2Bus, mainBus, aux1Bus);

    if (outMono != 0 && outputChain.inChannels == 2)
        aux2Bus[1].copyFrom(aux2Bus[0]);

    outputChain.process(out, aux2Bus, sidechainChannels, sidechain);

    alignas(16) float outLevel[dsp::kBlockSize];
    ramps[kRampOutLevel].ramp(outLevel);
    dsp::blockMultiply(out[0].samples(), outLevel);
    if (outputChain.outChannels < outputs)
        out[1].copyFrom(out[0]);
    else if (outputs > 1)
        dsp::blockMultiply(out[1].samples(), outLevel);
    raisePeak(2, out[0]);
    raisePeak(3, out[outputs > 1 ? 1 : 0]);
}

// ---------------------------------------------------------------- globals

void EffectRack::updateInputLevel()
{
    ramps[kRampInLevel].setBase(inLevelGain * highLowFactor);
}

void EffectRack::updateRail()
{
    ramps[kRampInRail].setBase(muteFactor(0) * railGain * railSign);
}

void EffectRack::updateAux1Level()
{
    ramps[kRampAux1Level].setBase(aux1LevelGain * muteFactor(1));
}

float EffectRack::muteFactor(int32_t path) const
{
    return muted[path] ? 0.0f : 1.0f;
}

void EffectRack::updateMuteSolo()
{
    // A mute silences its path where the signal enters it (the input rail,
    // the aux 1 level, the aux 2 return), post-level sends included. A solo
    // silences the other paths only at the return mixer, so that a soloed aux
    // return still hears the sends that feed it.
    const bool anySolo = soloed[0] || soloed[1] || soloed[2];
    for (int32_t p = 0; p < 3; ++p) {
        const float solo = !anySolo || soloed[p] ? 1.0f : 0.0f;
        audibility[p] = solo * muteFactor(p);
    }
    updateRail();
    updateAux1Level();
    mixer.setAudible(RackMixer::kInputPath, !anySolo || soloed[0] ? 1.0f : 0.0f);
    mixer.setAudible(RackMixer::kAux1Path, !anySolo || soloed[1] ? 1.0f : 0.0f);
    mixer.setAudible(RackMixer::kAux2Path, audibility[2] >= 0.5f ? 1.0f : 0.0f);
}

float EffectRack::setGlobal(int32_t kind, float value, int32_t convertOnly)
{
    const EngineParamSpec* row = paramRowAt(kRackGlobalParams, kRackGlobalParamCount, kind);
    if (row == nullptr)
        return -1.0f;  // no log line: parameter calls may come from the audio thread
    const float position = row->normalize(value);
    if (convertOnly != 0)
        return position;
    relaxedStore(globalCache[kind], position);
    // The offsets go to engines, each through its own command.
    if (kind == kReverbOffs)
        applyReverbOffset(value);
    else if (kind == kDelayOffs)
        applyDelayOffset(value);
    else
        submit(RackCommand{.kind = RackCommand::kGlobal, .index = kind, .value = value, .position = position});
    return position;
}

void EffectRack::applyGlobal(int32_t kind, float value, float position)
{
    if (kind >= kFirstLfoKind && kind < kInMute) {
        const int32_t n = (kind - kFirstLfoKind) / 5;
        dsp::Lfo& lfo = lfos[n];
        switch ((kind - kFirstLfoKind) % 5) {
        case 0:
            lfo.waveform = kLfoShapes[std::clamp(static_cast<int32_t>(value), 0, 3)];
            break;
        case 1:
            lfo.setRate(value);
            break;
        case 2:
            lfo.setNoteLength(kSyncLengths[std::clamp(static_cast<int32_t>(value), 0, 18)]);
            break;
        case 3:
            lfo.setSync(value > 0.5f);
            break;
        default:
            lfoDepth[n] = position;
            break;
        }
        return;
    }
    if (kind >= kInMute && kind < kInPan) {
        const bool on = position >= 0.5f;
        if (kind < kInSolo)
            muted[kind - kInMute] = on;
        else
            soloed[kind - kInSolo] = on;
        updateMuteSolo();
        return;
    }
    switch (kind) {
    case kInLevel:
        inLevelGain = dsp::dbToGain(value);
        updateInputLevel();
        break;
    case kGateOnOff: {
        const bool on = value != 0.0f;
        if (on != gateOn)
            gate.reset();
        gateOn = on;
        break;
    }
    case kGateThresh:
        gate.openThreshold = dsp::dbToGain(0.8f * value);
        gate.floorThreshold = dsp::dbToGain(1.1f * value);
        break;
    case kOutLevel:
        ramps[kRampOutLevel].setBase(dsp::dbToGain(value));
        break;
    case kLow:
    case kHigh:
        break;  // kept in the store; nothing in the signal path reads them
    case kHighLowLevel:
        highLowFactor = value > 0.5f ? 2.0f : 1.0f;
        updateInputLevel();
        break;
    case kMonoStereo:
        inputMode = static_cast<int32_t>(value);
        break;
    case kInRailLevel:
        railGain = dsp::dbToGain(value);
        updateRail();
        break;
    case kAux1SendAmount:
        aux1SendGain = dsp::dbToGain(value);
        ramps[kRampAux1Send].setBase(aux1SendGain * aux1SendSign);
        break;
    case kInPhase:
        railSign = value != 0.0f ? -1.0f : 1.0f;
        updateRail();
        break;
    case kAux1Phase:
        aux1SendSign = value != 0.0f ? -1.0f : 1.0f;
        ramps[kRampAux1Send].setBase(aux1SendGain * aux1SendSign);
        break;
    case kAux2SendAmount:
        aux2SendGain = dsp::dbToGain(value);
        ramps[kRampAux2Send].setBase(aux2SendGain * aux2SendSign);
        break;
    case kAux2Phase:
        aux2SendSign = value != 0.0f ? -1.0f : 1.0f;
        ramps[kRampAux2Send].setBase(aux2SendGain * aux2SendSign);
        break;
    case kAux1ToAux2Amount:
        ramps[kRampAux1ToAux2].setBase(dsp::dbToGain(value));
        break;
    case kInPan:
        mixer.setPan(RackMixer::kInputPath, position);
        break;
    case kAux1Level:
        aux1LevelGain = dsp::dbToGain(value);
        updateAux1Level();
        break;
    case kAux1Pan:
        mixer.setPan(RackMixer::kAux1Path, position);
        break;
    case kAux2Level:
        mixer.setGain(RackMixer::kAux2Path, dsp::dbToGain(value));
        break;
    case kAux2Pan:
        mixer.setPan(RackMixer::kAux2Path, position);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- commands

void EffectRack::attachAudioThread()
{
    adoptLayout();
    attached_ = true;
}

void EffectRack::submit(const RackCommand& command)
{
    if (!attached_) {
        apply(command);
        refreshLatencies();
        return;
    }
    if (commands_.push(command))
        return;
    // The audio thread takes every command at its next block; a queue that
    // stays full means it stopped. Wait a little for it, then give up on
    // the command: the owner rebuilds the rack from its own state.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueueWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (commands_.push(command))
            return;
    }
    if (dropped_.fetch_add(1, std::memory_order_relaxed) == 0)
        logError("EffectRack: the audio thread took no changes for %d ms; changes are dropped until "
                 "the rack is built again\n",
                 kQueueWaitMs);
}

void EffectRack::applyOnAudioThread(const RackCommand& command)
{
    apply(command);
    refreshLatencies();
}

void EffectRack::submitEngine(RackCommand::Kind kind, EffectEngine* engine, int32_t index, float value)
{
    submit(RackCommand{.kind = kind, .index = index, .value = value, .engine = engine});
}

void EffectRack::applyDrained()
{
    if (!attached_) {
        adoptLayout();
        return;
    }
    // The layout first: commands name their engines by pointer, and an engine
    // in a layout not yet adopted may already be set up by them.
    bool adopted = pending_.load(std::memory_order_relaxed) != nullptr;
    adoptLayout();
    const uint32_t taken = commands_.drain([this](const RackCommand& command) { apply(command); });
    if (adopted || taken != 0)
        refreshLatencies();
}

void EffectRack::apply(const RackCommand& c)
{
    noteAudioChange();
    switch (c.kind) {
    case RackCommand::kEngineValue:
        c.engine->setParameter(c.index, c.value, 0);
        break;
    case RackCommand::kEngineNormalized:
        c.engine->setParameterNormalized(c.index, c.value, 0);
        break;
    case RackCommand::kEngineActive:
        c.engine->setActiveState(static_cast<int32_t>(c.value));
        break;
    case RackCommand::kEngineMono:
        c.engine->setMono(static_cast<int32_t>(c.value));
        break;
    case RackCommand::kEngineData:
        c.engine->setData(c.index, c.data, c.count);
        break;
    case RackCommand::kGlobal:
        applyGlobal(c.index, c.value, c.position);
        break;
    case RackCommand::kOutMono:
        outMono = c.value != 0.0f ? 1 : 0;
        break;
    case RackCommand::kInputMode:
        inputMode = static_cast<int32_t>(c.value);
        break;
    case RackCommand::kTunerOn:
        applyTunerOn(c.value != 0.0f);
        break;
    case RackCommand::kReset:
        resetSignalState();
        break;
    case RackCommand::kTempo:
        applyTempo(c.value);
        break;
    case RackCommand::kSongPosition:
        applySongPosition(c.beats);
        break;
    }
}

void EffectRack::refreshLatencies()
{
    RackLayout& layout = *live_;
    bool changed = false;
    for (EffectChain& chain : layout.chains) {
        for (int32_t i = 0; i < chain.slotCount(); ++i) {
            dsp::RackSlot& slot = chain.slot(i);
            EngineInfo info;
            slot.engine->getParamInfo(info);
            if (info.latency == relaxedLoad(slot.latency))
                continue;
            relaxedStore(slot.latency, info.latency);
            // The bypass ring starts again at the new delay.
            slot.delayPosition = info.latency & (kBypassRingLength - 1);
            std::fill(std::begin(slot.delayMemory), std::end(slot.delayMemory), 0.0f);
            changed = true;
        }
    }
    if (changed)
        realign(layout);
}

void EffectRack::realign(RackLayout& layout)
{
    noteAudioChange();
    // Only the numbers that follow the latencies: the structure (the picker's
    // place) is the control side's, fixed when the layout was published.
    alignLatencies(layout);
    alignPicker(layout);
    mixer.setDelays(layout.mixerDelays);
    publishedLatency_.store(std::max({layout.latencies[0], layout.latencies[1], layout.latencies[2]})
                                + layout.latencies[3],
                            std::memory_order_relaxed);
    publishedPickerLatency_.store(layout.pickerLatency, std::memory_order_relaxed);
}

bool EffectRack::reportFaults()
{
    const uint64_t inputsNow = nonFiniteInputs_.load(std::memory_order_relaxed);
    const uint64_t resetsNow = faults_.resets.load(std::memory_order_relaxed);
    const uint64_t runawaysNow = faults_.runaways.load(std::memory_order_relaxed);
    if (inputsNow == reportedInputs_ && resetsNow == reportedResets_)
        return false;
    const uint64_t runaways = runawaysNow - reportedRunaways_;
    logError("EffectRack: %llu input samples that were not numbers played as silence; %llu engine "
             "outputs that were not numbers were silenced and their engines reset; %llu engine outputs ran "
             "away past %g (%+.0f dBFS) and were silenced the same way (last effect id %d)\n",
             static_cast<unsigned long long>(inputsNow - reportedInputs_),
             static_cast<unsigned long long>(resetsNow - reportedResets_ - runaways),
             static_cast<unsigned long long>(runaways), double(EffectChain::kRunawayLevel),
             20.0 * std::log10(double(EffectChain::kRunawayLevel)),
             faults_.lastEffectId.load(std::memory_order_relaxed));
    reportedInputs_ = inputsNow;
    reportedResets_ = resetsNow;
    reportedRunaways_ = runawaysNow;
    return true;
}

void EffectRack::idle()
{
    {
        LayoutReader layout(*this);
        for (int32_t row = 0; row < kRows; ++row) {
            EffectChain& chain = layout->chains[row];
            for (int32_t slot = 0; slot < chain.slotCount(); ++slot)
                if (EffectEngine* engine = chain.engineAt(slot))
                    engine->idle();
        }
    }
    reportFaults();
}

// ---------------------------------------------------------------- parameters

EffectEngine* EffectRack::engineIn(RackLayout& layout, int32_t row, int32_t slot) const
{
    if (row < 0 || row >= kRows)
        return nullptr;
    return layout.chains[row].engineAt(slot);
}

dsp::RackSlot* EffectRack::slotIn(RackLayout& layout, int32_t row, int32_t slot) const
{
    if (row < 0 || row >= kRows || slot < 0 || slot >= layout.chains[row].slotCount())
        return nullptr;
    return &layout.chains[row].slot(slot);
}

float EffectRack::setParameter(int32_t row, int32_t slot, int32_t index, float value,
                               int32_t convertOnly)
{
    if (slot == kRackSlot) {
        if (row == kInputRow)
            return setGlobal(index, value, convertOnly);
        if (row == kOutputRow && index == kIndexMono && convertOnly == 0) {
            submit(RackCommand{.kind = RackCommand::kOutMono, .value = value});
            reformatForMono();
        }
        return -1.0f;
    }
    LayoutReader layout(*this);
    dsp::RackSlot* s = slotIn(*layout, row, slot);
    if (s == nullptr)
        return -1.0f;
    EffectEngine* engine = s->engine;
    switch (index) {
    case kIndexActive:
        if (convertOnly == 0)
            submitEngine(RackCommand::kEngineActive, engine, 0, value);
        return -1.0f;
    case kIndexMono:
        if (convertOnly == 0) {
            submitEngine(RackCommand::kEngineMono, engine, 0, value);
            reformatForMono();
        }
        return -1.0f;
    case kIndexSidechainOn:
        if (convertOnly == 0)
            relaxedStore(s->sideChain, value != 0.0f);
        return -1.0f;
    case kIndexSidechainMix:
        if (convertOnly == 0)
            relaxedStore(s->sideChainLevel, value);
        return -1.0f;
    default:
        break;
    }
    // The engine's own conversion (convertOnly changes nothing in it), then
    // the change itself.
    const float position = engine->setParameter(index, value, 1);
    if (convertOnly == 0 && position >= 0.0f) {
        engine->setParamCacheValue(index, position);
        submitEngine(RackCommand::kEngineValue, engine, index, value);
    }
    return position;
}

float EffectRack::setParameterNormalized(int32_t row, int32_t slot, int32_t index, float position,
                                         int32_t convertOnly)
{
    if (slot == kRackSlot) {
        if (row != kInputRow)
            return setParameter(row, slot, index, position, convertOnly);
        const EngineParamSpec* spec = paramRowAt(kRackGlobalParams, kRackGlobalParamCount, index);
        if (spec == nullptr)
            return -1.0f;
        const float value = spec->denormalize(position);
        if (convertOnly == 0)
            setGlobal(index, value, 0);
        return value;
    }
    if (index >= kIndexActive) {
        setParameter(row, slot, index, position, convertOnly);
        return position;
    }
    LayoutReader layout(*this);
    EffectEngine* engine = engineIn(*layout, row, slot);
    if (engine == nullptr)
        return -1.0f;
    const float value = engine->setParameterNormalized(index, position, 1);
    if (convertOnly == 0) {
        engine->setParamCacheValue(index, position);
        submitEngine(RackCommand::kEngineNormalized, engine, index, position);
    }
    return value;
}

float EffectRack::getNormalized(int32_t row, int32_t slot, int32_t index)
{
    if (slot == kRackSlot) {
        if (row != kInputRow || index < 0 || index >= kGlobalCacheSize)
            return -1.0f;
        return relaxedLoad(globalCache[index]);
    }
    LayoutReader layout(*this);
    EffectEngine* engine = engineIn(*layout, row, slot);
    return engine != nullptr ? engine->paramCacheValue(index) : -1.0f;
}

EffectRack::LfoTarget EffectRack::getLfoTarget(int32_t lfo) const
{
    if (lfo < 0 || lfo >= kLfoCount)
        return {};
    return unpackTarget(lfoTargets[lfo].load(std::memory_order_relaxed));
}

void EffectRack::setData(int32_t row, int32_t slot, int32_t kind, const void* data, int32_t count,
                         size_t bytes)
{
    LayoutReader layout(*this);
    if (slot != kRackSlot) {
        EffectEngine* engine = engineIn(*layout, row, slot);
        if (engine == nullptr)
            return;
        if (!attached_ || data == nullptr || count <= 0) {
            submit(RackCommand{.kind = RackCommand::kEngineData, .index = kind, .engine = engine,
                               .data = data, .count = count});
            return;
        }
        // The engine reads the bytes when the audio thread takes the
        // command: they stay here until then.
        if (bytes == 0)
            bytes = static_cast<size_t>(count) * sizeof(float);
        std::lock_guard lock(dataMutex_);
        const uint64_t taken = commands_.taken();
        std::erase_if(pendingData_, [taken](const auto& entry) { return entry.first <= taken; });
        std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[bytes]);
        if (!copy) {
            logError("EffectRack: no memory for %zu bytes of engine data\n", bytes);
            return;
        }
        std::memcpy(copy.get(), data, bytes);
        submit(RackCommand{.kind = RackCommand::kEngineData, .index = kind, .engine = engine,
                           .data = copy.get(), .count = count});
        // The command lies below this count: once the audio thread has
        // taken as many, the bytes can go.
        pendingData_.emplace_back(commands_.pushed(), std::move(copy));
        return;
    }
    if (row != kInputRow)
        return;
    // Refusals stay silent: parameter calls may come from the audio thread.
    if (kind < 0 || kind >= kLfoCount || data == nullptr)
        return;
    LfoTarget next;
    std::memcpy(&next, data, sizeof next);
    if (next.row < 0) {
        next = LfoTarget{};
    } else if (next.row >= kRows || next.slot < 0 || next.slot > INT16_MAX) {
        return;
    }
    const LfoTarget old = unpackTarget(lfoTargets[kind].load(std::memory_order_relaxed));
    const bool moved = old.row != next.row || old.slot != next.slot || old.index != next.index;
    lfoTargets[kind].store(packTarget(next), std::memory_order_relaxed);
    if (old.row >= 0 && moved) {
        // The old target goes back to the position that was last set on it,
        // whether the LFO is unbound or bound elsewhere.
        if (EffectEngine* engine = engineIn(*layout, old.row, old.slot)) {
            const float position = engine->paramCacheValue(old.index);
            if (position >= 0.0f)
                submitEngine(RackCommand::kEngineNormalized, engine, old.index, position);
        }
    }
}

void EffectRack::setSlotProperty(int32_t row, int32_t slot, int32_t kind, float value)
{
    switch (kind) {
    case kPropertyActive:
        setParameter(row, slot, kIndexActive, value, 0);
        break;
    case kPropertyMono:
        setParameter(row, slot, kIndexMono, value, 0);
        break;
    case kPropertySidechainOn:
        setParameter(row, slot, kIndexSidechainOn, value, 0);
        break;
    case kPropertySidechainMix:
        setParameter(row, slot, kIndexSidechainMix, value, 0);
        break;
    default:
        break;
    }
}

float EffectRack::getSlotProperty(int32_t row, int32_t slot, int32_t kind)
{
    if (slot == kRackSlot && row == kOutputRow && kind == kPropertyMono)
        return static_cast<float>(relaxedLoad(outMono));
    LayoutReader layout(*this);
    const dsp::RackSlot* s = slotIn(*layout, row, slot);
    switch (kind) {
    case kPropertyActive:
        return s != nullptr ? static_cast<float>(relaxedLoad(s->engine->activeState)) : 0.0f;
    case kPropertyMono:
        return s != nullptr ? static_cast<float>(relaxedLoad(s->engine->mono)) : -1.0f;
    case kPropertySidechainOn:
        return s != nullptr && relaxedLoad(s->sideChain) ? 1.0f : 0.0f;
    case kPropertySidechainMix:
        return s != nullptr ? relaxedLoad(s->sideChainLevel) : -1.0f;
    default:
        return -1.0f;
    }
}

void EffectRack::setActive(int32_t row, int32_t slot, int32_t state)
{
    setSlotProperty(row, slot, kPropertyActive, static_cast<float>(state));
}

void EffectRack::setMono(int32_t row, int32_t slot, int32_t value)
{
    setSlotProperty(row, slot, kPropertyMono, static_cast<float>(value));
}

void EffectRack::getDisplayData(int32_t row, int32_t slot, int32_t kind, float* out)
{
    LayoutReader layout(*this);
    if (EffectEngine* engine = engineIn(*layout, row, slot))
        engine->getDisplayData(0, kind, out);
}

// ---------------------------------------------------------------- meters, tuner

float EffectRack::readRackPeakDb(int32_t number)
{
    if (number < 0 || number >= kPeakCount)
        return kSilentDb;
    return peakToDb(relaxedExchange(peaks[number], 0.0f));
}

float EffectRack::getMeter(int32_t row, int32_t slot, int32_t kind, int32_t a, int32_t b)
{
    if (slot == kRackSlot) {
        if (row != kInputRow)
            return -1.0f;
        const int32_t channel = a == 1 ? 1 : 0;
        switch (kind) {
        case 1:
            return readRackPeakDb(channel);
        case 2:
            return readRackPeakDb(2 + channel);
        case 4:
            if (b == 0)
                return readRackPeakDb(4 + channel);
            if (b == 1)
                return readRackPeakDb(6 + channel);
            return -1000.0f;
        default:
            return -1.0f;
        }
    }
    LayoutReader layout(*this);
    if (slotIn(*layout, row, slot) == nullptr)
        return -1.0f;
    if (kind == 0)
        return layout->chains[row].readPeakDb(slot);
    return layout->chains[row].engineAt(slot)->getMeterValueAt(kind, a, b);
}

void EffectRack::setMetering(int32_t row, int32_t slot, bool on)
{
    if (row >= 0 && row < kRows) {
        LayoutReader layout(*this);
        layout->chains[row].setMetering(slot, on);
    }
}

void EffectRack::setTunerOn(bool on)
{
    submit(RackCommand{.kind = RackCommand::kTunerOn, .value = on ? 1.0f : 0.0f});
}

void EffectRack::applyTunerOn(bool on)
{
    if (on) {
        if (tunerOn)
            return;
        tuner_.reset();
        relaxedStore(pitch, -1.0f);
        tunerOn = true;
    } else {
        relaxedStore(pitch, -1.0f);
        tunerOn = false;
    }
}

void EffectRack::getTunerReading(int32_t* note, float* cents) const
{
    const float p = relaxedLoad(pitch);
    if (p < 0.0f) {
        if (note != nullptr)
            *note = -1;
        if (cents != nullptr)
            *cents = 0.0f;
        return;
    }
    const auto nearest = static_cast<int32_t>(p + 0.5f);
    if (note != nullptr)
        *note = nearest;
    if (cents != nullptr)
        *cents = (p - static_cast<float>(nearest)) * 100.0f;
}

int32_t EffectRack::getLatency() const
{
    return publishedLatency_.load(std::memory_order_relaxed)
           + (directMode.load(std::memory_order_relaxed) ? 0 : kAdapterLatency);
}

int32_t EffectRack::pickerLatency() const
{
    return publishedPickerLatency_.load(std::memory_order_relaxed);
}
