// Preset parameter knobs: one knob moves several parameter instances at once,
// each through its own range and curve (one knob that opens the room
// microphones while it lowers the close ones). 18 knobs: 0-9 the preset knobs
// ("knob n"), 10-15 the instrument knobs ("iknob n"), 16-17 the piano knobs of
// a kit's knob file; and 10 knob groups (spans of knob numbers). Knobs drive
// parameters only through ParamAction and the parameter registry, so a knob
// reaches every parameter that MIDI learn and host automation can reach.
//
// Curve of a target, x the knob position, c the curve, L and H the range ends:
//   y = (c x² + (1 - c) x) (H - L) + L, to the nearest 0.0001, clamped to 0-1.
//
// Threads: knob moves come from the editor and, through the editor's knob
// parameter, from MIDI learn or host automation on the audio thread; setKnob
// and knobValue neither allocate nor lock. Definitions (reset, reading texts,
// the preset builder's edits) change the target arrays and are made while
// processing is suspended or under the instrument's front lock.
#pragma once

#include "foundation/ConfigFileReader.h"
#include "plugin/ParamAction.h"
#include "plugin/ParameterRegistry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RawConfigFile;
class TextStream;

class PresetParamUser
{
public:
    static constexpr int kPresetKnobs = 10;
    static constexpr int kInstrumentKnobs = 6;
    static constexpr int kPianoKnobs = 2;
    static constexpr int kDefinitionKnobs = kPresetKnobs + kInstrumentKnobs;   // 16
    static constexpr int kKnobCount = kDefinitionKnobs + kPianoKnobs;          // 18
    static constexpr int kFirstPianoKnob = kDefinitionKnobs;
    static constexpr int kGroupCount = 10;
    // The most targets a knob takes from a text ("target j" with j below this).
    static constexpr int kMaxTargets = 128;

    class PPTargetBox : public ConfigFileReader
    {
    public:
        // "ix" a b c d, "range" low high curve, "active" n; other lines go to the action.
        int readEntry(ReaderContext& ctx) override;
        // Has a parameter and a range whose ends differ.
        bool usable() const { return parameterId != 0 && rangeLow != rangeHigh; }

        std::unique_ptr<ParamAction> action;
        int32_t parameterId = 0;   // 0: no target
        float rangeLow = 0.0f;
        float rangeHigh = 1.0f;
        float curve = 0.0f;
        bool active = true;
    };

    class PPBox : public ConfigFileReader
    {
    public:
        explicit PPBox(PresetParamUser& owner) : owner(&owner) {}
        // "name", "header", "desc", "def", "target j <parameter> <kind> {…}", "button".
        int readEntry(ReaderContext& ctx) override;
        void clearDefinition();

        PresetParamUser* owner;
        std::string name;
        std::string description;
        float defaultValue = 0.0f;
        float value = -1.0f;   // -1: not set
        bool linked = true;    // the knob drives its targets
        std::vector<PPTargetBox> targets;
        bool button = false;   // shown as a button
    };

    class PPGroup : public ConfigFileReader
    {
    public:
        // "name", "kind", "range low high".
        int readEntry(ReaderContext& ctx) override;
        bool valid() const { return rangeLow >= 0 && rangeHigh >= rangeLow; }
        void clear();

        std::string name;
        uint8_t kind = 0;
        int8_t rangeLow = -1;
        int8_t rangeHigh = -1;
    };

    struct TargetRef
    {
        int knob = 0;
        int target = 0;
    };

    PresetParamUser(ParameterRegistry& registry, ActionPrototypes& prototypes);
    virtual ~PresetParamUser();
    PresetParamUser(const PresetParamUser&) = delete;
    PresetParamUser& operator=(const PresetParamUser&) = delete;

    // One of the knob's targets has a parameter and a range whose ends differ.
    virtual bool isDefined(int knob) const;
    // Clears every knob's definition and every group.
    virtual void reset();

    // Moves the knob to x: a linked knob sets each usable, active target along
    // its curve; the stored value then reads back from the targets.
    void setKnob(int knob, float x, int32_t flags);
    // A linked knob's position from its first usable target's current value
    // (0 without one); an unlinked knob's stored value.
    float knobValue(int knob) const;
    // The range ends of every target become its parameter's current value.
    void captureLow(int knob);
    void captureHigh(int knob);
    void invertRange(int knob);
    // Widen the knob's low (high) end until the first target reaches its limit.
    void fitLow(int knob);
    void fitHigh(int knob);
    // The first target of a knob whose parameter instance a later knob drives too.
    std::optional<TargetRef> findConflict() const;
    // An unset group is always acceptable; a set one when it overlaps no other
    // set group and stands in the same order by number as by its low end.
    bool groupIsValid(int group) const;
    // Knobs 0-15: each default through the knob parameter (index ix1 = knob).
    void applyDefaults(int32_t knobParameterId);
    // Every defined knob's default becomes the knob parameter's current value.
    void captureDefaults(int32_t knobParameterId);

    // --- texts ------------------------------------------------------------------
    // A definition line ("knob n {", "iknob n {", "knobgroup n {"): true when
    // the line was a definition (read, or reported and skipped); other lines
    // are left to the caller.
    bool readDefinitionEntry(ReaderContext& ctx);
    // The definitions of knobs 0-15 and the valid groups; with a knob parameter
    // id the defaults are captured first.
    void writeDefinitions(TextStream& out, int32_t knobParameterId = 0);
    // A value line ("knob n value", "pknob n value"): applied through the knob
    // parameter; true when the line was a value line.
    bool readValueEntry(ReaderContext& ctx, int32_t knobParameterId);
    void writeValues(TextStream& out, int32_t knobParameterId, bool withPianoKnobs) const;
    // A kit's knob file: the piano knobs are reset, read ("knob 0 {", "knob 1 {")
    // and set to their defaults.
    int readKnobFile(RawConfigFile& file);

    // The curve, rounded to 0.0001; forward unclamped (callers clamp).
    static float forwardCurve(float x, float curve, float low, float high);
    static float inverseCurve(float y, float curve, float low, float high);

    PPBox& knob(int i) { return knobs_[size_t(i)]; }
    const PPBox& knob(int i) const { return knobs_[size_t(i)]; }
    PPGroup& group(int i) { return groups_[size_t(i)]; }
    const PPGroup& group(int i) const { return groups_[size_t(i)]; }

    ParameterRegistry& registry() { return registry_; }
    ActionPrototypes& prototypes() { return prototypes_; }

private:
    static bool validKnob(int knob) { return knob >= 0 && knob < kKnobCount; }
    MLParameterBase* parameterOf(const PPTargetBox& target) const;
    void writeKnob(TextStream& out, int knob) const;

    ParameterRegistry& registry_;
    ActionPrototypes& prototypes_;
    std::vector<PPBox> knobs_;
    std::array<PPGroup, kGroupCount> groups_;
};

// The instrument's knobs: 10 preset, 6 instrument and 2 piano knobs. The
// fourth count is carried as the object was declared and has no use here.
template <int PresetKnobs, int InstrumentKnobs, int PianoKnobs, int Reserved>
class PresetParamUserT : public PresetParamUser
{
    static_assert(PresetKnobs == kPresetKnobs && InstrumentKnobs == kInstrumentKnobs && PianoKnobs == kPianoKnobs,
                  "the knob layout is fixed");

public:
    using PresetParamUser::PresetParamUser;
};
