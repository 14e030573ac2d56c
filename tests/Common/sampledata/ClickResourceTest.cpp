#include "foundation/ConfigFile.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampledata/SampleFile.h"

#include <gtest/gtest.h>

// The click sounds are built-in packed waves that the instrument opens by
// name ("Click1", "Click2") and decodes.
TEST(ClickResources, OpenByNameAndDecodeAsPackedWaves)
{
    for (const char* name : {"Click1", "Click2"}) {
        ConfigFile file;
        ASSERT_TRUE(file.open(name)) << name;
        const auto bytes = file.readBytes(file.remainingBytes());
        file.close();
        FarrayRef click(decodePackedWave(bytes.data(), bytes.size(), 0));
        ASSERT_TRUE(click) << name;
        EXPECT_EQ(click->sampleRate, 44100.0f);
        EXPECT_NEAR(double(click->frames()), 0.03 * 44100, 2.0);
        EXPECT_GT(click->peakLevel(), 0.5f);
        float tail[16];
        click->decode(tail, click->frames() - 16, 16);
        for (float v : tail)
            EXPECT_LT(std::abs(v), 0.05f);   // faded out: no click at the end of the click
    }
}
