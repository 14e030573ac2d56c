// The host's programs: the program groups of the libraries, program and bank
// selection, and the program numbers the host sees.
#include "plugin/Zod2Idiz.h"

#include "plugin/LibraryCatalogue.h"
#include "plugin/MixerReferences.h"
#include "plugin/StateTextContext.h"
#include "foundation/Log.h"
#include "plugin/Mrv2Editor.h"
#include "plugin/ProgramList.h"
#include "platform/vst2/VstStrings.h"

namespace {

// Program 0's name for hosts not of the maker while no library gives one.
constexpr const char* kProgramFallbackName = "Marovia";

}  // namespace

// Called for a new group by buildProgramGroups and for a stale one by programName(0). The request
// counter goes back to 0 whatever it had reached, so several requests cost one rebuild. A group
// whose library is not found keeps its place in the list with no names, and so takes up no program
// numbers.
void Zod2Idiz::rebuildGroup(ProgramGroup& group)
{
    if (const MVXName* entry = libraryAt(group.library))
        group.names = buildProgramNames(*entry, conveniences != 0);
    else
        group.names.clear();
    group.rebuildRequests = 0;
}

// Makes one group per catalogue index, in index order, so a group's place in the list equals its
// library number.
void Zod2Idiz::buildProgramGroups()
{
    programs->programGroups.clear();
    for (int32_t g = 0; g < catalogue->programGroupCount; ++g) {
        programs->listChangeCount = 0;
        ProgramGroup group;
        group.library = g;
        rebuildGroup(group);
        programs->programGroups.push_back(std::move(group));
    }
    // Comes after the loop because the host's number depends on the entries in the groups before
    // the current library's.
    setCurrentProgramEntry(0);
}

// On success, before holds the entries that precede the library's group. Callers add it to an
// entry of the library to get the host's number, and take null as having no number.
const ProgramGroup* Zod2Idiz::groupOfLibrary(int32_t library, int32_t* before) const
{
    return programs->groupOfLibrary(library, before);
}

// Index 0 is the list's signature, and index n from 1 up is entry n - 1 counted through the groups
// in order: index 1 asks for entry 0. The groups are built on first use, and a negative index has
// no name.
std::optional<std::string> Zod2Idiz::programName(int32_t index)
{
    if (programs->programGroups.empty())
        buildProgramGroups();
    if (index < 0)
        return std::nullopt;
    // The pending rebuilds are carried out here, not in requestNamesRebuild, so a host sees new
    // names once index 0 has been asked for.
    if (index == 0) {
        bool rebuilt = false;
        int32_t total = 0;
        for (ProgramGroup& group : programs->programGroups) {
            if (group.rebuildRequests != 0) {
                rebuildGroup(group);
                rebuilt = true;
            }
            // Added up after the rebuild, so the total counts the new names.
            total += int32_t(group.names.size());
        }
        // One step however many groups were rebuilt. It lets the signature differ even when names
        // changed but their total did not.
        if (rebuilt)
            ++programs->listChangeCount;
        return programSignature(total, programs->listChangeCount);
    }
    return programs->entryName(index - 1);
}

bool Zod2Idiz::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    // Program 0 is the list's signature for the maker's own hosts, which
    // watch it for changes. Other hosts show it in their preset lists: they
    // get the name of the program in force instead.
    if (index == 0 && !hostOptions_.makerHost && !hostIsStandalone) {
        programName(0);   // carries out the groups' rebuild requests
        // With no program chosen yet this asks for program 1, since 0 would return the signature
        // again.
        const auto inForce = programName(curProgram >= 1 ? curProgram : 1);
        vstStrncpy(text, inForce ? inForce->c_str() : kProgramFallbackName, kVstMaxProgNameLen);
        return true;
    }
    const auto name = programName(index);
    if (!name)
        return false;
    vstStrncpy(text, name->c_str(), kVstMaxProgNameLen);
    return true;
}

// Takes the host's number, counted from 1 over all groups; 0 and below are ignored. The number is
// recorded even if no group holds the entry, in which case nothing is requested.
void Zod2Idiz::setProgram(int32_t program)
{
    if (program <= 0)
        return;
    curProgram = program;
    int32_t entry = program - 1;
    if (const ProgramGroup* group = programs->groupOfEntry(entry)) {
        // A change within the current library asks for no bank, so the library is not requested
        // again.
        if (group->library != currentLibrary)
            requestBank(group->library);
        requestProgram(entry);
    }
}

// Counts the list that selectProgram indexes: the user presets in user preset mode, otherwise the
// sampler presets followed by the microphone mixes.
int32_t Zod2Idiz::programCount()
{
    if (programs->userPresetMode)
        return presets_.userPresets.presets.size();
    return samplerPresets.presets.size() + micChannels().presets.size();
}

// Turns an entry of the current library into the host's number: with 12 entries in the groups
// before it, entry 3 becomes 3 + 1 + 12 = 16. A result of 0 is not stored, because 0 stands for
// the list itself.
void Zod2Idiz::setCurrentProgramEntry(int32_t entry)
{
    int32_t before = 0;
    if (!groupOfLibrary(currentLibrary, &before))
        return;
    if (const int32_t number = entry + 1 + before; number != 0)
        curProgram = number;
}

int32_t Zod2Idiz::programNumberOf(int32_t entry) const
{
    int32_t before = 0;
    if (!groupOfLibrary(currentLibrary, &before))
        return 0;
    return entry + 1 + before;
}

