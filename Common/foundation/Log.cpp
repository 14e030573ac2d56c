#include "foundation/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/StringUtil.h"

namespace {

// Texts of at most N - 1 bytes held in place: the state needs no heap.
template <size_t N>
struct FixedText
{
    char bytes[N] = {};

    std::string text() const { return std::string(bytes); }
    bool empty() const { return bytes[0] == '\0'; }
    // A longer text is cut (no folder or version text comes near N).
    void assign(std::string_view text)
    {
        const size_t n = std::min(text.size(), N - 1);
        std::memcpy(bytes, text.data(), n);
        bytes[n] = '\0';
    }
};

struct LogState
{
    std::mutex mutex;
    FixedText<4096> folder;
    FixedText<256> versionText {"Version 2.2.1 (Build 27019) [64-bit]"};
    bool console = false;
    bool timestampWritten = false;
    int debugCount = 0;
    int debugFd = -1;
};

// Nothing to tear down: a thread that outlives the static teardown (an
// instance's idle or loader thread when the host exits without closing it)
// still logs into a valid state, and a plug-in module that is unloaded
// leaves no allocation behind.
static_assert(std::is_trivially_destructible_v<LogState>);

LogState& state()
{
    static constinit LogState s;
    return s;
}

std::string defaultLogFolder()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        base = std::string(home) + "/.local/state";
    else
        base = "/tmp";
    return base + "/Brantwick/Marovia";
}

// Creates every missing folder of the path (mode 0755); errors are left to
// the open that follows.
void ensureFolder(const std::string& folder)
{
    for (size_t i = 1; i <= folder.size(); ++i)
    {
        if (i == folder.size() || folder[i] == '/')
            mkdir(folder.substr(0, i).c_str(), 0755);
    }
}

// Caller holds the mutex.
std::string folderLocked(LogState& s)
{
    if (s.folder.empty())
        s.folder.assign(defaultLogFolder());
    return s.folder.text();
}

// One write() per text, so that lines of threads and processes never mix.
void writeLogText(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

void logDebug(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string text = formatStringV(fmt, args);
    va_end(args);

    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.debugFd >= 0)
        writeLogText(s.debugFd, text);
    else if (s.console)
        writeLogText(STDOUT_FILENO, text);
}

void logError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = formatStringV(fmt, args);
    va_end(args);

    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.timestampWritten)
    {
        s.timestampWritten = true;
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        char stamp[320];
        std::snprintf(stamp, sizeof stamp, "TIMESTAMP %d%.2d%.2d %.2d:%.2d:%.2d %s\n", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                      s.versionText.bytes);
        text.insert(0, stamp);
    }
    if (s.console)
    {
        writeLogText(STDOUT_FILENO, text);
        return;
    }
    const std::string folder = folderLocked(s);
    ensureFolder(folder);
    const int fd = ::open((folder + "/errlog.doc").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    writeLogText(fd, text);
    ::close(fd);
}

int openDebugLog()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.debugCount++ == 0)
    {
        const std::string folder = folderLocked(s);
        ensureFolder(folder);
        s.debugFd = ::open((folder + "/logfile.doc").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (s.debugFd >= 0)
        {
            // Start the file fresh only when no other process is writing to it:
            // every writer holds a shared lock while its log is open.
            if (flock(s.debugFd, LOCK_EX | LOCK_NB) == 0)
                (void)ftruncate(s.debugFd, 0);
            flock(s.debugFd, LOCK_SH);
        }
    }
    return s.debugCount;
}

void closeDebugLog()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.debugCount == 0)
        return;
    if (--s.debugCount == 0 && s.debugFd >= 0)
    {
        ::close(s.debugFd);
        s.debugFd = -1;
    }
}

bool debugLogOpen()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.debugFd >= 0;
}

void setLogFolder(std::string_view folder)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.folder.assign(folder);
}

std::string logFolder()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return folderLocked(s);
}

void setConsoleMode(bool on)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.console = on;
}

bool consoleMode()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.console;
}

QuietConsole::QuietConsole() : wasConsole_(consoleMode())
{
    setConsoleMode(false);
}

QuietConsole::~QuietConsole()
{
    setConsoleMode(wasConsole_);
}

void setLogVersionText(std::string_view text)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.versionText.assign(text);
}

void resetErrorLogRunForTesting()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.timestampWritten = false;
}
