/*
 * Turns grid volts into coupled plate volts by filtering, evaluating a piecewise cubic and
 * filtering again. load() maps the circuit values to an index entry, reads that entry's segments,
 * derives the curve's limits, designs both filters and then sets their rest state; the order
 * matters because the later steps use what the earlier ones stored. process() works only on that
 * stored state, while the capacitance and plate resistance queries go back to the index through
 * entryIndex_ and baseIndex_.
 */
#include "effects/dsp/TableTubeStage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "effects/dsp/SignalBuffer.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace dsp {

namespace {

constexpr const char* kResourceType = "TubeStage";
constexpr const char* kCurveResource = "tube.bin";
constexpr const char* kIndexResource = "tubeindex.bin";

// The lowest grid voltage of every curve (V).
constexpr float kLowEdge = -12.0f;

// Cathode network constants: amplification factor and plate resistance (Ω)
// of the triode the network is computed for.
constexpr double kMu = 96.0;
constexpr double kPlateResistance = 34000.0;

// Six supply steps of ten load steps each. The 17 rows of kCircuits times 60 give kEntryCount, so
// an added row also needs a longer index.
constexpr int32_t kEntriesPerCircuit = 60;
constexpr int32_t kEntriesPerVoltage = 10;

struct Circuit
{
    float ra, rk;
};

// Exact comparisons: the values come from component lists.
constexpr Circuit kCircuits[] = {
    {100000, 820},  {100000, 1000}, {100000, 1500}, {100000, 2200}, {100000, 2700},
    {100000, 3300}, {100000, 4700}, {100000, 10000}, {100000, 22000}, {100000, 39000},
    {150000, 1500}, {150000, 2200},
    {220000, 1500}, {220000, 1800}, {220000, 2200}, {220000, 2700}, {220000, 3300},
};

// The row number becomes the circuit part of the entry number, so the order of kCircuits has to
// match the order of the index data.
int32_t circuitFor(float ra, float rk)
{
    if (ra == 220000.0f && rk == 1820.0f)
        rk = 1800.0f;  // 1.8k and 1.82k share a curve
    for (int32_t i = 0; i < int32_t(std::size(kCircuits)); ++i)
        if (kCircuits[i].ra == ra && kCircuits[i].rk == rk)
            return i;
    return -1;
}

// Assembles the value lowest byte first, so the result does not depend on the host's byte order
// and p needs no alignment.
int32_t i32At(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

float f32At(const uint8_t* p)
{
    const uint32_t bits = uint32_t(i32At(p));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

TableTubeStage::TableTubeStage()
{
    cathode_.sampleRate = sampleRate_;
    output_.sampleRate = sampleRate_;
}

int32_t TableTubeStage::entryFor(float ra, float rk, float supplyVolts, float rg)
{
    const int32_t circuit = circuitFor(ra, rk);
    if (circuit < 0)
        return -1;
    const float v = std::clamp(supplyVolts, 240.0f, 440.0f);
    // Rounds to the nearest 40 V step from 240 V: 330 V gives 8.25 − 5.5 = 2.75, step 2 (320 V),
    // and 440 V gives 5.5, step 5.
    const int32_t voltageStep = static_cast<int32_t>(v * 0.025f - 5.5f);
    // Rounds to the nearest 100 kΩ, with 100 kΩ as step 0: 470 kΩ gives 0.5 − 4.7 = −4.2,
    // truncated to −4 and negated to 4. Loads above 1 MΩ share step 9.
    const int32_t loadStep =
        std::clamp(-static_cast<int32_t>(0.5f - std::min(rg, 1000000.0f) * 0.00001f), 0, 9);
    return circuit * kEntriesPerCircuit + voltageStep * kEntriesPerVoltage + loadStep;
}

TableTubeStage::IndexEntry TableTubeStage::indexEntry(int32_t entry)
{
    const std::span<const uint8_t> index = findResource(kResourceType, kIndexResource);
    // The default entry has no segments, so readCurve() rejects it.
    if (entry < 0 || entry >= kEntryCount || index.size() < size_t(kEntryCount * kEntryBytes))
        return {};
    const uint8_t* p = index.data() + size_t(entry) * kEntryBytes;
    return {i32At(p), i32At(p + 4), i32At(p + 8), f32At(p + 12), f32At(p + 16), f32At(p + 20)};
}

bool TableTubeStage::readCurve(const IndexEntry& entry)
{
    if (entry.segments < 1 || entry.offset < 0 || entry.widthCode < 1) {
        logError("TableTubeStage: index entry %d has no curve\n", entryIndex_);
        return false;
    }
    const size_t bytes = size_t(entry.segments) * 16;
    std::vector<uint8_t> raw(bytes);
    if (dataFile_.empty()) {
        const std::span<const uint8_t> data = findResource(kResourceType, kCurveResource);
        if (data.size() < size_t(entry.offset) + bytes) {
            logError("TableTubeStage: the built-in curve data is missing or short\n");
            return false;
        }
        std::memcpy(raw.data(), data.data() + entry.offset, bytes);
    } else {
        FILE* f = std::fopen(dataFile_.c_str(), "rb");
        if (f == nullptr) {
            logError("TableTubeStage: cannot open '%s'\n", dataFile_.c_str());
            return false;
        }
        const bool ok = std::fseek(f, entry.offset, SEEK_SET) == 0 &&
                        std::fread(raw.data(), 1, bytes, f) == bytes;
        std::fclose(f);
        if (!ok) {
            logError("TableTubeStage: '%s' holds no curve at %d\n", dataFile_.c_str(),
                     entry.offset);
            return false;
        }
    }
    // curve_ is touched only after all bytes have arrived, so a failed read leaves the previous
    // curve in use.
    curve_.resize(size_t(entry.segments) * 4);
    for (size_t i = 0; i < curve_.size(); ++i)
        curve_[i] = f32At(raw.data() + 4 * i);
    return true;
}

void TableTubeStage::load(float ra, float rk, float supplyVolts, float rg, float cc, float ck,
                          float r2)
{
    ra_ = ra;
    rk_ = rk;
    rg_ = rg;
    cc_ = cc;
    ck_ = ck;
    r2_ = r2;
    const int32_t entry = entryFor(ra, rk, supplyVolts, rg);
    if (entry < 0) {
        // The queries test baseIndex_, so −1 makes them answer 0 although the previous curve and
        // entryIndex_ stay.
        baseIndex_ = -1;
        return;
    }
    entryIndex_ = entry;
    // Drops the load step, which leaves the first of the ten entries for this circuit and supply.
    // Circuit 2 at 330 V and 470 kΩ is entry 120 + 20 + 4 = 144, base 140.
    baseIndex_ = entry - entry % kEntriesPerVoltage;
    const IndexEntry e = indexEntry(entry);
    if (!readCurve(e))
        return;
    segmentWidth_ = float(e.widthCode) * 0.25f;
    inverseWidth_ = 1.0f / segmentWidth_;
    // Width code 2 with 48 segments spans 24 V, so the curve ends at 12 V.
    curveTop_ = float(e.widthCode) * float(e.segments) * 0.25f + kLowEdge;
    aboveTop_ = curve_[curve_.size() - 1];  // c0 of the last segment
    quiescent_ = e.quiescentVolts;
    designFilters();
    reset();
}

// Redesigns from the stored circuit values and leaves the filter histories alone. The rate goes
// into both filters first because setFromAnalog is not given one.
void TableTubeStage::setSampleRate(float rate)
{
    sampleRate_ = rate;
    cathode_.sampleRate = rate;
    output_.sampleRate = rate;
    designFilters();
}

void TableTubeStage::designFilters()
{
    if (ck_ >= 0.0f) {
        const double ra = ra_, rk = rk_, rg = rg_, ck = ck_;
        const double r2 = r2_ < 0.0f ? 0.0 : double(r2_);
        const double m = (ra + rg) * rk + kMu * rk * rg;
        const double f = (kMu * rk + rg) * ra + m + kPlateResistance * rg + kPlateResistance * ra;
        const double e = ((kMu * rk * ra + m) * ck + kPlateResistance * ra * ck) * r2 +
                         (ra + kPlateResistance) * (rk + r2) * ck * rg +
                         kPlateResistance * ra * ck * rk;
        // Both constant terms are f, so the network passes a steady grid voltage at unit gain.
        cathode_.setFromAnalog(float(f * (rk + r2) * ck), float(f), float(e), float(f));
    } else {
        cathode_.setPassThrough();
    }
    // 22 nF into 1 MΩ gives 0.022 s, a corner near 7.2 Hz.
    const float tau = cc_ * rg_;  // s
    output_.setFromAnalog(tau, 0.0f, tau, 1.0f);
}

void TableTubeStage::reset()
{
    cathode_.reset();
    // With the plate's rest voltage as the previous input, the high-pass does not see that voltage
    // as a step when processing starts.
    output_.x1 = quiescent_;
    output_.y1 = 0.0f;
}

float TableTubeStage::curveAt(float x) const
{
    if (curve_.empty())
        return 0.0f;
    if (x < kLowEdge)
        return curve_[3];
    if (x > curveTop_)
        return aboveTop_;
    const float u = x - kLowEdge;
    const int32_t last = int32_t(curve_.size() / 4) - 1;
    // At exactly curveTop_ the quotient equals the segment count, so the limit keeps the index
    // inside curve_. With 0.5 V segments, x = −11.3 gives u = 0.7, segment 1 and t = 0.2.
    const int32_t i = std::min(static_cast<int32_t>(u * inverseWidth_), last);
    const float t = u - float(i) * segmentWidth_;
    const float* c = curve_.data() + 4 * i;
    return ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
}

void TableTubeStage::process(float* samples, int32_t count)
{
    // The two filter loops take whole blocks only, while the curve loop covers every sample; a
    // count that is no multiple of kBlockSize would leave a tail shaped but unfiltered.
    for (int32_t at = 0; at + kBlockSize <= count; at += kBlockSize)
        cathode_.processInPlace(samples + at);
    for (int32_t n = 0; n < count; ++n)
        samples[n] = curveAt(samples[n]);
    for (int32_t at = 0; at + kBlockSize <= count; at += kBlockSize)
        output_.processInPlace(samples + at);
}

float TableTubeStage::capacitance() const
{
    return baseIndex_ < 0 ? 0.0f : indexEntry(entryIndex_).capacitance;
}

float TableTubeStage::plateResistance() const
{
    if (baseIndex_ < 0)
        return 0.0f;
    // Load steps 5 and 2 are the 600 kΩ and 300 kΩ entries. Their gain ratio is q = 2(300k +
    // rp)/(600k + rp), which the next line solves for rp: q = 1.0909 gives about 60 kΩ.
    const float q = indexEntry(baseIndex_ + 5).gain / indexEntry(baseIndex_ + 2).gain;
    return (1.0f - q) * 600000.0f / (q - 2.0f);
}

float TableTubeStage::loadFactor() const
{
    // Without an entry the plate resistance is 0 and the factor is 1.
    return (plateResistance() + rg_) / rg_;
}

}  // namespace dsp
