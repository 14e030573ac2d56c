// What the provider's benchmarks share: the tests' editor bridge without its
// record of calls, the filter shapes of the database's search benchmarks and
// the percentile of a series of timings.
#pragma once

#include <algorithm>
#include <vector>

#include "database/GrooveQuery.h"
#include "tests/Common/provider/ProviderFakes.h"

// The tests' fake editor bridge, which answers every call without keeping a
// record of it: benchmarks make millions, and the record would be counted
// as the provider's memory.
struct BenchBridge : providertest::FakeBridge
{
    BenchBridge() { recording.store(false); }
};

// Empty, a tag, tags in and out, a library, libraries with a time signature;
// each with the editor's tempo and time signature for the ranking.
inline std::vector<GrooveQuery> filterShapes()
{
    std::vector<GrooveQuery> shapes(5);
    shapes[1].tagIds = {"1"};
    shapes[2].tagIds = {"2"};
    shapes[2].excludedTagIds = {"5", "13"};
    shapes[3].libraryIds = {"3"};
    shapes[4].libraryIds = {"1", "2", "7"};
    shapes[4].timeSigIds = {"3"};
    for (GrooveQuery& shape : shapes)
    {
        shape.tempo = "117";
        shape.timeSigId = "3";
    }
    return shapes;
}

inline double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}
