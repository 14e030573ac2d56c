#include "foundation/CrashHandler.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/KnownFolders.h"

namespace {

constexpr int kFolderCount = 3;
constexpr size_t kPathBytes = 4096;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Filled at install, only read in the handler.
char gVersion[256];
char gFolders[kFolderCount][kPathBytes];
long gUtcOffsetSeconds = 0;
std::atomic<bool> gHandling {false};
alignas(16) char gAlternateStack[64 * 1024];

// A text assembled in a fixed buffer without the (unsafe) printf family.
class Text
{
public:
    Text& add(const char* s)
    {
        while (*s != '\0' && length_ + 1 < sizeof buffer_)
            buffer_[length_++] = *s++;
        buffer_[length_] = '\0';
        return *this;
    }
    Text& number(unsigned long value, int minDigits = 1)
    {
        char digits[24];
        int n = 0;
        do
        {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 || n < minDigits);
        while (n > 0 && length_ + 1 < sizeof buffer_)
            buffer_[length_++] = digits[--n];
        buffer_[length_] = '\0';
        return *this;
    }
    Text& hex(unsigned long value)
    {
        add("0x");
        char digits[20];
        int n = 0;
        do
        {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value != 0);
        while (n > 0 && length_ + 1 < sizeof buffer_)
            buffer_[length_++] = digits[--n];
        buffer_[length_] = '\0';
        return *this;
    }
    const char* c_str() const { return buffer_; }
    size_t size() const { return length_; }

private:
    char buffer_[kPathBytes + 512] = {};
    size_t length_ = 0;
};

void writeText(int fd, const char* text, size_t length)
{
    while (length > 0)
    {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void writeText(int fd, const Text& text)
{
    writeText(fd, text.c_str(), text.size());
}

void writeText(int fd, const char* text)
{
    writeText(fd, text, std::strlen(text));
}

const char* signalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Local calendar time from seconds, by the civil-from-days algorithm: gmtime
// and localtime are not safe inside a signal handler.
struct CivilTime
{
    long year;
    unsigned month, day, hour, minute, second;
};

CivilTime civilTime(long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    CivilTime t {};
    t.day = dayOfYear - (153 * mp + 2) / 5 + 1;
    t.month = mp < 10 ? mp + 3 : mp - 9;
    t.year = static_cast<long>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<unsigned>(rest / 3600);
    t.minute = static_cast<unsigned>(rest / 60 % 60);
    t.second = static_cast<unsigned>(rest % 60);
    return t;
}

void copyProcessMaps(int out)
{
    const int in = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char block[4096];
    ssize_t n;
    while ((n = ::read(in, block, sizeof block)) > 0)
        writeText(out, block, static_cast<size_t>(n));
    ::close(in);
}

void writeReport(int fd, const CrashInfo& info)
{
    Text header;
    header.add(gVersion).add("\nSignal: ").number(static_cast<unsigned long>(info.signal)).add(" (")
        .add(signalName(info.signal)).add("), code ").number(static_cast<unsigned long>(info.code))
        .add("\nFault address: ").hex(reinterpret_cast<unsigned long>(info.faultAddress)).add("\n\nBacktrace:\n");
    writeText(fd, header);
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "\nMemory map:\n");
    copyProcessMaps(fd);
}

void crashSignalHandler(int signal, siginfo_t* signalInfo, void*)
{
    // A second fault while reporting, or in another thread: no second report.
    if (!gHandling.exchange(true))
    {
        CrashInfo info;
        info.signal = signal;
        info.code = signalInfo != nullptr ? signalInfo->si_code : 0;
        info.faultAddress = signalInfo != nullptr ? signalInfo->si_addr : nullptr;
        writeCrashDump(info);
    }
    // SA_RESETHAND restored the default action; the signal raised again takes
    // it once the handler returns (a real fault also repeats on its own).
    ::raise(signal);
}

void copyInto(char* target, size_t size, std::string_view text)
{
    const size_t n = text.size() < size - 1 ? text.size() : 0;   // too long: leave the slot empty
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

}  // namespace

bool installCrashHandler(std::string_view versionText)
{
    copyInto(gVersion, sizeof gVersion, versionText);
    copyInto(gFolders[0], kPathBytes, specialFolder(SpecialFolderKind::Temp));
    copyInto(gFolders[1], kPathBytes, specialFolder(SpecialFolderKind::Documents));
    copyInto(gFolders[2], kPathBytes, specialFolder(SpecialFolderKind::UserAppData));
    const time_t now = time(nullptr);
    tm local {};
    localtime_r(&now, &local);
    gUtcOffsetSeconds = local.tm_gmtoff;

    // The first backtrace() loads its unwinder, which is not safe to do
    // inside the handler.
    void* frame[1];
    ::backtrace(frame, 1);

    stack_t stack {};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    ::sigaltstack(&stack, nullptr);   // without it a stack overflow goes unreported, nothing worse

    struct sigaction action {};
    action.sa_sigaction = crashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    for (int signal : kSignals)
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

int writeCrashDump(const CrashInfo& info)
{
    const CivilTime t = civilTime(static_cast<long long>(::time(nullptr)) + gUtcOffsetSeconds);
    bool written = false;
    Text path;
    for (const char* folder : gFolders)
    {
        if (folder[0] == '\0')
            continue;
        Text dumpFolder;
        dumpFolder.add(folder).add("/Marovia 2");
        ::mkdir(dumpFolder.c_str(), 0755);
        path = Text();
        path.add(dumpFolder.c_str()).add("/").add(gVersion).add("-").number(static_cast<unsigned long>(t.year), 4)
            .number(t.month, 2).number(t.day, 2).add("-").number(t.hour, 2).number(t.minute, 2).number(t.second, 2)
            .add(".dmp");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            continue;
        writeReport(fd, info);
        ::close(fd);
        written = true;
        break;
    }
    if (written)
    {
        writeText(STDERR_FILENO, "A crash dump file is available at:\n\n");
        writeText(STDERR_FILENO, path);
        writeText(STDERR_FILENO, "\n");
    }
    else
    {
        writeText(STDERR_FILENO, "No crash dump could be generated...\n");
    }
    return 1;
}
