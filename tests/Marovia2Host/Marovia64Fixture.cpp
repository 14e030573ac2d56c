/*
 * Runs a program as a child process on a private X server and lets a test watch it from outside.
 * SetUp() builds the folders, installs the plug-in and writes the first settings. start() then
 * spawns a child whose environment points into those folders, and notes its pid for TearDown().
 * What the child does is seen through files and the X server, so the waiting methods poll with a
 * deadline. trace() reads the trace file afresh on each call, and journal() and waitForTrace() are
 * built on it.
 */
#include "tests/Marovia2Host/Marovia64Fixture.h"

#include "foundation/Registry.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves the declaration of environ to the program; start() copies it for the child.
extern char** environ;

namespace {

// Gives an empty string when the file cannot be opened, so callers can poll for a file the child
// has not created yet.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void copyFile(const std::string& from, const std::string& to)
{
    // The unnamed stream closes at the end of this statement, so the copy is written out before
    // its mode changes.
    std::ofstream(to, std::ios::binary) << readFile(from);
    chmod(to.c_str(), 0755);
}

// Asks `done` every `everyMs` until it answers true (true) or `milliseconds`
// have passed (false).
template <class Condition>
bool pollFor(int milliseconds, int everyMs, Condition done)
{
    // `done` is asked before the clock is read, so even 0 milliseconds gives it one chance, and it
    // is asked again after the last sleep. A steady clock keeps the limit independent of changes
    // to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    }
    return true;
}

}  // namespace

// One cursor runs over the lines and never goes back. With lines a, b, c, wanted {a, c} gives an
// empty string, while wanted {c, a} gives "a", because the cursor has passed that line by then.
std::string firstMissingInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    size_t at = 0;
    for (const std::string& text : wanted) {
        while (at < lines.size() && lines[at].find(text) == std::string::npos)
            ++at;
        if (at == lines.size())
            return text;
        // A matched line is used up: two wanted texts need two lines, even when one line contains
        // both.
        ++at;
    }
    return {};
}

void Marovia64Test::SetUp()
{
    xvfb_ = std::make_unique<xtest::Xvfb>();
    ASSERT_TRUE(xvfb_->ok()) << xvfb_->error();
    client_ = std::make_unique<xtest::Client>();
    const std::string& root = dir_.path();
    for (const char* folder : {"/plug", "/registry", "/run", "/tmp", "/home"})
        ASSERT_EQ(mkdir((root + folder).c_str(), 0700), 0);
    pluginFolder_ = root + "/plug";
    copyFile(MAROVIA_TESTSYNTH_GUI, pluginFolder_ + "/Marovia.so");
    traceFile_ = root + "/trace.txt";
    copyFile(MAROVIA_TEST_DATA_DIR "/lsan.supp", root + "/lsan.supp");
    // Set in this process before the first registryWrite(), and passed on to the children because
    // start() copies environ.
    setenv("MAROVIA_REGISTRY_DIR", (root + "/registry").c_str(), 1);
    ASSERT_TRUE(registryWrite(0, "PlugPath64", pluginFolder_.c_str(), "SOFTWARE/Brantwick/Marovia2"));
    // The run's JACK server, not whatever device type the device manager would try first.
    ASSERT_TRUE(registryWrite(1, "AudioAPI", "JACK", "SOFTWARE/Brantwick/Marovia/Host64"));
}

void Marovia64Test::TearDown()
{
    for (pid_t pid : running_)
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    unsetenv("MAROVIA_REGISTRY_DIR");
    // The connection closes while its server still runs; the programs that use the display have
    // been ended before either goes.
    client_.reset();
    xvfb_.reset();
}

