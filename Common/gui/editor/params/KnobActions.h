// The editor's knob actions: one controller (a MIDI-learn binding, a host
// parameter, a mixer control) moving several values at once.
//   "mics"    every selected mixer channel gets the same value;
//   "micsrel" every selected channel moves by the own channel's offset;
//   "spads"   a pad value on one articulation, on all articulations of a set
//             of kit positions, and on a set of the pad's microphones.
// Sets are 128 bits held as four 32-bit words (bit i of word i / 32).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "plugin/ParamAction.h"

class EditorParameterBase;

using SelectionWords = std::array<uint32_t, 4>;

inline bool selectionHas(const SelectionWords& words, int32_t i)
{
    return i >= 0 && i < 128 && (words[size_t(i >> 5)] >> (i & 31) & 1u) != 0;
}

inline void selectionAdd(SelectionWords& words, int32_t i)
{
    if (i >= 0 && i < 128)
        words[size_t(i >> 5)] |= 1u << (i & 31);
}

class MicPAction : public KnobParamAction
{
public:
    MicPAction() = default;
    MicPAction(const SelectionWords* selection, const ParamIndex& index);

    int readEntry(ReaderContext& ctx) override;
    void apply(MLParameterBase& parameter, float normalized, int32_t flags) const override;
    char* text(std::span<char> buffer, const MLParameterBase& parameter) const override;
    const char* kindName() const override { return "mics"; }
    std::unique_ptr<ParamAction> clone() const override;
    void write(TextStream& out) const override;
    // The first-level objects and the channels the action touches.
    bool togetherSet(SelectionWords& out) const override;
    bool selectionSet(SelectionWords& out) const override;

    SelectionWords selection{};

protected:
    // Sets one channel: normalized at the action's index with ix1 = channel.
    static void setAt(MLParameterBase& parameter, const ParamIndex& index, float normalized, int32_t flags);
};

class MicRelPAction : public MicPAction
{
public:
    using MicPAction::MicPAction;

    void apply(MLParameterBase& parameter, float normalized, int32_t flags) const override;
    const char* kindName() const override { return "micsrel"; }
    std::unique_ptr<ParamAction> clone() const override;
};

// What a pad action needs of the kit: which positions exist and the flag
// byte of an articulation (whose bit pairs mark the loner classes).
class PadFlagsSource
{
public:
    virtual ~PadFlagsSource() = default;
    virtual bool hasPosition(int32_t position) const = 0;
    // -1 when the position has no such articulation.
    virtual int32_t articulationFlags(int32_t position, int32_t articulation) const = 0;
};

class SPadPAction : public KnobParamAction
{
public:
    SPadPAction() = default;
    explicit SPadPAction(const PadFlagsSource* instrument, const ParamIndex& index = {})
        : KnobParamAction(index), instrument(instrument)
    {
    }

    int readEntry(ReaderContext& ctx) override;
    void apply(MLParameterBase& parameter, float normalized, int32_t flags) const override;
    char* text(std::span<char> buffer, const MLParameterBase& parameter) const override;
    const char* kindName() const override { return "spads"; }
    std::unique_ptr<ParamAction> clone() const override;
    void write(TextStream& out) const override;
    bool togetherSet(SelectionWords& out) const override;
    bool selectionSet(SelectionWords& out) const override;
    // Hooks of the pad loop: the reference (0) and the value each target gets.
    virtual float referenceValue(MLParameterBase& parameter, float normalized, int32_t flags) const;
    virtual float valueForTarget(MLParameterBase& parameter, float normalized, float reference,
                                 const ParamIndex& target) const;
    // The own articulation is of the loner class, or together is clear.
    bool isSingle() const;

    const PadFlagsSource* instrument = nullptr;
    int32_t together = 0;
    int32_t loner = 0;   // 0, or class 1 (flag bits 0x03), 2 (0x0C), 3 (0x30)
    SelectionWords select{};
    SelectionWords micselect{};

private:
    bool isLoner(int32_t position, int32_t articulation) const;
};
