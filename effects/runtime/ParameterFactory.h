// Typed parameters made from their XML definitions.
#pragma once

#include "effects/runtime/Parameter.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace qz {

// A new, unattached parameter of the kind that the element's "type" names
// ("constant", "engine_continuous", "float", "bool", "engine_bool",
// "discrete", "engine_discrete", "list", "engine_list", "engine_syncable",
// "engine_raw", "string"; compared exactly), or null for any other word. The
// element's own name is not checked. Common attributes: "name", "label" (the
// name when absent), "automation" (-1), "volatile", "retainable" (or
// "_master"), "tooltip", "engine_index" (-1) and every "_" attribute as a
// property.
std::unique_ptr<Parameter> createParameterFromXml(const juce::XmlElement& definition);

// Every attribute whose name begins with "_", under its full name, with its
// text as value (names case-sensitive).
juce::NamedValueSet readPropertiesFromXml(const juce::XmlElement& element);

}  // namespace qz
