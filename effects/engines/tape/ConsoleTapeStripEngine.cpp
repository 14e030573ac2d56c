/*
 * Runs each block through three owned engines in series: a channel console, a tape machine and a
 * bus console, with a strip gain and a level meter between tape and bus. The strip's rows hold
 * little sound of their own; most are passed on to rows of the members, some to two or three of
 * them at once. The two power flags record what the user asked for and take effect only while the
 * strip is active, so they are re-applied on each state change. Meter queries are answered from
 * the members or from the strip's last meter reading.
 */
#include "effects/engines/tape/ConsoleTapeStripEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/engines/BlockFollow.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr float kStripTrim = 1.02f;  // the strip's fixed make-up after the tape

float dbOf(float linear)
{
    // The floor keeps log10 away from zero: 0.5 gives about -6.02 dB, while anything under 1e-4
    // (-80 dB) reads -10000.
    return linear < 1e-4f ? -10000.0f : 20.0f * std::log10(linear);
}

}  // namespace

ConsoleTapeStripEngine::ConsoleTapeStripEngine()
{
    meter_.setPpmMode(0);
    // No strip row forwards to the tape's noise level, so hiss and hum stay as set here. The same
    // holds for the channel/bus switches below.
    tape_.setParameter(TapeMachineEngine::kNoiseLevel, 0.0f, 0);
    channel_.setParameterNormalized(ConsoleEngine::kChannelBus, 0.0f, 0);
    bus_.setParameterNormalized(ConsoleEngine::kChannelBus, 1.0f, 0);
}

void ConsoleTapeStripEngine::applyConsolePower()
{
    // Kept apart from consolePower_ so that the user's choice survives a spell of inactivity;
    // process() picks the strip gain by this combined flag.
    consolePowerInEffect_ = consolePower_ && activeState != 0;
    const float power = consolePowerInEffect_ ? 1.0f : 0.0f;
    channel_.setParameter(ConsoleEngine::kPower, power, 0);
    bus_.setParameter(ConsoleEngine::kPower, power, 0);
}

void ConsoleTapeStripEngine::applyTapePower()
{
    // A stopped tape still passes signal: its process() copies input to output, delayed if
    // oversampling is on.
    tape_.setActiveState(tapePower_ && activeState != 0 ? 1 : 0);
}

int32_t ConsoleTapeStripEngine::reset()
{
    channel_.reset();
    tape_.reset();
    bus_.reset();
    meter_.reset();
    lastMeter_ = 0.0f;
    return 0;
}

void ConsoleTapeStripEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    channels_ = engineChannels(inputChannels);
    channel_.setSampleRate(sampleRate, inputChannels, outputChannels);
    tape_.setSampleRate(sampleRate, inputChannels, outputChannels);
    bus_.setSampleRate(sampleRate, inputChannels, outputChannels);
    meter_.setSampleRate(sampleRate);
}

const EngineParamSpec* ConsoleTapeStripEngine::getParamInfo(EngineInfo& info)
{
    info.latency = tape_.latency();
    return describeEngine(info, kConsoleTapeStripParams, kConsoleTapeStripParamCount,
                          ConsoleEngine::kConsoleGroup);
}

