// Sample data to Farray and back. The packed wave ("bwpw") RIFF form:
//   "fmt "  as in WAVE, describing the decoded data (tag 1 with 16/24 bits, or
//           tag 3 with 32 bits);
//   "bwpk"  u32 mode (0 plain, 1 bit-packed, 2 difference-coded), u32 block
//           frames (4096), u32 frames, u32 flags (bit 0: 16-bit storage);
//   "smpl"  standard: the root note and at most one loop;
//   "bwix"  u32 offset of every block, channel after channel, counted from the
//           start of the "bwdt" data;
//   "bwdt"  the blocks (PackedArray's layout; plain floats for tag 3).
#include "sampledata/SampleFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sys/mman.h>

#include "sampledata/ByteOrder.h"
#include "sampledata/Farray.h"
#include "foundation/Log.h"
#include "sampledata/PackedArray.h"
#include "sampledata/SampleView.h"
#include "sampledata/WaveFormat.h"

namespace {

// Holds views as well as values: blocks points into the bytes that were parsed, so those bytes
// must outlive this struct.
struct PackedWaveInfo
{
    WaveInfo format;
    int mode = 0;
    std::span<const uint8_t> blocks;
    // Block b of channel c is at c * blockCount + b.
    std::vector<uint32_t> offsets;   // channels × blocks
    uint32_t blockCount = 0;
};

// Returns false so that a parser can log and fail in one statement; callers that return a pointer
// log through it and then return null themselves.
bool failPacked(const std::string& name, const char* why)
{
    logError("Cannot read packed sample '%s': %s\n", name.c_str(), why);
    return false;
}

// Works in two passes: the first notes where each known chunk lies, in whatever order they come,
// the second checks the values against each other. Unknown chunks are skipped, and a repeated one
// replaces the earlier. Once it returns true, the index has an entry for every block of every
// channel, which packedChannel and readSixteenBitSample rely on.
bool parsePackedWave(std::span<const uint8_t> bytes, PackedWaveInfo& info, const std::string& name)
{
    WaveInfo& f = info.format;
    if (!isPackedWave(bytes))
        return failPacked(name, "not a packed wave file");
    // The size in the RIFF header leaves out its own first 8 bytes. The smaller of it and the real
    // length ends the walk, so bytes appended after the RIFF form are not read as chunks.
    const size_t end = std::min<uint64_t>(bytes.size(), uint64_t(le::u32(bytes.data() + 4)) + 8);
    const uint8_t* fmt = nullptr;
    const uint8_t* pk = nullptr;
    const uint8_t* smpl = nullptr;
    uint32_t smplSize = 0;
    const uint8_t* index = nullptr;
    uint32_t indexSize = 0;
    bool haveData = false;
    for (size_t at = 12; at + 8 <= end;) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = le::u32(chunk + 4);
        // Added in 64 bits, so a chunk size near 4 GiB cannot wrap round and pass.
        if (uint64_t(at) + 8 + size > bytes.size())
            return failPacked(name, "a chunk is truncated");
        const uint8_t* body = chunk + 8;
        // The fields read below reach up to byte 15 of the body. A shorter chunk is passed over
        // here and then reported as missing.
        if (le::tagIs(chunk, "fmt ") && size >= 16)
            fmt = body;
        else if (le::tagIs(chunk, "bwpk") && size >= 16)
            pk = body;
        else if (le::tagIs(chunk, "smpl"))
            smpl = body, smplSize = size;
        else if (le::tagIs(chunk, "bwix"))
            index = body, indexSize = size;
        else if (le::tagIs(chunk, "bwdt"))
            info.blocks = std::span<const uint8_t>(body, size), haveData = true;
        // RIFF pads a chunk of odd size with one byte that its size does not count: a body of 5
        // bytes moves on by 14.
        at += 8 + size + (size & 1);
    }
    if (fmt == nullptr || pk == nullptr || index == nullptr || !haveData)
        return failPacked(name, "a chunk is missing");

