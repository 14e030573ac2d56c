// The file side of SampleFile.h.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/BufferedFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SampleView.h"
#include "sampledata/WaveFileWriter.h"

namespace {

// True means the file was opened: an empty file gives true with no bytes. A null path or a failed
// open gives false and leaves out as it was, since it is cleared only after the open.
bool readWholeFile(const char* path, std::vector<uint8_t>& out)
{
    BufferedFile* file = path != nullptr ? fileOpen(path, "r") : nullptr;
    if (file == nullptr)
        return false;
    out.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = fileRead(chunk, 1, sizeof chunk, file)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    fileClose(file);
    return true;
}

}  // namespace

Farray* loadSampleFile(const char* path, Farray** second, int flags, int userValue)
{
    return loadSampleFile(path, second, flags, userValue, SampleStorage{});
}

Farray* loadSampleFile(const char* path, Farray** second, int flags, int userValue, SampleStorage storage)
{
    // Cleared before anything can fail, so a caller that gets null back never finds an old pointer
    // in its second channel.
    if (second != nullptr)
        *second = nullptr;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        logDebug("Cannot open sample file %s\n", path != nullptr ? path : "(null)");
        return nullptr;
    }
    // path is not null here: readWholeFile() refuses a null one, and the conversion to std::string
    // needs a real string.
    return loadSampleData(bytes, path, second, flags, userValue, storage);
}

bool writeSampleWaveFile(const char* path, int bits, const SampleView* sample, const SampleView* right, float* peakOut)
{
    if (sample == nullptr)
        return false;
    const uint32_t frames = sample->frames();
    WaveFileWriter writer(path, bits, frames, right != nullptr, uint32_t(std::lround(sample->sampleRate)),
                          sample->loopStart, sample->loopEnd, sample->rootNote);
    if (writer.file == nullptr)
        return false;
    std::vector<float> left(4096), rightBuf(4096);
    // One position per channel, carried from block to block; the two channels are decoded in turn
    // and must not share one.
    DecodePos leftPos, rightPos;
    // 10000 frames go out as blocks of 4096, 4096 and 1808. With no frames the loop is skipped,
    // and the file is still padded and closed.
    for (uint32_t at = 0; at < frames; at += 4096) {
        const uint32_t n = std::min<uint32_t>(4096, frames - at);
        sample->decode(left.data(), at, n, &leftPos);
        if (right != nullptr)
            right->decode(rightBuf.data(), at, n, &rightPos);
        writer.writeFrames(n, left.data(), right != nullptr ? rightBuf.data() : nullptr);
    }
    writer.padToLength();
    // The peak covers all blocks, so it is read after the last one; it is stored whatever close()
    // answers.
    if (peakOut != nullptr)
        *peakOut = writer.peak;
    return writer.close();
}

bool writePackedSampleFile(const char* path, int bits, int packingFlags, const SampleView* sample,
                           const SampleView* right)
{
    if (sample == nullptr)
        return false;
    const auto bytes = encodePackedWave(*sample, right, bits, packingFlags);
    // No bytes means the encoder refused the bits or the channel lengths. Leaving here keeps a
    // file already at path untouched.
    if (bytes.empty())
        return false;
    // Beside the old file and renamed over it: a failed write leaves it whole.
    if (path == nullptr
        || !replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        logError("Cannot write packed sample %s: %s\n", path != nullptr ? path : "(null)", std::strerror(errno));
        return false;
    }
    return true;
}