// Merely marks the group; the names change when programName(0) is next called.
void Zod2Idiz::requestNamesRebuild()
{
    for (ProgramGroup& group : programs->programGroups)
        if (group.library == currentLibrary)
            ++group.rebuildRequests;
}

// Banks below the group count are libraries, and the one equal to it is the user presets: with 5
// groups, banks 0 to 4 and bank 5. True means that a library was selected; the user bank returns
// false even when the mode was switched on.
bool Zod2Idiz::selectBank(int32_t bank)
{
    // A library chosen by the host replaces one the project named but lacks.
    missingLibraryName.clear();
    if (bank == catalogue->programGroupCount) {
        if (presets_.userPresets.presets.size() == 0)
            return false;
        programs->userPresetMode = 1;
        if (presets_.userPresets.presets.selected != 0) {
            GoUnActive();
            presets_.userPresets.applyPreset(0);
        }
        return false;
    }
    programs->userPresetMode = 0;
    if (bank >= 0 && bank < catalogue->programGroupCount) {
        selectLibrary(bank);
        // With no user preset selected, a later choice of the user bank passes the test for preset
        // 0 and applies it.
        presets_.userPresets.presets.selected = -1;
        return true;
    }
    return false;
}

// Applies an entry of the list that programCount describes and records its kind for
// lastProgramKindNow. User presets take a path of their own and return early.
void Zod2Idiz::selectProgram(int32_t entry)
{
    programs->lastProgramIsMix = 0;
    Mrv2Editor* view = mrvEditor();
    if (programs->userPresetMode) {
        programs->lastProgramKind = hostOptions_.userPresetRoutes ? 4 : 3;
        // A user preset may bring in another library, which needs a full display refresh and
        // reactivation; otherwise a notification to the view is enough.
        const int32_t before = currentLibrary;
        presets_.userPresets.applyPreset(entry);
        setCurrentProgramEntry(samplerPresets.selectedIndex);
        if (currentLibrary != before) {
            if (view)
                view->refreshKitDisplay();
            GoActiveAction();
            suspendWithState(1);
        } else if (view) {
            view->notify(5);
        }
        return;
    }
    const int32_t samplerCount = samplerPresets.presets.size();
    const std::string libraryName = currentLibrary >= 0 ? libraryDisplayName(currentLibrary) : std::string();
    auto presetName = [](const MixPresets& list, int32_t index) {
        const MixPreset* preset = index >= 0 && index < list.size() ? list.at(index) : nullptr;
        return preset != nullptr ? preset->name : std::string();
    };
    if (entry < samplerCount) {
        programs->lastProgramKind = 2;
        stateContext->referenceKind = 2;   // a mix before compared the mixer alone
        samplerPresets.applyPreset(entry);
        programs->programDescriptions = {libraryName, presetName(samplerPresets.presets, entry), std::string()};
    } else {
        // Entries past the sampler presets are mixes: with 20 sampler presets, entry 23 is mix 3.
        programs->lastProgramKind = 5;
        programs->lastProgramIsMix = 1;
        const int raw = findPresetByKey(samplerPresets.presets, kRawTweaksPreset);
        if (raw >= 0 && samplerPresets.presets.selected != raw) {
            // The mix changes the microphones only: the drums stay as they were.
            const std::string kit = drumKitStateText();
            samplerPresets.applyPreset(raw);
            restoreDrumKitState(kit);
        }
        micChannels().applyPreset(entry - samplerCount);
        programs->programDescriptions = {libraryName, std::string(),
                                         presetName(micChannels().presets, entry - samplerCount)};
        // The mix is what the sound is compared with from now on: its
        // mixer, not the sampler preset under it.
        stateContext->referenceKind = 5;
    }
    // The user's output routing follows the sound into the new program.
    applyRoutingSnapshot(nullptr);
    updateMultiOutLevels();
    setCurrentProgramEntry(entry);
    if (view)
        view->notify(3);
    // Taken last, so the reference includes the routing and output levels set just above.
    captureReference(mixerReferences->reference);
}

// An index outside the list returns a static empty string, so the reference stays valid. After a
// sampler preset or mix, 0 is the library, 1 the sampler preset and 2 the mix; the one that does
// not apply is empty.
const std::string& Zod2Idiz::programDescription(int32_t which) const
{
    static const std::string none;
    return which >= 0 && which < int32_t(programs->programDescriptions.size())
               ? programs->programDescriptions[size_t(which)]
               : none;
}

int32_t Zod2Idiz::programListChanges() const
{
    return programs->listChangeCount;
}

// Set by selectProgram: 2 for a sampler preset, 3 or 4 for a user preset depending on the host
// options, 5 for a mix.
int32_t Zod2Idiz::lastProgramKindNow() const
{
    return programs->lastProgramKind;
}

bool Zod2Idiz::lastProgramWasMix() const
{
    return programs->lastProgramIsMix != 0;
}

bool Zod2Idiz::inUserPresetMode() const
{
    return programs->userPresetMode != 0;
}

// Sets the flag alone. Unlike selectBank it applies no preset and does not check that there are
// any.
void Zod2Idiz::setUserPresetMode(bool on)
{
    programs->userPresetMode = on ? 1 : 0;
}

int32_t Zod2Idiz::getHumanize() const
{
    return programs->humanizeLevel;
}
