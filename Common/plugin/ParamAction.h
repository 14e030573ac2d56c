// One way of driving a parameter: which instance (the four index numbers) a
// binding, a host parameter or a knob target changes. "basic" drives one
// instance; the editor adds kinds on KnobParamAction that drive several
// microphones or pads together. Texts name a kind, and readers make the
// action by cloning the prototype of that kind (ActionPrototypes).
//
// Entry lines of an action's block: "ix1 <n>" … "ix4 <n>", written only for
// index places that are not 0.
#pragma once

#include "foundation/ConfigFileReader.h"
#include "plugin/MLParameterBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class TextStream;

class ParamAction : public ParamIndex, public ConfigFileReader
{
public:
    ParamAction() = default;
    explicit ParamAction(const ParamIndex& index) : ParamIndex(index) {}
    ParamAction(const ParamAction&) = default;
    ParamAction& operator=(const ParamAction&) = default;
    ~ParamAction() override;

    // "ix1 " … "ix4 " with an integer; anything else is reported and skipped.
    int readEntry(ReaderContext& ctx) override;

    // The parameter's normalized value at this action's index.
    virtual float current(const MLParameterBase& parameter) const;
    // Sets the parameter's normalized value at this action's index.
    virtual void apply(MLParameterBase& parameter, float normalized, int32_t flags) const;
    // The parameter's display text at this action's index.
    virtual char* text(std::span<char> buffer, const MLParameterBase& parameter) const;
    // All four index numbers equal.
    virtual bool matches(const ParamIndex& index) const;
    virtual const char* kindName() const;
    virtual std::unique_ptr<ParamAction> clone() const;
    // The index lines of this action (not the kind, not the braces).
    virtual void write(TextStream& out) const;

    const ParamIndex& index() const { return *this; }
};

// The base of the editor's kinds that drive several instances at once.
class KnobParamAction : public ParamAction
{
public:
    // Sets of 128 instances, four 32-bit words (bit i of word i / 32).
    using InstanceWords = std::array<uint32_t, 4>;

    using ParamAction::ParamAction;
    std::unique_ptr<ParamAction> clone() const override { return std::make_unique<KnobParamAction>(*this); }
    // The first-level instances the action moves together (kit positions of a
    // pad action) and the channels it touches; each false, with an empty set,
    // when the kind has none.
    virtual bool togetherSet(InstanceWords& out) const
    {
        out = {};
        return false;
    }
    virtual bool selectionSet(InstanceWords& out) const
    {
        out = {};
        return false;
    }
};

// The prototypes that texts may name, one per kind. "basic" is always there;
// the editor adds its kinds.
class ActionPrototypes
{
public:
    ActionPrototypes();
    // A prototype of a kind already present replaces it.
    void add(std::unique_ptr<ParamAction> prototype);
    const ParamAction* find(std::string_view kindName) const;
    // A new action of that kind, or none.
    std::unique_ptr<ParamAction> cloneOf(std::string_view kindName) const;

private:
    std::vector<std::unique_ptr<ParamAction>> prototypes_;
};
