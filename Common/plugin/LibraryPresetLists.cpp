// The preset lists of the library in force.
#include "plugin/LibraryPresetLists.h"

#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "kit/MVXName.h"
#include "mixer/MicChannelSet.h"
#include "mixer/Mixer.h"
#include "plugin/InstrumentPresets.h"
#include "plugin/KitSettingPresets.h"
#include "plugin/LayerPresetHolders.h"
#include "plugin/ProgramNames.h"

namespace {

// The kits that users of the first instrument saved stay loadable under this title.
constexpr const char* kEarlierUserKitsMenu = "MV1 User Presets";

}  // namespace

void LibraryPresetLists::readSamplerPresets()
{
    const MVXName* entry = libraryNames.at(currentLibrary);
    MixPresets& list = samplerPresets.presets;
    // The reset comes before the check for a library, so with none in force the list is left empty
    // instead of showing the previous library's presets.
    samplerPresets.selectedIndex = 0;
    list.clear();
    if (!entry)
        return;
    list.readPresetFile(entry->folderPrefix + "samplerpresetconf", entry->configLocation());
    // Going from the end down keeps the indexes still to be visited valid when an entry is
    // removed.
    if (entry->singleProgram)
        for (int i = list.size() - 1; i >= 0; --i)
            if (list.at(i)->key() != kRawTweaksPreset)
                list.removePreset(i);
    // Must run before builtInCount is taken, so that an added raw preset counts as built-in too.
    if (findPresetByKey(list, kRawTweaksPreset) < 0)
        samplerPresets.storeCurrent(kRawTweaksPreset);
    list.selected = 0;
    // SamplerPresetHolder::applyPreset tells built-in from user presets by this count, so the
    // user's folder may only be scanned after it.
    list.builtInCount = list.size();
    list.builtInDone = true;
    if (conveniences)
        list.scanPresetFolder(appendPathComponent(entry->pathName, "SamplerPresets/"));
}

bool LibraryPresetLists::setUpPresetLists()
{
    const MVXName* entry = libraryNames.at(currentLibrary);
    if (entry == nullptr)
        return false;
    logDebug("finished read uberconfig\n");
    MixPresets& kits = presets.kitPresets.presets;
    // The earlier kits are scanned first and fix the built-in count; the user's own follow. With 3
    // earlier kits and 5 of the user's, indexes 0 to 2 are built-in.
    kits.clear();
    kits.scanPresetFolderAs(presetFolder + "/DrumKitPresets/", kEarlierUserKitsMenu);
    kits.builtInCount = kits.size();
    kits.builtInDone = true;
    kits.setPresetFolder(presetFolder, "/DrumKitPresets_MV2/");
    kits.scanPresetFolder();
    logDebug("PresetPaths %s %s\n", kitPresetFolder.c_str(), mixPresetFolder.c_str());

    MixPresets& mixes = mics.presets;
    // The mixes are not cleared on a library change; a nonzero count marks them as set up and
    // keeps them from being scanned again.
    if (mixes.builtInCount == 0) {
        mixes.builtInCount = mixes.size();
        mixes.builtInDone = true;
        mixes.setPresetFolder(mixPresetFolder, std::nullopt);
        mixes.scanPresetFolder();
    }

    MixPresets& mixerPresets = mixer.presets;
    mixerPresets.clear();
    // Stored before the library's file is read, so the mixer as it stands now becomes the first
    // entry and is counted as built-in.
    mixer.storeCurrent("Default");
    mixerPresets.readPresetFile(entry->folderPrefix + "mixpresetconf", entry->configLocation());
    mixerPresets.builtInCount = mixerPresets.size();
    mixerPresets.builtInDone = true;
    return true;
}

void LibraryPresetLists::setUpPadPresetLists()
{
    for (InstrumentPresetHolder* holder : settingPresets.holders()) {
        holder->presets.clear();
        holder->storeCurrent("Default");
    }
    MixPresets& combined = presets.combinedPresets.presets;
    combined.clear();
    // Both calls come before storeCurrent, so that "Default" is written with every part present
    // and selected.
    presets.combinedPresets.preset.markAllPresent();
    presets.combinedPresets.preset.selectAll();
    presets.combinedPresets.storeCurrent("Default");
    // Without a library in force the combined list holds "Default" alone.
    if (const MVXName* entry = libraryNames.at(currentLibrary)) {
        combined.readPresetFile(entry->folderPrefix + "compoundpresetconf", entry->configLocation());
        combined.builtInCount = combined.size();
        combined.builtInDone = true;
        if (conveniences) {
            combined.setPresetFolder(entry->pathName, "/Combined/");
            combined.scanPresetFolder();
        }
    }
}
