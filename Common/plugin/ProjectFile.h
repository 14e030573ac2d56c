// Project files ("mrvpV 1 1", "size n", the state text, a NUL byte) and the
// user's default project (the state text alone). Files are written beside
// their target and renamed into place: a failed save leaves the old file.
// Holds the instrument's saveProject, openProject, defaultProjectPath,
// loadDefaultProject, saveDefaultProject and projectFileBytes.
//
// Thread rule: the message thread (the editor's dialogs, the instrument
// becoming ready); openProject takes processing out of its block while the
// state is read.
#pragma once

#include <string>

class Gorvik;
struct StateTextContext;

class ProjectFile
{
public:
    // instrument writes and reads the state text and switches processing;
    // stateContext is told while the default project is written.
    ProjectFile(Gorvik& instrument, StateTextContext& stateContext)
        : instrument(instrument), stateContext(stateContext)
    {
    }

    // Written to a temporary file renamed into place; false (with a log line)
    // when it could not be written.
    bool saveProject(const std::string& path);
    bool openProject(const std::string& path);
    bool saveDefaultProject();
    bool loadDefaultProject();
    static std::string defaultProjectPath();
    // The project file's bytes for a state text.
    static std::string projectFileBytes(const std::string& stateText);

private:
    Gorvik& instrument;
    StateTextContext& stateContext;
};
