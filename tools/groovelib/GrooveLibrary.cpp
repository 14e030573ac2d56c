#include "tools/groovelib/GrooveLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "tools/groovelib/GrooveFeel.h"
#include "foundation/GrooveNames.h"
#include "kit/KitPieceProvider.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "foundation/PortableMidiPath.h"
#include "database/QueryOnce.h"
#include "database/ResultRow.h"
#include "database/SQLFavoriteConnection.h"
#include "database/SQLMidiConnection.h"
#include "foundation/StringUtil.h"

namespace groovelib {

namespace {

namespace fs = std::filesystem;

// Queued adds run together in transactions of this many grooves.
constexpr int kAddsPerRun = 200;

// The song parts of the layout and the Type tags their grooves carry.
struct Part
{
    const char* folder;
    std::vector<const char*> typeTags;
};
const Part kParts[] = {
    {"INTRO", {"Beat", "Intro"}}, {"VERSE", {"Beat"}}, {"CHORUS", {"Beat"}},
    {"BRIDGE", {"Beat"}},         {"FILL", {"Fill"}},  {"ENDING", {"Ending"}},
};
// Tags the builder adds to the factory ones: the intro type, and the play
// styles besides "Shuffle".
const char* const kExtraTypeTags[] = {"Intro"};
const char* const kExtraPlayStyles[] = {"Brushes", "Cross Stick", "Ghost Notes", "Rimshot"};

const Part* partOf(const std::string& displayName)
{
    for (const Part& part : kParts)
        if (displayName == part.folder)
            return &part;
    return nullptr;
}

struct GrooveFile
{
    fs::path file;
    std::string genre, style, part;   // folder names as on disk
};

std::vector<std::string> sortedFolders(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec) && entry.path().filename().string().front() != '.')
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return naturalCompare(a, b) < 0; });
    return names;
}

// Every MIDI file four levels down, in natural order; part folders that
// are none are noted as left out.
std::vector<GrooveFile> listLayout(const fs::path& library, std::vector<std::string>& leftOut)
{
    std::vector<GrooveFile> files;
    for (const std::string& genre : sortedFolders(library))
        for (const std::string& style : sortedFolders(library / genre))
            for (const std::string& part : sortedFolders(library / genre / style)) {
                if (partOf(grooveDisplayName(part)) == nullptr) {
                    leftOut.push_back((library / genre / style / part).string() + ": no song part folder");
                    continue;
                }
                std::vector<fs::path> midi;
                std::error_code ec;
                for (const auto& entry : fs::directory_iterator(library / genre / style / part, ec))
                    if (entry.is_regular_file(ec) && isMidiFileName(entry.path().filename().string()))
                        midi.push_back(entry.path());
                std::sort(midi.begin(), midi.end(), [](const fs::path& a, const fs::path& b) {
                    return naturalCompare(a.filename().string(), b.filename().string()) < 0;
                });
                for (const fs::path& file : midi)
                    files.push_back({file, genre, style, part});
            }
    return files;
}

std::vector<ResultRow> query(SQLMidiConnection& connection, const std::string& sql,
                             std::vector<std::string> values = {})
{
    std::vector<ResultRow> rows;
    if (groovedb::queryOnce(connection, sql, std::move(values), &rows) != 0)
        rows.clear();
    return rows;
}

std::map<std::string, int> countsOf(SQLMidiConnection& connection, const std::string& sql)
{
    std::map<std::string, int> counts;
    for (const ResultRow& row : query(connection, sql))
        if (row.values.size() >= 2)
            counts[row.values[0]] = std::atoi(row.values[1].c_str());
    return counts;
}

// Every piece of the default layout as a KITPIECES row, as the provider
// fills the user database when it opens it.
void storeKitPieces(SQLMidiConnection& connection, const PieceVendor& mapping)
{
    auto add = [&](auto&& self, const PieceParser* piece) -> void {
        if (piece == nullptr)
            return;
        connection.queueInsertKitPiece(piece->name());
        for (size_t i = 0; i < piece->childCount(); ++i)
            self(self, piece->child(i));
    };
    for (size_t i = 0; i < mapping.pieceCount(); ++i)
        add(add, mapping.getPiece(static_cast<int64_t>(i)));
    connection.storeQueuedKitPieces(&mapping);
}

// (group name, tag name) -> tag id.
std::map<std::pair<std::string, std::string>, std::string> tagIds(SQLMidiConnection& connection)
{
    std::map<std::pair<std::string, std::string>, std::string> ids;
    for (const TagGroupInfo& group : connection.getTags())
        for (const TagInfo& tag : group.tags)
            ids[{group.name, tag.name}] = tag.id;
    return ids;
}

// A text the shell passes on as one word.
std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& given)
    {
        if (!given.empty()) {
            path_ = given;
            std::error_code ec;
            fs::create_directories(path_, ec);
            return;
        }
        std::string pattern = (fs::temp_directory_path() / "groovelib-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            owned_ = true;
        }
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (owned_)
            fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool owned_ = false;
};

}  // namespace

