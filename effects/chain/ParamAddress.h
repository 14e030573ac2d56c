// The address of one parameter of an effect-chain preset: a kind, an index
// and a name, with a text form "kind;index;name".
#pragma once

#include <juce_core/juce_core.h>

// Forms (kind, index, name): empty (-1, -1, ""); global (-1, -1, "in_lev");
// channel (0..3, -1, "volume"); slot (channel 0..3, slot 0..4, parameter
// name); LFO (-100, 0..3, "speed"); aux send (-200, 0..2, "level").
struct ParamAddress
{
    static constexpr int kLfoKind = -100;
    static constexpr int kAuxSendKind = -200;

    int kind = -1;
    int index = -1;
    juce::String name;

    ParamAddress() = default;
    ParamAddress(int kind_, int index_, const juce::String& name_) : kind(kind_), index(index_), name(name_) {}

    static ParamAddress slot(int channel, int slotIndex, const juce::String& parameterName)
    {
        return {channel, slotIndex, parameterName};
    }
    static ParamAddress channel(int channelIndex, const juce::String& parameterName)
    {
        return {channelIndex, -1, parameterName};
    }
    static ParamAddress global(const juce::String& parameterName) { return {-1, -1, parameterName}; }
    static ParamAddress lfo(int lfoIndex, const juce::String& parameterName)
    {
        return {kLfoKind, lfoIndex, parameterName};
    }
    static ParamAddress auxSend(int send, const juce::String& parameterName)
    {
        return {kAuxSendKind, send, parameterName};
    }

    bool isEmpty() const { return kind == -1 && index == -1 && name.isEmpty(); }
    bool isGlobal() const { return kind == -1; }
    bool isChannel() const { return kind >= 0 && kind < 4 && index == -1; }
    bool isSlot() const { return kind >= 0 && kind < 4 && index >= 0 && index < 5; }
    bool isLfo() const { return kind == kLfoKind; }
    bool isAuxSend() const { return kind == kAuxSendKind; }
    // A slot address of that channel and slot, whatever its name.
    bool isSlotOf(int channelIndex, int slotIndex) const
    {
        return isSlot() && kind == channelIndex && index == slotIndex;
    }

    bool operator==(const ParamAddress& other) const
    {
        return kind == other.kind && index == other.index && name == other.name;
    }
    bool operator!=(const ParamAddress& other) const { return !(*this == other); }

    // "0;2;threshold"; the empty address gives "-1;-1;".
    juce::String toString() const;
    // Split at ";": fewer than three parts give the empty address; otherwise
    // the first two parts read as integers (0 when they are no number) and
    // the third is the name.
    static ParamAddress fromString(const juce::String& text);
};
