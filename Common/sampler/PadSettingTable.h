// The pad's single-value settings keywords as one table: for each the
// keyword that kits, presets and saved states store, the Pad field it sets,
// its unit, its default, the range a value read is held to, and the settings
// groups that write it and bring its default back. The pad's reader, its
// group writers and its resets walk this table (PadSettings.cpp); the
// keywords that read several values (velrange, fadeloop, varipitchnodes and
// their kind) keep their own code there.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "foundation/RelaxedAtomic.h"

class Pad;

struct PadSetting
{
    // How the keyword reads and writes.
    enum Form : uint8_t
    {
        kReal,       // "keyword 0.25"
        kWhole,      // "keyword 3"
        kOptional,   // "keyword [3]": 1 when the number is left out
        kSwitch,     // "keyword": on (1); written alone while on
        kOffSwitch,  // "keyword [n]": off (0) unless n is 0; written alone while off
        kPadLink,    // "keyword <pad name>|none": another pad of the kit; never written
    };

    // The settings groups (bits) whose writer writes the keyword, in table
    // order, when it differs from its default, and whose reset restores it.
    enum Group : uint8_t
    {
        kEnvelope = 1 << 0,
        kHumanize = 1 << 1,
        kDefaultHumanize = 1 << 2,
        kArticulationVolume = 1 << 3,
        kMaxPolyphony = 1 << 4,
        kPitch = 1 << 5,
        kGather = 1 << 6,
    };

    // Options (bits).
    enum Option : uint8_t
    {
        kKeptByReset = 1 << 0,  // written with its group, but the group's reset leaves it
        kHookReads = 1 << 1,    // afterRead does the whole reading (the form reads nothing)
        kHookResets = 1 << 2,   // afterReset does the whole reset
    };

    static constexpr float kUnbounded = std::numeric_limits<float>::infinity();

    const char* keyword;
    Form form;
    // "s" (seconds), "samples", "gain" (a linear factor), "ratio" (of
    // frequencies), "share" (0 to 1), "velocity" (MIDI 0 to 127), "count",
    // "switch", "mode" (a number that picks a behaviour), "bits" (a bit
    // set), "factor" (a plain multiplier), "pad".
    const char* unit;
    uint8_t groups;
    float defaultValue;
    float minimum;
    float maximum;
    // The field: exactly one of these (an envelope value by its index). The
    // shared ones are the settings other threads set while notes play.
    float Pad::*real;
    int32_t Pad::*whole;
    RelaxedAtomic<float> Pad::*sharedReal;
    RelaxedAtomic<int32_t> Pad::*sharedWhole;
    uint8_t Pad::*flag;
    Pad* Pad::*link;
    int8_t envelopeIndex;
    uint8_t options;
    // Derived state after a read and after a reset (pvolume's set value,
    // pitch's ratio), or the whole read and reset (solo's shared count).
    void (*afterRead)(Pad&);
    void (*afterReset)(Pad&);
    // For a keyword that is written only in some states.
    bool (*writtenWhen)(const Pad&);

    // The field's value as a float (integers and switches exactly).
    float valueOf(const Pad& pad) const;
    void set(Pad& pad, float value) const;
    // An integer field (whole or sharedWhole), exactly: a float would round
    // those above 2^24.
    bool isWhole() const { return whole != nullptr || sharedWhole != nullptr; }
    int32_t wholeOf(const Pad& pad) const;
    void setWhole(Pad& pad, int32_t value) const;
};

// Every single-value keyword of the pad, in the order the group writers
// write them.
std::span<const PadSetting> padSettings();

// The entry for a keyword (none: null).
const PadSetting* findPadSetting(const char* keyword);
