// Marovia64 started as a separate program on a private Xvfb, with the GUI
// test synth installed as the plug-in, settings hives, a runtime folder and
// a temporary folder of the test's own. The program's start-up trace and the
// synth's journal of host calls go into one file, in the order they happened.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/platform/vstgui/x11/XServer.h"

#include <X11/Xlib.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Host opcodes as the journal writes them.
enum JournalOpcode : int
{
    kOpOpen = 0,
    kOpSetSampleRate = 10,
    kOpMainsChanged = 12,
    kOpEditGetRect = 13,
    kOpEditOpen = 14,
    kOpEditClose = 15,
    kOpEditIdle = 19,
    kOpGetChunk = 23,
    kOpEditKeyDown = 59,
    kOpEditKeyUp = 60,
};

struct JournalCall
{
    int opcode, index;
    long long value;
    double opt;
};

class Marovia64Test : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    struct Exit
    {
        bool exited = false;   // false: still running at the deadline (then killed)
        int code = -1;         // exit code, or -signal
    };

    // Starts the program with the arguments and extra environment ("NAME=value").
    pid_t start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    Exit waitExit(pid_t pid, int milliseconds = 20000);
    // Waits until the trace holds a line containing text.
    bool waitForTrace(const std::string& text, int milliseconds = 20000);
    std::vector<std::string> trace() const;
    std::vector<JournalCall> journal() const;
    // A mapped top-level window with this title; None after the deadline.
    Window waitForWindow(const std::string& title, int milliseconds = 20000);
    // True once no mapped top-level window has this title; false after the deadline.
    bool waitForWindowGone(const std::string& title, int milliseconds = 20000);
    // The window manager's close request (there is none on Xvfb: the test sends it).
    void requestClose(Window window);
    // Gives the window the focus and waits until its program has taken it.
    void focus(Window window);
    std::string standardError(pid_t pid) const;
    std::string hive(const char* which) const;   // the text of the user or machine hive
    void writeUserPreference(const char* name, const std::string& value);

    testsupport::TempDir dir_;
    std::unique_ptr<xtest::Xvfb> xvfb_;
    std::unique_ptr<xtest::Client> client_;
    std::string traceFile_;
    std::string pluginFolder_;
    std::map<pid_t, std::string> errors_;
    std::vector<pid_t> running_;
};

// The lines of `lines` that contain each of `wanted` in that order; the first missing one, else empty.
std::string firstMissingInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted);
