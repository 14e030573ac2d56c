// A library's microphone configuration ("micconf") read into records: the
// settings of the microphone set, one record per "mic" block (with the block's
// text, which the microphone channel reads itself) and the "mixes" block.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RawConfigFile;

struct MicRecord
{
    std::string name;
    std::optional<std::string> mixName;
    std::optional<std::string> fileName;
    // MicChannel's definition flags: stereo out and in, always, ambient fade,
    // ambient offset.
    uint32_t flags = 0;
    bool dummy = false;
    // Listed after a "hidden" line: not shown to the user.
    bool hidden = false;
    // The block's lines as written, for the microphone channel to read.
    std::string block;
    // Line of the "mic" line in the text.
    int line = 0;

    const std::string& shownText() const { return mixName ? *mixName : name; }
};

class MicConf
{
public:
    // Reads a microphone configuration, adding to what was read before.
    // 0 when a mic block has no name (the text's reading stops there).
    int read(RawConfigFile& file);
    void clear() { *this = MicConf {}; }

    // Index of the first microphone of that name, -1 when none.
    int findMic(std::string_view name) const;
    // The explicit count when one was given, else the number of records.
    int micCount() const { return explicitCount > 0 ? explicitCount : static_cast<int>(mics.size()); }

    std::vector<MicRecord> mics;
    int explicitCount = 0;
    // Recording rate of the library (Hz); 0 when the text gives none.
    double sampleRate = 0.0;
    // Soft, middle and hard layer limits; -1 = none.
    std::array<int, 3> layerLimits {-1, -1, -1};
    int fixedLayers = 0;
    double releaseMarginSeconds = 0.0;
    double ambientMaxSeconds = 0.0;
    bool noBleedZeroesLeak = false;
    // The "mixes" block (a preset list), when the text has one.
    std::optional<std::string> mixes;
};