    f.formatTag = le::u16(fmt);
    f.channels = le::u16(fmt + 2);
    f.sampleRate = le::u32(fmt + 4);
    f.bits = le::u16(fmt + 14);
    const uint32_t mode = le::u32(pk);
    const uint32_t blockFrames = le::u32(pk + 4);
    f.frames = le::u32(pk + 8);
    const uint32_t flags = le::u32(pk + 12);
    const bool ints = f.formatTag == 1 && (f.bits == 16 || f.bits == 24);
    const bool floats = f.formatTag == 3 && f.bits == 32 && mode == 0;
    if (!ints && !floats)
        return failPacked(name, "unsupported sample format");
    if (ints && bool(flags & 1) != (f.bits == 16))
        return failPacked(name, "16-bit flag does not match the format");
    if (f.channels < 1 || f.channels > 2 || f.sampleRate == 0 || f.sampleRate > kMaxSampleRate)
        return failPacked(name, "unsupported channels or rate");
    if (blockFrames != PackedArray::kBlockFrames)
        return failPacked(name, "unsupported block size");
    // With at least one frame there is at least one block, so the first offset of each channel
    // exists when packedChannel reads it.
    if (f.frames == 0)
        return failPacked(name, "no frames");
    // Every mode above 2 is taken as 2, so the decoders see 0, 1 or 2.
    info.mode = int(std::min<uint32_t>(mode, 2));
    // 10000 frames make 3 blocks, the last of 1808 frames; in stereo the index must then be
    // exactly 3 * 2 * 4 = 24 bytes.
    info.blockCount = (f.frames + blockFrames - 1) / blockFrames;
    if (uint64_t(indexSize) != uint64_t(info.blockCount) * uint32_t(f.channels) * 4)
        return failPacked(name, "block index does not match the frames");
    info.offsets.resize(size_t(info.blockCount) * f.channels);
    for (size_t i = 0; i < info.offsets.size(); ++i)
        info.offsets[i] = le::u32(index + 4 * i);
    if (floats) {
        // Plain float blocks: checked here, PackedArray checks the others.
        for (int c = 0; c < f.channels; ++c) {
            // packedChannel reads a float channel in one run from its first offset and ignores the
            // others. That is only right when each block starts where the one before ended, and
            // the run must end inside the data.
            uint64_t expected = info.offsets[size_t(c) * info.blockCount];
            for (uint32_t b = 0; b < info.blockCount; ++b) {
                const uint32_t n = std::min<uint32_t>(blockFrames, f.frames - b * blockFrames);
                if (info.offsets[size_t(c) * info.blockCount + b] != expected)
                    return failPacked(name, "float blocks are not consecutive");
                expected += uint64_t(n) * 4;
            }
            if (expected > info.blocks.size())
                return failPacked(name, "float blocks run past the data");
        }
    }
    f.blockAlign = f.channels * (f.bits / 8);
    // The fixed part of a sampler chunk is 36 bytes and a loop record 24, hence 60 before the
    // first loop may be read. Further loops are ignored.
    if (smpl != nullptr && smplSize >= 36) {
        const uint32_t note = le::u32(smpl + 12);
        if (note <= 127)
            f.rootNote = int(note);
        if (le::u32(smpl + 28) >= 1 && smplSize >= 60) {
            const uint32_t start = le::u32(smpl + 44);
            const uint32_t last = le::u32(smpl + 48);
            // A loop that does not fit the frames is dropped without failing the file. The stored
            // end is the last frame played, ours the frame after it: 100 to 199 in the file
            // becomes loopStart 100, loopEnd 200.
            if (start <= last && last < f.frames) {
                f.hasLoop = true;
                f.loopStart = int32_t(start);
                f.loopEnd = int32_t(last) + 1;
            }
        }
    }
    return true;
}

// A sample in the wanted storage from integers of `bits`.
Farray* sampleFromInts(std::vector<int32_t>& values, int bits, SampleStorage storage)
{
    const uint32_t frames = uint32_t(values.size());
    // Float storage needs no change of depth: full scale maps to 1, so at 16 bits the value 16384
    // becomes 0.5.
    if (storage.packing == 0) {
        Farray* f = Farray::createUnfilled(frames);
        if (f == nullptr)
            return nullptr;
        const float scale = 1.0f / float(1 << (bits - 1));
        float* out = f->data();
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = float(values[i]) * scale;
        return f;
    }
    const int target = storage.bits();
    if (target != bits) {
        const int shift = target - bits;
        const int32_t hi = (1 << (target - 1)) - 1;
        // Going down adds half a step before the shift, which can round the top value out of
        // range: 8388607 at 24 bits gives 32768 at 16 bits and is held at 32767. The values change
        // in place, so the caller's vector is used up.
        for (auto& v : values)
            v = shift > 0 ? int32_t(uint32_t(v) << shift) : std::min(hi, (v + (1 << (-shift - 1))) >> -shift);
    }
    PackedArray packed;
    packed.encode(values.data(), frames, storage.packing, target);
    return Farray::createPacked(std::move(packed));
}

