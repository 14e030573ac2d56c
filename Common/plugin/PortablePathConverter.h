// The portable form of the MIDI paths stored in songs, favourites and the
// groove database, and the real path of a stored one, as the instrument's
// MIDI folders give them. MidiFolderPaths implements it; the editor's parts
// that only store and read back paths hold this instead of the folders.
//
// Thread rule: the message thread only.
#pragma once

#include <string>

class PortablePathConverter
{
public:
    virtual std::string toPortablePath(std::string path) = 0;
    // Empty when the stored path is refused (it would leave its folder).
    virtual std::string fromPortablePath(std::string path) = 0;

protected:
    ~PortablePathConverter() = default;
};
