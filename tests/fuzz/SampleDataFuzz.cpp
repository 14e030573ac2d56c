// Sample data as sound libraries bring it: WAV and packed-wave files, the
// statistics file, container files ("bwfs") and sound archives ("bwbw").
// What the bytes look like chooses the reader; whatever reads is decoded in
// full. Beyond crashes: every decoded frame is a finite number within a
// library sample's level, a sample that was read packs into a packed wave
// that reads back with the same frames, and statistics that were read write
// a file that reads again.
#include "tests/fuzz/FuzzSupport.h"

#include "sampledata/Farray.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SoundArchive.h"
#include "sampledata/SoundStats.h"
#include "sampledata/WaveFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMicCount = 4;

bool startsWith(std::span<const uint8_t> bytes, const char* magic, size_t at = 0)
{
    const size_t n = std::strlen(magic);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

// Every frame decoded, as a voice would play them: each a finite number no
// louder than a library's samples may be.
void decodeWhole(const Farray& sample)
{
    float block[1024];
    DecodePos pos;
    for (uint32_t at = 0; at < sample.frames(); at += 1024) {
        const uint32_t n = std::min<uint32_t>(1024, sample.frames() - at);
        sample.decode(block, at, n, &pos);
        for (uint32_t i = 0; i < n; ++i)
            fuzzsupport::require(std::fabs(block[i]) <= kMaxSampleLevel, "a decoded sample beyond a sample's level");
    }
}

// A sample file's bytes: read, decoded, packed and read again.
void readSample(std::span<const uint8_t> bytes, SampleStorage storage)
{
    Farray* second = nullptr;
    Farray* sample = loadSampleData(bytes, "fuzz sample", &second, 0, 0, storage);
    if (sample == nullptr) {
        fuzzsupport::require(second == nullptr, "a refused sample left a second channel");
        return;
    }
    decodeWhole(*sample);
    if (second != nullptr)
        decodeWhole(*second);
    if (!sample->isPacked() && (second == nullptr || second->frames() == sample->frames())) {
        const std::vector<uint8_t> packed = encodePackedWave(*sample, second, 24, 2);
        if (!packed.empty()) {
            Farray* back = loadSampleData(packed, "fuzz packed", nullptr, 0, 0);
            fuzzsupport::require(back != nullptr && back->frames() == sample->frames(),
                                 "a packed wave of a read sample does not read back");
            back->release();
        }
    }
    if (second != nullptr)
        second->release();
    sample->release();
}

// Every file of a container, at most a few levels deep.
void walk(GFileSystem& fs, const GFSNode* folder, const std::string& path, int depth)
{
    if (depth > 4 || !fs.list(folder))
        return;
    std::vector<std::pair<std::string, bool>> children;
    for (const GFSNode* n = fs.next(); n != nullptr && children.size() < 64; n = fs.next())
        children.emplace_back(fs.name(), n->isFolder());
    for (const auto& [name, isFolder] : children) {
        const std::string inside = path.empty() ? name : path + "/" + name;
        if (isFolder) {
            if (GFSNode* node = fs.findNode(inside)) {
                walk(fs, node, inside, depth + 1);
                GFSRef::release(node);
            }
            continue;
        }
        std::vector<uint8_t> bytes;
        if (fs.readFile(inside, bytes))
            readSample(bytes, SampleStorage{});
    }
}

void readContainer(std::string_view bytes)
{
    const std::string path = fuzzsupport::writeScratchFile("input.bwfs", bytes);
    GFileSystem* fs = openFileSystem("&" + path);
    if (fs != nullptr && fs->valid())
        if (GFSNode* root = fs->root()) {
            walk(*fs, root, "", 0);
            GFSRef::release(root);
        }
    GFSRef::release(fs);
}

void readArchive(std::string_view bytes)
{
    fuzzsupport::writeScratchFile("input.bwbw", bytes);
    SoundArchive archive;
    if (!archive.open(fuzzsupport::scratchFolder(), "input.bwbw", kMicCount))
        return;
    int loaded = 0;
    for (const std::string& pattern : archive.stats().patterns()) {
        SoundStatsLayers* layers = archive.find(pattern);
        for (const SoundStatsLayers::Layer& layer : layers->layers())
            for (const SoundStatsHit& hit : layer.hits)
                for (int mic = 0; mic < kMicCount && loaded < 64; ++mic, ++loaded) {
                    Farray* partner = nullptr;
                    Farray* sample = archive.loadSample(pattern, layer.letter, hit.take, mic, SampleStorage{}, &partner);
                    if (sample != nullptr) {
                        decodeWhole(*sample);
                        sample->release();
                    }
                    if (partner != nullptr)
                        partner->release();
                }
    }
    archive.close();
}

void readStatistics(std::span<const uint8_t> bytes)
{
    SoundStatsSet stats(kMicCount);
    if (!stats.read(bytes, kMicCount, "fuzz statistics"))
        return;
    const std::vector<uint8_t> written = stats.write();
    SoundStatsSet again(kMicCount);
    fuzzsupport::require(again.read(written, kMicCount, "fuzz statistics written")
                             && again.patternCount() == stats.patternCount(),
                         "written statistics do not read back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (startsWith(bytes, "bwfs"))
        readContainer(text);
    else if (startsWith(bytes, "RIFF") && startsWith(bytes, "bwbw", 8))
        readArchive(text);
    else if (startsWith(bytes, "BWST"))
        readStatistics(bytes);
    else
        // The storage (plain, bit-packed or difference-coded; 16 or 24 bits)
        // follows from the length, so every form meets every kind of file.
        readSample(bytes, SampleStorage{int(size % 3), (size / 3) % 2 == 1});
    return 0;
}