// Cleans the values in place before anything is stored or packed, so neither NaN nor infinity
// reaches the Farray.
Farray* sampleFromFloats(std::vector<float>& values, SampleStorage storage, const std::string& name)
{
    size_t kept = 0;
    // The negated comparison is also true for NaN, which a plain "greater than" would let through.
    for (float& v : values)
        if (!(std::fabs(v) <= kMaxSampleLevel)) {
            v = std::isnan(v) ? 0.0f : std::copysign(kMaxSampleLevel, v);
            ++kept;
        }
    if (kept > 0)
        logError("Sample %s: %zu samples were no number or beyond %g; read as 0 or %g\n", name.c_str(), kept,
                 double(kMaxSampleLevel), double(kMaxSampleLevel));
    Farray* f = Farray::createUnfilled(uint32_t(values.size()));
    if (f == nullptr)
        return nullptr;
    std::copy(values.begin(), values.end(), f->data());
    if (storage.packing != 0)
        f->pack(storage.packing, storage.bits());
    return f;
}

Farray* waveChannel(std::span<const uint8_t> bytes, const WaveInfo& info, int channel, SampleStorage storage,
                    const std::string& name)
{
    if (!info.isFloat() && info.bits <= 24) {
        // Asks for the final depth at once when the result is packed, so sampleFromInts has no
        // second conversion to do. For float storage an 8-bit file is widened to 16 bits and a
        // 24-bit file keeps its 24.
        const int bits = storage.packing != 0 ? storage.bits() : std::max(16, info.bits);
        std::vector<int32_t> values(info.frames);
        waveChannelToInts(bytes, info, channel, bits, values.data());
        return sampleFromInts(values, bits, storage);
    }
    // Float files and integers wider than 24 bits come this way and get the level check in
    // sampleFromFloats.
    std::vector<float> values(info.frames);
    waveChannelToFloats(bytes, info, channel, values.data());
    return sampleFromFloats(values, storage, name);
}

// Takes the shortest way the stored form allows: floats are copied out, float storage is decoded
// directly from the blocks, matching packed storage keeps the blocks, and the rest goes through
// integers to be encoded anew.
Farray* packedChannel(const PackedWaveInfo& info, int channel, SampleStorage storage, const std::string& name)
{
    const WaveInfo& f = info.format;
    const std::span<const uint32_t> offsets(info.offsets.data() + size_t(channel) * info.blockCount,
                                            info.blockCount);
    if (f.formatTag == 3) {
        std::vector<float> values(f.frames);
        const uint8_t* p = info.blocks.data() + offsets[0];
        for (uint32_t i = 0; i < f.frames; ++i)
            values[i] = le::f32(p + 4 * size_t(i));
        return sampleFromFloats(values, storage, name);
    }
    if (storage.packing == 0) {
        // Kept as floats: decoded straight from the file's blocks.
        Farray* out = Farray::createUnfilled(f.frames);
        if (out == nullptr)
            return nullptr;
        // The array is already allocated when a corrupt block shows up, so it has to be released
        // before returning null.
        if (!PackedArray::decodeStoredBlocks(info.mode, f.bits, f.frames, info.blocks, offsets, out->data())) {
            out->release();
            failPacked(name, "corrupt sample blocks");
            return nullptr;
        }
        return out;
    }
    PackedArray packed;
    if (!packed.assignBlocks(info.mode, f.bits, f.frames, info.blocks, offsets)) {
        failPacked(name, "corrupt sample blocks");
        return nullptr;
    }
    // A requested packing above 2 counts as 2, as the mode does in parsePackedWave. Plain blocks
    // (mode 0) never match a packed request and are re-encoded below.
    if (storage.packing != 0 && std::min(storage.packing, 2) == info.mode && storage.bits() == f.bits)
        return Farray::createPacked(std::move(packed));   // kept as stored
    std::vector<int32_t> values(f.frames);
    packed.decodeInts(values.data(), 0, f.frames);
    return sampleFromInts(values, f.bits, storage);
}

