// marovia-benchlib: makes the benchmarks' large groove library once and
// keeps it in a cache folder.
//
//   marovia-benchlib CACHE_FOLDER [--grooves N]
//
// In CACHE_FOLDER (nothing is done when "complete" is there already):
//   default/01_@MAROVIA_2_GROOVES/  the default library's MIDI files (its renderer)
//   default/midiDB                  their database, made by the groove library builder
//   midi/Lib01 ... midi/Lib20       the large library (make_large_library.py), a
//                                   MIDI library folder of 20 libraries with their databases
//   user-20.db, user-10.db, user-1.db  the user groove databases the first 20, 10 and 1 of
//                                   them merge into, made by the provider's own library scan
//                                   (openAndScan): 200,000, 100,000 and 10,000 grooves
//   complete                        what was made and how long each step took
// Exit status 0 when the cache is complete.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/groovelib/GrooveLibrary.h"
#include "bench/library/LargeLibraryNames.h"
#include "kit/PieceVendor.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "foundation/Registry.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int lastPieceNamed(const PieceVendor& vendor, const std::string& word)
{
    int found = -1;
    for (size_t i = 0; i < vendor.pieceCount(); ++i)
    {
        if (vendor.getPiece(static_cast<int64_t>(i))->name().find(word) != std::string::npos)
            found = static_cast<int>(i);
    }
    return found;
}

bool run(const std::string& command)
{
    std::printf("marovia-benchlib: %s\n", command.c_str());
    std::fflush(stdout);
    return std::system(command.c_str()) == 0;
}

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: marovia-benchlib CACHE_FOLDER [--grooves N]\n");
        return 2;
    }
    const fs::path cache = argv[1];
    int grooves = 200000;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) == "--grooves")
            grooves = std::atoi(argv[i + 1]);
    }
    if (fs::exists(cache / benchlib::kCompleteFile))
        return 0;
    std::error_code ignored;
    fs::remove_all(cache, ignored);
    fs::create_directories(cache / "default");
    // The settings the scan writes go to the cache, not to the user's own.
    setenv("MAROVIA_REGISTRY_DIR", (cache / "registry").c_str(), 1);
    std::string report;

    const fs::path defaultLibrary = cache / "default" / groovelib::kDefaultLibraryName;
    const fs::path defaultDatabase = cache / "default" / groovelib::kDatabaseFileName;
    auto start = Clock::now();
    std::string error;
    if (!groovelib::renderDefaultGrooves(MAROVIA_GROOVE_RENDERER, defaultLibrary.string(), error))
    {
        std::fprintf(stderr, "marovia-benchlib: %s\n", error.c_str());
        return 1;
    }
    groovelib::BuildOptions options;
    options.libraryFolder = defaultLibrary.string();
    options.databasePath = defaultDatabase.string();
    options.workFolder = (cache / "work").string();
    groovelib::BuildReport built;
    if (!groovelib::buildLibraryDatabase(options, built, error))
    {
        std::fprintf(stderr, "marovia-benchlib: %s\n", error.c_str());
        return 1;
    }
    fs::remove_all(cache / "work", ignored);
    report += "default library: " + std::to_string(built.grooves) + " grooves in "
              + std::to_string(secondsSince(start)) + " s\n";

    // The kick and snare groups of the mapping the grooves were analysed with.
    providertest::FakeBridge bridge;
    bridge.recording.store(false);
    PieceVendor* vendor = bridge.kitPieces.getVendor(0);
    if (vendor == nullptr)
    {
        std::fprintf(stderr, "marovia-benchlib: no kit-piece mapping\n");
        return 1;
    }
    start = Clock::now();
    const fs::path midi = cache / "midi";
    if (!run("/usr/bin/python3 " + quoted(MAROVIA_LARGE_LIBRARY_GENERATOR) + " " + quoted(defaultDatabase.string())
             + " " + quoted(midi.string()) + " --grooves " + std::to_string(grooves) + " --kick "
             + std::to_string(lastPieceNamed(*vendor, "Kick")) + " --snare "
             + std::to_string(lastPieceNamed(*vendor, "Snare"))))
        return 1;
    report += "large library: " + std::to_string(grooves) + " grooves in " + std::to_string(secondsSince(start))
              + " s\n";

    // The provider's scan merges the libraries into an empty user database,
    // as at a first start: all twenty, and the first ten and the first one
    // for the smaller sizes.
    {
        fs::create_directories(fs::path(bridge.coreDatabasePath()).parent_path());
        SQLMidiConnection core(bridge.coreDatabasePath(), nullptr);
        core.open(0, 0, true);
        core.close();
    }
    for (const int libraries : {20, 10, 1})
    {
        fs::path folder = midi;
        if (libraries < 20)
        {
            folder = cache / ("midi-" + std::to_string(libraries));
            fs::create_directories(folder);
            for (int k = 1; k <= libraries; ++k)
            {
                // Folders of their own (the scan lists no links to folders),
                // their databases linked.
                const std::string name = benchlib::libraryFolderName(k);
                fs::create_directories(folder / name);
                fs::create_hard_link(midi / name / "midiDB", folder / name / "midiDB");
            }
        }
        for (const char* suffix : {"", "-wal", "-shm", "_fav", "_fav-wal", "_fav-shm"})
            fs::remove(bridge.userDatabasePath() + suffix, ignored);
        bridge.midiLibrary = folder.string();
        registryWrite(1, "LastScanSuccessful", "1");
        start = Clock::now();
        {
            SQLMidiDataProvider provider(&bridge, nullptr);
            provider.openAndScan(false);
            if (provider.getLibrariesMerged() != libraries)
            {
                std::fprintf(stderr, "marovia-benchlib: the scan merged %d of %d libraries\n",
                             provider.getLibrariesMerged(), libraries);
                return 1;
            }
            provider.stopThreads();
        }
        report += "scan of " + std::to_string(libraries) + " libraries: " + std::to_string(secondsSince(start))
                  + " s\n";
        {
            // One file: the write-ahead log folded in.
            SQLMidiConnection user(bridge.userDatabasePath(), nullptr);
            if (user.open(0, 2, true) != 0)
                return 1;
            user.setJournalModeDelete();
            user.close();
        }
        fs::copy_file(bridge.userDatabasePath(), cache / benchlib::userDatabaseFile(libraries),
                      fs::copy_options::overwrite_existing);
    }
    std::ofstream(cache / benchlib::kCompleteFile) << report;
    std::printf("%s", report.c_str());
    return 0;
}
