// A console channel, a tape machine and a console bus as one engine with one
// table: channel console, tape, strip gain, bus console; a meter after the
// tape. Switching the strip off powers both consoles down and stops the tape.
#pragma once

#include <cstdint>

#include "effects/engines/tape/ConsoleEngine.h"
#include "effects/core/params/TapeConsoleParams.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/engines/tape/TapeMachineEngine.h"
#include "effects/engines/TableEngine.h"

class ConsoleTapeStripEngine : public TableEngine<kConsoleTapeStripParams, kConsoleTapeStripParamCount>
{
public:
    enum Row : int32_t {
        kConsolePower, kConsoleModel, kInputTrim, kMicPre, kMixLevel, kTolerance, kInstance,
        kMeterInput, kMeterOutput, kTapePower, kRecLevel, kPlaybackLevel, kTapeSpeed, kBias,
        kWowFlutter, kMeterTape, kMeterTapeInOut, kMeterCalibration, kMeterFullScale, kOversampling,
    };

    ConsoleTapeStripEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // Latency: the tape's 4x oversampler while "Oversampling" is on.
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // 0 channel console, 1 tape (record meter or strip meter, by "Meter Tape
    // In/Out"), 2 bus console, 3 tape record meter, 4 strip meter; dB.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    // A change to active starts from silence (every member reset), then both
    // powers follow the state.
    void setActiveState(int32_t state) override;

    ConsoleEngine& channelConsole() { return channel_; }
    ConsoleEngine& busConsole() { return bus_; }
    TapeMachineEngine& tape() { return tape_; }
    // The gain applied to the tape's output in the last block (1.02 × the
    // strip gain, or 1.02 with console power off).
    float lastStripGain() const { return lastGain_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void applyConsolePower();
    void applyTapePower();

    ConsoleEngine channel_;
    ConsoleEngine bus_;
    TapeMachineEngine tape_;
    dsp::LevelMeter meter_;
    float gainTarget_ = 1.0f, gain_ = 1.0f;
    float lastMeter_ = 0.01f;
    float lastGain_ = 1.02f;
    bool consolePower_ = true;
    bool consolePowerInEffect_ = true;
    bool tapePower_ = true;
    bool meterFromStrip_ = false;
    bool oversampling_ = false;
    int32_t channels_ = 2;
};

EffectEngine* createConsoleTapeStripEngine();
