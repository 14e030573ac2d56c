// The host's program list: the program groups of the libraries found, the
// count of list changes the signature program carries, the user-preset mode,
// what kind of program was loaded last, and the humanize level; the groups'
// names as the host reads them and the program numbers it sees.
//
// Thread rule: the message thread only. Program and bank changes that arrive
// on the audio thread are stored as requests by the song-track layer and
// carried out here later, on the message thread, under the engine lock.
#pragma once

#include "plugin/ProgramNames.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SongTrackPlug;
struct LibraryCatalogue;
class MVXNameList;

struct ProgramList
{
    // The instrument hears which program entry is in force; the catalogue
    // gives the number of groups, the library list their names. The library
    // in force, the convenience mark and the host's program number are the
    // instrument's.
    ProgramList(SongTrackPlug& instrument, const LibraryCatalogue& catalogue, const MVXNameList& libraryNames,
                const int32_t& currentLibrary, const uint8_t& conveniences, int32_t& curProgram)
        : instrument(instrument), catalogue(catalogue), libraryNames(libraryNames), currentLibrary(currentLibrary),
          conveniences(conveniences), curProgram(curProgram)
    {
    }

    // (Re)builds the program groups of the libraries found by the scan.
    void buildProgramGroups();
    void rebuildGroup(ProgramGroup& group);
    // The whole name (hosts get it cut to their field); none beyond the list.
    // Program 0 is the signature, program p the name p - 1 of all groups.
    std::optional<std::string> programName(int32_t index);
    void setCurrentProgramEntry(int32_t entry);
    int32_t programNumberOf(int32_t entry) const;
    void requestNamesRebuild();
    // What the program loaded last was: 0 its library's name, 1 its sampler
    // preset (empty for a mix), 2 its mix (empty for a sampler preset).
    const std::string& programDescription(int32_t which) const;

    std::vector<ProgramGroup> programGroups;
    int32_t listChangeCount = 0;
    uint8_t userPresetMode = 0;
    uint8_t lastProgramIsMix = 0;
    int32_t lastProgramKind = 2;
    int32_t humanizeLevel = 2;  // off (0), on (1) or the libraries' own (2)
    std::array<std::string, 3> programDescriptions;

    // The group of a library, null when it has none; before (when given)
    // gets the number of names in the groups in front of it.
    const ProgramGroup* groupOfLibrary(int32_t library, int32_t* before) const
    {
        int32_t count = 0;
        for (const ProgramGroup& group : programGroups) {
            if (group.library == library) {
                if (before)
                    *before = count;
                return &group;
            }
            count += int32_t(group.names.size());
        }
        return nullptr;
    }
    // The group that holds program entry `entry` (0-based over all the
    // groups' names), null beyond the list; entry becomes the index within
    // that group.
    const ProgramGroup* groupOfEntry(int32_t& entry) const
    {
        for (const ProgramGroup& group : programGroups) {
            if (entry < int32_t(group.names.size()))
                return &group;
            entry -= int32_t(group.names.size());
        }
        return nullptr;
    }
    // The name of program entry `entry`; none beyond the list.
    std::optional<std::string> entryName(int32_t entry) const
    {
        if (const ProgramGroup* group = groupOfEntry(entry))
            return group->names[size_t(entry)];
        return std::nullopt;
    }

private:
    SongTrackPlug& instrument;
    const LibraryCatalogue& catalogue;
    const MVXNameList& libraryNames;
    const int32_t& currentLibrary;
    const uint8_t& conveniences;
    int32_t& curProgram;
};
