// What the provider's benchmarks share: the tests' editor bridge without its
// record of calls, the filter shapes of the database's search benchmarks and
// the percentile of a series of timings, the process's CPU time and a digest
// of rankings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>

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

// CPU milliseconds of the whole process (every thread) since it started: on
// a shared machine the wall clock also counts the other processes' turns.
inline double processCpuMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// A running 48-bit digest (FNV-1a) of ranked ids and the bits of their
// distances: two builds that rank alike give the same figure, exact in a
// benchmark counter.
struct RankingDigest
{
    uint64_t hash = 0xCBF29CE484222325ull;
    void add(const std::string& id, float distance)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &distance, sizeof bits);
        const std::string text = id + ":" + std::to_string(bits) + ";";
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    double value() const { return static_cast<double>(hash & ((uint64_t {1} << 48) - 1)); }
};