// The structure of a packed wave or a RIFF WAVE (isPacked says which; packed
// is filled for the first). False (logged) for what it cannot read.
bool parseSampleFile(std::span<const uint8_t> bytes, const std::string& name, WaveInfo& info, PackedWaveInfo& packed,
                     bool& isPacked)
{
    isPacked = isPackedWave(bytes);
    if (!isPacked)
        return parseWave(bytes, info, name);
    if (!parsePackedWave(bytes, packed, name))
        return false;
    // Copied out so that callers read the format from info whichever kind of file it was.
    info = packed.format;
    return true;
}

// Accepts null, which loadSampleData passes for a second channel it did not make. Without a loop
// or root note in the file, the Farray keeps the values it was created with.
void applyInfo(Farray* f, const WaveInfo& info, int userValue)
{
    if (f == nullptr)
        return;
    f->sampleRate = float(info.sampleRate);
    if (info.hasLoop) {
        f->loopStart = info.loopStart;
        f->loopEnd = info.loopEnd;
    }
    if (info.rootNote >= 0)
        f->rootNote = info.rootNote;
    f->userValue = userValue;
}

// Frames about to be written whole: their fresh pages mapped in by one
// request instead of one fault each (a first load decodes the whole kit).
void populateForWriting(void* at, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // Rounds inwards to whole pages, so memory of neighbouring data is not touched: 0x3000 bytes
    // at 0x1800 give the range 0x2000 to 0x4000. A small buffer may hold no whole page, and then
    // nothing is asked for.
    constexpr uintptr_t kPage = 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + kPage - 1) / kPage * kPage;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes) / kPage * kPage;
    // The result is ignored because this only saves time: pages that were not mapped in here are
    // faulted in by the first write.
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    static_cast<void>(at);
    static_cast<void>(bytes);
#endif
}

}  // namespace

bool isPackedWave(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 12 && le::tagIs(bytes.data(), "RIFF") && le::tagIs(bytes.data() + 8, "bwpw");
}

// Parses once, then builds each wanted channel on its own. The results are all or nothing: on
// failure it returns null and *second is null as well.
Farray* loadSampleData(std::span<const uint8_t> bytes, const std::string& name, Farray** second, int flags,
                       int userValue, SampleStorage storage)
{
    if (second != nullptr)
        *second = nullptr;
    Farray* first = nullptr;
    Farray* other = nullptr;
    WaveInfo info;
    PackedWaveInfo packed;
    bool isPacked = false;
    if (!parseSampleFile(bytes, name, info, packed, isPacked))
        return nullptr;
    if (isPacked) {
        first = packedChannel(packed, 0, storage, name);
        if (first != nullptr && second != nullptr && info.channels > 1)
            other = packedChannel(packed, 1, storage, name);
    } else {
        first = waveChannel(bytes, info, 0, storage, name);
        if (first != nullptr && second != nullptr && info.channels > 1)
            other = waveChannel(bytes, info, 1, storage, name);
    }
    if (first == nullptr)
        return nullptr;
    if (second != nullptr && info.channels > 1 && other == nullptr) {
        first->release();   // never half a stereo sample reported as loaded
        return nullptr;
    }
    // A mono file fills both outputs unless the flag forbids it. The second is a separate Farray
    // made from the decoded first, so each can be released on its own.
    if (second != nullptr && info.channels == 1 && !(flags & kLoadSecondOnlyFromStereo)) {
        std::vector<float> copy(first->frames());
        first->decode(copy.data(), 0, first->frames());
        other = sampleFromFloats(copy, storage, name);
    }
    applyInfo(first, info, userValue);
    applyInfo(other, info, userValue);
    if (second != nullptr)
        *second = other;
    return first;
}

