// Helpers for tests: scratch folders, whole-file access, external tools.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The Debian interpreter that sees python3-numpy, python3-scipy and python3-mido.
inline constexpr const char* kPython = "/usr/bin/python3";

// A fresh folder below the system's temporary folder, removed with everything
// in it when the object goes away.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

struct CommandResult
{
    int exitCode = -1;
    std::string output;   // standard output only
};

// Runs a shell command line and captures its standard output.
CommandResult runCommand(const std::string& commandLine);

// Quotes a text for a POSIX shell command line.
std::string shellQuote(const std::string& text);

// Writes the script to scriptPath and runs it with kPython and the
// arguments (each quoted); its standard output and exit code.
CommandResult runPythonScript(const std::string& scriptPath, const std::string& script,
                              const std::vector<std::string>& arguments);

// Writes an 8-bit PNG of width x height with Python's zlib (not our drawing
// code), RGB or, with alpha, RGBA; pixel is a Python expression of x and y
// giving the pixel's channel values as a tuple. False when Python fails.
bool writePngByPython(const std::string& path, int width, int height, bool alpha, const std::string& pixel);

// True when the named program is on the PATH (or is an existing path).
bool haveProgram(const std::string& name);

// One figure of sox's "stat" (field as sox prints it, "RMS     amplitude",
// "Maximum amplitude") over frames [from, from + count) of a mono WAV; NaN
// when sox gives none.
double soxFigure(const std::string& wav, int64_t from, int64_t count, const std::string& field);

// An amplitude in dB (1e-12 and below: -240 dB).
double decibels(double amplitude);

// The source tree's root folder.
std::string sourceDir();

// While it lives, no file of this process may grow beyond `bytes`: a write
// past that fails with EFBIG, as on a full disk (SIGXFSZ is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    uint64_t softBefore_ = 0;
    void (*signalBefore_)(int) = nullptr;
};

// Runs body in a child process (fork) and answers its exit code, or -1 when
// it was killed by a signal or did not end within limitSeconds (it is killed
// then): a hang fails the caller's test instead of holding the suite.
int exitCodeWithin(double limitSeconds, const std::function<int()>& body);

// The names in a folder, sorted ("." and ".." left out).
std::vector<std::string> listFolder(const std::string& path);

}  // namespace testsupport
