// A triode gain stage from its circuit values: a first-order cathode
// network, a transfer curve (grid volts to plate volts) from a table of
// cubic segments, and a first-order output coupling high-pass.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "effects/dsp/OnePoleFilter.h"

namespace dsp {

// The curves come from the data "tube.bin" (built in as the resource
// TubeStage/tube.bin; a file can stand in for it), selected through the
// built-in index TubeStage/tubeindex.bin by plate resistor, cathode resistor,
// supply voltage and load; tools/tubecurves/make_tube_curves.py generates
// both. load() reads and allocates: a control-thread call; process() does
// neither.
class TableTubeStage
{
public:
    static constexpr int32_t kEntryCount = 1020;
    static constexpr int32_t kEntryBytes = 24;

    // One entry of the index.
    struct IndexEntry
    {
        int32_t offset = 0;         // bytes into the curve data
        int32_t segments = 0;       // n
        int32_t widthCode = 0;      // segment width = code · 0.25 V
        float gain = 0.0f;          // stage gain at the operating point
        float capacitance = 0.0f;   // F
        float quiescentVolts = 0.0f;  // plate voltage at rest
    };

    TableTubeStage();

    // Stores the circuit (Ω, V, F; Ck and R2 below 0 mean "none"). A plate
    // and cathode resistor pair that the table does not list leaves the
    // stage without a new curve and the base index −1. Otherwise picks the
    // entry, reads its curve (when the data cannot be read, nothing more
    // happens: logged), designs both filters and resets them.
    void load(float ra, float rk, float supplyVolts, float rg, float cc, float ck, float r2);
    void setSampleRate(float rate);
    // Cathode history 0; the output filter rests at the quiescent voltage.
    void reset();
    // In place, count a multiple of 16: cathode network, curve, output filter.
    void process(float* samples, int32_t count);

    // The entry's input capacitance (F); 0 without an entry.
    float capacitance() const;
    // The plate resistance (Ω) for which a gain µ·R/(R + rp) gives the
    // entry's gains at 600 kΩ and 300 kΩ of load; 0 without an entry.
    float plateResistance() const;
    // (plate resistance + Rg)/Rg.
    float loadFactor() const;

    // The curve at grid voltage x (V): the first segment's start below −12 V,
    // the value above the top past it.
    float curveAt(float x) const;

    // The curve data: the built-in resource unless a file path is set (empty:
    // built in again).
    void setDataFile(const std::string& path) { dataFile_ = path; }

    // The index entry number: circuit·60 + voltage step·10 + load step, or
    // −1 for a plate and cathode resistor pair the table does not list.
    static int32_t entryFor(float ra, float rk, float supplyVolts, float rg);
    // The built-in index entry (an empty entry for an index outside it).
    static IndexEntry indexEntry(int32_t entry);

    int32_t baseIndex() const { return baseIndex_; }
    int32_t entryIndex() const { return entryIndex_; }
    int32_t segmentCount() const { return int32_t(curve_.size() / 4); }
    float curveTop() const { return curveTop_; }
    const OnePoleFilter& cathodeNetwork() const { return cathode_; }
    const OnePoleFilter& outputFilter() const { return output_; }

private:
    void designFilters();
    bool readCurve(const IndexEntry& entry);

    float sampleRate_ = 44100.0f;
    OnePoleFilter cathode_;
    OnePoleFilter output_;
    float ra_ = 100000.0f;
    float rk_ = 1000.0f;
    float rg_ = 1000000.0f;
    float cc_ = 2.2e-8f;
    float ck_ = -1.0f;
    float r2_ = -1.0f;
    int32_t baseIndex_ = -1;
    int32_t entryIndex_ = 0;
    float curveTop_ = 0.0f;        // V
    float aboveTop_ = 0.0f;        // V
    float segmentWidth_ = 0.25f;   // V
    float inverseWidth_ = 4.0f;
    float quiescent_ = 0.0f;       // V
    std::vector<float> curve_;     // 4 floats per segment: c3, c2, c1, c0
    std::string dataFile_;
};

}  // namespace dsp
