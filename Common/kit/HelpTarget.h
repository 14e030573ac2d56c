// What a library's help item may open. Help items come from downloaded
// libraries, so only secure web pages and plain files of the library itself
// are ever handed to the desktop's opener.
#pragma once

#include <string>

class MVXName;

struct HelpTarget
{
    enum class Kind
    {
        none,
        webPage,
        libraryFile
    };
    Kind kind = Kind::none;
    // The URL, or the file's full path.
    std::string target;
    // The library folder, for opening a file there; empty for a web page.
    std::string workingFolder;
};

// The target of help item `item` of a library, when it may be opened: an
// "https://" address, or an existing regular file inside the library folder
// that nobody may execute. Anything else gives Kind::none and an error-log
// line saying why.
HelpTarget helpTargetToOpen(const MVXName& library, int item);
