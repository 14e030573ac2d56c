// The library list's scan and lookups.
#include "plugin/LibraryCatalogue.h"

#include "kit/InstrumentSetup.h"
#include "plugin/Gorvik.h"

int32_t LibraryCatalogue::scanLibraries()
{
    // The entries are replaced: the library in force is found again by its
    // identifier.
    const MVXName* inForce = libraryAt(currentLibrary);
    // The identifier is copied before the scan, since the entry it comes from may not outlive it.
    const std::string current = inForce ? inForce->identifier() : std::string();
    const LibraryScanResult result = scanAddOnFolder(instrument.mvxsPath(), libraryNames, packs, coreLibrary);
    takeScan(result);
    // A negative index stays as it was. An index that named no entry has no identifier to search
    // for and becomes -1.
    if (currentLibrary >= 0)
        currentLibrary = current.empty() ? -1 : findIndexByName(libraryNames, current);
    return result.found;
}

int32_t LibraryCatalogue::defaultLibraryIndex() const
{
    return findIndexByName(libraryNames, kDefaultLibraryId);
}

int32_t LibraryCatalogue::findLibrary(std::string_view identifier) const
{
    // The substitution is made in this lookup only; scanLibraries searches for the identifier
    // unchanged.
    if (identifier == kEditionLibraryId)
        identifier = kDefaultLibraryId;
    return findIndexByName(libraryNames, identifier);
}

std::string LibraryCatalogue::libraryDisplayName(int32_t index) const
{
    const MVXName* entry = libraryAt(index);
    if (!entry)
        return {};
    // A pack name counts only when that pack is in the list; otherwise the library shows its own
    // name.
    if (entry->packName)
        if (const int pack = findIndexByName(packs, *entry->packName); pack >= 0)
            return packs[size_t(pack)]->displayName();
    return entry->displayName();
}

// Libraries of one listed pack all get the same key, so they can be grouped by it; any other
// library is its own group.
std::string LibraryCatalogue::libraryPackKey(int32_t index) const
{
    const MVXName* entry = libraryAt(index);
    if (!entry)
        return {};
    if (entry->packName && findIndexByName(packs, *entry->packName) >= 0)
        return *entry->packName;
    return entry->identifier();
}

// The identifier is tested first, then the core kit's flag, and the setup last. The setup is asked
// for with loadedSetup, not getSetup, and a null one counts as false, so the answer can change
// once a setup is there.
bool LibraryCatalogue::isVersion2Library(int32_t index) const
{
    const MVXName* entry = libraryAt(index);
    if (!entry)
        return false;
    const std::string& name = entry->identifier();
    if (name.starts_with("MVX2_") || name.starts_with("MMVX_"))
        return true;
    if (name == kCoreKitId && coreLibrary.flag() == 0)
        return true;
    const InstrumentSetup* setup = entry->loadedSetup();
    return setup && setup->secondGeneration;
}

InstrumentSetup* LibraryCatalogue::librarySetup(int32_t index, MicSet& masterMicSet) const
{
    MVXName* entry = libraryAt(index);
    return entry ? entry->getSetup(&masterMicSet) : nullptr;
}

const MicSet* LibraryCatalogue::libraryMicSet(int32_t index, MicSet& masterMicSet) const
{
    const InstrumentSetup* setup = librarySetup(index, masterMicSet);
    return setup ? &setup->micSet() : nullptr;
}

std::string LibraryCatalogue::libraryNameForState() const
{
    // The missing name wins even while another library is in force, so saving the project again
    // keeps the library it asked for.
    if (!missingLibraryName.empty())
        return missingLibraryName;
    const MVXName* entry = libraryAt(currentLibrary);
    return entry ? entry->identifier() : std::string();
}
