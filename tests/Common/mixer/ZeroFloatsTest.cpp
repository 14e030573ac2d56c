// Clearing the chosen buffers of a set, or one buffer: exactly their first frames become 0,
// whatever the length (whole 32s, the overlapping last 32, eights and single
// frames below 32), the pair swap and buffers that are missing or beyond the
// count; every other float keeps its value.
#include <cstdint>
#include <vector>
#include <gtest/gtest.h>

#include "foundation/CpuFeatures.h"
#include "mixer/ZeroFloats.h"

TEST(ZeroFloats, EveryVersionClearsExactlyTheChosenBuffersFrames)
{
    constexpr int kBuffers = 32;
    constexpr int kRoom = 300;
    using Zero = void (*)(float* const*, uint32_t, int, int, int32_t);
    std::vector<Zero> versions{&zerofloats::zeroBuffersPlain, &zerofloats::zeroBuffers};
    if (cpuHasAvx2())
        versions.push_back(&zerofloats::zeroBuffersAvx2);
    const uint32_t masks[] = {0u, 1u, 0xfffffffcu, 0xffffffffu, 0x80000001u, 0x0000a5a4u};
    for (const int frames : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 128, 200, 256})
        for (const uint32_t which : masks)
            for (const int flip : {0, 1})
                for (const int count : {kBuffers, 5})
                    for (size_t v = 0; v < versions.size(); ++v) {
                        // Each buffer starts 1 float into its row, so writes
                        // before or after it show.
                        std::vector<std::vector<float>> rows(kBuffers, std::vector<float>(kRoom + 2));
                        std::vector<float*> buffers(kBuffers);
                        for (int b = 0; b < kBuffers; ++b) {
                            for (int i = 0; i < kRoom + 2; ++i)
                                rows[size_t(b)][size_t(i)] = float(b * 1000 + i + 1);
                            buffers[size_t(b)] = b == 9 ? nullptr : rows[size_t(b)].data() + 1;
                        }
                        versions[v](buffers.data(), which, flip, count, frames);
                        for (int b = 0; b < kBuffers; ++b) {
                            const int j = b ^ flip;
                            const bool chosen = (which >> j & 1u) != 0 && b < count && b != 9;
                            for (int i = 0; i < kRoom + 2; ++i) {
                                const bool cleared = chosen && i >= 1 && i <= frames;
                                ASSERT_EQ(rows[size_t(b)][size_t(i)], cleared ? 0.0f : float(b * 1000 + i + 1))
                                    << "version " << v << ", frames " << frames << ", mask " << which << ", flip "
                                    << flip << ", count " << count << ", buffer " << b << ", float " << i;
                            }
                        }
                    }
}

TEST(ZeroFloats, EveryVersionOfTheOneBufferClearClearsExactlyItsFrames)
{
    constexpr int kRoom = 600;
    using Zero = void (*)(float*, int32_t);
    std::vector<Zero> versions{&zerofloats::zeroFloatsPlain, &zerofloats::zeroFloats};
    if (cpuHasAvx2())
        versions.push_back(&zerofloats::zeroFloatsAvx2);
    for (const int frames : {-1, 0, 1, 7, 8, 31, 32, 33, 64, 65, 128, 200, 256, 511, 512, 513})
        for (size_t v = 0; v < versions.size(); ++v) {
            // The buffer starts 1 float into its row, so writes before or
            // after it show.
            std::vector<float> row(kRoom + 2);
            for (int i = 0; i < kRoom + 2; ++i)
                row[size_t(i)] = float(i + 1);
            versions[v](row.data() + 1, frames);
            for (int i = 0; i < kRoom + 2; ++i)
                ASSERT_EQ(row[size_t(i)], i >= 1 && i <= frames ? 0.0f : float(i + 1))
                    << "version " << v << ", frames " << frames << ", float " << i;
        }
}
