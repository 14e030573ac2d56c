// The layer scan, classification, matrix resize and layers built from given
// samples.
#include <algorithm>
#include <utility>
#include <vector>

#include "sampledata/Farray.h"
#include "foundation/Log.h"
#include "sampledata/MicChannel.h"
#include "sampledata/MicSet.h"
#include "sampler/PadBack.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleLibrary.h"
#include "sampledata/SoundStats.h"

namespace {

bool isNamedCode(int32_t code)
{
    return code == 'H' || code == 'L' || code == 'S';
}

// The take numbers of a listed layer, ascending.
std::vector<int32_t> listedTakesAscending(const Layer& layer)
{
    std::vector<int32_t> takes;
    for (auto* node = layer.head(); node != nullptr; node = node->next)
        takes.push_back(node->value);
    std::reverse(takes.begin(), takes.end());
    return takes;
}

}  // namespace

void PadBack::setSamplePattern(const std::string& pattern)
{
    if (pattern != pattern_) {
        releaseAllSamples();
        pattern_ = pattern;
    }
    initialized_ = false;
}

void PadBack::initialize(bool keep)
{
    logDebug("Initialize %d '%s' '%s' %d\n", int(initialized_), padName.c_str(), pattern_.c_str(), int(keep));
    if (initialized_)
        return;
    resetSelection();
    LockGuard guard(lock_);
    initialized_ = true;
    if (pattern_.empty() && micSet_->fixedLayerCount() == 0) {
        layers.clear();
        nSoft = nMid = nLoud = 0;
        resizeMatrix(0, nullptr);
    } else if (keep) {
        LayerVector old;
        old.assign(layers.releaseAll());
        old.build();
        const int32_t oldRows = rowCount();
        const int32_t rows = scanLayers(true);
        logDebug("tot vels %d old vels\n", rows);
        (void)oldRows;
        const std::vector<int32_t> mapping = layers.mapRows(old);
        logDebug("Keep %p \n", mapping.empty() ? nullptr : static_cast<const void*>(mapping.data()));
        resizeMatrix(rows, mapping.empty() ? nullptr : &mapping);
    } else {
        const int32_t rows = scanLayers(true);
        logDebug("Pad %s Init vels newstyle vels %d %d %d\n", padName.c_str(), int(nSoft), int(nMid), int(nLoud));
        logDebug("tot vels %d\n", rows);
        resizeMatrix(rows, nullptr);
    }
    if (rowCount() > 0)
        buildVelocityMap();
    memoryBytes_.store(0, std::memory_order_relaxed);
}

int32_t PadBack::cappedLayerLimit(int k, int32_t own) const
{
    const int32_t set = micSet_->layerLimit(k);
    return std::min(set < 0 ? 128 : set, own < 0 ? 128 : own);
}

int32_t PadBack::scanLayers(bool)
{
    layers.clear();
    nSoft = nMid = nLoud = 0;
    namedLayers = 0;
    // A pad with a sound source takes the block of the last pad of its chain.
    const PadBack* last = this;
    for (int guard = 0; last->soundSource != nullptr && guard < 64; ++guard)
        last = last->soundSource;
    if (last->soundsBlocked)
        return layers.finalise();

    if (const int32_t fixed = micSet_->fixedLayerCount(); fixed > 0) {
        for (int32_t i = 0; i < fixed && i < 26; ++i)
            layers.layerFor('A' + i)->addTake(1);
    } else if (const int product = library_->productFor(pattern_); product > 0) {
        int32_t mic = masterMic_;
        if (mic < 0) {
            for (int32_t m = 0; m < micCount_ && mic < 0; ++m)
                if ((micFlags(m) & kCloseMic) && micUsed(m))
                    mic = m;
            if (mic < 0)
                mic = std::max(firstUsedMic(), 0);
        }
        std::vector<std::pair<int, int>> takes = library_->listTakes(product, pattern_, mic);
        // A master microphone that did not record the pad (a pad
        // configuration that names another close microphone than the
        // library's folders): its takes come from the first microphone whose
        // folder holds them, used microphones first.
        for (int pass = 0; pass < 2 && takes.empty(); ++pass)
            for (int32_t m = 0; m < micCount_ && takes.empty(); ++m)
                if (m != mic && (pass == 1 || micUsed(m)))
                    takes = library_->listTakes(product, pattern_, m);
        for (const auto& [letter, take] : takes)
            if (letter >= 'A' && letter <= 'Z' && take >= 1 && take <= 99)
                layers.layerFor(letter)->addTake(take);
    } else if (SoundStatsLayers* found = library_->findInSoundBunches(pattern_)) {
        for (const SoundStatsLayers::Layer& record : found->layers())
            for (const SoundStatsHit& hit : record.hits)
                if (!hit.skip && record.letter >= 'A' && record.letter <= 'Z')
                    layers.layerFor(record.letter)->addTake(hit.take);
    }
    int32_t count = 0;
    classify(count);
    return layers.finalise();
}

