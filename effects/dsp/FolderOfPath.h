// The folder part of a path, separator included.
#pragma once

#include <string>
#include <string_view>

namespace dsp {

// The text up to and including the last separator ('/' or '\\': paths of
// stored presets may come from either system); empty without one.
std::string folderOfPath(std::string_view path);

}  // namespace dsp
