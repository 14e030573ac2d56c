/*
 * Gives tests scratch folders, whole-file reading and writing, shell commands, and limits on file
 * size and running time. Commands reach the shell as one string through runCommand, so paths and
 * arguments go through shellQuote first. TempDir and FileSizeLimit undo their effects in their
 * destructors.
 */
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "marovia-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so afterwards the pattern holds the real folder's name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code, a folder that cannot be removed throws nothing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as empty text.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    const std::string text = readFile(path);
    return {text.begin(), text.end()};
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

CommandResult runPythonScript(const std::string& scriptPath, const std::string& script,
                              const std::vector<std::string>& arguments)
{
    writeFile(scriptPath, script);
    std::string line = std::string(kPython) + " " + shellQuote(scriptPath);
    for (const std::string& argument : arguments)
        line += " " + shellQuote(argument);
    return runCommand(line);
}

// `pixel` is a Python expression in x and y that yields three values, or four with alpha, such as
// "(x,y,0)". The script stays beside the picture as path + ".py".
bool writePngByPython(const std::string& path, int width, int height, bool alpha, const std::string& pixel)
{
    // Each row starts with a 0 byte, PNG's mark for an unfiltered row. Colour type 6 is RGB with
    // alpha, 2 is RGB.
    const std::string script =
        "import struct,sys,zlib\n"
        "w,h=" + std::to_string(width) + "," + std::to_string(height) + "\n"
        "def pixel(x,y): return " + pixel + "\n"
        "rows=b''.join(b'\\0'+bytes(v for x in range(w) for v in pixel(x,y)) for y in range(h))\n"
        "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
        "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8," +
        std::string(alpha ? "6" : "2") + ",0,0,0))+chunk(b'IDAT',zlib.compress(rows))+chunk(b'IEND',b''))\n";
    writeFile(path + ".py", script);
    return runCommand("/usr/bin/python3 " + shellQuote(path + ".py") + " " + shellQuote(path)).exitCode == 0;
}

CommandResult runCommand(const std::string& commandLine)
{
    CommandResult result;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A single quote cannot stand inside single quotes, so the text is closed, an escaped quote added
// and the text reopened: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
    {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool haveProgram(const std::string& name)
{
    return runCommand("command -v " + shellQuote(name) + " >/dev/null 2>&1").exitCode == 0;
}

// The "s" suffix makes sox count samples rather than seconds, and stat reports on standard error,
// hence the redirection. The number after the first colon following `field` is returned, or NaN if
// the field is absent.
double soxFigure(const std::string& wav, int64_t from, int64_t count, const std::string& field)
{
    const auto run = runCommand("sox " + shellQuote(wav) + " -n trim " + std::to_string(from) + "s " +
                                std::to_string(count) + "s stat 2>&1");
    const size_t at = run.output.find(field);
    if (at == std::string::npos)
        return std::nan("");
    return std::stod(run.output.substr(run.output.find(':', at) + 1));
}

double decibels(double amplitude)
{
    // The floor keeps silence finite: 0 gives -240 dB, while 1.0 gives 0 dB.
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

std::string sourceDir()
{
    // The environment wins over the folder compiled in.
    if (const char* dir = std::getenv("MAROVIA_SOURCE_DIR"))
        return dir;
#ifdef MAROVIA_SOURCE_DIR
    return MAROVIA_SOURCE_DIR;
#else
    return ".";
#endif
}

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    softBefore_ = limit.rlim_cur;
    // SIGXFSZ would by default end the process; ignored, it lets the write beyond the limit fail
    // with an error the code under test can handle.
    signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes, because an unprivileged process could not raise a lowered hard
    // limit again.
    limit.rlim_cur = std::min<rlim_t>(bytes, limit.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = softBefore_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, signalBefore_);
}

// Runs the body in a forked child, so a hang or crash there leaves the test program alive. A
// timeout, a failed fork and death by a signal all give -1.
int exitCodeWithin(double limitSeconds, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    // _exit skips the exit handlers and static destructors inherited from the test program.
    if (child == 0)
        _exit(body());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            kill(child, SIGKILL);
            // Collects the killed child so that no zombie remains.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> listFolder(const std::string& path)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting makes results comparable; a folder that cannot be
    // opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport

