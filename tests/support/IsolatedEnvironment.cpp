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

// GCC 12's sanitizer runtime takes a block of dynamic thread-local storage
// (that of a library opened with dlopen, such as a plug-in) whose address
// lies 16 bytes past a page boundary for a block of a glibc older than 2.25,
// and reads the two words before it as that block's place and size. With
// such a block on a live thread, LeakSanitizer's exit check scans that
// made-up range and dies ("Tracer caught signal 11") after the test passed;
// where the block lands depends on every allocation before it, so it looks
// like chance. Without the runtime's interception the blocks are still
// scanned, as heap memory the thread reaches: a leak is found as before.
constexpr const char* kAsanOptions = "intercept_tls_get_addr=0";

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
        // The programs a test starts (a host with the plug-in, the
        // installer) check their leaks at exit as this one does: without
        // the runtime's reading of dynamic thread-local storage
        // (__asan_default_options below).
        const char* options = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":" + kAsanOptions).c_str(), 1);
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

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return kAsanOptions;
}
#endif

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