void PadBack::classify(int32_t&)
{
    std::vector<Layer*> ordered = layers.releaseAll();   // ascending: softest first
    for (auto it = ordered.begin(); it != ordered.end();) {
        if ((*it)->listedTakes() == 0) {
            delete *it;
            it = ordered.erase(it);
        } else {
            ++it;
        }
    }
    nSoft = nMid = nLoud = 0;
    namedLayers = 0;
    const size_t l = ordered.size();
    const bool named = l >= 1 && l <= 3
                       && std::all_of(ordered.begin(), ordered.end(), [](Layer* x) { return isNamedCode(x->code); });
    // Per layer its class: 0 soft, 1 middle, 2 hard.
    std::vector<int> classOf;
    if (named) {
        namedLayers = 1;
        Layer *soft = nullptr, *middle = nullptr, *hard = nullptr;
        for (Layer* x : ordered)
            (x->code == 'L' ? soft : x->code == 'S' ? middle : hard) = x;
        if (soft && noLoad[0]) {
            delete soft;
            soft = nullptr;
        }
        if (middle && (noLoad[1] || effectiveLayerLimit(kMiddle) == 0)) {
            delete middle;
            middle = nullptr;
        }
        if (hard && noLoad[2]) {
            delete hard;
            hard = nullptr;
        }
        ordered.clear();
        if (soft) {
            ordered.push_back(soft);
            classOf.push_back(kSoft);
        }
        if (middle) {
            // One middle layer per take of 'S'.
            for (int32_t take : listedTakesAscending(*middle)) {
                auto* single = new Layer('S');
                single->addTake(take);
                ordered.push_back(single);
                classOf.push_back(kMiddle);
            }
            delete middle;
        }
        if (hard) {
            ordered.push_back(hard);   // the hard layer stands last
            classOf.push_back(kHard);
        }
        nSoft = soft ? uint8_t(soft->listedTakes()) : 0;
        nMid = uint8_t(std::count(classOf.begin(), classOf.end(), kMiddle));
        nLoud = hard ? uint8_t(hard->listedTakes()) : 0;
    } else {
        const bool btx = (flags & kBtxStyle) != 0;
        int32_t mid = int32_t(l);
        bool soft = false, hard = false;
        if (mid > (btx ? 0 : 2)) {
            --mid;
            hard = true;
        }
        if (mid > (btx ? 0 : 2)) {
            --mid;
            soft = true;
        }
        classOf.assign(l, kMiddle);
        if (soft)
            classOf.front() = kSoft;
        if (hard)
            classOf.back() = kHard;
        // A no-load flag keeps only the lowest take of each layer of its class.
        for (size_t i = 0; i < l; ++i)
            if (noLoad[size_t(classOf[i])])
                ordered[i]->keepLowestTakes(1);
        nSoft = soft ? 1 : 0;
        nMid = uint8_t(mid);
        nLoud = hard ? 1 : 0;
    }
    // Layer limits per class.
    for (int k : {kHard, kMiddle, kSoft}) {
        const int32_t limit = effectiveLayerLimit(k);
        for (size_t i = 0; i < ordered.size();) {
            if (classOf[i] != k) {
                ++i;
                continue;
            }
            if (limit == 0) {
                delete ordered[i];
                ordered.erase(ordered.begin() + long(i));
                classOf.erase(classOf.begin() + long(i));
                continue;
            }
            ordered[i]->keepLowestTakes(limit);
            ++i;
        }
        if (limit == 0)
            (k == kHard ? nLoud : k == kMiddle ? nMid : nSoft) = 0;
    }
    nSoft = 0;
    nLoud = 0;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (classOf[i] == kSoft)
            nSoft = uint8_t(ordered[i]->listedTakes());
        else if (classOf[i] == kHard)
            nLoud = uint8_t(ordered[i]->listedTakes());
    }
    layers.assign(ordered);
}

