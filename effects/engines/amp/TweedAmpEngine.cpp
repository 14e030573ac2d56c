/*
 * Runs each block through filters, a triode stage, the volume-and-tone network, more filters and a
 * second triode stage. The update methods design the filters for channel 0 and copy the designs to
 * channel 1, so both respond alike while each keeps its own state. Volume, tone and mode(0) meet
 * in one network, so a change to any of them ends in updateVolume(). The network's coefficients
 * switch at once, whereas the volume gain glides toward its target in processPreamp().
 */
#include "effects/engines/amp/TweedAmpEngine.h"

#include <cmath>

#include "effects/engines/amp/TriodeCircuit.h"

float TweedAmpEngine::volumeFactorFor(float volume)
{
    // A 1 MΩ audio-taper pot: (30^v − 1)·k + 0.005.
    return 0.005f + 0.033793103f * (std::pow(30.0f, volume) - 1.0f);
}

TweedAmpEngine::Network TweedAmpEngine::volumeNetwork(float volume, float tone, bool bright)
{
    const double c = volumeFactorFor(volume);
    const double d = 1000000.0 * c;
    const double e = 1000000.0 - d;  // the two parts of the volume pot
    // Falls from 990000 at tone 0 to about 10000 at tone 1, so b and f both stay well above zero
    // over the whole travel.
    const double b = 990000.0 - 33793.105 * (std::pow(30.0, double(tone)) - 1.0);
    const double f = 1000000.0 - b;  // the two parts of the tone pot
    const double g = 5.67e-8 * b;
    const double h = 5e-10 * b * d;
    Network n{};
    if (bright) {
        n.num[2] = 1.75e-6 * f * e + 1.75e-12 * b * f * 1000000.0;
        n.num[1] = 3500.0 * f + 350.0 * e + 350.0 * b;
        n.num[0] = 7e11;
        n.den[2] = (((2.5e-18 * b + 1.855e-12) * f + 1.75e-12 * b) * d + 7.35e-8 * (f + d) + 7.35e-8 * b
                    + 1.05e-13 * b * f)
                       * e
                   + 7.35e-8 * b * (f + d) + 1.855e-12 * b * f * d;
        n.den[1] = ((5e-9 * f + 0.003871) * d + 2.1e-4 * f + 2.1e-5 * b + 161.7 + h) * e + 147.0 * (f + d)
                   + (3.71e-4 * b + 0.00371 * f) * d + 14.7 * b;
        // The DC gain is num[0] / den[0], and neither contains b or f, so tone leaves it alone. At
        // volume 0.5, d is about 156300 and den[0] about 3.13e11, a gain near 2.24.
        n.den[0] = (e + 742000.0) * d + 42000.0 * e + 2.94e10;
    } else {
        n.num[2] = 1.35e-12 * b * f * 1000000.0 + 0.05 * f;
        n.num[1] = 2700.0 * f + 10000000.0 + 270.0 * b;
        n.num[0] = 5.4e11;
        n.den[2] = ((1.25e-12 * f + 5e-8 + 1.35e-12 * b + 2.5e-18 * b * f) * d + (1.05e-13 * b + 5.25e-8) * f + g)
                       * e
                   + 0.0021 * f + 2100.0 + ((1.455e-12 * b + 1.025e-7) * f + g) * d + g * f;
        n.den[1] = ((5e-9 * f + 0.00295) * d + 2.1e-4 * f + 2.1e-5 * b + 123.9 + h) * e + 420000.0
                   + (0.00291 * f + 2.91e-4 * b + 133.9) * d + 113.4 * f + 11.34 * b;
        n.den[0] = (e + 582000.0) * d + 42000.0 * e + 2.268e10;
    }
    return n;
}

TweedAmpEngine::TweedAmpEngine()
{
    // The frame computed its own part for 44.1 kHz and one channel; the
    // model's filters and stages follow here.
    setSampleRate(44100.0f, 1, 1);
    TweedAmpEngine::reset();
}

void TweedAmpEngine::resetModel()
{
    stage1_.reset();
    stage2_.reset();
    for (Channel& c : channels_) {
        c.miller1.reset();
        c.cathode1.reset();
        c.cathode2.reset();
        c.lowShelf.reset();
        c.tone.reset();
    }
}

int32_t TweedAmpEngine::reset()
{
    resetModel();
    return TubeAmpEngineBase::reset();
}

void TweedAmpEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    // The negated comparison refuses NaN along with zero and negative rates; the previous setup
    // then stays.
    if (!(sampleRate > 0.0f))
        return;
    const float inner = kOversampling * sampleRate;
    const int32_t channels = inputChannels < 2 ? 1 : 2;
    stage1_.setSampleRate(inner, channels);
    stage2_.setSampleRate(inner, channels);
    for (Channel& c : channels_) {
        c.miller1.sampleRate = inner;
        c.cathode1.sampleRate = inner;
        c.cathode2.sampleRate = inner;
        c.lowShelf.sampleRate = inner;
        c.tone.sampleRate = inner;
    }
    // setLowShelf() takes no rate, so the sampleRate fields must be set first.
    channels_[0].lowShelf.setLowShelf(200.0f, 0.7f);
    // Channel 1 takes channel 0's design and keeps its own state.
    channels_[1].lowShelf.copyDesignFrom(channels_[0].lowShelf);
    TubeAmpEngineBase::setSampleRate(sampleRate, inputChannels, outputChannels);
}

void TweedAmpEngine::updateTubes()
{
    amp::LoadedTriodeCircuit circuit;
    circuit.init(1640.0f, 100000.0f, 2.5e-5f, 242.0f, 800000.0f);
    Channel& c0 = channels_[0];
    circuit.designCathodeFilter(c0.cathode1);
    circuit.designMillerFilter(c0.miller1, 100000.0f);
    stage1Drive_ = 0.6f * circuit.gain;
    stage1_.setOperatingPoint(circuit.vLow, circuit.vQuiescent, circuit.vHigh);
    stage1_.setNetwork(1000.0f, circuit.gain, 4.7e-8f, 100000.0f);

    // The same circuit object is refilled here, so the first stage's gain and voltages must be
    // read out before this call.
    circuit.init(1500.0f, 100000.0f, 2.5e-5f, 242.0f, 800000.0f);
    circuit.designCathodeFilter(c0.cathode2);
    stage2Gain_ = circuit.gain;
    stage2_.setOperatingPoint(circuit.vLow, circuit.vQuiescent, circuit.vHigh);
    stage2_.setNetwork(1000.0f, circuit.gain, 4.7e-8f, 100000.0f);

    channels_[1].cathode1.copyDesignFrom(c0.cathode1);
    channels_[1].miller1.copyDesignFrom(c0.miller1);
    channels_[1].cathode2.copyDesignFrom(c0.cathode2);

    // Limits +58.75 and −52.5, bias amount 0.3, 0.12 s, depth 0.35, 40 Hz.
    powerStage().configure(58.75f, -52.5f, 0.6f, 0.3f, 0.12f, 0.65f, 40.0f);
}

void TweedAmpEngine::updateTone()
{
    updateVolume();
}

// Only mode(0) needs the redesign; mode(1) is read afresh through stage1Input() in each
// processPreamp() call.
void TweedAmpEngine::updateModes()
{
    updateVolume();
}

void TweedAmpEngine::updateVolume()
{
    const float volume = position(kVolume);
    const Network n = volumeNetwork(volume, position(kMid), mode(0) != 0);
    // The arrays hold ascending powers of s while this call takes the highest first, hence the
    // index order 2, 1, 0.
    channels_[0].tone.setFromAnalogFactored(float(n.num[2]), float(n.num[1]), float(n.num[0]), float(n.den[2]),
                                           float(n.den[1]), float(n.den[0]));
    channels_[1].tone.copyDesignFrom(channels_[0].tone);
    volumeFactor_ = volumeFactorFor(volume);
    volumeTarget_ = volumeFactor_ * 1.0f * 1.0f;
}

void TweedAmpEngine::processPreamp(float* ch0, float* ch1)
{
    const int32_t count = channels();
    float* chs[2] = {ch0, ch1};
    const float drive = stage1Input();
    for (int32_t c = 0; c < count; ++c) {
        Channel& ch = channels_[size_t(c)];
        ch.miller1.processInPlace(chs[c]);
        ch.cathode1.processInPlace(chs[c]);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            chs[c][n] *= drive;
    }
    stage1_.process(ch0, ch1, dsp::kBlockSize);
    // Stepped once per call, outside the channel loops, so both channels share one gain and stereo
    // glides no faster than mono. Each call covers 4 % of the remaining distance: from 0 toward
    // 0.156 the first step is about 0.00625, and about half the distance is left after 17 calls.
    volumeCurrent_ += (volumeTarget_ - volumeCurrent_) * kVolumeSmoothing;
    // Turns tiny remainders into exact zero. At volume 0 the target is still 0.005, and the first
    // step toward it from 0, 0.0002, is large enough to pass this test.
    if (std::fabs(volumeCurrent_) < 1e-6f)
        volumeCurrent_ = 0.0f;
    const float gain = volumeCurrent_ * stage2Gain_;
    for (int32_t c = 0; c < count; ++c) {
        Channel& ch = channels_[size_t(c)];
        ch.tone.processInPlace(chs[c]);
        ch.cathode2.processInPlace(chs[c]);
        ch.lowShelf.processInPlace(chs[c]);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            chs[c][n] *= gain;
    }
    stage2_.process(ch0, ch1, dsp::kBlockSize);
}
