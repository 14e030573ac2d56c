/*
 * Connects the preset lists to the objects whose settings they store: each holder passes the text
 * to be written or read straight to the object it was built with. The binding readers answer a
 * count or code, of which only zero means failure.
 */
#include "plugin/LayerPresetHolders.h"

#include "plugin/HostParameterBindings.h"
#include "plugin/MidiActionUser.h"
#include "foundation/ReaderContext.h"

void MidiLearnPresetHolder::writeState(TextStream& out)
{
    learn_.writeBindingBlock(out);
}

bool MidiLearnPresetHolder::readState(RawConfigFile& source)
{
    ReaderContext ctx(source);
    return learn_.readBindingBlock(ctx) != 0;
}

void ParameterPresetHolder::writeState(TextStream& out)
{
    bindings_.writeText(out);
}

bool ParameterPresetHolder::readState(RawConfigFile& source)
{
    ReaderContext ctx(source);
    return bindings_.readText(ctx) != 0;
}

void SamplerPresetHolder::writeState(TextStream& out)
{
    if (newFormat)
        source_.writeSamplerPreset(out, 0);
    else
        source_.writeOldSamplerPreset(out);
}

bool SamplerPresetHolder::readState(RawConfigFile& source)
{
    return source_.applySamplerPreset(source);
}

bool SamplerPresetHolder::applyPreset(int index)
{
    // An index from builtInCount upwards is a user preset and is still applied below.
    if (index >= 0 && index < presets.builtInCount)
        selectedIndex = index;
    return MixPresetUser::applyPreset(index);
}