pid_t Marovia64Test::start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    const std::string& root = dir_.path();
    // The first entry of a name wins: the row's own, then the fixture's, then the test's environment.
    std::vector<std::string> env = environment;
    const std::vector<std::string> ours = {
        "HOME=" + root + "/home",
        "XDG_RUNTIME_DIR=" + root + "/run",
        "TMPDIR=" + root + "/tmp",
        "MAROVIA_HOST_TRACE=" + traceFile_,
        "MAROVIA_TESTSYNTH_JOURNAL=" + traceFile_,
        // The option parser splits at spaces: the suppressions are read from the test's own folder.
        "LSAN_OPTIONS=suppressions=" + root + "/lsan.supp",
        "GDK_SCALE=1",
        "NO_AT_BRIDGE=1",
    };
    env.insert(env.end(), ours.begin(), ours.end());
    for (char** entry = environ; *entry != nullptr; ++entry)
        env.emplace_back(*entry);
    // These pointers aim into the strings of env, so they are taken only after the last insertion:
    // a growing vector would move the strings and leave the pointers dangling. argv below follows
    // the same rule.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {MAROVIA64_COMMAND};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Numbered by the runs so far: stderr-0.txt for the first start, stderr-1.txt for the second,
    // so the messages of one run do not overwrite those of another.
    const std::string errors = root + "/stderr-" + std::to_string(errors_.size()) + ".txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the command has to be a path. It returns the error
    // number instead of setting errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    errors_[pid] = errors;
    running_.push_back(pid);
    return pid;
}

// Polls with WNOHANG so that the deadline can be kept, and reaps the child when it has ended.
// Death by SIGKILL gives code -9. Look at `exited` first: the code is also -1 after a timeout.
Marovia64Test::Exit Marovia64Test::waitExit(pid_t pid, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Exit result;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            result.exited = true;
            result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return result;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait only collects the child; the result
            // still says that it did not exit by itself.
            waitpid(pid, nullptr, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> Marovia64Test::trace() const
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(traceFile_));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<JournalCall> Marovia64Test::journal() const
{
    std::vector<JournalCall> calls;
    for (const std::string& line : trace()) {
        JournalCall call{};
        // Only lines that start with the plug-in's prefix and carry four numbers count: "plug: 14
        // 0 0 0" becomes opcode 14, while a "host:" line converts nothing and is skipped.
        if (std::sscanf(line.c_str(), "plug: %d %d %lld %lf", &call.opcode, &call.index, &call.value, &call.opt) == 4)
            calls.push_back(call);
    }
    return calls;
}

// Searches from the top of the file, so a line left by an earlier run answers at once. Tests that
// start several programs remove the trace file in between where that matters.
bool Marovia64Test::waitForTrace(const std::string& text, int milliseconds)
{
    return pollFor(milliseconds, 25, [&] {
        for (const std::string& line : trace())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    });
}

Window Marovia64Test::waitForWindow(const std::string& title, int milliseconds)
{
    // Set by the lambda on each try; it is still None if the time runs out.
    Window window = None;
    pollFor(milliseconds, 25, [&] {
        const std::vector<Window> found = client_->viewableWindowsNamed(title.c_str());
        window = found.empty() ? None : found.front();
        return window != None;
    });
    return window;
}

void Marovia64Test::requestClose(Window window)
{
    client_->requestClose(window);
}

bool Marovia64Test::waitForWindowGone(const std::string& title, int milliseconds)
{
    return pollFor(milliseconds, 25, [&] { return client_->viewableWindowsNamed(title.c_str()).empty(); });
}

void Marovia64Test::focus(Window window)
{
    // As a window manager gives the focus: GTK then puts it on a window of its
    // own beside the editor's, so keys reach GTK wherever the pointer is. A
    // key sent before GTK has answered goes elsewhere, so wait for the focus
    // to rest on a window of the same connection (the server gives each
    // client one range of ids: the bits above its resource mask).
    Display* dpy = client_->display();
    constexpr unsigned long kResourceMask = 0x1fffff;
    client_->sendProtocol(window, "WM_TAKE_FOCUS");
    // Window 0x400003 and focus 0x400010 both reduce to 0x400000, so they belong to one client.
    // None and PointerRoot are no windows and are ruled out first. A timeout is not reported to
    // the caller.
    pollFor(10000, 20, [&] {
        Window focused = None;
        int revert = 0;
        XGetInputFocus(dpy, &focused, &revert);
        return focused != None && focused != PointerRoot && (focused & ~kResourceMask) == (window & ~kResourceMask);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::string Marovia64Test::standardError(pid_t pid) const
{
    const auto found = errors_.find(pid);
    return found == errors_.end() ? std::string() : readFile(found->second);
}

std::string Marovia64Test::hive(const char* which) const
{
    return readFile(dir_.path() + "/registry/" + which + "/registry.txt");
}

void Marovia64Test::writeUserPreference(const char* name, const std::string& value)
{
    ASSERT_TRUE(registryWrite(1, name, value.c_str(), "SOFTWARE/Brantwick/Marovia/Host64"));
}
