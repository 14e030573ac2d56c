// The sizes of the blocks a render is cut into, repeated until it ends:
// "100,64,1024" or "100*3,64" (three blocks of 100, then one of 64).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

// Sizes are frames, 0..kMaxBlockSize of the VST2 layer; at least one above 0.
bool parseBlockScript(std::string_view text, std::vector<int32_t>& sizes, std::string& error);

}  // namespace testhost
