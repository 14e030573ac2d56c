/*
 * Cuts a path behind its last separator: "kits/a.wav" gives "kits/", "a.wav" gives an empty
 * string.
 */
#include "effects/dsp/FolderOfPath.h"

namespace dsp {

std::string folderOfPath(std::string_view path)
{
    const size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

}  // namespace dsp
