/*
 * Converts an address to semicolon-separated text and back; both directions rely on the same part
 * order of kind, index, then name.
 */
#include "effects/chain/ParamAddress.h"

#include "effects/runtime/ParamPath.h"

juce::String ParamAddress::toString() const
{
    qz::ParamPath path(";");
    path.appendInt(kind);
    path.appendInt(index);
    path.append(name);
    return path.toString();
}

ParamAddress ParamAddress::fromString(const juce::String& text)
{
    const qz::ParamPath path(text, ";");
    if (path.size() < 3)
        return {};
    return {path.part(0).getIntValue(), path.part(1).getIntValue(), path.part(2)};
}
