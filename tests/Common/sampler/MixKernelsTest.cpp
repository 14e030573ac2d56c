// The renderer's scaled sum: every instruction set gives the plain loop's bits.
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
