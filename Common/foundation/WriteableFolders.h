// The instrument's three writeable folders (the user's data, the shared data
// and the documents folder), as the instrument and its installer both find
// them.
#pragma once

#include <string>

struct WriteableFolders
{
    std::string user;        // "WriteablePath"
    std::string common;      // "WriteableComPath"
    std::string documents;   // "WriteableDocPath"
};

// The settings "WriteablePath", "WriteableComPath" and "WriteableDocPath"
// (the machine's value, else the user's). A missing one is the product's
// folder below the user data, common data or documents folder, made when
// missing (a folder that would reach the path limit is not built); one that
// is still empty takes, in order, the first of the two others that was set
// or built, else home. settingsComplete, when given, tells whether all three
// came from the settings.
WriteableFolders resolveWriteableFolders(const std::string& home, bool* settingsComplete = nullptr);
