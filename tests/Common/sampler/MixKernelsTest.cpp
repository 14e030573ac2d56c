// The renderer's scaled sum: every instruction set gives the plain loop's bits, and
// the sum over 16-bit integers gives the bits of the sum over their floats.
#include <cstdint>
#include <random>
#include <vector>
#include <gtest/gtest.h>

#include "sampler/MixKernels.h"

TEST(MixKernels, EveryInstructionSetAddsAsThePlainLoop)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> in(64), start(80);
    for (float& v : in)
        v = value(rng);
    for (float& v : start)
        v = value(rng);
    const mixkernels::InstructionSet before = mixkernels::instructionSet();
    for (auto set : {mixkernels::InstructionSet::Sse2, mixkernels::InstructionSet::Avx2}) {
        if (!mixkernels::useInstructionSet(set))
            continue;   // the processor lacks it
        for (int offset = 0; offset < 4; ++offset)
            for (int frames = 0; frames <= 37; ++frames) {
                const float gain = 0.3f + 0.01f * float(frames);
                std::vector<float> expected = start, got = start;
                for (int k = 0; k < frames; ++k)
                    expected[size_t(offset + k)] += gain * in[size_t(offset + k)];
                mixkernels::addScaled(got.data() + offset, in.data() + offset, frames, gain);
                ASSERT_EQ(got, expected) << "set " << int(set) << ", offset " << offset << ", frames " << frames;
            }
    }
    mixkernels::useInstructionSet(before);
}

// Over 16-bit integers, gain / 32768: the bits of the float sum over the
// floats those integers decode to (x / 32768), full scale and zero included.
TEST(MixKernels, SixteenBitIntegersAddAsTheFloatsTheyDecodeTo)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    std::vector<int16_t> ints(64);
    for (int16_t& v : ints)
        v = int16_t(value(rng));
    ints[1] = -32768;
    ints[2] = 32767;
    ints[3] = 0;
    std::vector<float> floats(ints.size()), start(80);
    for (size_t k = 0; k < ints.size(); ++k)
        floats[k] = float(ints[k]) / 32768.0f;
    for (float& v : start)
        v = level(rng);
    const mixkernels::InstructionSet before = mixkernels::instructionSet();
    for (auto set : {mixkernels::InstructionSet::Sse2, mixkernels::InstructionSet::Avx2}) {
        if (!mixkernels::useInstructionSet(set))
            continue;
        for (int offset = 0; offset < 4; ++offset)
            for (int frames = 0; frames <= 37; ++frames) {
                const float gain = 0.37f + 0.013f * float(frames);
                std::vector<float> expected = start, got = start;
                mixkernels::addScaled(expected.data() + offset, floats.data() + offset, frames, gain);
                mixkernels::addScaled16(got.data() + offset, ints.data() + offset, frames, gain / 32768.0f);
                ASSERT_EQ(got, expected) << "set " << int(set) << ", offset " << offset << ", frames " << frames;
            }
    }
    mixkernels::useInstructionSet(before);
}
