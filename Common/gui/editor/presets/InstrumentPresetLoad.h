// The instrument as the suspending preset menu needs it: its master volume,
// its preset-loading mark, the audio thread's hand-over and its mixer.
#pragma once

#include "CMixPresetMenu.h"

class Zod2Idiz;

class InstrumentPresetLoad : public PresetLoadSuspension
{
public:
    explicit InstrumentPresetLoad(Zod2Idiz& instrument) : instrument(instrument) {}

    float masterVolume() override;
    void setMasterVolume(float gain) override;
    bool raisePresetLoading() override;
    void lowerPresetLoading(bool nested) override;
    bool waitForAudioBlock() override;
    bool suspendProcessing() override;
    bool resumeProcessing() override;
    void refreshMixer() override;

private:
    Zod2Idiz& instrument;
};
