/*
 * Lends delay engines of known latency to twenty effect ids, builds a rack of four rows by five
 * slots from them, and predicts and measures its delay. The engines must be registered before the
 * rack is built, since it asks for them by id. The prediction repeats the routing by hand, so a
 * change to the row layout or the paths has to be made in both places.
 */
#include "tests/effects/core/RackTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace racktest {

namespace {

template <size_t I>
void registerOne(std::vector<EngineCreator>& creators)
{
    // The latency is a template argument, so the index must be a compile-time constant and each
    // latency gets its own creator function.
    creators.push_back({kLatencyIds[I].effectId, &createCountedDelay<kLatencyIds[I].latency>});
}

template <size_t... I>
std::vector<EngineCreator> latencyCreators(std::index_sequence<I...>)
{
    std::vector<EngineCreator> creators;
    (registerOne<I>(creators), ...);
    return creators;
}

// Which of the twenty slots start switched off.
constexpr bool kBypassed[20] = {false, true,  false, false, false, false, true,  false, false, false,
                                false, false, true,  false, false, false, false, false, true,  false};
constexpr int32_t kAux1Split = 2;

}  // namespace

void registerLatencyEngines()
{
    const std::vector<EngineCreator> creators =
        latencyCreators(std::make_index_sequence<std::size(kLatencyIds)>());
    registerEngineCreators(creators);
}

std::unique_ptr<EffectRack> makeTwentySlotRack()
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    rack->setTempo(120.0f);
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t row = i / 5;
        EffectEngine* engine =
            rack->insertEngine(kLatencyIds[i].effectId, row, i % 5, kBypassed[i], nullptr);
        // gtest's ASSERT macros return without a value, so only the EXPECT form compiles in a
        // function that returns the rack.
        EXPECT_NE(engine, nullptr);
    }
    setGlobal(*rack, kGlobalAux1Send, 0.0f);
    setGlobal(*rack, kGlobalAux2Send, 0.0f);
    setGlobal(*rack, kGlobalAux1Level, 0.0f);
    setGlobal(*rack, kGlobalAux2Level, 0.0f);
    rack->setSplit(0, kAux1Split);
    rack->reset();
    return rack;
}

int32_t twentySlotRackDelay()
{
    int32_t rows[4] = {};
    int32_t beforeSplit = 0;
    for (int32_t i = 0; i < 20; ++i) {
        rows[i / 5] += kLatencyIds[i].latency;
        if (i < kAux1Split)
            beforeSplit += kLatencyIds[i].latency;
    }
    const int32_t inputPath = rows[0];
    const int32_t aux1Path = beforeSplit + rows[1];
    const int32_t aux2Path = rows[0] + rows[2];  // its send taps after the rail
    // The rows sum to 11, 41, 76 and 75 and the first two slots to 3, so the paths are 11, 3 + 41
    // = 44 and 11 + 76 = 87, and the result is 87 + 75 = 162. Switched-off slots count in full.
    return std::max({inputPath, aux1Path, aux2Path}) + rows[3];
}

StereoSignal runHost(EffectRack& rack, const StereoSignal& in, int32_t blockLength)
{
    StereoSignal out;
    out.left.resize(in.left.size());
    out.right.resize(in.left.size());
    const size_t total = in.left.size();
    // The block length must be above zero or the loop never advances; 100 samples in blocks of 64
    // make calls of 64 and 36.
    for (size_t at = 0; at < total; at += size_t(blockLength)) {
        const auto count = int32_t(std::min<size_t>(size_t(blockLength), total - at));
        const float* ins[2] = {in.left.data() + at, in.right.data() + at};
        float* outs[2] = {out.left.data() + at, out.right.data() + at};
        rack.processHost(outs, ins, count, false, nullptr, 0);
    }
    return out;
}

void settle(EffectRack& rack, int32_t blocks)
{
    StereoSignal silence;
    // One unit is 16 samples: 800 of them are 12800 samples, or 200 host calls of 64.
    silence.left.assign(size_t(blocks) * 16, 0.0f);
    silence.right = silence.left;
    runHost(rack, silence, 64);
}

}  // namespace racktest
