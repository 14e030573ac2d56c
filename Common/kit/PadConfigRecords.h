// A pad configuration read into records: the library-wide settings, one
// record per pad block (its name, key and the block's text, which the pad
// reads itself) and the alias lines. The pad holder reads the same texts into
// pads; these records let the kit model check a library before pads exist.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ConfigFileReader.h"

struct PadRecord
{
    std::string name;
    // The key as written ("36", "C1", "CC4"); empty when the pad has none.
    std::string key;
    std::string block;
    int line = 0;
};

struct PadAlias
{
    std::string padName;
    std::vector<std::string> keys;
};

class PadConfigRecords : public ConfigFileReader
{
public:
    int readEntry(ReaderContext& ctx) override;

    const PadRecord* findPadByName(std::string_view name) const;

    std::string version;
    std::string expansion;
    bool cache = false;
    bool revstereo = false;
    double masterVolume = 1.0;
    double sampleRate = 0.0;
    double ambientOffset = 0.0;
    int sixteenBit = 0;
    int packing = 0;
    std::vector<PadRecord> pads;
    std::vector<PadAlias> aliases;
    // Blocks and lines for the other readers of a pad holder ("defaultpad",
    // "group", "mixer", "xtrafade", "phaseshift"), in text order: the keyword
    // and the block's text or the rest of the line.
    std::vector<std::pair<std::string, std::string>> others;

private:
    int readPad(ReaderContext& ctx);
};
