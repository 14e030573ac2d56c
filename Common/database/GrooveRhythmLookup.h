// What the rhythm search asks of the groove database it reads: the editor's
// services its hit patterns decode velocities with, the stored groove of a
// groove file, and the match of hit patterns on the file's indexes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "database/RhythmMatch.h"

class SQLMidiConnectionHelper;
struct GrooveQuery;

class GrooveRhythmLookup
{
public:
    // The editor's services the connection was given; may be null.
    virtual SQLMidiConnectionHelper* helper() const = 0;
    // The MIDIENTITY id of the groove stored with that folder (as stored:
    // portable, ending on "/") and file name; empty when there is none.
    virtual std::string findEntityIdByFile(const std::string& folderPath, const std::string& fileName) = 0;

    // The most results a match gives.
    static constexpr size_t kMaxRhythmMatches = 5000;
    // The nearest maxResults (at most kMaxRhythmMatches) of the grooves that
    // pass the filter over several readings of one query
    // (groovedb::matchRhythmReadings); the database counts as executing
    // meanwhile.
    virtual void matchHitPatternReadings(std::vector<HitPatternReading> readings, GrooveQuery filter,
                                         std::vector<RhythmMatch>& results, size_t maxResults = kMaxRhythmMatches) = 0;

protected:
    ~GrooveRhythmLookup() = default;
};