void ConsoleTapeStripEngine::applyParameter(int32_t index, float value, float)
{
    const float v = value;
    switch (index) {
    case kConsolePower:
        consolePower_ = v > 0.5f;
        applyConsolePower();
        break;
    case kConsoleModel:
        channel_.setParameter(ConsoleEngine::kModel, v, 0);
        bus_.setParameter(ConsoleEngine::kModel, v, 0);
        break;
    case kInputTrim:
        // One trim feeds two gains of the channel console: a value of 6 sends 6 to its mix level
        // and 2 to its input trim.
        channel_.setParameter(ConsoleEngine::kMixLevel, v, 0);
        channel_.setParameter(ConsoleEngine::kInputTrim, v / 3.0f, 0);
        break;
    case kMicPre:
        // Works as a switch, not a level: from 0.5 up the bus mix level is set to 6, below that to
        // 0.
        bus_.setParameter(ConsoleEngine::kMixLevel, v >= 0.5f ? 6.0f : 0.0f, 0);
        break;
    case kMixLevel:
        bus_.setParameter(ConsoleEngine::kInputTrim, 0.0f, 0);
        // The mix level is applied between tape and bus rather than inside a console. Only the
        // target changes here, -6 dB giving about 0.501; process() moves gain_ towards it block by
        // block.
        gainTarget_ = std::pow(10.0f, v / 20.0f);
        break;
    case kTolerance:
        channel_.setParameter(ConsoleEngine::kTolerance, v, 0);
        bus_.setParameter(ConsoleEngine::kTolerance, v, 0);
        break;
    case kInstance:
        channel_.setParameter(ConsoleEngine::kInstance, v, 0);
        bus_.setParameter(ConsoleEngine::kInstance, v, 0);
        break;
    case kMeterInput:
        channel_.setParameter(ConsoleEngine::kVuPpm, v, 0);
        break;
    case kMeterOutput:
        bus_.setParameter(ConsoleEngine::kVuPpm, v, 0);
        break;
    case kTapePower:
        tapePower_ = v > 0.5f;
        applyTapePower();
        break;
    case kRecLevel:
        tape_.setParameter(TapeMachineEngine::kRecLevel, v, 0);
        break;
    case kPlaybackLevel:
        tape_.setParameter(TapeMachineEngine::kPlaybackLevel, v, 0);
        break;
    case kTapeSpeed:
        tape_.setParameter(TapeMachineEngine::kTapeSpeed, v, 0);
        break;
    case kBias:
        tape_.setParameter(TapeMachineEngine::kBias, v, 0);
        break;
    case kWowFlutter:
        tape_.setParameter(TapeMachineEngine::kWowFlutter, v, 0);
        break;
    case kMeterTape:
        tape_.setParameter(TapeMachineEngine::kVuPpm, v, 0);
        meter_.setPpmMode(v >= 0.5f ? 1 : 0);
        break;
    case kMeterTapeInOut:
        meterFromStrip_ = v > 0.5f;
        break;
    case kMeterCalibration:
        meter_.setCalibration(v);
        channel_.setParameter(ConsoleEngine::kMeterCalibration, v, 0);
        tape_.setParameter(TapeMachineEngine::kMeterCalibration, v, 0);
        bus_.setParameter(ConsoleEngine::kMeterCalibration, v, 0);
        break;
    case kMeterFullScale:
        // The strip meter takes a linear factor, so 6 dB becomes about 1.995; the engines get the
        // row in dB and convert it themselves.
        meter_.inputGain = std::pow(10.0f, v / 20.0f);
        channel_.setParameter(ConsoleEngine::kMeterFullScale, v, 0);
        tape_.setParameter(TapeMachineEngine::kMeterFullScale, v, 0);
        bus_.setParameter(ConsoleEngine::kMeterFullScale, v, 0);
        break;
    case kOversampling:
        oversampling_ = v > 0.5f;
        tape_.setParameterNormalized(TapeMachineEngine::kOversampling, v, 0);
        break;
    default:
        break;
    }
}

void ConsoleTapeStripEngine::setActiveState(int32_t state)
{
    // Must be read before activeState is overwritten, or the change from off to on could no longer
    // be seen.
    const bool waking = state != 0 && activeState == 0;
    activeState = state;
    // Switched on again, the strip starts from silence rather than the wow
    // line, filters and meters it stopped with.
    if (waking)
        reset();
    // Both helpers read activeState, so they have to run after it is stored.
    applyConsolePower();
    applyTapePower();
}

void ConsoleTapeStripEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    // The gain keeps following its target while console power is off, so turning power back on
    // does not resume from an old value.
    followTarget(gain_, gainTarget_, kFollowShare);
    // With gain_ at 0.5 the factor is 0.51; with the consoles off the mix level drops out and 1.02
    // remains.
    const float g = kStripTrim * (consolePowerInEffect_ ? gain_ : 1.0f);
    lastGain_ = g;

    // The caller's output buffer doubles as the link from channel console to tape, and only this
    // first stage sees the sidechain.
    channel_.process(out, in, sidechainChannels);
    dsp::SignalBuffer mid[2];
    tape_.process(mid, out, 0);

    // Metering comes before the gain loop, so the reading shows the tape's output without strip
    // gain. A stopped tape lets the needle fall instead of measuring the bypassed signal.
    if (tape_.activeState == 0)
        lastMeter_ = meter_.decayOneBlock();
    else
        lastMeter_ = channels_ >= 2 ? meter_.processStereoBlock(mid) : meter_.processBlock(mid[0].samples());

    for (int32_t c = 0; c < channels_; ++c)
        for (int i = 0; i < dsp::kBlockSize; ++i)
            mid[c][i] *= g;
    bus_.process(out, mid, 0);
}

float ConsoleTapeStripEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    auto larger = [](EffectEngine& e) {
        // The louder channel wins. In mono, kind 1 answers with channel 0, so the maximum is
        // simply that channel.
        return std::max(e.getMeterValue(0, nullptr, 0), e.getMeterValue(1, nullptr, 0));
    };
    switch (kind) {
    case 0: return larger(channel_);
    case 1: return meterFromStrip_ ? dbOf(lastMeter_) : larger(tape_);
    case 2: return larger(bus_);
    case 3: return larger(tape_);
    case 4: return dbOf(lastMeter_);
    default: return 0.0f;
    }
}

EffectEngine* createConsoleTapeStripEngine()
{
    // Returns null when memory runs out, instead of throwing.
    return new (std::nothrow) ConsoleTapeStripEngine();
}
