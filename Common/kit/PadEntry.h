// One articulation of a drum or kit position: the articulation's name, the
// pad that plays it (by name, and once the pads exist, the pad itself) and
// the alias under which mappings may name the pad.
#pragma once

#include <optional>
#include <string>

class Pad;
class PadView;

struct PadEntry
{
    std::string articulation;
    std::string padName;
    std::optional<std::string> alias;
    // The drum variant the entry belongs to; -1: every variant.
    int variant = -1;
    // Set when the kit's pads are connected, together: the pad, and the
    // same pad as the editor reads it. Never owned.
    Pad* pad = nullptr;
    PadView* view = nullptr;

    // The text mappings name the pad by: its alias, else its name.
    const std::string& lookupName() const { return alias ? *alias : padName; }
};
