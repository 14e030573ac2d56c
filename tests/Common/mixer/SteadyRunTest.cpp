// A run of steady parts mixed in one pass gives the bits of adding the parts
// one after the other, in their order (onto the buffer, or onto 0), whatever the mix of floats and 16-bit
// integers, the run's length and the chunk's frames (register blocks, eights
// and the single frames after them).
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>
#include <gtest/gtest.h>

#include "foundation/CpuFeatures.h"
#include "mixer/SteadyRun.h"

// The expected sums come from a plain loop in the test itself, and each version must match them
// exactly, with no tolerance. Floating-point addition depends on its order, so a version that
// summed the parts among themselves before touching the buffer could fail here.
TEST(SteadyRun, EveryVersionAddsThePartsOneAfterTheOther)
{
    constexpr int kFrames = 200;
    // A fixed seed gives the same values at each run, so a reported failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::uniform_int_distribution<int> sixteen(-32768, 32767);
    // Float and 16-bit data exist for each part index, so any part can be either kind without new
    // random values.
    std::vector<std::vector<float>> floats(steadyrun::kMaxParts, std::vector<float>(kFrames));
    std::vector<std::vector<int16_t>> ints(steadyrun::kMaxParts, std::vector<int16_t>(kFrames));
    for (auto& part : floats)
        for (float& v : part)
            v = value(rng);
    for (auto& part : ints)
        for (int16_t& v : part)
            v = int16_t(sixteen(rng));
    // The two ends of the 16-bit range are forced in, since random draws may miss them. They sit
    // in part 0, which is 16-bit only when kinds is 1.
    ints[0][0] = -32768;
    ints[0][1] = 32767;
    // The longest case ends at 3 + 200 = 203 of 208 floats, so there is always room behind the run
    // where a stray write would show.
    std::vector<float> start(kFrames + 8);
    for (float& v : start)
        v = value(rng);

    using Run = void (*)(float*, const steadyrun::Source*, int, int32_t);
    std::vector<Run> versions{&steadyrun::addRunSse2, &steadyrun::addRun};
    // The same sums from 0, whatever the buffer held.
    std::vector<Run> fresh{&steadyrun::setRunSse2, &steadyrun::setRun};
    // The AVX2 versions join only where the processor has those instructions; calling them
    // elsewhere would end the program with an illegal instruction.
    if (cpuHasAvx2()) {
        versions.push_back(&steadyrun::addRunAvx2);
        fresh.push_back(&steadyrun::setRunAvx2);
    }
    // Which parts are 16-bit: none, all, every other one.
    for (int kinds = 0; kinds < 3; ++kinds)
        for (int count = 1; count <= steadyrun::kMaxParts; ++count)
            for (int frames : {0, 1, 7, 8, 15, 16, 17, 63, 64, 65, 72, 127, 128, 135, 200})
                for (int offset : {0, 3}) {
                    std::vector<steadyrun::Source> sources(static_cast<size_t>(count));
                    // Both expected buffers begin as full copies of start, so the floats outside
                    // the run must come back unchanged. Offset 3 moves the run 12 bytes along, so
                    // the versions also meet an address of another alignment.
                    std::vector<float> expected = start;
                    std::vector<float> fromZero = start;
                    // Only the run itself is cleared: the set versions ignore what it held but
                    // must leave the floats around it alone.
                    std::fill_n(fromZero.begin() + offset, frames, 0.0f);
                    for (int j = 0; j < count; ++j) {
                        // With kinds 2 the odd parts are 16-bit: part 0 floats, part 1 integers,
                        // part 2 floats.
                        const bool sixteenBit = kinds == 1 || (kinds == 2 && j % 2 == 1);
                        steadyrun::Source& s = sources[size_t(j)];
                        // The gain of a 16-bit part also carries the scaling to -1..1. In part 0
                        // the sample -32768 times 0.2 / 32768 gives -0.2. Each part has its own
                        // gain, so mixed-up gains change the sum.
                        s.gain = (0.2f + 0.1f * float(j)) * (sixteenBit ? 1.0f / 32768.0f : 1.0f);
                        if (sixteenBit)
                            s.ints = ints[size_t(j)].data();
                        else
                            s.floats = floats[size_t(j)].data();
                        for (int k = 0; k < frames; ++k) {
                            const float add = sixteenBit ? s.gain * float(s.ints[k]) : s.gain * s.floats[k];
                            expected[size_t(offset + k)] += add;
                            fromZero[size_t(offset + k)] += add;
                        }
                    }
                    for (size_t v = 0; v < versions.size(); ++v) {
                        // Each version gets its own copy of start, because the call writes into
                        // the buffer.
                        std::vector<float> got = start;
                        versions[v](got.data() + offset, sources.data(), count, frames);
                        // The whole buffer is compared, not just the run. With 0 frames this
                        // demands that nothing was written at all.
                        ASSERT_EQ(got, expected) << "version " << v << ", kinds " << kinds << ", parts " << count
                                                 << ", frames " << frames << ", offset " << offset;
                    }
                    for (size_t v = 0; v < fresh.size(); ++v) {
                        std::vector<float> got = start;
                        fresh[v](got.data() + offset, sources.data(), count, frames);
                        ASSERT_EQ(got, fromZero) << "fresh version " << v << ", kinds " << kinds << ", parts "
                                                 << count << ", frames " << frames << ", offset " << offset;
                    }
                }
}

// Frames added as they are: the sums of a run of one part of gain 1.
TEST(SteadyRun, EveryVersionAddsFramesAsARunOfOnePartAtUnity)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    // The longest case reaches 3 + 512 = 515 of 520 floats, which leaves 5 behind it to catch
    // writes past the end.
    std::vector<float> in(520), start(520);
    for (float& v : in)
        v = value(rng);
    for (float& v : start)
        v = value(rng);
    using Frames = void (*)(float*, const float*, int32_t);
    std::vector<Frames> versions{&steadyrun::addFramesSse2, &steadyrun::addFrames};
    if (cpuHasAvx2())
        versions.push_back(&steadyrun::addFramesAvx2);
    for (int frames : {0, 1, 7, 8, 15, 16, 17, 32, 40, 63, 64, 65, 96, 100, 135, 511, 512})
        for (int offset : {0, 3}) {
            steadyrun::Source unity;
            // Source and destination are shifted together, so offset 3 changes the alignment of
            // both.
            unity.floats = in.data() + offset;
            unity.gain = 1.0f;
            std::vector<float> expected = start;
            // The expected values come from the run code instead of a loop here: the test ties the
            // two ways of adding to each other, and a change in the rounding of just one of them
            // fails it.
            steadyrun::addRunFrames(expected.data() + offset, &unity, 1, 0, frames);
            for (size_t v = 0; v < versions.size(); ++v) {
                std::vector<float> got = start;
                versions[v](got.data() + offset, in.data() + offset, frames);
                ASSERT_EQ(got, expected) << "version " << v << ", frames " << frames << ", offset " << offset;
            }
        }
}
