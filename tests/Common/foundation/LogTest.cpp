#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/TestSupport.h"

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

namespace {

void logLateLine()
{
    setLogFolder(std::getenv("LOG_TEST_LATE_FOLDER"));
    logError("late line\n");
}

// In the child of the test below: registered while the program starts,
// before the log's state exists, so that it runs after that state's
// teardown.
const bool lateLineRegistered = std::getenv("LOG_TEST_LATE_FOLDER") != nullptr && std::atexit(logLateLine) == 0;

}  // namespace

// A thread of an instance the host never closed logs while the process ends,
// after the static teardown: the line is written, nothing of the log is gone.
// Run again in a process of its own (LOG_TEST_LATE_FOLDER names its log
// folder), where the late line is logged at the very end.
TEST(LogAtExit, ALineLoggedAfterTheStaticTeardownIsWritten)
{
    if (lateLineRegistered) {
        setLogFolder(std::getenv("LOG_TEST_LATE_FOLDER"));
        logError("first line with a folder name long enough to live on the heap\n");
        return;
    }
    testsupport::TempDir dir;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto run = testsupport::runCommand(
        "LOG_TEST_LATE_FOLDER=" + testsupport::shellQuote(dir.path()) + " " + testsupport::shellQuote(self)
        + " --gtest_filter=LogAtExit.ALineLoggedAfterTheStaticTeardownIsWritten >/dev/null 2>&1");
    EXPECT_EQ(run.exitCode, 0);
    const std::string text = testsupport::readFile(dir.file("errlog.doc"));
    EXPECT_NE(text.find("first line"), std::string::npos) << text;
    EXPECT_NE(text.find("late line\n"), std::string::npos) << text;
}
