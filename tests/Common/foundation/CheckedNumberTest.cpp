// Numbers from outside kept within their reader's range: NaN and texts that
// hold no number give the default, anything beyond a bound that bound, and
// each change is one error log line naming where, the key and the value as
// written.
#include "foundation/CheckedNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/ConfigFile.h"
#include "foundation/ConfigFileReader.h"
#include "foundation/ReaderContext.h"
#include "tests/Common/foundation/LogCapture.h"

TEST(CheckedNumber, AFloatTextIsKeptWithinItsRangeAndEveryChangeIsLogged)
{
    const struct
    {
        const char* text;
        float kept;
        bool logged;
    } cases[] = {
        {"0.25", 0.25f, false}, {"1", 1.0f, false},    {"0", 0.0f, false},      {"1e-45", 1e-45f, false},
        {"", 0.0f, false},      {"1e39", 1.0f, true},  {"-1e39", 0.0f, true},   {"3e7", 1.0f, true},
        {"-0.5", 0.0f, true},   {"nan", 0.5f, true},   {"inf", 0.5f, true},     {"word", 0.5f, true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        const float kept = readFloatWithin(c.text, 0.0f, 1.0f, 0.5f, NumberOrigin{"Save Chunk", 12, "pan"});
        EXPECT_EQ(kept, c.kept) << '"' << c.text << '"';
        const std::string errors = log.errors();
        if (c.logged)
            EXPECT_EQ(errors, "Save Chunk line 12: pan " + std::string(c.text) + " is out of range (0 to 1); " +
                                  (c.kept == 0.5f ? "0.5" : c.kept == 1.0f ? "1" : "0") + " used\n");
        else
            EXPECT_EQ(errors, "") << '"' << c.text << '"';
    }
}

TEST(CheckedNumber, IntegersSaturateToTheNearestBound)
{
    LogCapture log;
    const NumberOrigin origin{"Preset", 0, "maxpoly"};
    EXPECT_EQ(readIntWithin("99999999999", 0, 1024, origin), 1024);
    EXPECT_EQ(readIntWithin("-99999999999", 0, 1024, origin), 0);
    EXPECT_EQ(readIntWithin("12", 0, 1024, origin), 12);
    EXPECT_EQ(log.errors(), "Preset: maxpoly 99999999999 is out of range (0 to 1024); 1024 used\n"
                            "Preset: maxpoly -99999999999 is out of range (0 to 1024); 0 used\n");
}

// Through a text: the keyword names the key, the text and line the place.
TEST(CheckedNumber, AReaderNamesItsTextLineAndKeyword)
{
    struct VolumeReader : ConfigFileReader
    {
        int readEntry(ReaderContext& ctx) override
        {
            volume = ctx.nextFloatWithin(0.0f, 4.0f, 1.0f);
            return 1;
        }
        float volume = -1.0f;
    } reader;
    LogCapture log;
    ConfigFile file("# a mixer channel\nvolume nan\n", "Chunk, mixer section");
    reader.readText(file);
    EXPECT_EQ(reader.volume, 1.0f);
    EXPECT_EQ(log.errors(), "Chunk, mixer section line 2: volume nan is out of range (0 to 4); 1 used\n");
}
