// The program groups, their names and the program numbers the host sees.
#include "plugin/ProgramList.h"

#include "plugin/LibraryCatalogue.h"
#include "plugin/SongTrackPlug.h"

// A library number the list does not know gives a group without names. The group keeps its place
// and adds nothing to the numbering.
void ProgramList::rebuildGroup(ProgramGroup& group)
{
    if (const MVXName* entry = libraryNames.at(group.library))
        group.names = buildProgramNames(*entry, conveniences != 0);
    else
        group.names.clear();
    group.rebuildRequests = 0;
}

void ProgramList::buildProgramGroups()
{
    programGroups.clear();
    for (int32_t g = 0; g < catalogue.programGroupCount; ++g) {
        listChangeCount = 0;
        ProgramGroup group;
        group.library = g;
        rebuildGroup(group);
        programGroups.push_back(std::move(group));
    }
    instrument.setCurrentProgramEntry(0);
}

std::optional<std::string> ProgramList::programName(int32_t index)
{
    if (programGroups.empty())
        buildProgramGroups();
    if (index < 0)
        return std::nullopt;
    // Marked groups are rebuilt before their names are counted, so the total is the new one.
    // Several groups rebuilt in one call raise the change count by one only.
    if (index == 0) {
        bool rebuilt = false;
        int32_t total = 0;
        for (ProgramGroup& group : programGroups) {
            if (group.rebuildRequests != 0) {
                rebuildGroup(group);
                rebuilt = true;
            }
            total += int32_t(group.names.size());
        }
        if (rebuilt)
            ++listChangeCount;
        return programSignature(total, listChangeCount);
    }
    return entryName(index - 1);
}

void ProgramList::setCurrentProgramEntry(int32_t entry)
{
    int32_t before = 0;
    if (!groupOfLibrary(currentLibrary, &before))
        return;
    // With 10 names in the groups in front, entry 2 becomes 2 + 1 + 10 = 13. Entry -1 in the first
    // group comes to 0, the signature's number, and is not stored.
    if (const int32_t number = entry + 1 + before; number != 0)
        curProgram = number;
}

int32_t ProgramList::programNumberOf(int32_t entry) const
{
    int32_t before = 0;
    if (!groupOfLibrary(currentLibrary, &before))
        return 0;
    return entry + 1 + before;
}

// Only leaves a mark; the old names stay until programName(0) is asked for.
void ProgramList::requestNamesRebuild()
{
    for (ProgramGroup& group : programGroups)
        if (group.library == currentLibrary)
            ++group.rebuildRequests;
}

const std::string& ProgramList::programDescription(int32_t which) const
{
    static const std::string none;
    return which >= 0 && which < int32_t(programDescriptions.size())
               ? programDescriptions[size_t(which)]
               : none;
}
