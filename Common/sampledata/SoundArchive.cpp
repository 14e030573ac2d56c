/*
 * Stores a sample library in one RIFF container and loads single samples from it. open checks the
 * chunks and keeps the statistics and the index in memory; the waves stay in the file until
 * loadSample looks up a key and readEntry fetches the bytes. close may drop the stream between
 * loads, because reopen gets it back from the stored location and dataStart_ is kept. build makes
 * the same layout from memory, with the index ahead of the samples, an order open insists on.
 */
#include "sampledata/SoundArchive.h"

#include <cstring>

#include "sampledata/ByteOrder.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "foundation/Log.h"
#include "sampledata/WaveFormat.h"

SoundArchive::~SoundArchive() { close(); }

// Joins the four parts into one text for the hash map: "Snare", 'A', 3, 1 gives "Snare", a zero
// byte, then "A3/1". The slash keeps the numbers apart; without it take 1 of microphone 12 and
// take 11 of microphone 2 would both end in 112.
std::string SoundArchive::key(std::string_view pattern, int letter, int take, int mic)
{
    std::string k(pattern);
    k.push_back('\0');
    k.push_back(char(letter));
    k.append(std::to_string(take)).push_back('/');
    k.append(std::to_string(mic));
    return k;
}

void SoundArchive::close()
{
    GFSRef::release(stream_);
    stream_ = nullptr;
}

bool SoundArchive::reopen()
{
    if (stream_ != nullptr)
        return true;
    GFileSystem* fs = openSoundLibrary(location_);
    GFSNode* node = fs->valid() ? fs->openNode(pathInside_) : nullptr;
    stream_ = node != nullptr && node->isFile() ? fs->openStream(node) : nullptr;
    GFSRef::release(node);
    delete fs;
    return stream_ != nullptr;
}

bool SoundArchive::open(std::string_view location, std::string_view pathInside, int declaredMicCount)
{
    close();
    index_.clear();
    stats_.clear();
    location_ = location;
    pathInside_ = pathInside;
    const std::string name = location_ + "/" + pathInside_;
    auto fail = [&](const char* why) {
        logError("Cannot read sound archive '%s': %s\n", name.c_str(), why);
        close();
        index_.clear();
        stats_.clear();
        return false;
    };
    if (!reopen())
        return fail("cannot open");
    const uint64_t size = stream_->size();
    uint8_t head[12];
    if (stream_->read(head, 12) != 12 || !le::tagIs(head, "RIFF") || !le::tagIs(head + 8, "bwbw"))
        return fail("not a sound archive");
    bool haveHeader = false, haveStats = false, haveIndex = false, haveData = false;
    std::vector<uint8_t> chunk;
    // Chunks with other tags are stepped over, and a tail of fewer than 8 bytes ends the walk
    // without an error.
    for (uint64_t at = 12; at + 8 <= size;) {
        uint8_t h[8];
        if (!stream_->seek(at) || stream_->read(h, 8) != 8)
            return fail("cut short");
        const uint64_t bodySize = le::u32(h + 4);
        if (at + 8 + bodySize > size)
            return fail("a chunk is truncated");
        if (le::tagIs(h, "bwsd")) {
            dataStart_ = at + 8;
            haveData = true;
            // The index is checked here, where the size of the sample body is known. Subtracting
            // avoids a 64-bit sum that could wrap: in a body of 100 bytes, offset 90 with size 20
            // fails because 20 is more than 10.
            for (const auto& [k, place] : index_)
                if (place.offset > bodySize || place.size > bodySize - place.offset)
                    return fail("index points outside the samples");
        } else if (le::tagIs(h, "bwbh") || le::tagIs(h, "stat") || le::tagIs(h, "bwsx")) {
            chunk.resize(size_t(bodySize));
            if (stream_->read(chunk.data(), chunk.size()) != chunk.size())
                return fail("cut short");
            if (le::tagIs(h, "bwbh")) {
                if (bodySize < 12 || le::u32(chunk.data()) != 1)
                    return fail("unknown header");
                micCount_ = int(le::u32(chunk.data() + 4));
                rate_ = le::f32(chunk.data() + 8);
                // The range is negated as a whole so that a NaN rate, for which both comparisons
                // are false, is refused too.
                if (micCount_ < 1 || micCount_ > 256 || !(rate_ >= 1000.0f && rate_ <= float(kMaxSampleRate)))
                    return fail("header out of range");
                haveHeader = true;
            } else if (le::tagIs(h, "stat")) {
                if (!stats_.read(chunk, declaredMicCount, name))
                    return fail("statistics unreadable");
                haveStats = true;
            } else {
                // The places are checked when "bwsd" is met, so an index that came later would go
                // in unchecked.
                if (haveData)
                    return fail("index after the samples");
                if (bodySize < 4)
                    return fail("index cut short");
                const uint32_t count = le::u32(chunk.data());
                size_t p = 4;
                // The smallest record has an empty pattern and takes 23 bytes: 2 for the length
                // and 21 fixed ones (letter 1, take 2, microphone 2, offset 8, size 8). This
                // bounds the loop before it starts; the checks inside it cover longer patterns.
                if (uint64_t(count) * 23 > bodySize - 4)
                    return fail("index count beyond the chunk");
                for (uint32_t i = 0; i < count; ++i) {
                    if (chunk.size() - p < 2)
                        return fail("index cut short");
                    const uint16_t n = le::u16(chunk.data() + p);
                    if (chunk.size() - p < size_t(2) + n + 21)
                        return fail("index cut short");
                    const std::string pattern(reinterpret_cast<const char*>(chunk.data() + p + 2), n);
                    const uint8_t* r = chunk.data() + p + 2 + n;
                    // A repeated key replaces the earlier place, so the last record wins.
                    index_[key(pattern, r[0], le::i16(r + 1), le::u16(r + 3))] = Place{le::u64(r + 5), le::u64(r + 13)};
                    p += 2 + size_t(n) + 21;
                }
                haveIndex = true;
            }
        }
        // An odd body is followed by a pad byte that its size leaves out: a 5-byte body in the
        // chunk at 12 puts the next chunk at 26.
        at += 8 + bodySize + (bodySize & 1);
    }
    if (!haveHeader || !haveStats || !haveIndex || !haveData)
        return fail("a chunk is missing");
    return true;
}

// Asks the index alone, so it also answers after close, without opening the file again.
bool SoundArchive::hasSample(std::string_view pattern, int letter, int take, int mic) const
{
    return index_.count(key(pattern, letter, take, mic)) != 0;
}

bool SoundArchive::readEntry(const Place& place, std::vector<uint8_t>& out)
{
    if (!reopen())
        return false;
    out.resize(size_t(place.size));
    return stream_->seek(dataStart_ + place.offset) && stream_->read(out.data(), out.size()) == out.size();
}

Farray* SoundArchive::loadSample(std::string_view pattern, int letter, int take, int mic, SampleStorage storage,
                                 Farray** partner)
{
    if (partner != nullptr)
        *partner = nullptr;
    const auto found = index_.find(key(pattern, letter, take, mic));
    std::vector<uint8_t> bytes;
    if (found == index_.end() || !readEntry(found->second, bytes))
        return nullptr;
    const std::string name = std::string(pattern) + char(letter) + std::to_string(take);
    Farray* right = nullptr;
    Farray* left = loadSampleData(bytes, name, partner != nullptr ? &right : nullptr, kLoadSecondOnlyFromStereo,
                                  0, storage);
    // This entry gave no second channel, so the entry of the next microphone is tried. If that
    // fails too, left is still returned and the partner stays null.
    if (left != nullptr && partner != nullptr && right == nullptr) {
        const auto other = index_.find(key(pattern, letter, take, mic + 1));
        if (other != index_.end() && readEntry(other->second, bytes))
            right = loadSampleData(bytes, name, nullptr, 0, 0, storage);
    }
    if (partner != nullptr)
        *partner = right;
    return left;
}

std::vector<uint8_t> SoundArchive::build(float rate, int micCount, const SoundStatsSet& stats,
                                         const std::vector<Entry>& entries)
{
    std::vector<uint8_t> out;
    auto chunk = [&out](const char* tag, const std::vector<uint8_t>& body) {
        le::putTag(out, tag);
        le::put32(out, uint32_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        if (body.size() & 1)
            out.push_back(0);
    };
    le::putTag(out, "RIFF");
    le::put32(out, 0);
    le::putTag(out, "bwbw");
    std::vector<uint8_t> header;
    le::put32(header, 1);
    le::put32(header, uint32_t(micCount));
    le::putF32(header, rate);
    chunk("bwbh", header);
    chunk("stat", stats.write());
    std::vector<uint8_t> index, data;
    le::put32(index, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        le::put16(index, uint16_t(e.pattern.size()));
        index.insert(index.end(), e.pattern.begin(), e.pattern.end());
        index.push_back(uint8_t(e.letter));
        le::put16(index, uint16_t(int16_t(e.take)));
        le::put16(index, uint16_t(e.mic));
        // Taken before the wave is appended, so the offset is its start: waves of 10 and 20 bytes
        // get offsets 0 and 10, with no padding between them.
        le::put64(index, data.size());
        le::put64(index, e.packedWave.size());
        data.insert(data.end(), e.packedWave.begin(), e.packedWave.end());
    }
    chunk("bwsx", index);
    chunk("bwsd", data);
    // The RIFF size, written as 0 at first, counts what follows its own field, so the 8 bytes of
    // tag and size are taken off.
    le::set32(out.data() + 4, uint32_t(out.size() - 8));
    return out;
}
