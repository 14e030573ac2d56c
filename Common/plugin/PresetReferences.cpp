// The references the mixer section compares the instrument with.
#include "plugin/PresetReferences.h"

#include "foundation/ConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"
#include "mixer/AuxChannel.h"
#include "mixer/Mic.h"
#include "mixer/MicChannelSet.h"
#include "mixer/Mixer.h"
#include "plugin/DrumProperties.h"
#include "plugin/HostOptions.h"
#include "plugin/InstrumentPresets.h"
#include "plugin/KitHumanize.h"
#include "plugin/LayerPresetHolders.h"
#include "plugin/MixerReferences.h"
#include "plugin/MixerSection.h"
#include "plugin/ProgramList.h"
#include "plugin/StateTextContext.h"
#include "sampler/PadHolder.h"
#include "sampler/PadSettingsGroup.h"

void PresetReferences::captureMixerDefaults()
{
    mixerSection.captureChannelDefaults();
    mixerSection.captureUserMixer(references.defaultUserMixer, nullptr);
    references.userMixer.clear();
    // Written before the humanize level is applied below, so the text holds the pads' settings as
    // they were until then.
    references.defaultHumanizeText.clear();
    {
        TextStream out(references.defaultHumanizeText);
        pads.writePadSettings(out, false, PadSettingsGroup::kDefaultHumanize);
    }
    // Level 2 leaves the pads alone; 1 switches humanize on for all, and other values switch it
    // off.
    if (const int32_t level = programs.humanizeLevel; level != 2)
        humanize.setHumanizeAll(level == 1);
}

// The kind in the state decides what is written, so two texts can be compared only if it was the
// same for both.
void PresetReferences::captureReference(std::string& text)
{
    text.clear();
    TextStream out(text);
    if (state.referenceKind == 5)
        mixerSection.writeMixerSection(out, true);
    else
        samplerPresets.writeSamplerPreset(out, state.referenceKind);
}

bool PresetReferences::isReferenceUnchanged()
{
    // A local string is needed because captureReference clears its argument, which would destroy
    // the stored reference.
    std::string now;
    captureReference(now);
    return now == references.reference;
}

void PresetReferences::markUserPresetReference()
{
    // Set before the capture, which reads it to choose what to write.
    state.referenceKind = hostOptions.userPresetRoutes ? 4 : 3;
    captureReference(references.reference);
    mixerSection.captureUserMixer(references.userMixer, &references.userKnobValues);
    // Mic and bus slots may be empty. The volumes noted here are those at the moment the reference
    // is taken.
    for (Mic* mic : mics.mics())
        if (mic != nullptr)
            mic->volumeAtLoad = mic->volume;
    for (int k = 0; k < 32; ++k)
        if (AuxChannel* bus = mixer.bus(k))
            bus->volumeAtLoad = bus->volume;
}

void PresetReferences::captureKitText(std::string& text)
{
    text.clear();
    TextStream out(text);
    drumProperties.writeKitPresetText(out);
}

std::string PresetReferences::drumKitStateText()
{
    std::string text;
    captureKitText(text);
    return text;
}

void PresetReferences::setKitReference(int32_t index)
{
    const std::string presetText = presets.kitPresets.presets.presetText(index);
    if (index < presets.kitPresets.presets.builtInCount) {
        // Reading the preset replaces the live kit settings, so they are saved as text first and
        // read back last. The reference must be written between the two reads.
        std::string current;
        captureKitText(current);
        drumProperties.readKitPresetString(presetText, "Testing DrumKit preset");
        references.kitReference.clear();
        TextStream out(references.kitReference);
        drumProperties.writeKitChoiceText(out);
        drumProperties.readKitPresetString(current, "Restoring DrumKit preset");
    } else {
        // Presets past the built-in ones are taken as stored, without touching the kit.
        references.kitReference = presetText;
    }
}

bool PresetReferences::isKitUnchanged()
{
    // With no kit preset selected there is nothing to differ from.
    if (presets.kitPresets.presets.selected < 0)
        return true;
    std::string now;
    captureKitText(now);
    return now == references.kitReference;
}

// Reads back what captureMixerDefaults stored, with the same flag and settings group, so that
// capture has to come first.
void PresetReferences::restoreDefaultHumanize()
{
    ConfigFile text(references.defaultHumanizeText, "Def Humanize");
    ReaderContext ctx(text);
    pads.readChunk(ctx, false, PadSettingsGroup::kDefaultHumanize);
}
