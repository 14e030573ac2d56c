/*
 * Holds a fader position and the list of interpolations that turn it into one value per target
 * parameter. A change of position recomputes the stored values by the fader's type, while a change
 * of min, max or curve recomputes just the interpolation concerned. The setters answer whether
 * anything changed, so false can mean an equal value or, for those taking an index, an index out
 * of range. Nothing here sends a value to its target; the results stay in the interpolations.
 */
#include "effects/chain/Xfader.h"

#include "effects/chain/PresetHelpers.h"

#include <cmath>

namespace {

using preset_helpers::floatChanged;

}  // namespace

float XfaderInterpolation::faderValue(float position) const
{
    // The exponent is 10^curve: curve 0 is a straight line, a positive curve holds the value near
    // min for longer, a negative one leaves min sooner. With curve 1 and position 0.5, g is
    // 0.5^10, about 0.001. The position must not be negative, since pow would then give NaN for
    // most exponents.
    const float g = curve == 0.0f ? position : std::pow(position, std::pow(10.0f, curve));
    // min may lie above max, and the value then falls as the fader rises: min 0.8, max 0.2 and g
    // 0.25 give 0.65.
    return min + (max - min) * g;
}

Xfader::Xfader(int type_) : type(type_)
{
}

juce::String Xfader::typeName(int type)
{
    switch (type)
    {
        case kSwitch:
            return "switch";
        case kSelector:
            return "selector";
        default:
            return "fader";
    }
}

// The inverse of typeName for its three names. The comparison is case-sensitive, and any other
// text, including an empty one, gives a fader.
int Xfader::typeFromName(const juce::String& name)
{
    if (name == "switch")
        return kSwitch;
    if (name == "selector")
        return kSelector;
    return kFader;
}

// Does not limit the position; callers keep it within 0 to 1, as the preset reader does.
bool Xfader::setValue(float position)
{
    if (!floatChanged(value, position))
        return false;
    value = position;
    recomputeAll();
    return true;
}

void Xfader::recomputeAll()
{
    switch (type)
    {
        case kSwitch:
            for (auto& interpolation : interpolations)
                interpolation->value = value >= 0.5f ? interpolation->max : interpolation->min;
            break;
        case kSelector:
            // A selector passes its raw position to the first interpolation, without min, max or
            // curve; the others keep their values.
            if (!interpolations.empty())
                interpolations.front()->value = value;
            break;
        default:
            for (auto& interpolation : interpolations)
                interpolation->value = interpolation->faderValue(value);
            break;
    }
}

bool Xfader::setLabel(const juce::String& text)
{
    if (label == text)
        return false;
    label = text;
    return true;
}

bool Xfader::setOffLabel(const juce::String& text)
{
    if (offLabel == text)
        return false;
    offLabel = text;
    return true;
}

bool Xfader::setOnLabel(const juce::String& text)
{
    if (onLabel == text)
        return false;
    onLabel = text;
    return true;
}

const XfaderInterpolation* Xfader::getInterpolation(int index) const
{
    return index >= 0 && index < getNumInterpolations() ? interpolations[static_cast<size_t>(index)].get()
                                                        : nullptr;
}

XfaderInterpolation* Xfader::at(int index)
{
    // Casting const away is allowed because this overload runs on a non-const Xfader and the list
    // owns non-const objects.
    return const_cast<XfaderInterpolation*>(getInterpolation(index));
}

void Xfader::addInterpolation(const ParamAddress& target, const juce::String& text, float min, float max,
                              float curve, bool enabled)
{
    insertInterpolation(-1, target, text, min, max, curve, enabled);
}

// A valid index puts the new entry there and moves the later ones up by one. Any other index, such
// as the -1 from addInterpolation or the current count, appends.
void Xfader::insertInterpolation(int index, const ParamAddress& target, const juce::String& text, float min,
                                 float max, float curve, bool enabled)
{
    auto interpolation = std::make_unique<XfaderInterpolation>();
    interpolation->target = target;
    interpolation->label = text;
    interpolation->min = min;
    interpolation->max = max;
    interpolation->curve = curve;
    interpolation->enabled = enabled;
    interpolation->value = interpolation->faderValue(value);
    if (index >= 0 && index < getNumInterpolations())
        interpolations.insert(interpolations.begin() + index, std::move(interpolation));
    else
        interpolations.push_back(std::move(interpolation));
}

// An index out of range does nothing. The list holds pointers, so the remaining interpolations
// keep their addresses, though later ones move down by one index.
void Xfader::removeInterpolation(int index)
{
    if (index >= 0 && index < getNumInterpolations())
        interpolations.erase(interpolations.begin() + index);
}

void Xfader::clearInterpolations()
{
    while (!interpolations.empty())
        interpolations.pop_back();
}

// Leaves the value and the enabled flag as they were, even if the new target is of another kind.
bool Xfader::setTarget(int index, const ParamAddress& target)
{
    XfaderInterpolation* interpolation = at(index);
    if (interpolation == nullptr || interpolation->target == target)
        return false;
    interpolation->target = target;
    return true;
}

bool Xfader::setInterpolationLabel(int index, const juce::String& text)
{
    XfaderInterpolation* interpolation = at(index);
    if (interpolation == nullptr || interpolation->label == text)
        return false;
    interpolation->label = text;
    return true;
}

bool Xfader::setEnabled(int index, bool enabled)
{
    XfaderInterpolation* interpolation = at(index);
    if (interpolation == nullptr || interpolation->enabled == enabled)
        return false;
    interpolation->enabled = enabled;
    return true;
}

bool Xfader::setMin(int index, float min)
{
    XfaderInterpolation* interpolation = at(index);
    if (interpolation == nullptr || !floatChanged(interpolation->min, min))
        return false;
    interpolation->min = min;
    interpolation->value = interpolation->faderValue(value);
    return true;
}

bool Xfader::setMax(int index, float max)
{
    XfaderInterpolation* interpolation = at(index);
    if (interpolation == nullptr || !floatChanged(interpolation->max, max))
        return false;
    interpolation->max = max;
    interpolation->value = interpolation->faderValue(value);
    return true;
}

bool Xfader::setCurve(int index, float curve)
{
    XfaderInterpolation* interpolation = at(index);
    if (interpolation == nullptr || !floatChanged(interpolation->curve, curve))
        return false;
    interpolation->curve = curve;
    interpolation->value = interpolation->faderValue(value);
    return true;
}

// Targets are not kept unique, so with duplicates this answers the lowest index; -1 means none.
int Xfader::findInterpolation(const ParamAddress& target) const
{
    for (size_t i = 0; i < interpolations.size(); ++i)
    {
        if (interpolations[i]->target == target)
            return static_cast<int>(i);
    }
    return -1;
}

// Copies each interpolation into an object of its own, so later edits do not reach the other
// fader. Values and enabled flags are taken over as stored, not recomputed.
std::unique_ptr<Xfader> Xfader::clone() const
{
    auto copy = std::make_unique<Xfader>(type);
    copy->value = value;
    copy->label = label;
    copy->offLabel = offLabel;
    copy->onLabel = onLabel;
    for (const auto& interpolation : interpolations)
        copy->interpolations.push_back(std::make_unique<XfaderInterpolation>(*interpolation));
    return copy;
}
