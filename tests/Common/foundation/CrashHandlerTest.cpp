/*
 * Crashes a child process on purpose and checks the report that the installed handler leaves
 * behind. crashChild forks, points the child's environment at chosen folders, lets it write to a
 * forbidden page and returns its signal, its stderr text and the fault address. The test repeats
 * this with more and more folders made unusable, then uses dumpsIn and localStamp to check where
 * the report went, how it is named and what it contains.
 */
#include "foundation/CrashHandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// The dump's file name begins with this text, and the regular expression in the test spells it out
// again with escapes, so the two have to change together.
constexpr const char* kVersion = "Version 2.2.1 (Build 27019) [64-bit]";

struct ChildResult
{
    int signal = 0;        // the signal that ended the child, 0 when it exited
    std::string stderrText;
    std::string faultAddress;
};

// Runs a child that installs the handler under the given folders and then
// writes to a page it may not touch. Bounded to 20 seconds.
ChildResult crashChild(const std::string& tmpdir, const std::string& home, const std::string& dataHome)
{
    int output[2];
    if (pipe(output) != 0)
        return {};
    // Mapped before the fork so that parent and child know the page by the same address, which the
    // report is later compared with.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const pid_t child = fork();
    if (child == 0)
    {
        // If the handler hangs, the alarm's default action ends the child, and its signal then
        // differs from the expected SIGSEGV.
        alarm(20);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        const rlimit noCore {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        // Removed so that a setting inherited from the caller's session can't influence which
        // folders the child picks.
        unsetenv("XDG_CONFIG_HOME");
        installCrashHandler(kVersion);
        *static_cast<volatile int*>(page) = 1;
        // Reached only if the write did not end the process. _exit skips the exit handlers and
        // stdio buffers copied from the test process, and the result then shows signal 0.
        _exit(0);
    }
    // The parent has to give up its copy of the write end, or read would not report end of file
    // when the child is gone.
    close(output[1]);
    ChildResult result;
    char buffer[4096];
    pollfd waitFor {output[0], POLLIN, 0};
    const time_t deadline = time(nullptr) + 20;
    while (time(nullptr) < deadline && poll(&waitFor, 1, 1000) >= 0)
    {
        const ssize_t n = read(output[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.stderrText.append(buffer, static_cast<size_t>(n));
    }
    close(output[0]);
    int status = 0;
    // The pipe can close shortly before the child can be reaped, so it gets one more second. After
    // that it is killed and waited for, so that no zombie stays behind.
    if (waitpid(child, &status, WNOHANG) == 0)
    {
        sleep(1);
        if (waitpid(child, &status, WNOHANG) == 0)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    char address[32];
    snprintf(address, sizeof address, "%p", page);
    result.faultAddress = address;
    munmap(page, 4096);
    return result;
}

// Returns bare file names without the folder. A missing report folder gives an empty list.
std::vector<std::string> dumpsIn(const std::string& folder)
{
    std::vector<std::string> names;
    DirIterator it(folder + "/Marovia 2", "*.dmp");
    while (const char* name = it.next())
        names.push_back(name);
    return names;
}

// Fields run from year to second with fixed widths, so comparing two stamps as strings orders them
// by time.
std::string localStamp(time_t when)
{
    tm local {};
    localtime_r(&when, &local);
    char text[32];
    strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

TEST(CrashHandlerTest, CrashingChildLeavesANamedReportInTheFirstUsableFolder)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("aFile"), "");
    const std::string blocked = dir.file("aFile/below");   // no folder can be made below a file
    ASSERT_EQ(makeDirectories(dir.file("home/Documents"), 0, 1), 0);
    ASSERT_EQ(makeDirectories(dir.file("tmp"), 0, 1), 0);
    ASSERT_EQ(makeDirectories(dir.file("data"), 0, 1), 0);

    struct Case
    {
        std::string tmpdir, home, dataHome;
        std::string expectedFolder;   // empty: no report possible
        const char* why;
    };
    // Each row blocks one more folder than the row before, so the expected folder shows the order
    // in which the handler tries them.
    const Case cases[] = {
        {dir.file("tmp"), dir.file("home"), dir.file("data"), dir.file("tmp"), "temporary folder first"},
        {blocked, dir.file("home"), dir.file("data"), dir.file("home/Documents"), "then the documents folder"},
        {blocked, blocked, dir.file("data"), dir.file("data"), "then the application-data folder"},
        {blocked, blocked, blocked, "", "nowhere to write"},
    };
    for (const Case& c : cases)
    {
        // Reports of earlier rows have to go, because exactly one dump is expected. The results
        // are ignored, since a tree that was never made can't be deleted.
        deleteTree(dir.file("tmp/Marovia 2"));
        deleteTree(dir.file("home/Documents/Marovia 2"));
        deleteTree(dir.file("data/Marovia 2"));
        // The times around the child bracket the stamp in the file name, so the check holds
        // without knowing the exact second of the crash.
        const time_t before = time(nullptr);
        const ChildResult child = crashChild(c.tmpdir, c.home, c.dataHome);
        const time_t after = time(nullptr);
        EXPECT_EQ(child.signal, SIGSEGV) << c.why << "\n" << child.stderrText;

        if (c.expectedFolder.empty())
        {
            // The child still has to die of SIGSEGV when nothing can be written; just the message
            // differs.
            EXPECT_NE(child.stderrText.find("No crash dump could be generated..."), std::string::npos) << c.why;
            continue;
        }
        const std::vector<std::string> dumps = dumpsIn(c.expectedFolder);
        ASSERT_EQ(dumps.size(), 1u) << c.why << "\n" << child.stderrText;
        const std::regex format(R"(Version 2\.2\.1 \(Build 27019\) \[64-bit\]-(\d{8}-\d{6})\.dmp)");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(dumps[0], match, format)) << dumps[0];
        EXPECT_GE(match[1].str(), localStamp(before)) << "local time in the name";
        EXPECT_LE(match[1].str(), localStamp(after)) << "local time in the name";

        const std::string path = c.expectedFolder + "/Marovia 2/" + dumps[0];
        EXPECT_NE(child.stderrText.find("A crash dump file is available at:\n\n" + path + "\n"), std::string::npos)
            << child.stderrText;
        const std::string report = testsupport::readFile(path);
        EXPECT_NE(report.find(kVersion), std::string::npos);
        EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report.substr(0, 300);
        // The handler has to print the address the same way as "%p" does here.
        EXPECT_NE(report.find("Fault address: " + child.faultAddress), std::string::npos) << report.substr(0, 300);
        EXPECT_NE(report.find("Backtrace:\n"), std::string::npos);
        EXPECT_NE(report.find("Memory map:\n"), std::string::npos);
        EXPECT_NE(report.find("[stack]"), std::string::npos) << "the memory map is copied";
    }
}
