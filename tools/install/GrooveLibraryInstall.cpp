#include "tools/install/GrooveLibraryInstall.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/install/FactorySongs.h"
#include "tools/groovelib/GrooveLibrary.h"
#include "foundation/Log.h"
#include "foundation/Registry.h"
#include "foundation/StringUtil.h"
#include "foundation/WriteableFolders.h"

namespace grooveinstall {

namespace {

namespace fs = std::filesystem;

int countMidiFiles(const fs::path& folder)
{
    int count = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && isMidiFileName(it->path().filename().string()))
            ++count;
    return count;
}

// The database there is of this schema, holds the library at the current
// version and one groove for every MIDI file of the library folder.
bool isCurrent(const fs::path& database, const fs::path& libraryFolder, const std::string& library)
{
    std::error_code ec;
    if (!fs::is_regular_file(database, ec) || !fs::is_directory(libraryFolder, ec))
        return false;
    const int grooves = groovelib::currentLibraryGrooves(database.string(), library);
    return grooves > 0 && grooves == countMidiFiles(libraryFolder);
}

// Moves from over to, replacing what is there.
bool replace(const fs::path& from, const fs::path& to, std::string& error)
{
    std::error_code ec;
    fs::remove_all(to, ec);
    fs::rename(from, to, ec);
    if (ec)
        error = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
    return !ec;
}

// The factory song structures from the installed library's grooves: all of
// them when the library was built again, else those that are missing.
bool installFactorySongs(const fs::path& libraryFolder, Outcome& outcome, bool always, std::string& error)
{
    bool complete = !always;
    std::error_code ec;
    for (const groovelib::FactorySong& song : groovelib::factorySongs())
        complete = complete && fs::is_regular_file(fs::path(outcome.songsFolder) / groovelib::factorySongFile(song), ec);
    if (complete)
        return true;
    groovelib::SongsReport report;
    if (!groovelib::writeFactorySongs(libraryFolder.string(), outcome.songsFolder, report, error))
        return false;
    outcome.songsWritten = static_cast<int>(report.written.size());
    for (const std::string& why : report.leftOut)
        outcome.summary += "  song structures: left out " + why + "\n";
    return true;
}

}  // namespace

bool installDefaultGrooves(const Places& places, bool rebuild, Outcome& outcome, std::string& error)
{
    const std::string library = groovelib::kDefaultLibraryName;
    const fs::path libraryFolder = fs::path(places.midiLibraryFolder) / library;
    const fs::path databaseFolder = fs::path(places.databaseFolder) / library;
    const fs::path database = databaseFolder / groovelib::kDatabaseFileName;
    outcome = Outcome();
    outcome.libraryFolder = libraryFolder.string();
    outcome.database = database.string();
    outcome.songsFolder = (databaseFolder / kSongsFolder).string();
    if (!rebuild && isCurrent(database, libraryFolder, library))
        return installFactorySongs(libraryFolder, outcome, false, error);

    // Put together aside: the library folder's name is the library's, so the
    // grooves are rendered into a folder of that name in the scratch folder.
    std::error_code ec;
    const fs::path scratch = fs::path(places.scratchFolder) / ".groove-library-build";
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    if (ec) {
        error = "cannot make " + scratch.string() + ": " + ec.message();
        return false;
    }
    const fs::path newFolder = scratch / library;
    const fs::path newDatabase = scratch / groovelib::kDatabaseFileName;
    if (!groovelib::renderDefaultGrooves(MAROVIA_GROOVE_RENDERER, newFolder.string(), error))
        return false;
    groovelib::BuildOptions options;
    options.libraryFolder = newFolder.string();
    options.databasePath = newDatabase.string();
    options.workFolder = (scratch / "work").string();
    groovelib::BuildReport report;
    if (!groovelib::buildLibraryDatabase(options, report, error))
        return false;

    fs::create_directories(places.midiLibraryFolder, ec);
    fs::create_directories(databaseFolder, ec);
    const std::string favourites = std::string(groovelib::kDatabaseFileName) + groovelib::kFavouritesSuffix;
    if (!replace(newFolder, libraryFolder, error) || !replace(newDatabase, database, error) ||
        !replace(scratch / favourites, databaseFolder / favourites, error))
        return false;
    fs::remove_all(scratch, ec);
    outcome.built = true;
    outcome.summary = groovelib::describe(report);
    return installFactorySongs(libraryFolder, outcome, true, error);
}

bool installGrooveLibraryStep(const std::string& dataFolder, bool rebuild)
{
    // The database layer's notes on every file it reads go to the logs, not
    // onto the install's report.
    const QuietConsole quiet;
    Places places;
    places.midiLibraryFolder = (fs::path(dataFolder) / "Midi").string();
    // Where the instrument looks for the libraries' databases.
    places.databaseFolder = (fs::path(resolveWriteableFolders(dataFolder).common) / "Database").string();
    places.scratchFolder = dataFolder;
    std::printf("Grooves:      %s\n", (fs::path(places.midiLibraryFolder) / groovelib::kDefaultLibraryName).c_str());
    const auto started = std::chrono::steady_clock::now();
    Outcome outcome;
    std::string error;
    if (!installDefaultGrooves(places, rebuild, outcome, error)) {
        std::fprintf(stderr, "marovia-install: the default groove library: %s\n", error.c_str());
        return false;
    }
    if (outcome.built)
        std::printf("              built in %.1f s: %s", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                    outcome.summary.c_str());
    else
        std::printf("              kept (version %s)\n%s", groovelib::kDefaultLibraryVersion, outcome.summary.c_str());
    std::printf("Database:     %s\n", outcome.database.c_str());
    if (outcome.songsWritten > 0)
        std::printf("Songs:        %d song structures in %s\n", outcome.songsWritten, outcome.songsFolder.c_str());
    else
        std::printf("Songs:        kept in %s\n", outcome.songsFolder.c_str());
    // Under the program's own key, which the instrument reads first.
    if (!registryWrite(1, "MidiPath", places.midiLibraryFolder.c_str())) {
        std::fprintf(stderr, "marovia-install: cannot write the setting MidiPath\n");
        return false;
    }
    std::printf("Settings:     MidiPath = %s\n", places.midiLibraryFolder.c_str());
    return true;
}

}  // namespace grooveinstall
