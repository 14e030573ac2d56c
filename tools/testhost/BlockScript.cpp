/*
 * Expands a comma-separated block script into a flat list of sizes. The list is built in a local
 * vector, so the caller's sizes change only when the whole text is valid.
 */
#include "tools/testhost/BlockScript.h"

#include "platform/vst2/AudioEffect.h"
#include "tools/testsignal/ScriptText.h"

namespace testhost {

bool parseBlockScript(std::string_view text, std::vector<int32_t>& sizes, std::string& error)
{
    std::vector<int32_t> parsed;
    bool anyFrames = false;
    for (std::string_view item : splitText(text, ',')) {
        int64_t size = 0;
        int64_t repeat = 1;
        size_t star = item.find('*');
        // Without a star, find gives npos: substr(0, npos) is then the whole item, and repeat
        // stays 1.
        if (!parseInteger(item.substr(0, star), size)
            || (star != std::string_view::npos && !parseInteger(item.substr(star + 1), repeat))) {
            error = "block sizes: '" + std::string(item) + "' is not a size or size*count";
            return false;
        }
        if (size < 0 || size > AudioEffect::kMaxBlockSize || repeat < 1 || repeat > 1000000) {
            error = "block sizes: '" + std::string(item) + "' is out of range";
            return false;
        }
        anyFrames = anyFrames || size > 0;
        parsed.insert(parsed.end(), static_cast<size_t>(repeat), static_cast<int32_t>(size));
    }
    // Blocks of zero frames are accepted, but "0*4" alone would never advance a render that
    // repeats it.
    if (!anyFrames) {
        error = "block sizes: no block with frames";
        return false;
    }
    sizes = std::move(parsed);
    return true;
}

}  // namespace testhost
