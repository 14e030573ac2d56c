// What the editor's pages ask of the song editor and the instrument: stop a
// running export, take a new sound-library folder, and tell whether the
// sounds to load now fit into the memory the instrument may use.
#pragma once

#include <string>

class SongEditorCalls
{
public:
    virtual ~SongEditorCalls() = default;
    virtual void abortExport() = 0;
    virtual void setSoundLibraryPath(const std::string& path) = 0;
    virtual bool soundsFitInMemory() = 0;
};
