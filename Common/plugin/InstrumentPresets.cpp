#include "plugin/InstrumentPresets.h"

#include "plugin/Zod2Idiz.h"
#include "foundation/ConfigFile.h"

InstrumentPresets::InstrumentPresets(Zod2Idiz& owner, ParameterRegistry& registry, ActionPrototypes& prototypes)
    : userPresets("User Preset", [&owner](TextStream& out) { owner.writeUserPreset(out); },
                  [&owner](RawConfigFile& text) { return owner.readUserPreset(text); }),
      kitPresets(owner), combinedPresets(owner), knobs(registry, prototypes)
{
}

// --- the kit preset holder -----------------------------------------------------------------------------

void DrumKitPresetHolder::writeState(TextStream& out)
{
    owner_.writeKitPresetText(out);
}

bool DrumKitPresetHolder::readState(RawConfigFile& source)
{
    // A preset file's reader stands after the preset's name line.
    const std::string_view text = source.text();
    owner_.readKitPresetString(std::string(text.substr(text.size() - source.remainingBytes())),
                               source.sourceName().c_str());
    return true;
}