bool buildLibraryDatabase(const BuildOptions& options, BuildReport& report, std::string& error)
{
    const auto started = std::chrono::steady_clock::now();
    report = BuildReport();
    const fs::path library = fs::path(options.libraryFolder).lexically_normal();
    const std::string libraryName = (library.has_filename() ? library : library.parent_path()).filename().string();
    std::error_code ec;
    if (libraryName.empty() || !fs::is_directory(library, ec)) {
        error = options.libraryFolder + " is no library folder";
        return false;
    }
    if (options.databasePath.empty() || options.version.empty()) {
        error = "no database path or version given";
        return false;
    }
    ScratchFolder work(options.workFolder);
    if (work.path().empty()) {
        error = "no scratch folder for the databases";
        return false;
    }

    KitPieceProvider catalogue;
    const PieceVendor* mapping = catalogue.readVendorList() ? catalogue.getVendor(0) : nullptr;
    if (mapping == nullptr) {
        error = "the built-in kit-piece layouts cannot be read";
        return false;
    }

    // The grooves go into a scratch user database first, as a library import
    // puts them into the user's, and leave it by the library export.
    const fs::path userPath = work.path() / "MidiDB";
    fs::remove(userPath, ec);
    SQLMidiConnection user(userPath.string(), nullptr);
    if (user.open(0, 0, true) != 0) {
        error = "cannot make a scratch groove database: " + user.lastError();
        return false;
    }
    storeKitPieces(user, *mapping);
    for (const char* tag : kExtraTypeTags)
        user.queueInsertTag(tag, "Type", true);
    for (const char* tag : kExtraPlayStyles)
        user.queueInsertTag(tag, "Play Style", true);
    if (user.runPendingSql(false) != 0) {
        error = "cannot add the library's tags: " + user.lastError();
        return false;
    }
    user.loadDefaultIds(false);
    const auto tags = tagIds(user);
    const auto tagId = [&](const char* group, const char* name) {
        const auto found = tags.find({group, name});
        return found != tags.end() ? found->second : std::string();
    };

    const std::vector<GrooveFile> files = listLayout(library, report.leftOut);
    report.files = static_cast<int>(files.size());
    if (files.empty()) {
        error = options.libraryFolder + " holds no groove in its genre/style/part folders";
        return false;
    }

    std::map<std::string, std::string> genreIds;   // display name -> id
    for (const GrooveFile& groove : files)
        genreIds.emplace(grooveDisplayName(groove.genre), std::string());
    for (const auto& [name, id] : genreIds)
        user.addGenre(name);
    for (const auto& [name, id] : user.getGenres())   // (name, id) pairs
        if (genreIds.count(name))
            genreIds[name] = id;

    int queued = 0;
    for (const GrooveFile& groove : files) {
        std::error_code sizeError;
        report.midiBytes += fs::file_size(groove.file, sizeError);
        MidiFile midi;
        if (midi.Read(groove.file.c_str()) != 1 || midi.count() == 0) {
            report.leftOut.push_back(groove.file.string() + ": not a readable MIDI file");
            continue;
        }
        const std::unique_ptr<MidiLoop> loop = midi.toMidiLoop(false);
        const GrooveFeel feel = loop ? judgeFeel(*loop, asksForBrushSet(midi)) : GrooveFeel();

        std::vector<std::string> grooveTags;
        for (const char* type : partOf(grooveDisplayName(groove.part))->typeTags)
            grooveTags.push_back(tagId("Type", type));
        grooveTags.push_back(feel.swing ? user.swingTagId : user.straightTagId);
        const std::pair<bool, const char*> styles[] = {{feel.shuffle, "Shuffle"},
                                                       {feel.brushes, "Brushes"},
                                                       {feel.crossStick, "Cross Stick"},
                                                       {feel.ghostNotes, "Ghost Notes"}};
        for (const auto& [shown, name] : styles)
            if (shown)
                grooveTags.push_back(tagId("Play Style", name));

        const std::string fileName = groove.file.filename().string();
        const std::string folder = std::string(kMidiPlaceholder) + libraryName + "/" + groove.genre + "/" +
                                   groove.style + "/" + groove.part + "/";
        const std::string added = user.addLibraryGroove(
            grooveDisplayName(fileName), folder, fileName, libraryName, options.version,
            grooveDisplayName(groove.style), genreIds[grooveDisplayName(groove.genre)], midi, *mapping, catalogue,
            false, grooveTags, {}, true, std::string(), "0");
        if (added.empty()) {
            report.leftOut.push_back(groove.file.string() + ": the groove analysis found no groove in it");
            continue;
        }
        if (++queued % kAddsPerRun == 0 && user.runPendingSql(false) != 0) {
            error = "adding grooves failed: " + user.lastError();
            return false;
        }
    }
    if (user.runPendingSql(false) != 0) {
        error = "adding grooves failed: " + user.lastError();
        return false;
    }

    // Written beside the target and renamed over it by the export; the
    // favourites file beside it, as every groove database has one.
    fs::create_directories(fs::path(options.databasePath).parent_path(), ec);
    const LibraryExportResult exported = user.exportLibraryDatabase(options.databasePath, libraryName);
    user.close();
    if (!exported.ok) {
        error = "the library export failed: " + exported.problem;
        return false;
    }
    {
        SQLFavoriteConnection favourites(options.databasePath + kFavouritesSuffix);
        if (favourites.open(0, 0, false) != 0) {
            error = "cannot make the favourites file: " + favourites.lastError();
            return false;
        }
        favourites.close();
    }

    // The check: the library scan's merge into an empty user database gives
    // back every groove, and the search data builds over them.
    const fs::path checkPath = work.path() / "CheckDB";
    fs::remove(checkPath, ec);
    SQLMidiConnection check(checkPath.string(), nullptr);
    if (check.open(0, 0, true) != 0 || !check.replaceLibraryFromDatabase(options.databasePath, libraryName)
        || check.rebuildFullText() != 0) {
        error = "the written database does not merge: " + check.lastError();
        return false;
    }
    report.grooves = check.countEntitiesOfLibraryPath(libraryName);
    if (report.grooves != queued || report.grooves != exported.grooves) {
        error = "the written database holds " + std::to_string(report.grooves) + " grooves, " +
                std::to_string(queued) + " were added";
        return false;
    }
    const std::string grooves = " from MIDIENTITY join REL_ENT_TAGS on(REL_ENT_TAGS.EntID = MIDIENTITY.ID)"
                                " join TAGS on(TAGS.ID = REL_ENT_TAGS.TagID)"
                                " join TAGGROUP on(TAGGROUP.ID = TAGS.GroupID)";
    report.genres = countsOf(check, "select GENRE.Name, count(*) from MIDIENTITY join GENRE"
                                    " on(GENRE.ID = MIDIENTITY.GenreID) group by GENRE.Name");
    report.timeSignatures = countsOf(check, "select TIMESIGS.Name, count(*) from MIDIENTITY join TIMESIGS"
                                            " on(TIMESIGS.ID = MIDIENTITY.TimeSigID) group by TIMESIGS.Name");
    report.types = countsOf(check, "select TAGS.Name, count(*)" + grooves +
                                       " where TAGGROUP.Name = 'Type' and TAGS.Name in ('Beat', 'Fill', 'Ending',"
                                       " 'Intro') group by TAGS.Name");
    report.feels = countsOf(check, "select TAGS.Name, count(*)" + grooves +
                                       " where TAGGROUP.Name = 'Type' and TAGS.Name in ('Straight', 'Swing')"
                                       " group by TAGS.Name");
    report.playStyles = countsOf(check, "select TAGS.Name, count(*)" + grooves +
                                            " where TAGGROUP.Name = 'Play Style' group by TAGS.Name");
    for (const char* part : {"INTRO", "VERSE", "CHORUS", "BRIDGE", "FILL", "ENDING"})
        report.parts[part] = check.countEntitiesInPathsLike(std::string("@") + part + "/");
    check.close();

    report.databaseBytes = fs::file_size(options.databasePath, ec);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

int currentLibraryGrooves(const std::string& databasePath, const std::string& library, const std::string& version)
{
    SQLMidiConnection connection(databasePath, nullptr);
    if (connection.open(1, 0, true) != 0)
        return -1;
    bool current = connection.getSchemaVersion() == SQLMidiConnection::kSchemaVersion;
    if (current) {
        current = false;
        for (const MidiLibraryInfo& row : connection.getLibraries())
            current = current || (row.path == library && row.version == version);
    }
    const int grooves = current ? connection.countEntitiesOfLibraryPath(library) : -1;
    connection.close();
    return grooves;
}

std::string describe(const BuildReport& report)
{
    std::ostringstream out;
    out << report.grooves << " grooves from " << report.files << " MIDI files";
    out << "\n";
    for (const std::string& why : report.leftOut)
        out << "  left out: " << why << "\n";
    const auto line = [&](const char* title, const std::map<std::string, int>& counts) {
        out << "  " << title << " (" << counts.size() << "):";
        for (const auto& [name, count] : counts)
            out << " " << name << " " << count << ";";
        out << "\n";
    };
    line("genres", report.genres);
    line("types", report.types);
    line("time signatures", report.timeSignatures);
    line("song parts", report.parts);
    line("feels", report.feels);
    line("play styles", report.playStyles);
    char sizes[160];
    std::snprintf(sizes, sizeof sizes, "  MIDI files %.1f MB, database %.1f MB, built in %.1f s\n",
                  double(report.midiBytes) / 1e6, double(report.databaseBytes) / 1e6, report.seconds);
    out << sizes;
    return out.str();
}

bool renderDefaultGrooves(const std::string& script, const std::string& libraryFolder, std::string& error)
{
    std::error_code ec;
    if (!fs::is_regular_file(script, ec)) {
        error = "the groove renderer " + script + " is missing";
        return false;
    }
    // The renderer needs mido, which only the system's Python has.
    const std::string command = "/usr/bin/python3 " + shellQuoted(script) + " " + shellQuoted(libraryFolder);
    std::fflush(stdout);   // what was printed before comes before the renderer's lines
    const int status = std::system(command.c_str());
    if (status != 0) {
        error = "the groove renderer failed (" + command + ")";
        return false;
    }
    return true;
}

}  // namespace groovelib