void PadBack::resizeMatrix(int32_t rows, const std::vector<int32_t>* mapping)
{
    micCount_ = std::max(micCount_, micSet_->getMicCount());
    micFlags_.resize(size_t(micCount_), 0);
    micLevels_.resize(size_t(micCount_), 1.0f);
    auto* fresh = new MatrixStorage(rows, micCount_);
    MatrixStorage& old = matrix();
    std::vector<uint8_t> taken(size_t(old.rowCount), 0);
    if (mapping != nullptr) {
        for (int32_t entry : *mapping) {
            if (entry < 0)
                break;
            const int32_t from = entry >> 16, to = entry & 0xFFFF;
            if (from >= old.rowCount || to >= rows || taken[size_t(from)])
                continue;
            taken[size_t(from)] = 1;
            fresh->rows[to].takeOver(old.rows[from]);
            for (int32_t m = 0; m < std::min(old.micCount, micCount_); ++m)
                fresh->cell(to, m).takeOver(old.cell(from, m));
        }
    }
    // Whatever the old storage still holds is released with it, once the
    // audio thread can no longer read it.
    swapStorage(fresh);
}

void PadBack::releaseCells()
{
    MatrixStorage& m = matrix();
    for (int32_t r = 0; r < m.rowCount; ++r) {
        for (int32_t mic = 0; mic < m.micCount; ++mic) {
            MatrixCell& c = m.cell(r, mic);
            releaseLater(c.sample.exchange(nullptr, std::memory_order_acq_rel));
        }
        if (masterMic_ >= 0 && masterMic_ < m.micCount) {
            MatrixCell& master = m.cell(r, masterMic_);
            if (SampleEnvelope* e = master.envelopeAnalysis(); e != m.rows[r].rowStatistics()) {
                if (e)
                    e->addRef();
                releaseLater(m.rows[r].statistics.exchange(e, std::memory_order_acq_rel));
            }
        }
        m.rows[r].loaded.store(0, std::memory_order_release);
    }
}

void PadBack::releaseAllSamples()
{
    if (!initialized_)
        return;
    abortLoading();
    endLastRowMode();
    LockGuard guard(lock_);
    clearAbortRequest();
    releaseCells();
    memoryBytes_.store(0, std::memory_order_relaxed);
}

int32_t PadBack::buildLayersFromSamples(const std::vector<SampleGroup>& groups, bool reverse)
{
    soundSource = nullptr;
    flags = reverse ? flags | kReverseSound : flags & ~kReverseSound;
    nSoft = nMid = nLoud = 0;
    layers.clear();
    int32_t total = 0;
    for (const SampleGroup& group : groups)
        total += int32_t(group.size());
    if (total > 0) {
        resizeMatrix(total, nullptr);
        int32_t code = 'A';
        for (const SampleGroup& group : groups) {
            if (group.empty())
                continue;
            Layer* layer = layers.layerFor(code);
            for (int32_t t = 1; t <= int32_t(group.size()); ++t)
                layer->addTake(t);
            if (code < 'Y')
                ++code;
        }
        int32_t count = 0;
        classify(count);
        const int32_t rows = layers.finalise();
        if (rows != total)
            resizeMatrix(rows, nullptr);
        buildVelocityMap();
    } else {
        resizeMatrix(0, nullptr);
    }
    memoryBytes_.store(0, std::memory_order_relaxed);
    initialized_ = true;
    const int32_t rows = rowCount();
    if (rows == 0)
        return 0;
    int32_t r = 0;
    for (const SampleGroup& group : groups) {
        for (const SampleGroupEntry& entry : group) {
            if (r >= rows)
                break;
            for (int32_t mic = firstUsedMic(); mic >= 0 && mic < micCount_; ++mic) {
                if (!micUsed(mic))
                    continue;
                logDebug("Pad DUMMY StatFiles %s vix%d mix%d\n", padName.c_str(), r, mic);
                Farray* sample = entry.sample;
                if (sample == nullptr)
                    break;
                if (mic == masterMic_ || masterMic_ < 0) {
                    if (masterMic_ < 0)
                        masterMic_ = mic;
                    logDebug("  SetEnvelopemic %d\n", mic);
                    SampleEnvelope* envelope = SampleEnvelope::analyse(*sample, analysisWindow);
                    setRowStatistics(r, *sample, envelope);
                    matrix().cell(r, mic).setEnvelope(envelope);   // the cell keeps the analysis' reference
                }
                const float pitch = effectiveLoadPitch();
                auto place = [&](Farray* s, int32_t m) {
                    if (pitch != 1.0f) {
                        if (Farray* pitched = s->resample(double(pitch))) {
                            setCellSample(r, m, pitched, pitch);
                            return;
                        }
                    }
                    s->addRef();
                    setCellSample(r, m, s, 1.0f);
                };
                place(sample, mic);
                if ((micFlags(mic) & kStereoFirst) && mic + 1 < micCount_) {
                    place(entry.partner != nullptr ? entry.partner : sample, mic + 1);
                    ++mic;
                }
            }
            matrix().rows[r].loaded.store(1, std::memory_order_release);
            ++r;
        }
    }
    computeSoftSlope();
    recomputeMemory();
    return rows;
}
