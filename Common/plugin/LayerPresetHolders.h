// The preset holders of the instrument's middle layers: MIDI-learn bindings
// ("MIDI Learn"), the host parameters' bindings ("Parameters") and sampler
// presets ("Sampler Preset"). Each keeps its own preset list; the texts are
// those of the objects they are bound to.
#pragma once

#include "mixer/MixPresetUser.h"

#include <cstdint>

class HostParameterBindings;
class MidiActionUser;

// The MIDI-learn block (one binding line per bound controller slot).
class MidiLearnPresetHolder : public MixPresetUser
{
public:
    explicit MidiLearnPresetHolder(MidiActionUser& learn) : learn_(learn) {}
    const char* kindName() const override { return "MIDI Learn"; }
    void writeState(TextStream& out) override;
    bool readState(RawConfigFile& source) override;

private:
    MidiActionUser& learn_;
};

// The ten host parameters' bindings, in the MIDI-learn line form with the host
// index as the slot number.
class ParameterPresetHolder : public MixPresetUser
{
public:
    explicit ParameterPresetHolder(HostParameterBindings& bindings) : bindings_(bindings) {}
    const char* kindName() const override { return "Parameters"; }
    void writeState(TextStream& out) override;
    bool readState(RawConfigFile& source) override;

private:
    HostParameterBindings& bindings_;
};

// What a sampler preset is written from and read into (the instrument).
class SamplerPresetSource
{
public:
    virtual ~SamplerPresetSource() = default;
    // kind 0: a stored preset; 1: the state text; 2 to 4: reference texts.
    virtual void writeSamplerPreset(TextStream& out, int32_t kind) = 0;
    virtual void writeOldSamplerPreset(TextStream& out) = 0;
    virtual bool applySamplerPreset(RawConfigFile& source) = 0;
};

class SamplerPresetHolder : public MixPresetUser
{
public:
    explicit SamplerPresetHolder(SamplerPresetSource& source) : source_(source) {}
    const char* kindName() const override { return "Sampler Preset"; }
    void writeState(TextStream& out) override;
    bool readState(RawConfigFile& source) override;
    // A built-in preset applied becomes the selected index; user presets
    // leave it as it is.
    bool applyPreset(int index) override;

    int32_t selectedIndex = -1;
    // Writes the new text form (else the old one).
    bool newFormat = true;

private:
    SamplerPresetSource& source_;
};
