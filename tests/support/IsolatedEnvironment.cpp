// Compiled into every test program: each one runs with a scratch home, XDG
// folders, settings hives, log folder and login session of its own, so that no
// test reads or writes the user's real files, and no two test programs share
// the session's named mutexes (a test program's instrument would otherwise wait
// for another program's groove database work).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

int threadCount()
{
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

// Threads that tests started and let go may still be on their way out when
// the program ends, and LeakSanitizer's exit check stops every thread: one
// that vanishes under it can crash the check. Give them a moment to finish;
// threads meant to live on (the count no longer falls) are not waited for.
void letFinishingThreadsEnd()
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    int last = threadCount();
    auto lastChange = std::chrono::steady_clock::now();
    while (last > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        const int now = threadCount();
        if (now != last) {
            last = now;
            lastChange = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastChange > 100ms) {
            break;
        }
    }
}

class IsolatedEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        dir_ = std::make_unique<testsupport::TempDir>();
        setenv("HOME", dir_->file("home").c_str(), 1);
        setenv("XDG_DATA_HOME", dir_->file("home/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_->file("home/.config").c_str(), 1);
        setenv("XDG_STATE_HOME", dir_->file("home/.local/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", dir_->file("home/.cache").c_str(), 1);
        setenv("MAROVIA_REGISTRY_DIR", dir_->file("registry").c_str(), 1);
        // The session's runtime folder must be the user's own and closed to
        // others, or the named mutexes fall back to the shared one in /tmp.
        const std::string runtime = dir_->file("run");
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // JUCE opens display :0 when $DISPLAY is unset: an X server that
        // another test program starts there must not be found by tests meant
        // to run without a display. A program with a server of its own has
        // set $DISPLAY already, whichever environment runs first.
        if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == 0)
            setenv("DISPLAY", ":65535", 1);   // no server answers there
    }
    void TearDown() override
    {
        letFinishingThreadsEnd();
        dir_.reset();
    }

private:
    std::unique_ptr<testsupport::TempDir> dir_;
};

[[maybe_unused]] const auto* const kIsolated = ::testing::AddGlobalTestEnvironment(new IsolatedEnvironment);

}  // namespace

// LeakSanitizer's exit check leaves out what fontconfig keeps from loading its
// configuration (it frees that only in FcFini, which a plug-in that shares
// fontconfig with its host never calls). The kit loads it to find faces for
// characters its own fonts lack. Weak: a library of the program may name
// suppressions of its own (the standalone host's PortMidi does), and then its
// list stands.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
