#include "plugin/InstrumentPresets.h"

#include "plugin/Zod2Idiz.h"

InstrumentPresets::InstrumentPresets(Zod2Idiz& owner, ParameterRegistry& registry, ActionPrototypes& prototypes)
    : userPresets("User Preset", [&owner](TextStream& out) { owner.writeUserPreset(out); },
                  [&owner](RawConfigFile& text) { return owner.readUserPreset(text); }),
      kitPresets(owner), combinedPresets(owner), knobs(registry, prototypes)
{
}
