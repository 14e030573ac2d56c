// Every input of the fuzz corpora (the seeds made from real files and the
// inputs of every finding) as a user meets it: Marovia.so in the test host
// command, a process of its own per input, with the input where a user's
// files or a host put it (the state the host hands over, the kit's files and
// pictures in the library folder, a groove database beside a MIDI library)
// and the editor open on an Xvfb of this program's own. MIDI files are left
// out: the editor reads none until the user picks, drags or imports one.
// Each run ends by itself, closing the editor and then the plug-in takes
// less than a second each, and the inputs the readers refuse leave their
// line in the error log. The second is a bound that catches hangs, with a
// wide margin; the times themselves are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

#include "foundation/RawConfigFile.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "foundation/TextStream.h"
#include "tests/effects/gui/x11/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

constexpr double kCloseBoundMs = 1000.0;
const std::string kCorpus = MAROVIA_FUZZ_CORPUS;
const std::string kKit = "MVX2_FuzzKit";   // the kit the corpus' states name

// Where an input of a corpus goes: the corpus folder, and how its bytes
// reach the instrument.
enum class Route {
    State,           // the state the host hands over (effSetChunk)
    ConfigText,      // by its first byte: a state's syntax, the manifest, the setup
    SampleData,      // by its magic: a sample, the statistics, the sound archive
    SkinPicture,     // by its first byte: the still picture, the layout text, an animation
    SongInState,     // the song track of the editor's part of the state
    PresetInState,   // an effect chain on the overheads' channel of the state
    ProjectState,    // the state a standalone project file holds
    GrooveDatabase,  // the database of a library in the MIDI folder, which the scan merges
};

const std::vector<std::pair<std::string, Route>> kCorpora {
    {"fuzz_statechunk", Route::State},         {"fuzz_configtext", Route::ConfigText},
    {"fuzz_sampledata", Route::SampleData},    {"fuzz_skinpicture", Route::SkinPicture},
    {"fuzz_songtext", Route::SongInState},     {"fuzz_chainpreset", Route::PresetInState},
    {"fuzz_projectfile", Route::ProjectState}, {"fuzz_librarydb", Route::GrooveDatabase},
};

// What the error log must say after an input of a finding (a part of a line).
const std::map<std::string, std::string> kLogLines {
    {"fuzz_statechunk/regression-missing-library", "sound library 'MVX2_Gone' is not installed"},
    {"fuzz_statechunk/regression-slot-declarations-in-elements", "declaration not at start of entity"},
    {"fuzz_statechunk/regression-slot-not-utf8", "is not valid UTF-8"},
    {"fuzz_chainpreset/regression-declarations-in-elements", "declaration not at start of entity"},
    {"fuzz_chainpreset/regression-not-utf8", "is not valid UTF-8"},
    {"fuzz_skinpicture/regression-animation-larger-than-its-pad", "larger than its place"},
    {"fuzz_songtext/regression-d1a4dcba287381ee", "ends inside its 'Editor' block"},
    {"fuzz_songtext/regression-endtime-beyond-song", "EndTime 1e+08 lies beyond the song's 40000 beats"},
    {"fuzz_songtext/regression-track-beyond-song", "start -1e+20 lies beyond the song's 40000 beats"},
    {"fuzz_librarydb/library-outside", "1 folder(s) name places outside the MIDI folders"},
    {"fuzz_librarydb/library-trigger", "holds the trigger 'wipe'"},
    {"fuzz_librarydb/library-view", "holds the view 'LIBRARY'"},
    {"fuzz_librarydb/regression-long-name", "holds a value of 20000 bytes in Name"},
};

struct HostRun
{
    std::string name;   // corpus/file
    std::string home;
    std::string stateFile;
    std::string expectedLog;
    int exitCode = -1;
    std::string output;
    std::optional<double> editorCloseMs, editorCloseCpuMs;
    std::optional<double> pluginCloseMs, pluginCloseCpuMs;
    std::optional<double> editorCloseFaults, pluginCloseFaults;   // page faults that read the disk
};

std::string fileBytes(const std::string& path)
{
    return testsupport::readFile(path);
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    testsupport::writeFile(path, bytes);
}

bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The state the corpus' states start from, without the terminating 0 the
// instrument adds.
std::string defaultState()
{
    std::string state = fileBytes(kCorpus + "/fuzz_statechunk/default-state");
    while (!state.empty() && state.back() == '\0')
        state.pop_back();
    return state;
}

std::string withSong(const std::string& song)
{
    std::string state = defaultState() + "Editor {\nSongTrack {\n" + song;
    if (song.empty() || song.back() != '\n')
        state += '\n';
    return state + "}\n}\n";
}