// kOther means a readable file whose samples are not 16-bit integers, so the caller can load it
// another way; kFailed means it could not be read and the reason was logged. Use out only after
// kRead, since a corrupt second channel is found when the left one is already filled.
SixteenBitRead readSixteenBitSample(std::span<const uint8_t> bytes, const std::string& name, bool withSecond,
                                    SixteenBitSample& out)
{
    out = SixteenBitSample{};
    WaveInfo info;
    PackedWaveInfo packed;
    bool isPacked = false;
    if (!parseSampleFile(bytes, name, info, packed, isPacked))
        return SixteenBitRead::kFailed;
    if (info.formatTag != 1 || info.bits != 16)
        return SixteenBitRead::kOther;
    const int channels = withSecond && info.channels > 1 ? 2 : 1;
    for (int c = 0; c < channels; ++c) {
        SixteenBitFrames& frames = c == 0 ? out.left : out.right;
        frames.resize(info.frames);
        // Must come after resize, which settles the address, and before the decoding that writes
        // the frames.
        populateForWriting(frames.data(), frames.size() * sizeof(int16_t));
        if (isPacked) {
            const std::span<const uint32_t> offsets(packed.offsets.data() + size_t(c) * packed.blockCount,
                                                    packed.blockCount);
            if (!PackedArray::decodeStoredBlocks16(packed.mode, info.frames, packed.blocks, offsets, frames.data())) {
                failPacked(name, "corrupt sample blocks");
                return SixteenBitRead::kFailed;
            }
        } else {
            // waveChannelToInts delivers 32-bit integers; they were asked for at 16 bits, so
            // narrowing them loses nothing.
            std::vector<int32_t> values(info.frames);
            waveChannelToInts(bytes, info, c, 16, values.data());
            for (uint32_t i = 0; i < info.frames; ++i)
                frames[i] = int16_t(values[i]);
        }
    }
    out.sampleRate = info.sampleRate;
    out.hasLoop = info.hasLoop;
    out.loopStart = info.loopStart;
    out.loopEnd = info.loopEnd;
    out.rootNote = info.rootNote;
    return SixteenBitRead::kRead;
}

// Goes through applyInfo so that a sample read as 16-bit integers gets its rate, loop and root
// note by the same rules as one from loadSampleData; the user value becomes 0.
void applySixteenBitFacts(Farray& sample, const SixteenBitSample& facts)
{
    WaveInfo info;
    info.sampleRate = facts.sampleRate;
    info.hasLoop = facts.hasLoop;
    info.loopStart = facts.loopStart;
    info.loopEnd = facts.loopEnd;
    info.rootNote = facts.rootNote;
    applyInfo(&sample, info, 0);
}

// Reads the structure only and decodes no frames, so a true result does not show that packed
// blocks are intact.
bool readSampleFacts(std::span<const uint8_t> bytes, const std::string& name, SampleFacts& facts)
{
    facts = SampleFacts{};
    WaveInfo info;
    PackedWaveInfo packed;
    bool isPacked = false;
    if (!parseSampleFile(bytes, name, info, packed, isPacked))
        return false;
    facts.frames = info.frames;
    facts.channels = info.channels;
    facts.sampleRate = info.sampleRate;
    // Gives the storage width, not the file's own depth: a 24-bit file answers 32, because its
    // values need floats.
    facts.bits = info.formatTag == 1 && info.bits == 16 ? 16 : 32;
    if (info.hasLoop) {
        facts.loopStart = info.loopStart;
        facts.loopEnd = info.loopEnd;
    }
    return true;
}

Farray* decodePackedWave(const uint8_t* data, size_t length, int flags)
{
    (void)flags;
    if (data == nullptr)
        return nullptr;
    const std::span<const uint8_t> bytes(data, length);
    // Checked here because loadSampleData would also take an ordinary WAVE file.
    if (!isPackedWave(bytes)) {
        logError("Cannot read packed sample '%s': %s\n", "built-in", "not a packed wave file");
        return nullptr;
    }
    return loadSampleData(bytes, "built-in", nullptr, 0, 0);
}

// Encodes all blocks first, since the index chunk that precedes them needs their offsets, then
// writes the chunks in order. Returns an empty vector for an unsupported depth or channels of
// unequal length.
std::vector<uint8_t> encodePackedWave(const SampleView& sample, const SampleView* right, int bits, int packing)
{
    if (bits != 16 && bits != 24 && bits != 32) {
        logError("Packed sample: unsupported bits %d\n", bits);
        return {};
    }
    if (right != nullptr && right->frames() != sample.frames()) {
        logError("Packed sample: channels of %u and %u frames\n", sample.frames(), right->frames());
        return {};
    }
    const uint32_t frames = sample.frames();
    const int channels = right != nullptr ? 2 : 1;
    // Floats are always written plain, the only mode parsePackedWave accepts for them.
    const int mode = bits == 32 ? 0 : std::clamp(packing, 0, 2);
    const uint32_t blockCount = (frames + PackedArray::kBlockFrames - 1) / PackedArray::kBlockFrames;

    std::vector<uint8_t> blocks;
    std::vector<uint32_t> offsets;
    for (const SampleView* channel : {&sample, right}) {
        if (channel == nullptr)
            continue;
        if (bits == 32) {
            std::vector<float> values(frames);
            channel->decode(values.data(), 0, frames);
            for (uint32_t b = 0; b < blockCount; ++b) {
                // Both channels share one block buffer, so the right channel's offsets continue
                // where the left one's blocks end.
                offsets.push_back(uint32_t(blocks.size()));
                const uint32_t n = std::min<uint32_t>(PackedArray::kBlockFrames, frames - b * PackedArray::kBlockFrames);
                for (uint32_t i = 0; i < n; ++i)
                    le::putF32(blocks, values[b * PackedArray::kBlockFrames + i]);
            }
            continue;
        }
        PackedArray packed;
        const PackedArray& stored = channel->packed();
        // A gain other than 1 is not part of the stored integers, so such a sample takes the float
        // path, where decode supplies its real levels.
        if (channel->isPacked() && stored.bits() == bits && stored.gain() == 1.0f) {
            // Integers as stored: re-encoded only when the mode differs.
            std::vector<int32_t> values(frames);
            stored.decodeInts(values.data(), 0, frames);
            packed.encode(values.data(), frames, mode, bits);
        } else {
            std::vector<float> values(frames);
            channel->decode(values.data(), 0, frames);
            packed.encodeFloats(values.data(), frames, mode, bits);
        }
        packed.exportBlocks(blocks, offsets);
    }

    std::vector<uint8_t> out;
    le::putTag(out, "RIFF");
    le::put32(out, 0);
    le::putTag(out, "bwpw");
    le::putTag(out, "fmt ");
    le::put32(out, 16);
    le::put16(out, bits == 32 ? 3 : 1);
    le::put16(out, uint16_t(channels));
    const uint32_t rate = uint32_t(std::lround(sample.sampleRate));
    const uint32_t blockAlign = uint32_t(channels * (bits / 8));
    le::put32(out, rate);
    // The byte rate describes the decoded data, not the packed size: 44100 Hz in 16-bit stereo
    // gives 44100 * 4 = 176400.
    le::put32(out, rate * blockAlign);
    le::put16(out, uint16_t(blockAlign));
    le::put16(out, uint16_t(bits));
    le::putTag(out, "bwpk");
    le::put32(out, 16);
    le::put32(out, uint32_t(mode));
    le::put32(out, PackedArray::kBlockFrames);
    le::put32(out, frames);
    le::put32(out, bits == 16 ? 1 : 0);
    // Always a sampler chunk: it carries the root note also without a loop.
    const auto smpl = makeSamplerChunk(rate, sample.loopStart, sample.loopEnd, sample.rootNote,
                                       waveLoopIsValid(sample.loopStart, sample.loopEnd, frames));
    out.insert(out.end(), smpl.begin(), smpl.end());
    le::putTag(out, "bwix");
    le::put32(out, uint32_t(offsets.size() * 4));
    for (uint32_t o : offsets)
        le::put32(out, o);
    le::putTag(out, "bwdt");
    le::put32(out, uint32_t(blocks.size()));
    out.insert(out.end(), blocks.begin(), blocks.end());
    // The pad byte is left out of the chunk's size but counted in the RIFF size set next.
    if (blocks.size() & 1)
        out.push_back(0);
    // Fills in the 0 written after the "RIFF" tag, now that the length is known; the tag and the
    // size field itself are not counted.
    le::set32(out.data() + 4, uint32_t(out.size() - 8));
    return out;
}
