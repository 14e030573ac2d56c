// The groups of a pad's settings that a settings text holds on their own:
// the presets of one kind (envelope, pitch, humanize, soft-velocity limit,
// articulation volume, maximum polyphony) and the libraries' default
// humanizing. A pad writes a group's keywords that differ from their
// defaults, and a text of the group first brings the group's defaults back.
#pragma once

#include <cstdint>

enum class PadSettingsGroup : uint8_t
{
    kEnvelope,
    kHumanize,
    kDefaultHumanize,
    kSoftVelocity,
    kArticulationVolume,
    kMaxPolyphony,
    kPitch,
};
