// The instrument as the preset menus need it: its master volume, its
// preset-loading mark, the audio thread's hand-over, its front lock, its
// mixer and its preset settings. It holds the parts of the instrument these
// come from: its song-track layer, its editor link, its host options and its
// settings window's switches.
#pragma once

#include "gui/editor/presets/CMixPresetMenu.h"

class MVSongTrackPlug;
class SettingSwitches;
struct EditorLink;
struct HostOptions;

class InstrumentPresetLoad : public PresetLoadSuspension, public PresetFrontLock, public PresetMenuSettings
{
public:
    InstrumentPresetLoad(MVSongTrackPlug& instrument, EditorLink& editorLink, const HostOptions& options,
                         SettingSwitches& switches)
        : instrument(instrument), editorLink(editorLink), options(options), switches(switches)
    {
    }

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
    MVSongTrackPlug& instrument;
    EditorLink& editorLink;
    const HostOptions& options;
    SettingSwitches& switches;
};
