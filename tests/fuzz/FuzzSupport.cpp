/*
 * Everything here hangs on one process-wide folder path: enterScratchHome makes the folder and
 * stores its path, the file helpers build on that path, and an exit handler deletes the tree.
 * Until it is stored the path is empty, so enterScratchHome has to come before any scratch file is
 * written. The checks report on stderr and abort, which skips exit handlers, so a stopped run
 * leaves its folder behind.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <time.h>
#include <unistd.h>

namespace fuzzsupport {
namespace {

std::string& folder()
{
    static std::string path;
    return path;
}

void removeScratch()
{
    // With an error code remove_all reports failure without throwing; an exception leaving an exit
    // handler would end in std::terminate.
    std::error_code ignored;
    if (!folder().empty())
        std::filesystem::remove_all(folder(), ignored);
}

}  // namespace

void enterScratchHome()
{
    if (!folder().empty())
        return;
    // In memory when the system offers it: the targets write a file or two
    // for every input, and the program's writers flush theirs to the disk.
    const bool memory = ::access("/dev/shm", W_OK) == 0;
    std::string pattern =
        ((memory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) / "marovia-fuzz-XXXXXX")
            .string();
    // mkdtemp replaces the X's in place, so from here on pattern holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("marovia fuzz: cannot make a scratch folder");
        std::abort();
    }
    folder() = pattern;
    // The static path was constructed by the earlier folder() calls, so it is destroyed after this
    // handler has run.
    std::atexit(removeScratch);
    const std::string home = pattern + "/home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("MAROVIA_REGISTRY_DIR", (pattern + "/registry").c_str(), 1);
    if (std::getenv("MAROVIA_FUZZ_LOG") != nullptr) {
        setConsoleMode(true);
        return;
    }
    // Millions of inputs write millions of log lines: they go nowhere.
    const std::string logs = pattern + "/logs";
    std::filesystem::create_directories(logs);
    std::filesystem::create_symlink("/dev/null", logs + "/errlog.doc");
    std::filesystem::create_symlink("/dev/null", logs + "/logfile.doc");
    setLogFolder(logs);
}

const std::string& scratchFolder()
{
    return folder();
}

std::string writeScratchFile(const std::string& name, std::string_view bytes)
{
    // A name may carry a subfolder, as in "library/pads", but that folder must already exist:
    // ofstream creates none.
    const std::string path = folder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

void requireWithin(double startMs, double limitMs, const char* what, size_t inputBytes)
{
    const double spent = threadCpuMilliseconds() - startMs;
    if (spent > limitMs) {
        std::fprintf(stderr, "marovia fuzz: %s took %.1f ms of CPU time for %zu bytes (limit %.0f ms)\n", what, spent,
                     inputBytes, limitMs);
        std::abort();
    }
}

void requireSaneSamples(const float* samples, size_t count, const char* what)
{
    for (size_t i = 0; i < count; ++i)
        if (!(std::fabs(samples[i]) <= kSaneSample)) {
            std::fprintf(stderr, "marovia fuzz: %s: sample %zu is %g\n", what, i, double(samples[i]));
            std::abort();
        }
}

void requireSameText(const std::string& written, const std::string& readBack, const char* what)
{
    if (written == readBack)
        return;
    size_t at = 0;
    while (at < written.size() && at < readBack.size() && written[at] == readBack[at])
        ++at;
    // Searching back from at - 1 finds the start of the differing line: "a\nbc" against "a\nbd"
    // parts at 3, the newline is at 1, and both print from 2. At 0 the subtraction would wrap
    // around.
    const size_t line = at == 0 ? std::string::npos : written.rfind('\n', at - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    std::fprintf(stderr, "written:   %.160s\nread back: %.160s\n", written.c_str() + from,
                 readBack.c_str() + std::min(from, readBack.size()));
    require(false, what);
}

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "marovia fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzzsupport
