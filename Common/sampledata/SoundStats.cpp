// The soundstats file, little-endian:
//   "BWST", u32 version 1, u32 microphone count M, u32 pattern count;
//   per pattern: u16 name bytes, name, u16 layer count;
//     per layer: u8 letter, u16 hit count;
//       per hit: i16 take, u8 skip, f32 peak, i32 loop start, i32 loop end, M × 7 u32.
// Layers and hits are stored in list order and read back in that order.
#include "sampledata/SoundStats.h"

#include <algorithm>
#include <bit>

#include "sampledata/ByteOrder.h"
#include "foundation/Log.h"
#include "sampledata/SampleView.h"
#include "sampledata/WaveFormat.h"

SoundStatsHit::SoundStatsHit(int micCount, int16_t takeNumber) : take(takeNumber), mics(size_t(std::max(0, micCount)))
{
    for (auto& entry : mics) {
        entry.fill(0);
        entry[6] = 0xFFFF;
    }
}

// An m outside mics changes nothing, not even the peak and loop, which belong to the hit as a
// whole.
void SoundStatsHit::storeSample(int m, const SampleView& sample, int s)
{
    if (m < 0 || size_t(m) >= mics.size())
        return;
    MicEntry& entry = mics[size_t(m)];
    entry[0] = sample.frames();
    // The bits of the float are kept in an integer word, so write and read carry them unchanged
    // and energy turns them back.
    entry[3] = std::bit_cast<uint32_t>(sample.energy());
    // Slot 0 goes to word 1 and slot 1 to word 2; any other slot leaves both alone. A size beyond
    // 32 bits is held at the maximum instead of wrapping to a small number.
    if (s >= 0 && s <= 1)
        entry[1 + size_t(s)] = uint32_t(std::min<size_t>(sample.memorySize(), 0xFFFFFFFFu));
    // One peak serves all microphones: samples at 0.4, 0.7 and 0.5 leave 0.7. The loop below is
    // shared as well, but there the last sample with a trimmed range wins.
    peak = std::max(peak, sample.peakLevel());
    if (sample.hasTrimmedRange()) {
        loopStart = sample.loopStart;
        loopEnd = sample.loopEnd;
    }
}

float SoundStatsHit::energy(int m) const
{
    return m >= 0 && size_t(m) < mics.size() ? std::bit_cast<float>(mics[size_t(m)][3]) : 0.0f;
}

SoundStatsHit* SoundStatsLayers::Layer::addHit(int micCount, int take)
{
    // A std::list never moves its elements, so hit pointers handed out earlier stay valid when
    // more hits are put in front.
    hits.emplace_front(micCount, int16_t(take));
    return &hits.front();
}

SoundStatsLayers::Layer* SoundStatsLayers::addLayer(int code)
{
    layers_.push_front(Layer{code, {}});
    return &layers_.front();
}

// A letter can be in the list twice, since read accepts that; the record nearest the front is
// used, and so also by add and findHit.
SoundStatsLayers::Layer* SoundStatsLayers::findLayer(int letter)
{
    for (Layer& layer : layers_)
        if (layer.letter == letter)
            return &layer;
    return nullptr;
}

SoundStatsSet::~SoundStatsSet() { clear(); }

void SoundStatsSet::clear()
{
    // The table holds plain pointers and this set owns what they point to, so the layers are
    // deleted before the table is emptied. Layer and hit pointers handed out earlier dangle after
    // this.
    table_.forEach([](std::string_view, SoundStatsLayers*& layers) {
        delete layers;
        layers = nullptr;
    });
    table_.clear();
}

SoundStatsLayers* SoundStatsSet::find(std::string_view pattern)
{
    SoundStatsLayers** found = table_.find(pattern);
    return found != nullptr ? *found : nullptr;
}

const SoundStatsLayers* SoundStatsSet::find(std::string_view pattern) const
{
    SoundStatsLayers* const* found = table_.find(pattern);
    return found != nullptr ? *found : nullptr;
}

SoundStatsHit* SoundStatsSet::add(std::string_view pattern, int take16, int letter)
{
    logDebug("Add soundstats %.*s\n", int(pattern.size()), pattern.data());
    SoundStatsLayers* layers = find(pattern);
    if (layers == nullptr) {
        layers = new SoundStatsLayers();
        table_.insert(pattern, layers);
    }
    SoundStatsLayers::Layer* layer = layers->findLayer(letter);
    if (layer == nullptr)
        layer = layers->addLayer(letter);
    // A second add of the same take puts a new record in front, and findHit returns that one from
    // then on. Takes wrap to 16 bits: 40000 is kept as -25536, and findHit narrows its argument
    // the same way.
    return layer->addHit(micCount_, int16_t(take16));
}

SoundStatsHit* SoundStatsSet::findHit(std::string_view pattern, int take, int letter)
{
    SoundStatsLayers* layers = find(pattern);
    SoundStatsLayers::Layer* layer = layers != nullptr ? layers->findLayer(letter) : nullptr;
    if (layer == nullptr)
        return nullptr;
    for (SoundStatsHit& hit : layer->hits)
        if (hit.take == int16_t(take))
            return &hit;
    return nullptr;
}

std::vector<std::string> SoundStatsSet::patterns() const
{
    std::vector<std::string> names;
    // The callback only copies keys, so casting the const away changes nothing in the set. The
    // sort makes the order, and with it the bytes from write, independent of the hash table.
    const_cast<SHash<SoundStatsLayers*>&>(table_).forEach(
        [&names](std::string_view key, SoundStatsLayers*&) { names.emplace_back(key); });
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> SoundStatsSet::write() const
{
    std::vector<uint8_t> out;
    le::putTag(out, "BWST");
    le::put32(out, 1);
    le::put32(out, uint32_t(micCount_));
    const auto names = patterns();
    le::put32(out, uint32_t(names.size()));
    for (const std::string& name : names) {
        const SoundStatsLayers* layers = find(name);
        le::put16(out, uint16_t(std::min<size_t>(name.size(), 0xFFFF)));
        out.insert(out.end(), name.begin(), name.begin() + long(std::min<size_t>(name.size(), 0xFFFF)));
        le::put16(out, uint16_t(layers->layers().size()));
        for (const auto& layer : layers->layers()) {
            out.push_back(uint8_t(layer.letter));
            le::put16(out, uint16_t(layer.hits.size()));
            for (const SoundStatsHit& hit : layer.hits) {
                le::put16(out, uint16_t(hit.take));
                out.push_back(hit.skip);
                le::putF32(out, hit.peak);
                le::put32(out, uint32_t(hit.loopStart));
                le::put32(out, uint32_t(hit.loopEnd));
                // Needs at least micCount_ entries in each hit. add and read create hits with that
                // count, and read empties the set before it changes the count.
                for (int m = 0; m < micCount_; ++m)
                    for (uint32_t word : hit.mics[size_t(m)])
                        le::put32(out, word);
            }
        }
    }
    return out;
}

bool SoundStatsSet::read(std::span<const uint8_t> bytes, int declaredMicCount, const std::string& name)
{
    clear();
    micCount_ = declaredMicCount;
    size_t at = 0;
    // Each advance of at is checked first, so it never passes the end and the subtraction cannot
    // wrap.
    auto have = [&](size_t n) { return bytes.size() - at >= n; };
    auto fail = [&](const char* why) {
        logError("Cannot read sound statistics '%s': %s\n", name.c_str(), why);
        clear();
        return false;
    };
    if (!have(16) || !le::tagIs(bytes.data(), "BWST"))
        return fail("not a statistics file");
    if (le::u32(bytes.data() + 4) != 1)
        return fail("unknown version");
    const uint32_t fileMics = le::u32(bytes.data() + 8);
    const uint32_t patternCount = le::u32(bytes.data() + 12);
    at = 16;
    // A hit takes 2 + 1 + 4 + 4 + 4 = 15 bytes plus 7 words of 4 bytes per microphone, so 99 bytes
    // for 3 microphones. The count in the file sets this stride, not the declared one.
    const uint64_t hitBytes = 15 + uint64_t(fileMics) * 28;
    // Every count is checked against the bytes still there before it is used.
    if (uint64_t(patternCount) * 4 > bytes.size() - at)
        return fail("pattern count beyond the file");
    for (uint32_t p = 0; p < patternCount; ++p) {
        if (!have(2))
            return fail("cut short");
        const uint16_t nameBytes = le::u16(bytes.data() + at);
        at += 2;
        if (!have(size_t(nameBytes) + 2))
            return fail("cut short");
        const std::string pattern(reinterpret_cast<const char*>(bytes.data() + at), nameBytes);
        at += nameBytes;
        // Patterns are file names, kept as terminated texts: a zero byte
        // would cut the name short and two patterns could become one.
        if (pattern.find('\0') != std::string::npos)
            return fail("a pattern holds a zero byte");
        const uint16_t layerCount = le::u16(bytes.data() + at);
        at += 2;
        if (uint64_t(layerCount) * 3 > bytes.size() - at)
            return fail("layer count beyond the file");
        if (find(pattern) != nullptr)
            return fail("pattern listed twice");
        auto* layers = new SoundStatsLayers();
        // Inserted while still empty, so that the table owns it and fail can free it through clear
        // when a later check does not hold.
        table_.insert(pattern, layers);
        for (uint16_t l = 0; l < layerCount; ++l) {
            if (!have(3))
                return fail("cut short");
            const uint8_t letter = bytes[at];
            const uint16_t hitCount = le::u16(bytes.data() + at + 1);
            at += 3;
            // Covers all hits of the layer at once, so the loop below reads them without further
            // checks.
            if (uint64_t(hitCount) * hitBytes > bytes.size() - at)
                return fail("hit count beyond the file");
            // Appended, unlike in addLayer and addHit, which add in front: the file is in list
            // order, so the order in memory comes back unchanged.
            layers->layers().push_back(SoundStatsLayers::Layer{letter, {}});
            auto& hits = layers->layers().back().hits;
            for (uint16_t h = 0; h < hitCount; ++h) {
                const uint8_t* r = bytes.data() + at;
                hits.emplace_back(micCount_, le::i16(r));
                SoundStatsHit& hit = hits.back();
                hit.skip = r[2];
                // A level: no number, or one below 0 or too loud, is none (0).
                const float peak = le::f32(r + 3);
                hit.peak = peak >= 0.0f && peak <= kMaxSampleLevel ? peak : 0.0f;
                hit.loopStart = le::i32(r + 7);
                hit.loopEnd = le::i32(r + 11);
                // Reads the smaller of the two counts. With 2 in the file and 4 declared, entries
                // 2 and 3 keep their defaults; with 4 in the file and 2 declared, the full stride
                // below skips the extra words.
                for (uint32_t m = 0; m < fileMics && m < uint32_t(std::max(0, micCount_)); ++m)
                    for (size_t w = 0; w < 7; ++w)
                        hit.mics[m][w] = le::u32(r + 15 + m * 28 + w * 4);
                at += size_t(hitBytes);
            }
        }
    }
    if (at != bytes.size())
        return fail("bytes after the last pattern");
    return true;
}
