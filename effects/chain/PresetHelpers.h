// Names, paths and value tests that several parts of the preset model share,
// so that they read and write the same texts.
#pragma once

#include "effects/runtime/ParamPath.h"
#include "effects/runtime/XmlAccess.h"

#include "foundation/CheckedNumber.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

namespace preset_helpers {

// The global effect's aux sends, in their order.
inline const char* const kAuxSendNames[] = {"in_aux1", "in_aux2", "aux1_aux2"};

// Bytes of the matching equaliser's captured profiles: two rates, then two
// spectra of 4097 bins, as 32-bit floats.
inline constexpr size_t kProfilesBytes = 32784;

// A parameter name of three parts: "a,b,c".
inline juce::String joined(const juce::String& a, const juce::String& b, const juce::String& c)
{
    qz::ParamPath path(",");
    path.append(a);
    path.append(b);
    path.append(c);
    return path.toString();
}

using qz::floatAttribute;

// The same kept within [low, high] (CheckedNumber.h): NaN gives fallback,
// beyond a bound that bound, with a log line naming the attribute and its text.
inline float floatAttributeWithin(const juce::XmlElement& element, const char* name, float low, float high,
                                  float fallback)
{
    const std::string written = element.getStringAttribute(name).toStdString();
    return checkedFloat(floatAttribute(element, name, fallback), written, low, high, fallback,
                        NumberOrigin{"Preset XML", 0, name});
}

// Floats that differ count as a change, and so does a NaN on either side.
inline bool floatChanged(float before, float after)
{
    return !(before == after);
}

}  // namespace preset_helpers
