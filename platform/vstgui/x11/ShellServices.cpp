#include "platform/vstgui/x11/ShellServices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/vstgui/x11/DropData.h"
#include "foundation/Log.h"

namespace VSTGUI::X11 {

namespace {

constexpr int kExecFailed = 127;   // the shells' exit code for "could not run"

bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Argument vectors as execv wants them, made before the fork (the child of a
// threaded process may only call async-signal-safe functions).
struct Exec
{
    std::string path;
    std::vector<std::string> arguments;
    std::vector<char*> argv;

    bool prepare(const std::vector<std::string>& command)
    {
        if (command.empty())
            return false;
        path = findProgram(command[0]);
        if (path.empty()) {
            logError("'%s' was not found on the PATH\n", command[0].c_str());
            return false;
        }
        arguments = command;
        for (std::string& argument : arguments) {
            if (argument.find('\0') != std::string::npos)
                return false;
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        return true;
    }
};

// In the child, just before execv: default signal handling and mask, no
// input, and no descriptor of the host process leaking into the program.
void prepareChild(bool quietOutput)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &standard, nullptr);
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        if (quietOutput)
            dup2(nothing, STDOUT_FILENO);
        if (nothing > STDERR_FILENO)
            close(nothing);
    }
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0)
        return;
#endif
    const long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

std::string findProgram(std::string_view name)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string_view::npos)
        return isExecutableFile(std::string(name)) ? std::string(name) : std::string();
    const char* pathVariable = std::getenv("PATH");
    const std::string path = pathVariable && *pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string folder = end > start ? path.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + std::string(name);
        if (isExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

bool launchDetached(const std::vector<std::string>& command)
{
    Exec exec;
    if (!exec.prepare(command))
        return false;
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        logError("Cannot start '%s': %s\n", exec.path.c_str(), std::strerror(errno));
        return false;
    }
    const pid_t middle = fork();
    if (middle == 0) {
        // The middle process only forks the program and ends: the program is
        // then nobody's child to wait for.
        const pid_t program = fork();
        if (program == 0) {
            setsid();
            prepareChild(false);
            execv(exec.path.c_str(), exec.argv.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(status[1], &error, sizeof(error));
            _exit(kExecFailed);
        }
        _exit(program < 0 ? 1 : 0);
    }
    close(status[1]);
    if (middle < 0) {
        logError("Cannot start '%s': %s\n", exec.path.c_str(), std::strerror(errno));
        close(status[0]);
        return false;
    }
    int middleStatus = 0;
    while (waitpid(middle, &middleStatus, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes when the program's execv succeeds; an error number
    // comes through when it fails.
    int error = 0;
    pollfd entry {status[0], POLLIN, 0};
    ssize_t got = 0;
    if (poll(&entry, 1, 2000) > 0)
        got = read(status[0], &error, sizeof(error));
    close(status[0]);
    if (!WIFEXITED(middleStatus) || WEXITSTATUS(middleStatus) != 0) {
        logError("Cannot start '%s': the fork failed\n", exec.path.c_str());
        return false;
    }
    if (got == static_cast<ssize_t>(sizeof(error))) {
        logError("Cannot start '%s': %s\n", exec.path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

int runAndWait(const std::vector<std::string>& command, int timeoutMs)
{
    Exec exec;
    if (!exec.prepare(command))
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);   // a group of its own: a timeout ends its children too
        prepareChild(true);
        execv(exec.path.c_str(), exec.argv.data());
        _exit(kExecFailed);
    }
    if (child < 0) {
        logError("Cannot start '%s': %s\n", exec.path.c_str(), std::strerror(errno));
        return -1;
    }
    setpgid(child, child);   // also here: no race with the child's own call
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= until) {
            logError("'%s' did not finish within %d ms\n", exec.path.c_str(), timeoutMs);
            kill(-child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status))
        return -1;
    const int code = WEXITSTATUS(status);
    return code == kExecFailed ? -1 : code;
}

bool openWithDesktop(std::string_view target)
{
    return launchDetached({"xdg-open", std::string(target)});
}

bool showInFileManager(std::string_view absolutePath)
{
    const std::string path(absolutePath);
    const int answer = runAndWait({"dbus-send", "--session", "--print-reply", "--reply-timeout=2000",
                                   "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                   "org.freedesktop.FileManager1.ShowItems", "array:string:" + fileUri(path),
                                   "string:"},
                                  4000);
    if (answer == 0)
        return true;
    // No file manager on the bus: its folder, at least.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        logError("Cannot show '%s': no file manager answered and its folder does not exist\n", path.c_str());
        return false;
    }
    return openWithDesktop(folder);
}

}  // namespace VSTGUI::X11
