// One articulation of a drum or kit position: the articulation's name, the
// pad that plays it (by name, and once the pads exist, the pad itself) and
// the alias under which mappings may name the pad.
#pragma once

#include <optional>
#include <string>

class Pad;

struct PadEntry
{
    std::string articulation;
    std::string padName;
    std::optional<std::string> alias;
    // The drum variant the entry belongs to; -1: every variant.
    int variant = -1;
    // Set when the kit's pads are connected; never owned.
    Pad* pad = nullptr;

    // The text mappings name the pad by: its alias, else its name.
    const std::string& lookupName() const { return alias ? *alias : padName; }
};
