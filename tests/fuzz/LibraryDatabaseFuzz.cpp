// Groove databases from outside as the library scan meets them: the bytes
// are a library's "midiDB", looked at as the scan does (version and library
// rows, hardened and bounded), then, when the look finds a library, merged
// into a user database as the scan merges a newer copy, and the merged
// library removed again. Beyond crashes: no input takes more than 2 s of CPU
// time; the user database passes its integrity check after every input; a
// merge that fails changes nothing of it; nothing merged names a folder
// outside the MIDI folders.
//
// With MAROVIA_FUZZ_SEEDS set to a folder, the program writes small library
// databases of its own there (the seed corpus) and ends; they come from the
// test data's generator through the sqlite3 program.
#include "tests/fuzz/FuzzSupport.h"

#include "database/LibraryDatabaseCheck.h"
#include "database/GrooveMaintenance.h"
#include "database/SQLMidiConnection.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr double kInputLimitMs = 2000.0;
// Seconds one merge may take; a good library of the corpus takes milliseconds.
constexpr double kMergeSeconds = 2.0;

std::unique_ptr<SQLMidiConnection> user;

// The first column of the first row, or "" (on the user connection).
std::string value(const char* sql)
{
    std::string text;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(user->handle(), sql, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        text = column != nullptr ? column : "";
    }
    sqlite3_finalize(statement);
    return text;
}

// What a merge must leave alone when it fails, on natural keys.
std::string contents()
{
    return value("SELECT group_concat(Path || ':' || coalesce(Version, '') || ':' || "
                 "(SELECT count(*) FROM MIDIENTITY M WHERE M.LibraryID = L.ID), '|') FROM LIBRARY L")
           + "/" + value("SELECT count(*) FROM PATHS") + "/" + value("SELECT count(*) FROM MIDIENTITY");
}

void writeSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    const char* source = std::getenv("MAROVIA_SOURCE_DIR");
    const std::string generator = std::string(source != nullptr ? source : ".")
                                  + "/tests/Common/database/data/make_groove_db.py";
    auto make = [&](const std::string& name, int grooves, int seed, const std::string& edit) {
        const std::string file = folder + "/" + name;
        const std::string line = "/usr/bin/python3 '" + generator + "' '" + file + "' --grooves " + std::to_string(grooves)
                                 + " --libraries 1 --folders 2 --first-library " + std::to_string(seed) + " --seed "
                                 + std::to_string(seed) + " >/dev/null && sqlite3 '" + file + "' \"" + edit
                                 + " PRAGMA page_size=512; VACUUM;\" >/dev/null";
        fuzzsupport::require(std::system(line.c_str()) == 0, "a seed database could not be made");
    };
    make("library-small", 6, 1, "");
    make("library-tags", 12, 2, "UPDATE LIBRARY SET Version='2.0';");
    make("library-view", 4, 3,
         "PRAGMA foreign_keys=OFF; DROP TABLE LIBRARY; CREATE VIEW LIBRARY AS WITH RECURSIVE n(x) AS "
         "(SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT x AS ID, 'V' AS Name, 'V' AS FormattedName, "
         "'1' AS Version, 'V' AS Path FROM n;");
    make("library-trigger", 4, 4, "CREATE TRIGGER wipe AFTER INSERT ON TAGS BEGIN DELETE FROM GENRE; END;");
    make("library-outside", 4, 5, "UPDATE PATHS SET Path='/etc/' WHERE ID=(SELECT min(ID) FROM PATHS);");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    if (const char* seeds = std::getenv("MAROVIA_FUZZ_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    user = std::make_unique<SQLMidiConnection>(fuzzsupport::scratchFolder() + "/MidiDB", nullptr);
    fuzzsupport::require(user->open(0, 0, true) == 0, "the user database could not be made");
    user->logErrors = false;
    user->mergeTimeLimitSeconds = kMergeSeconds;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::writeScratchFile(
        "midiDB", std::string_view(reinterpret_cast<const char*>(data), size));
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-journal");
    const double start = fuzzsupport::threadCpuMilliseconds();

    const groovedb::LibraryDatabaseCheck look = groovedb::inspectLibraryDatabase(path, kMergeSeconds);
    if (look.fit && !look.libraries.empty()) {
        const std::string library = look.libraries.front().path;
        const std::string before = contents();
        if (user->replaceLibraryFromDatabase(path, library)) {
            fuzzsupport::require(value("SELECT count(*) FROM PATHS WHERE substr(Path,1,10)<>'_MRV2MIDI_' AND "
                                       "substr(Path,1,17)<>'_MRV2MYMIDIFILES_' AND substr(Path,1,14)<>'MRV2_FAVORITES'")
                                     == "0",
                                 "a merged folder outside the MIDI folders");
            user->removeLibraryByPath(library);
            GrooveMaintenance(*user).cleanupUnreferencedRows();
        } else {
            fuzzsupport::require(contents() == before, "a failed merge changed the user database");
        }
    }
    fuzzsupport::require(value("PRAGMA quick_check") == "ok", "the user database lost its integrity");
    fuzzsupport::requireWithin(start, kInputLimitMs, "looking at and merging a library database", size);
    return 0;
}
