#include "Log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "TestSupport.h"

namespace {

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setConsoleMode(false);
        setLogFolder(dir.path());
        resetErrorLogRunForTesting();
    }
    void TearDown() override { setLogFolder(""); }

    testsupport::TempDir dir;
};

}  // namespace

TEST_F(LogTest, ErrorLogStartsEachRunWithOneTimestampLine)
{
    setLogVersionText("Version 2.2.1 (Build 27019) [64-bit]");
    logError("Error in configfile '%s' line %d :%s\n", "Save Chunk", 3, " no such Pad 'x'\n");
    logError("second %d\n", 2);

    const std::string text = testsupport::readFile(dir.file("errlog.doc"));
    const std::regex expected(
        "TIMESTAMP \\d{8} \\d\\d:\\d\\d:\\d\\d Version 2\\.2\\.1 \\(Build 27019\\) \\[64-bit\\]\n"
        "Error in configfile 'Save Chunk' line 3 : no such Pad 'x'\n\n"
        "second 2\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(LogTest, DebugLogIsCountedAndFreshOnFirstOpen)
{
    testsupport::writeFile(dir.file("logfile.doc"), "old run\n");
    logDebug("dropped while closed\n");
    EXPECT_EQ(openDebugLog(), 1);
    EXPECT_EQ(openDebugLog(), 2);
    logDebug("a %d", 1);
    logDebug(" b\n");
    closeDebugLog();
    EXPECT_TRUE(debugLogOpen());
    closeDebugLog();
    closeDebugLog();   // one close too many must not matter
    EXPECT_FALSE(debugLogOpen());
    EXPECT_EQ(openDebugLog(), 1);
    closeDebugLog();
    EXPECT_EQ(testsupport::readFile(dir.file("logfile.doc")), "");
}

TEST_F(LogTest, DebugTextIsWrittenAsGiven)
{
    openDebugLog();
    logDebug("a %d", 1);
    logDebug(" b\n");
    closeDebugLog();
    EXPECT_EQ(testsupport::readFile(dir.file("logfile.doc")), "a 1 b\n");
}