// The chain as the mixer keeps it in an effect slot: a data block.
std::string withPreset(const std::string& chain)
{
    std::string slot = "effect 0 {\neffect 6\nactive 1\n";
    TextStream out(slot);
    RawConfigFile::writeChunk(out, reinterpret_cast<const uint8_t*>(chain.data()), chain.size());
    out << "}\n";
    std::string state = defaultState();
    const std::string overheads = "\"OH\" {\n";
    const size_t at = state.find(overheads);
    if (at != std::string::npos)
        state.insert(at + overheads.size(), slot);
    return state;
}

// A project file is a header of settings whose line "size N" comes before
// the instrument's state of N bytes.
std::string projectState(const std::string& project)
{
    const size_t line = project.find("\nsize ");
    if (line == std::string::npos)
        return project;
    const size_t end = project.find('\n', line + 1);
    if (end == std::string::npos)
        return {};
    const long long size = std::atoll(project.c_str() + line + 6);
    return project.substr(end + 1, size > 0 ? size_t(size) : std::string::npos);
}

// The first library a groove database names; "Outside" when it names none
// that can be a folder's name.
std::string libraryNameIn(const std::string& database, const std::string& scratchFile)
{
    writeBytes(scratchFile, database);
    std::string name = testsupport::runCommand("timeout 10 sqlite3 -readonly " + testsupport::shellQuote(scratchFile) +
                                               " 'SELECT Path FROM LIBRARY LIMIT 1' 2>/dev/null")
                           .output;
    fs::remove(scratchFile);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    const bool usable = !name.empty() && name.size() < 100 && name.find('/') == std::string::npos && name[0] != '.';
    return usable ? name : "Outside";
}

// The environment of a case's scratch home, for this process (the kit's
// settings are written through it) and for the host's command line.
const char* const kHomeVariables[][2] {
    {"HOME", ""},
    {"XDG_CONFIG_HOME", "/.config"},
    {"XDG_DATA_HOME", "/.local/share"},
    {"XDG_STATE_HOME", "/.local/state"},
    {"XDG_CACHE_HOME", "/.cache"},
    {"MAROVIA_REGISTRY_DIR", "/registry"},
    // The instances' named locks: each case's of its own, as another
    // user's are, so that hosts running side by side do not meet.
    {"XDG_RUNTIME_DIR", "/run"},
};

