// What the provider's rhythm search asks of the groove database it reads:
// the editor's services its hit patterns decode velocities with, and the
// stored groove of a groove file.
#pragma once

#include <string>

class SQLMidiConnectionHelper;

class GrooveRhythmLookup
{
public:
    // The editor's services the connection was given; may be null.
    virtual SQLMidiConnectionHelper* helper() const = 0;
    // The MIDIENTITY id of the groove stored with that folder (as stored:
    // portable, ending on "/") and file name; empty when there is none.
    virtual std::string findEntityIdByFile(const std::string& folderPath, const std::string& fileName) = 0;

protected:
    ~GrooveRhythmLookup() = default;
};
