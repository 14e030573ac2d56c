// The instrument as the preset menus need it: its master volume, its
// preset-loading mark, the audio thread's hand-over, its front lock, its
// mixer and its preset settings.
#pragma once

#include "gui/editor/presets/CMixPresetMenu.h"

class Zod2Idiz;

class InstrumentPresetLoad : public PresetLoadSuspension, public PresetFrontLock, public PresetMenuSettings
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
    bool lockFront() override;
    void unlockFront() override;
    // The instrument has no export of presets to another product.
    bool exportOptionOn() const override { return false; }
    bool presetSetsRouting() const override;
    void setPresetSetsRouting(bool on) override;

private:
    Zod2Idiz& instrument;
};