class HomeEnvironment
{
public:
    explicit HomeEnvironment(const std::string& home)
    {
        for (const auto& variable : kHomeVariables) {
            const char* now = std::getenv(variable[0]);
            saved.emplace_back(variable[0], now ? std::optional<std::string>(now) : std::nullopt);
            setenv(variable[0], (home + variable[1]).c_str(), 1);
        }
    }
    ~HomeEnvironment()
    {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    HomeEnvironment(const HomeEnvironment&) = delete;
    HomeEnvironment& operator=(const HomeEnvironment&) = delete;

    static std::string commandPrefix(const std::string& home)
    {
        std::string prefix;
        for (const auto& variable : kHomeVariables)
            prefix += std::string(variable[0]) + "=" + testsupport::shellQuote(home + variable[1]) + " ";
        return prefix;
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// A fresh scratch home with the kit the corpus' states name (three pads and
// their pictures), the input put in place; false when the input has no
// place in it.
bool prepare(HostRun& run, Route route, const std::string& bytes)
{
    HomeEnvironment environment(run.home);
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare", "Tom"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"Tom", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 441;
    spec.graphics = true;
    const std::string libraries = run.home + "/libraries";
    if (!testkit::installAddOnLibrary(libraries, spec, kKit, "Fuzz Kit", true))
        return false;
    const std::string kit = libraries + "/" + kKit;
    fs::create_directories(run.home + "/run");
    fs::permissions(run.home + "/run", fs::perms::owner_all, fs::perm_options::replace);
    // A groove database the editor works with (without one it scans nothing).
    const std::string grooves = kCorpus + "/fuzz_librarydb/library-small";
    writeBytes(run.home + "/.local/share/Brantwick/Marovia/Database/01_@MAROVIA_2_GROOVES/midiDB", fileBytes(grooves));
    std::string state = defaultState();
    const std::string rest = bytes.empty() ? std::string() : bytes.substr(1);
    switch (route) {
    case Route::State:
        state = bytes;
        break;
    case Route::ConfigText:
        if (bytes.empty() || bytes[0] % 3 == 0) {
            state = rest;
        } else if (bytes[0] % 3 == 1) {
            writeBytes(kit + "/library.manifest", rest);
        } else {
            // The setup's three files, split at lines "%%".
            const char* const files[] = {"uberconfig", "micconf", "pads"};
            size_t from = 0;
            for (size_t i = 0; i < std::size(files) && from <= rest.size(); ++i) {
                size_t cut = rest.find("\n%%\n", from);
                const bool last = i + 1 == std::size(files) || cut == std::string::npos;
                writeBytes(kit + "/" + files[i], rest.substr(from, last ? std::string::npos : cut - from));
                if (last)
                    break;
                from = cut + 4;
            }
        }
        break;
    case Route::SampleData:
        if (startsWith(bytes, "BWST"))
            writeBytes(kit + "/Sounds/soundstats", bytes);
        else if (bytes.size() >= 12 && bytes.compare(8, 4, "bwbw") == 0)
            writeBytes(kit + "/Sounds/kit.bwbw", bytes);
        else if (startsWith(bytes, "bwfs"))
            writeBytes(libraries + "/" + kKit + ".bwfs", bytes);
        else
            writeBytes(kit + "/Sounds/Kick/KickA1.wav", bytes);
        break;
    case Route::SkinPicture:
        if (bytes.empty() || bytes[0] % 3 == 0) {
            writeBytes(kit + "/GraphicsV2/Kick.png", rest);
        } else if (bytes[0] % 3 == 1) {
            writeBytes(kit + "/GraphicsV2/KitLayout", rest);
        } else {
            writeBytes(kit + "/GraphicsV2/Kick-animation1.png", rest);
            writeBytes(kit + "/GraphicsV2/KitLayout",
                       "Kick 10 20 40 5 6 AnimOnTop ShowAllAnimations\nSnare 110 20 40 -1 -1\nTom 210 20 40 -1 -1\n");
        }
        break;
    case Route::SongInState:
        state = withSong(bytes);
        break;
    case Route::PresetInState:
        state = withPreset(bytes);
        break;
    case Route::ProjectState:
        state = projectState(bytes);
        break;
    case Route::GrooveDatabase:
        // In the folder of the library it names (the sqlite3 program reads
        // the name), in the MIDI folder, which lies in the libraries' home.
        writeBytes(libraries + "/Midi/" + libraryNameIn(bytes, run.home + "/library") + "/midiDB", bytes);
        break;
    }
    run.stateFile = run.home + "/state";
    writeBytes(run.stateFile, state);
    return true;
}

// The host's "<what> in N ms (CPU M ms, F page faults from disk)": the
// figure at that place (0: N, 1: M, 2: F).
std::optional<double> closeFigure(const std::string& output, const std::string& what, int figure = 0)
{
    const std::regex pattern(what + " in ([0-9.]+) ms \\(CPU ([0-9.]+) ms, ([0-9]+) page faults from disk\\)");
    std::smatch match;
    if (!std::regex_search(output, match, pattern))
        return std::nullopt;
    return std::stod(match[size_t(figure) + 1].str());
}

void host(HostRun& run, const std::string& display)
{
    // The plug-in loads its kit before the first block (offline), the editor
    // stays open for a second of idle calls, then a few blocks play.
    const std::string command = "cd " + testsupport::shellQuote(run.home) + " && " +
                                HomeEnvironment::commandPrefix(run.home) + "DISPLAY=" + display + " timeout -k 5 120 " +
                                testsupport::shellQuote(MAROVIA_TESTHOST_COMMAND) + " " +
                                testsupport::shellQuote(MAROVIA_PLUGIN) + " --offline --state " +
                                testsupport::shellQuote(run.stateFile) +
                                " --editor --editor-ms 1000 --frames 4096 2>" +
                                testsupport::shellQuote(run.home + "/stderr");
    const testsupport::CommandResult result = testsupport::runCommand(command);
    run.exitCode = result.exitCode;
    run.output = result.output;
    run.editorCloseMs = closeFigure(result.output, "editor closed");
    run.pluginCloseMs = closeFigure(result.output, "plug-in closed");
    run.editorCloseCpuMs = closeFigure(result.output, "editor closed", 1);
    run.pluginCloseCpuMs = closeFigure(result.output, "plug-in closed", 1);
    run.editorCloseFaults = closeFigure(result.output, "editor closed", 2);
    run.pluginCloseFaults = closeFigure(result.output, "plug-in closed", 2);
}

std::string errorLog(const HostRun& run)
{
    const std::string path = run.home + "/.local/state/Brantwick/Marovia/errlog.doc";
    return fs::exists(path) ? fileBytes(path) : std::string();
}

// The scratch homes, in memory where the machine has a tmpfs: on a disk
// shared with busy builds one fdatasync took up to a second, and a close that
// met one measured the disk instead of the instrument.
class ScratchHomes
{
public:
    ScratchHomes()
    {
        std::string pattern = "/dev/shm/marovia-hostile-XXXXXX";
        if (fs::is_directory("/dev/shm") && mkdtemp(pattern.data()) != nullptr)
            folder = pattern;
        else
            onDisk = std::make_unique<testsupport::TempDir>();
    }
    ~ScratchHomes()
    {
        std::error_code error;
        if (!folder.empty())
            fs::remove_all(folder, error);
    }
    ScratchHomes(const ScratchHomes&) = delete;
    ScratchHomes& operator=(const ScratchHomes&) = delete;

    std::string file(const std::string& name) const
    {
        return onDisk ? onDisk->file(name) : folder + "/" + name;
    }

private:
    std::string folder;
    std::unique_ptr<testsupport::TempDir> onDisk;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

TEST(HostileInputs, EveryInputOfTheCorporaLeavesAHostWithTheEditorOpenThatClosesWithinASecond)
{
    ScratchHomes scratch;
    std::vector<HostRun> runs;
    for (const auto& [corpus, route] : kCorpora) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(kCorpus + "/" + corpus))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        ASSERT_FALSE(files.empty()) << corpus;
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            HostRun run;
            run.name = corpus + "/" + file.filename().string();
            run.home = scratch.file("case-" + std::to_string(runs.size()));
            if (const auto line = kLogLines.find(run.name); line != kLogLines.end())
                run.expectedLog = line->second;
            ASSERT_TRUE(prepare(run, route, fileBytes(file.string()))) << run.name << ": the scratch home";
            runs.push_back(std::move(run));
        }
    }
    for (const auto& entry : kLogLines) {
        const std::string& name = entry.first;
        EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [&](const HostRun& run) { return run.name == name; }))
            << name << " is not in the corpora";
    }

    // One host at a time on 2 to 15 cores, two on more (each host starts a
    // dozen threads of its own), each on an X server of its own.
    cpu_set_t cpus;
    const int cores = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    const int hosts = std::clamp(cores / 8, 1, 2);
    std::vector<std::unique_ptr<XvfbServer>> servers;
    for (int w = 0; w < hosts; ++w) {
        servers.push_back(std::make_unique<XvfbServer>("-screen 0 1280x1024x24"));
        ASSERT_FALSE(servers.back()->display().empty()) << "no Xvfb";
    }
    std::mutex next;
    size_t taken = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < hosts; ++w)
        workers.emplace_back([&, display = servers[size_t(w)]->display()] {
            for (;;) {
                size_t i;
                {
                    std::lock_guard<std::mutex> guard(next);
                    if (taken == runs.size())
                        return;
                    i = taken++;
                }
                host(runs[i], display);
            }
        });
    for (std::thread& worker : workers)
        worker.join();

    std::vector<double> editorTimes, pluginTimes;
    for (const HostRun& run : runs) {
        SCOPED_TRACE(run.name);
        const std::string stderrText =
            fs::exists(run.home + "/stderr") ? fileBytes(run.home + "/stderr") : std::string();
        EXPECT_EQ(run.exitCode, 0) << (run.exitCode == 124 ? "the host hung\n" : "") << run.output << stderrText;
        ASSERT_TRUE(run.editorCloseMs && run.pluginCloseMs) << run.output;
        std::printf("%-60s editor %4.0f ms (CPU %3.0f, %3.0f faults), plug-in %4.0f ms (CPU %3.0f, %3.0f faults)\n",
                    run.name.c_str(), *run.editorCloseMs, run.editorCloseCpuMs.value_or(-1),
                    run.editorCloseFaults.value_or(-1), *run.pluginCloseMs, run.pluginCloseCpuMs.value_or(-1),
                    run.pluginCloseFaults.value_or(-1));
        editorTimes.push_back(*run.editorCloseMs);
        pluginTimes.push_back(*run.pluginCloseMs);
        EXPECT_LT(*run.editorCloseMs, kCloseBoundMs) << "the editor's close";
        EXPECT_LT(*run.pluginCloseMs, kCloseBoundMs) << "the plug-in's close";
        if (!run.expectedLog.empty()) {
            EXPECT_NE(errorLog(run).find(run.expectedLog), std::string::npos) << errorLog(run);
        }
    }
    std::printf("%zu inputs; editor closed in %.0f ms median, %.0f ms at most; the plug-in in %.0f ms median, "
                "%.0f ms at most\n",
                runs.size(), median(editorTimes),
                editorTimes.empty() ? 0.0 : *std::max_element(editorTimes.begin(), editorTimes.end()),
                median(pluginTimes),
                pluginTimes.empty() ? 0.0 : *std::max_element(pluginTimes.begin(), pluginTimes.end()));
}

}  // namespace
