// The host's program list: the program groups of the libraries found, the
// count of list changes the signature program carries, the user-preset mode,
// what kind of program was loaded last, and the humanize level.
//
// Thread rule: the message thread only. Program and bank changes that arrive
// on the audio thread are stored as requests by the song-track layer and
// carried out here later, on the message thread, under the engine lock.
#pragma once

#include "plugin/ProgramNames.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ProgramList
{
    std::vector<ProgramGroup> programGroups;
    int32_t listChangeCount = 0;
    uint8_t userPresetMode = 0;
    uint8_t lastProgramIsMix = 0;
    int32_t lastProgramKind = 2;
    int32_t humanizeLevel = 2;  // off (0), on (1) or the libraries' own (2)
    std::array<std::string, 3> programDescriptions;
};
