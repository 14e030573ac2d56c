// One articulation of a drum or kit position: the articulation's name, the
// pad that plays it (by name, and once the pads exist, the pad itself) and
// the alias under which mappings may name the pad.
#pragma once

#include <optional>
#include <string>

class Pad;
class PadBack;
struct PadSettingValues;
class PadView;

struct PadEntry
{
    std::string articulation;
    std::string padName;
    std::optional<std::string> alias;
    // The drum variant the entry belongs to; -1: every variant.
    int variant = -1;
    // Set when the kit's pads are connected, together: the pad, the same
    // pad as the editor reads it, and its sample matrix (microphone use,
    // levels and flags, layer choice) and its settings values for those
    // that set only these. Never owned.
    Pad* pad = nullptr;
    PadView* view = nullptr;
    PadBack* matrix = nullptr;
    PadSettingValues* settings = nullptr;

    // The text mappings name the pad by: its alias, else its name.
    const std::string& lookupName() const { return alias ? *alias : padName; }
};
