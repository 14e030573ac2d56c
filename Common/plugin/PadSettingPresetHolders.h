// The presets of one settings group of every pad (envelope, pitch, humanize,
// soft-velocity limit, articulation volume, maximum polyphony) or of every
// kit position (bleed usage, bleed level and phase). Each holder writes and
// reads its group through the kit's pad holder; the preset storage is the
// mix-preset machinery.
#pragma once

#include "plugin/InstrumentPresetHolder.h"
#include "sampler/PadSettingsGroup.h"

#include <functional>
#include <string>

class InstrumentSetup;
class PadHolder;

// A settings group of every pad: a pad the text names returns to the
// group's defaults before its lines are read.
class PadAnyPresetHolder : public InstrumentPresetHolder
{
public:
    PadAnyPresetHolder(std::string displayName, PadHolder& pads, PadSettingsGroup group);
};

// A microphone group of every kit position: "<position>" blocks with the
// position's drum's microphone lines.
class PosAnyPresetHolder : public InstrumentPresetHolder
{
public:
    enum class Aspect
    {
        usage,   // "usemic"
        bleed,   // "phasemic" and "leakvolume"
    };
    PosAnyPresetHolder(std::string displayName, InstrumentSetup& setup, Aspect aspect);
};

struct UsagePresetHolder : PosAnyPresetHolder
{
    explicit UsagePresetHolder(InstrumentSetup& s) : PosAnyPresetHolder("Bleed Usage", s, Aspect::usage) {}
};
struct BleedPresetHolder : PosAnyPresetHolder
{
    explicit BleedPresetHolder(InstrumentSetup& s) : PosAnyPresetHolder("Bleed Level/Phase", s, Aspect::bleed) {}
};
struct PadEnvelopePresetHolder : PadAnyPresetHolder
{
    explicit PadEnvelopePresetHolder(PadHolder& p);
};
struct PadPitchPresetHolder : PadAnyPresetHolder
{
    explicit PadPitchPresetHolder(PadHolder& p);
};
struct PadHumanizePresetHolder : PadAnyPresetHolder
{
    explicit PadHumanizePresetHolder(PadHolder& p);
};
struct PadSoftVelPresetHolder : PadAnyPresetHolder
{
    explicit PadSoftVelPresetHolder(PadHolder& p);
};
struct PadVolPresetHolder : PadAnyPresetHolder
{
    explicit PadVolPresetHolder(PadHolder& p);
};
struct PadPolyPresetHolder : PadAnyPresetHolder
{
    explicit PadPolyPresetHolder(PadHolder& p);
};
