// A crossfader of an effect-chain preset: one position that drives any number
// of parameters, each between its own minimum and maximum along its own curve.
#pragma once

#include "effects/chain/ParamAddress.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// One driven parameter of a crossfader.
struct XfaderInterpolation
{
    ParamAddress target;
    juce::String label;
    float min = 0.0f;
    float max = 1.0f;
    float curve = 0.0f;
    // The preset applies the value to its target only while this is set.
    bool enabled = true;
    // The value last computed for the target.
    float value = 0.0f;

    // min + (max - min) x g with g = position, or position^(10^curve) for a
    // curve other than 0: a positive curve bends the travel towards its end.
    float faderValue(float position) const;
};

// Setters answer whether the stored value changed (equal floats or texts do
// not); the preset re-applies a crossfader only then.
class Xfader
{
public:
    enum Type : int { kFader = 0, kSwitch = 1, kSelector = 2 };

    explicit Xfader(int type = kFader);

    // The XML word of a type ("fader", "switch", "selector") and back; any
    // other word reads as a fader.
    static juce::String typeName(int type);
    static int typeFromName(const juce::String& name);

    int getType() const { return type; }
    float getValue() const { return value; }
    const juce::String& getLabel() const { return label; }
    const juce::String& getOffLabel() const { return offLabel; }
    const juce::String& getOnLabel() const { return onLabel; }

    // Stores the position and recomputes the interpolations by the type's
    // rule: fader, every one along its curve; switch, every one to max from
    // 0.5 up and to min below; selector, only the first one, to the position.
    bool setValue(float position);
    bool setLabel(const juce::String& text);
    bool setOffLabel(const juce::String& text);
    bool setOnLabel(const juce::String& text);

    int getNumInterpolations() const { return static_cast<int>(interpolations.size()); }
    // Null outside the list.
    const XfaderInterpolation* getInterpolation(int index) const;

    // Appends; the value comes from the current position by the fader rule.
    void addInterpolation(const ParamAddress& target, const juce::String& label, float min, float max,
                          float curve, bool enabled);
    // Inserts before index when 0 <= index < count, else appends.
    void insertInterpolation(int index, const ParamAddress& target, const juce::String& label, float min,
                             float max, float curve, bool enabled);
    // Nothing outside the list.
    void removeInterpolation(int index);
    void clearInterpolations();

    // Each given a valid interpolation index. The three number setters
    // recompute that interpolation by the fader rule, whatever the type; the
    // next setValue brings switches and selectors back to their own rule.
    bool setTarget(int index, const ParamAddress& target);
    bool setInterpolationLabel(int index, const juce::String& text);
    bool setEnabled(int index, bool enabled);
    bool setMin(int index, float min);
    bool setMax(int index, float max);
    bool setCurve(int index, float curve);

    // The first interpolation driving that target; -1 when none.
    int findInterpolation(const ParamAddress& target) const;

    // Same type, position, labels and interpolations (values included).
    std::unique_ptr<Xfader> clone() const;

private:
    XfaderInterpolation* at(int index);
    void recomputeAll();

    int type;
    float value = 0.0f;
    juce::String label;
    juce::String offLabel;
    juce::String onLabel;
    std::vector<std::unique_ptr<XfaderInterpolation>> interpolations;
};
