// Building library files: a folder packed into a "bwfs" container, WAV
// samples turned into packed waves, and listing and checking containers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace librarytool {

struct PackOptions
{
    std::vector<uint8_t> userHeader;   // "MIDI" + 0 + … marks a MIDI library
    bool convertWaves = false;         // store every *.wav as *.bwpw
    int packing = 2;                   // of converted samples: 0 plain, 1 bit-packed, 2 difference-coded
    int bits = 0;                      // 16 or 24 (or 32 floats); 0 keeps the source's (8 → 16, float → 32)
};

struct PackReport
{
    size_t files = 0;
    size_t folders = 0;
    size_t converted = 0;
    std::vector<std::string> skipped;   // with the reason
};

// Packs every file and folder below `folder` (symbolic links and names a
// container cannot hold are skipped and reported; names are taken in sorted
// order so that the same folder gives the same container).
bool packFolder(const std::string& folder, const std::string& container, const PackOptions& options,
                PackReport* report = nullptr);

// Converts one WAV file into a packed wave file, losslessly for 16/24-bit PCM
// when the bits are kept.
bool convertWaveToPacked(const std::string& wav, const std::string& packed, int packing, int bits);
bool convertWaveBytes(const std::vector<uint8_t>& wav, const std::string& name, int packing, int bits,
                      std::vector<uint8_t>& packed);
// The same with every sample scaled by gain (linear), stored as 24-bit
// packed samples so that a quieter recording keeps its resolution.
bool convertWaveToPackedScaled(const std::string& wav, const std::string& packed, int packing, float gain);

// One line per entry: "path/" for folders, "path size" for files, depth first.
bool listContainer(const std::string& container, std::vector<std::string>& lines);

// Opens the container (every directory check) and reads every entry against
// its CRC; false with the reasons in `problems`.
bool verifyContainer(const std::string& container, std::vector<std::string>& problems);

}  // namespace librarytool
