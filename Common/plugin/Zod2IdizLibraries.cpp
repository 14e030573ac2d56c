// The instrument's sound libraries: the scan of the add-on folder, the
// library list's lookups and names, and the selection of the library in
// force with the rebuild of the kit.
#include "plugin/Zod2Idiz.h"

#include "kit/InstrumentSetup.h"
#include "plugin/LibraryCatalogue.h"
#include "kit/LibraryScan.h"
#include "foundation/Log.h"
#include "plugin/Mrv2Editor.h"
#include "foundation/PathUtil.h"
#include "plugin/ProgramNames.h"

// Keeps the list of installed sound libraries and the index of the one in force. A scan replaces
// the entries, so what has to outlive it is held as an identifier and turned back into an index by
// findIndexByName. Lookups by index answer empty or false when no entry stands there; lookups by
// name answer a negative index. Choices by name and by the user both end in selectLibrary, which
// rebuilds the kit and has readSamplerPresets fill the sampler preset list. missingLibraryName
// holds a library that was asked for and not found, so that saved state still names it.
int32_t Zod2Idiz::scanLibraries()
{
    // The entries are replaced: the library in force is found again by its
    // identifier.
    const MVXName* inForce = libraryAt(currentLibrary);
    // A copy rather than a reference into the entry, because inForce must not be used once the
    // scan has run.
    const std::string current = inForce ? inForce->identifier() : std::string();
    const LibraryScanResult result = scanAddOnFolder(mvxsPath(), libraryNames, packs, catalogue->coreLibrary);
    catalogue->takeScan(result);
    // An entry that moved from index 3 to 5 gives 5; one that is gone gives a negative index. The
    // kit is not rebuilt here in either case.
    if (currentLibrary >= 0)
        currentLibrary = current.empty() ? -1 : findIndexByName(libraryNames, current);
    return result.found;
}

void Zod2Idiz::setLibraryRoot(const std::string& folder)
{
    clearMidiPathCaches();
    cachedMvxsPath = folder;
    int32_t found = scanLibraries();
    if (found <= 0) {
        // A folder chosen one level too deep: its parent is tried.
        size_t last = std::string::npos;
        // The last character is left out, so a closing separator does not count: "/a/b/" gives
        // last = 2 and the parent "/a".
        for (size_t i = 0; i + 1 < folder.size(); ++i)
            if (isPathSeparator(folder[i]))
                last = i;
        // A folder whose only separator is its first character, such as "/a", has no parent worth
        // a second scan.
        if (last != std::string::npos && last > 0) {
            cachedMvxsPath = folder.substr(0, last);
            found = scanLibraries();
        }
    }
    logDebug("MVXPath %s\n", cachedMvxsPath.c_str());
    // The setting is written only after a scan that found something, so a fruitless folder is not
    // remembered as "HomePath".
    if (found > 0)
        setSetting("HomePath", cachedMvxsPath.c_str());
}

int32_t Zod2Idiz::defaultLibraryIndex() const
{
    return findIndexByName(libraryNames, kDefaultLibraryId);
}

int32_t Zod2Idiz::findLibrary(std::string_view identifier) const
{
    if (identifier == kEditionLibraryId)
        identifier = kDefaultLibraryId;
    return findIndexByName(libraryNames, identifier);
}

// Libraries of a pack that is itself listed share the pack's name; without a listed pack the
// entry's own name is used.
std::string Zod2Idiz::libraryDisplayName(int32_t index) const
{
    const MVXName* entry = libraryAt(index);
    if (!entry)
        return {};
    if (entry->packName)
        if (const int pack = findIndexByName(packs, *entry->packName); pack >= 0)
            return packs[size_t(pack)]->displayName();
    return entry->displayName();
}

// Follows the same condition as libraryDisplayName, so libraries shown under one pack name also
// share one key.
std::string Zod2Idiz::libraryPackKey(int32_t index) const
{
    const MVXName* entry = libraryAt(index);
    if (!entry)
        return {};
    if (entry->packName && findIndexByName(packs, *entry->packName) >= 0)
        return *entry->packName;
    return entry->identifier();
}

bool Zod2Idiz::isVersion2Library(int32_t index) const
{
    const MVXName* entry = libraryAt(index);
    if (!entry)
        return false;
    const std::string& name = entry->identifier();
    if (name.starts_with("MVX2_") || name.starts_with("MMVX_"))
        return true;
    if (name == kCoreKitId && catalogue->coreLibrary.flag() == 0)
        return true;
    // With no loaded setup the answer is false, so a library not recognised by its name can change
    // its answer once its setup is loaded.
    const InstrumentSetup* setup = entry->loadedSetup();
    return setup && setup->secondGeneration;
}

std::string Zod2Idiz::libraryNameForState() const
{
    if (!missingLibraryName.empty())
        return missingLibraryName;
    const MVXName* entry = libraryAt(currentLibrary);
    return entry ? entry->identifier() : std::string();
}

bool Zod2Idiz::selectLibraryByName(const std::string& identifier)
{
    const int32_t index = findLibrary(identifier);
    if (index < 0) {
        // The project keeps its reference: the next save writes this name
        // again, whichever library plays in its place.
        missingLibraryName = identifier;
        logError("Sound library '%s' is not installed\n", identifier.c_str());
        return false;
    }
    missingLibraryName.clear();
    selectLibrary(index);
    return true;
}

// A choice by hand gives up the missing reference that selectLibraryByName keeps: the next save
// names the chosen library.
void Zod2Idiz::userSelectsLibrary(int32_t index)
{
    missingLibraryName.clear();
    selectLibrary(index);
}

void Zod2Idiz::readSamplerPresets()
{
    const MVXName* entry = libraryAt(currentLibrary);
    MixPresets& list = samplerPresets.presets;
    samplerPresets.selectedIndex = 0;
    list.clear();
    if (!entry)
        return;
    list.readPresetFile(entry->folderPrefix + "samplerpresetconf", entry->configLocation());
    // Runs from the end because a removal shifts the presets behind it to lower indexes.
    if (entry->singleProgram)
        for (int i = list.size() - 1; i >= 0; --i)
            if (list.at(i)->key() != kRawTweaksPreset)
                list.removePreset(i);
    if (findPresetByKey(list, kRawTweaksPreset) < 0)
        samplerPresets.storeCurrent(kRawTweaksPreset);
    list.selected = 0;
    // Counted before the folder scan, so presets found in "SamplerPresets/" do not count as built
    // in.
    list.builtInCount = list.size();
    list.builtInDone = true;
    if (conveniences)
        list.scanPresetFolder(appendPathComponent(entry->pathName, "SamplerPresets/"));
}

int32_t Zod2Idiz::percussionLibraryIndex() const
{
    return catalogue->percussionLibrary;
}

int32_t Zod2Idiz::programGroupTotal() const
{
    return catalogue->programGroupCount;
}

bool Zod2Idiz::newerVersionIsNeeded() const
{
    return catalogue->newerVersionNeeded != 0;
}

bool Zod2Idiz::takeNewerVersionMark()
{
    return catalogue->takeNewerVersionMark();
}

std::vector<LibraryRefusal> Zod2Idiz::takeLibraryRefusals()
{
    return catalogue->takeRefusals();
}

SoundLibrary& Zod2Idiz::getCoreLibrary()
{
    return catalogue->coreLibrary;
}
