/*
 * Translates numbered parameter rows into calls on one TapeEchoCore, which does the sound work. A
 * value is checked against its row, the row's index picks a Control from the engine's table, and
 * the shared switch either handles it or hands it to the derived engine's applyOwn. The base
 * constructor first brings the core to a common state, then each derived constructor adds its own
 * character. Tempo, sample rate and audio blocks go straight through to the core.
 */
#include "effects/engines/delay/EchoEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/core/params/EchoParams.h"

namespace {

using C = EchoEngine::Control;

// Entry i says what row i of kTapeEchoParams does, so a row moved there must move here too. A
// missing entry would still compile and become kTime, the enum's zero. Entry 9 has to stay
// kMixOffset to agree with kMixOffsetRow.
constexpr C kTapeControls[kTapeEchoParamCount] = {
    C::kTime, C::kRegen, C::kSpread, C::kWowFlutter, C::kDist, C::kMix, C::kDest, C::kAmount, C::kOutLevel,
    C::kMixOffset, C::kTimeNote, C::kTimeSync, C::kWetDry, C::kSpreadNote, C::kSpreadSync, C::kWet, C::kDry,
    C::kStereoFlip, C::kReverse,
};

constexpr C kFilterControls[kFilterEchoParamCount] = {
    C::kTime, C::kRegen, C::kSpeed, C::kCenter, C::kDepth, C::kMix, C::kDest, C::kAmount, C::kOutLevel,
    C::kMixOffset, C::kTimeNote, C::kTimeSync, C::kWetDry, C::kWet, C::kDry, C::kStereoFlip, C::kReverse,
};

constexpr float kLowCut = 60.0f;          // Hz, both engines
constexpr float kWetDryScale = 1.42f;     // "WetDry" at 100 % gives a wet gain of 1.42
constexpr float kFlutterRate = 24.0f;     // Hz
constexpr float kFlutterCentre = 3000.0f; // Hz: the tape's tone
constexpr float kFlutterToFrequency = 0.08f;  // octaves at full Wow/Flut
constexpr float kFlutterToTime = 0.008f;
constexpr float kLongestEmphasis = 36.0f;  // dB at full Dist
constexpr float kFilterEmphasis = 18.0f;   // dB

}  // namespace

// Thirty-second triplet to whole note; sixty-fourth to dotted quarter.
const float EchoEngine::kTimeNotes[16] = {1.0f / 48, 1.0f / 32, 3.0f / 64, 1.0f / 24, 1.0f / 16, 3.0f / 32,
                                          1.0f / 12, 1.0f / 8,  3.0f / 16, 1.0f / 6,  1.0f / 4,  3.0f / 8,
                                          1.0f / 3,  1.0f / 2,  3.0f / 4,  1.0f};
const float EchoEngine::kSpreadNotes[12] = {1.0f / 64, 1.0f / 48, 1.0f / 32, 3.0f / 64, 1.0f / 24, 1.0f / 16,
                                            3.0f / 32, 1.0f / 12, 1.0f / 8,  3.0f / 16, 1.0f / 6,  1.0f / 4};

// applyOwn is still pure virtual while this runs, so controls that belong to one engine are set in
// the derived constructors. The rows and the control table are kept as pointers and must outlive
// the engine.
EchoEngine::EchoEngine(const EngineParamSpec* rows, int32_t rowCount, const Control* controls)
    : rows_(rows), rowCount_(rowCount), controls_(controls)
{
    core_.glideMode = true;
    core_.setSampleRate(44100.0f, 2, 2);
    core_.setLowCut(kLowCut);
    core_.envelopeDestination = 0;
    core_.updateEnvelopeRouting();
    core_.envelopeAmount = 0.0f;
    core_.updateEnvelopeRouting();
    core_.setReverse(false);
    core_.reset();
}

int32_t EchoEngine::reset()
{
    core_.reset();
    return 0;
}

void EchoEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    core_.setSampleRate(sampleRate, inputChannels, outputChannels);
}

const EngineParamSpec* EchoEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    // Added to what info.reserved already holds, not assigned.
    info.reserved += kDelayMemoryBytes;
    return describeEngine(info, rows_, rowCount_, kEchoGroup);
}

float EchoEngine::setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
{
    return applyNormalized(rows_, rowCount_, index, normalized, convertOnly);
}

float EchoEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    // A negative n ends the call before controls_[index] is read, and convertOnly ends it with the
    // core untouched, so a caller can ask for the result alone.
    const float n = clampToRow(rows_, rowCount_, index, value);
    if (n < 0.0f || convertOnly != 0)
        return n;
    TapeEchoCore& core = core_;
    switch (controls_[index]) {
    case C::kTime:
        core.freeTime = value;
        core.updateTimes();
        break;
    case C::kRegen:
        core.regeneration = value * 0.01f;
        break;
    case C::kMix:
        core.setMix(value * 0.01f, -1.0f);
        break;
    case C::kDest:
        core.envelopeDestination = static_cast<int32_t>(value);
        core.updateEnvelopeRouting();
        break;
    case C::kAmount:
        core.envelopeAmount = value * 0.01f;
        core.updateEnvelopeRouting();
        break;
    case C::kOutLevel:
        core.setOutputLevel(value);
        break;
    case C::kMixOffset:
        core.setMixOffset(value);
        break;
    case C::kTimeNote:
        // The clamp keeps the index inside the sixteen notes; entry 10 is a quarter note.
        core.setTimeNote(kTimeNotes[std::clamp(static_cast<int32_t>(value), 0, 15)]);
        break;
    case C::kTimeSync:
        core.setTimeSync(value > 0.5f);
        break;
    case C::kWetDry:
        // 50 % gives a wet gain of 50 * 1.42 * 0.01 = 0.71, with 1 as the dry argument where kMix
        // passes -1.
        core.setMix(value * kWetDryScale * 0.01f, 1.0f);
        break;
    case C::kSpreadNote:
        core.setSpreadNote(kSpreadNotes[std::clamp(static_cast<int32_t>(value), 0, 11)]);
        break;
    case C::kSpreadSync:
        core.setSpreadSync(value > 0.5f);
        break;
    case C::kWet:
        // Hands the core its present dry target back, so that a change of the wet gain asks for no
        // change of the dry one.
        core.setMix(value * 0.01f, core.dryTarget());
        break;
    case C::kDry:
        core.setDryGain(value * 0.01f);
        break;
    case C::kStereoFlip:
        core.stereoFlip = value > 0.5f;
        break;
    case C::kReverse:
        core.setReverse(value > 0.5f);
        break;
    default:
        // n goes along because some of these controls scale by the position in the row and not by
        // the plain value.
        applyOwn(controls_[index], value, n);
        break;
    }
    return n;
}

void EchoEngine::setTempo(float beatsPerMinute)
{
    core_.setTempo(beatsPerMinute);
}

void EchoEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    core_.process(out, in);
}

TapeEchoEngine::TapeEchoEngine() : EchoEngine(kTapeEchoParams, kTapeEchoParamCount, kTapeControls)
{
    core_.setSaturation(0.6f);
    core_.lfo.configure(dsp::Lfo::kTriangle, kFlutterRate, 0.5f);
    // Wow/Flut and Dist at 0 until set: the tape's tone without flutter, no emphasis.
    applyOwn(Control::kWowFlutter, 0.0f, 0.0f);
    core_.setEmphasis(0.0f);
}

void TapeEchoEngine::applyOwn(Control control, float value, float position)
{
    switch (control) {
    case Control::kSpread:
        core_.freeSpread = value;
        core_.updateTimes();
        break;
    case Control::kWowFlutter:
        core_.sweepCentre = kFlutterCentre;
        // One control moves both depths: a position of 0.5 gives 0.04 octaves of tone and 0.004 of
        // time.
        core_.lfoToFrequency = position * kFlutterToFrequency;
        core_.lfoToTime = position * kFlutterToTime;
        break;
    case Control::kDist:
        core_.setEmphasis(position * kLongestEmphasis);
        break;
    default:
        break;
    }
}

FilterEchoEngine::FilterEchoEngine() : EchoEngine(kFilterEchoParams, kFilterEchoParamCount, kFilterControls)
{
    core_.setSaturation(1.2f);
    core_.setEmphasis(kFilterEmphasis);
    // freeSpread is a plain field, so updateTimes has to follow a write to it, as it does for
    // freeTime.
    core_.freeSpread = 0.0f;
    core_.updateTimes();
    // The LFO of this engine is meant for the filter alone, so its time depth is held at zero.
    core_.lfoToTime = 0.0f;
    // Centre and depth as remembered until set.
    core_.setFilterSweep(centre_, depth_);
}

void FilterEchoEngine::applyOwn(Control control, float value, float)
{
    switch (control) {
    case Control::kSpeed:
        core_.lfo.configure(dsp::Lfo::kTriangle, value, 0.5f);
        break;
    case Control::kCenter:
        // setFilterSweep takes centre and depth together. Each control therefore stores its own
        // half and sends both, or setting one would lose the other.
        centre_ = value;
        core_.setFilterSweep(centre_, depth_);
        break;
    case Control::kDepth:
        depth_ = value;
        core_.setFilterSweep(centre_, depth_);
        break;
    default:
        break;
    }
}
