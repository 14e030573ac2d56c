// The Songwright's own connection over a generated groove database: every
// question the candidate search asks, answered independently on the same file
// by the sqlite3 program (and the Python reading of the song-part
// candidates), and what it answers when the file is missing, is no database
// or is locked by a writer.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Common/database/CandidatesOracle.h"
#include "tests/Common/foundation/LogCapture.h"
#include "database/SQLConnectionCallbackListener.h"
#include "database/SQLMidiConnection.h"
#include "songwright/SQLSongwrightDatabase.h"
#include "tests/Common/songwright/SongwrightTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kDataDir = std::string(MAROVIA_SOURCE_DIR) + "/tests/Common/database/data/";

// The sqlite3 program's lines for one SQL text.
std::vector<std::string> sqliteLines(const std::string& file, const std::string& sql)
{
    const auto result =
        testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " " + testsupport::shellQuote(sql));
    EXPECT_EQ(result.exitCode, 0) << sql;
    std::vector<std::string> lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string sqliteValue(const std::string& file, const std::string& sql)
{
    const auto lines = sqliteLines(file, sql);
    return lines.empty() ? std::string() : lines.front();
}

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) { return std::stoll(a) < std::stoll(b); });
    return v;
}

std::vector<std::string> idsOf(const std::vector<MidiEntityInfo>& rows)
{
    std::vector<std::string> ids;
    for (const MidiEntityInfo& row : rows)
        ids.push_back(row.entityId);
    return ids;
}

// A listener that only counts what reaches it.
struct CountingListener : SQLConnectionCallbackListener
{
    int rows = 0;
    int done = 0;
    int onRow(int, const char* const*, const char* const*) override { return ++rows, 0; }
    int collectRow(void*, int, char**, char**) override { return ++rows, 0; }
    int onRowChanged(int, const char*, const char*, int64_t) override { return 0; }
    void onExecuteDone() override { ++done; }
};

// A second program's writer in the middle of its transaction: on a file in
// rollback-journal mode it holds the exclusive lock until it ends.
class ExclusiveWriter
{
public:
    explicit ExclusiveWriter(const std::string& file)
    {
        locked_ = sqlite3_open(file.c_str(), &db_) == SQLITE_OK
                  && sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ExclusiveWriter() { end(); }
    void end()
    {
        if (db_ != nullptr)
        {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    bool locked() const { return locked_; }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

// One generated database for the whole suite, with its full-text data built
// by the program and the core library's fallback ending among its grooves.
class SongwrightDatabaseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new testsupport::TempDir;
        file = folder->file("midiDB");
        const auto made = testsupport::runCommand(
            std::string(testsupport::kPython) + " " + testsupport::shellQuote(kDataDir + "make_groove_db.py") + " "
            + testsupport::shellQuote(file) + " --grooves 1200 --libraries 2 --folders 3 --seed 23");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // The first Ending groove becomes the fallback ending; one header gets
        // an apostrophe in its name.
        sqliteLines(file, std::string("INSERT INTO PATHS(Path) VALUES('") + SQLMidiConnection::kDefaultEndingFolder
                              + "'); INSERT INTO FILENAMES(Name) VALUES('" + SQLMidiConnection::kDefaultEndingFile
                              + "'); UPDATE MIDIENTITY SET PathID=(SELECT max(ID) FROM PATHS),"
                                " FilenameID=(SELECT max(ID) FROM FILENAMES) WHERE ID=(SELECT min(EntID) FROM"
                                " REL_ENT_TAGS WHERE TagID=(SELECT ID FROM TAGS WHERE Name='Ending'));"
                                " UPDATE HEADER SET Name='Verse''s end' WHERE ID=2;");
        SQLMidiConnection writer(file, nullptr);
        ASSERT_EQ(writer.open(0, 0, true), 0);
        ASSERT_EQ(writer.rebuildFullText(), 0);
        writer.close();
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(source.open(0, 0, true), 0);
        source.loadDefaultIds(false);
        db = SQLSongwrightDatabase::cloneReadOnly(source);
        ASSERT_TRUE(db);
    }
    void TearDown() override
    {
        db.reset();
        source.close();
    }

    // Every seventeenth groove.
    static std::vector<std::string> sampleIds()
    {
        return sqliteLines(file, "SELECT ID FROM MIDIENTITY WHERE ID % 17 = 1 ORDER BY ID;");
    }

    static testsupport::TempDir* folder;
    static std::string file;
    SQLMidiConnection source {file, nullptr};
    std::unique_ptr<SQLSongwrightDatabase> db;
};

testsupport::TempDir* SongwrightDatabaseTest::folder = nullptr;
std::string SongwrightDatabaseTest::file;

}  // namespace

TEST_F(SongwrightDatabaseTest, TheCopyCarriesTheTagIdsLibrariesAndFallbackEndingOfTheFile)
{
    {
        LogCapture log;
        EXPECT_TRUE(SQLSongwrightDatabase::cloneReadOnly(source));
        EXPECT_EQ(log.errors(), "");
    }
    const SongwrightTagIds& tags = db->tagIds();
    const std::vector<std::pair<std::string, std::string>> expected {
        {tags.beat, "Beat"},           {tags.fill, "Fill"},           {tags.ending, "Ending"},
        {tags.straight, "Straight"},   {tags.swing, "Swing"},         {tags.softHits, "Soft Hits"},
        {tags.mediumHits, "Medium Hits"}, {tags.hardHits, "Hard Hits"}, {tags.shuffle, "Shuffle"}};
    for (const auto& [id, name] : expected)
    {
        EXPECT_FALSE(id.empty()) << name;
        EXPECT_EQ(id, sqliteValue(file, "SELECT ID FROM TAGS WHERE Name='" + name + "';")) << name;
    }

    std::vector<std::string> libraries;
    for (const MidiLibraryInfo& library : db->libraries())
        libraries.push_back(library.id + "|" + library.path + "|" + library.version);
    EXPECT_EQ(libraries, sqliteLines(file, "SELECT ID, Path, Version FROM LIBRARY ORDER BY ID;"));

    const MidiEntityInfo ending = db->fallbackEnding();
    EXPECT_EQ(ending.entityId, sqliteValue(file, "SELECT min(EntID) FROM REL_ENT_TAGS WHERE TagID=" + tags.ending + ";"));
    EXPECT_EQ(ending.path, SQLMidiConnection::kDefaultEndingFolder);
    EXPECT_EQ(ending.fileName, SQLMidiConnection::kDefaultEndingFile);
}

// The rhythm search over the read-only copy: best first, grooves of the file,
// and the header restrictions the candidate search puts in its filter kept.
TEST_F(SongwrightDatabaseTest, TheRhythmSearchRunsOnTheCopyAndKeepsTheHeaderFilter)
{
    songtest::GmVendor gm;
    const auto groove = swtest::sourceGroove();
    std::map<std::string, std::string> headerOf;
    for (const std::string& line : sqliteLines(file, "SELECT ID, HeaderID FROM MIDIENTITY;"))
        headerOf[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);
    const auto check = [&](const std::vector<RhythmMatch>& results) {
        for (size_t i = 0; i < results.size(); ++i)
        {
            EXPECT_EQ(headerOf.count(results[i].entityId), 1u) << results[i].entityId;
            if (i > 0) {
                EXPECT_LE(results[i - 1].distance, results[i].distance) << i;
            }
        }
    };
    const std::vector<RhythmMatch> all = db->searchByRhythm(groove.get(), gm.get(), nullptr, GrooveQuery());
    ASSERT_FALSE(all.empty());
    check(all);
    const std::string header = headerOf[all.front().entityId];

    GrooveQuery only;
    only.headerIds = {header};
    const std::vector<RhythmMatch> within = db->searchByRhythm(groove.get(), gm.get(), nullptr, only);
    ASSERT_FALSE(within.empty());
    check(within);
    for (const RhythmMatch& m : within)
        EXPECT_EQ(headerOf[m.entityId], header) << m.entityId;

    GrooveQuery without;
    without.excludedHeaderIds = {header};
    const std::vector<RhythmMatch> outside = db->searchByRhythm(groove.get(), gm.get(), nullptr, without);
    ASSERT_FALSE(outside.empty());
    check(outside);
    for (const RhythmMatch& m : outside)
        EXPECT_NE(headerOf[m.entityId], header) << m.entityId;

    // Without a loop or a kit-piece mapping there is nothing to search.
    EXPECT_TRUE(db->searchByRhythm(nullptr, gm.get(), nullptr, GrooveQuery()).empty());
    EXPECT_TRUE(db->searchByRhythm(groove.get(), nullptr, nullptr, GrooveQuery()).empty());
}

// The copy is made on the GUI thread while the provider's connection may have
// a listener waiting for its next run; the loader's queries must neither feed
// that listener nor lose their rows to it.
TEST_F(SongwrightDatabaseTest, TheCopyLeavesTheProvidersPendingListenerAlone)
{
    CountingListener waiting;
    source.nextListener = &waiting;
    auto copy = SQLSongwrightDatabase::cloneReadOnly(source);
    source.nextListener = nullptr;
    ASSERT_TRUE(copy);
    const std::string id = sampleIds().at(3);
    EXPECT_EQ(copy->entityDetails(id).info.entityId, id);
    EXPECT_EQ(copy->endingHeaderIds().size(), db->endingHeaderIds().size());
    EXPECT_EQ(waiting.rows, 0);
    EXPECT_EQ(waiting.done, 0);
}

TEST_F(SongwrightDatabaseTest, LookupsByFileHeaderAndTagEqualTheSqliteProgram)
{
    const std::string beat = db->tagIds().beat;
    const std::set<std::string> beats = [&] {
        const auto lines = sqliteLines(file, "SELECT EntID FROM REL_ENT_TAGS WHERE TagID=" + beat + ";");
        return std::set<std::string>(lines.begin(), lines.end());
    }();
    int shared = 0;
    for (const std::string& id : sampleIds())
    {
        const std::string folderPath = sqliteValue(
            file, "SELECT Path FROM PATHS JOIN MIDIENTITY M ON M.PathID=PATHS.ID WHERE M.ID=" + id + ";");
        const std::string fileName = sqliteValue(
            file, "SELECT FILENAMES.Name FROM FILENAMES JOIN MIDIENTITY M ON M.FilenameID=FILENAMES.ID WHERE M.ID=" + id + ";");
        // Another library may hold a groove of the same folder and file: the
        // answer is one of the grooves there.
        const auto there = sqliteLines(file, "SELECT M.ID FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID JOIN FILENAMES"
                                             " F ON F.ID=M.FilenameID WHERE P.Path='" + folderPath + "' AND F.Name='"
                                             + fileName + "';");
        const std::string found = db->findEntityIdByFile(folderPath, fileName);
        EXPECT_NE(std::find(there.begin(), there.end(), found), there.end()) << folderPath << fileName;
        if (there.size() == 1) {
            EXPECT_EQ(found, id);
        }
        shared += there.size() > 1;
        EXPECT_EQ(db->hasBeatTag(id), beats.count(id) == 1) << id;
    }
    EXPECT_GT(shared, 0);   // the sample meets a shared folder and file
    EXPECT_EQ(db->findEntityIdByFile("_MRV2MIDI_1/01@Folder 1/", "No such groove.mid"), "");
    EXPECT_EQ(db->findEntityIdByFile("", ""), "");
    EXPECT_FALSE(db->hasBeatTag(""));
    EXPECT_FALSE(db->hasBeatTag("999999"));

    for (const std::string& line : sqliteLines(file, "SELECT ID, Name FROM HEADER;"))
    {
        const size_t bar = line.find('|');
        EXPECT_EQ(db->findHeaderIdByName(line.substr(bar + 1)), line.substr(0, bar)) << line;
    }
    EXPECT_EQ(db->findHeaderIdByName("Verse's end"), "2");
    EXPECT_EQ(db->findHeaderIdByName("Verse' OR '1'='1"), "");

    EXPECT_EQ(sorted(db->endingHeaderIds()),
              sqliteLines(file, "SELECT DISTINCT HeaderID FROM MIDIENTITY JOIN REL_ENT_TAGS R ON R.EntID=MIDIENTITY.ID"
                                " AND R.TagID=" + db->tagIds().ending + " ORDER BY HeaderID;"));
}

TEST_F(SongwrightDatabaseTest, DetailsHoldTheRowKitPiecesAndTagsOfTheGroove)
{
    for (const std::string& id : sampleIds())
    {
        const MidiEntityDetails details = db->entityDetails(id);
        const MidiEntityInfo& info = details.info;
        EXPECT_EQ(info.entityId + "|" + info.name + "|" + info.path + "|" + info.fileName + "|" + info.headerName + "|"
                      + info.timeSigName + "|" + info.tempo + "|" + info.libraryPath + "|" + info.genreName,
                  sqliteValue(file, "SELECT M.ID, M.Name, P.Path, F.Name, H.Name, T.Name, M.Tempo, L.Path, G.Name"
                                    " FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID JOIN FILENAMES F ON"
                                    " F.ID=M.FilenameID JOIN HEADER H ON H.ID=M.HeaderID JOIN TIMESIGS T ON"
                                    " T.ID=M.TimeSigID JOIN LIBRARY L ON L.ID=M.LibraryID JOIN GENRE G ON"
                                    " G.ID=M.GenreID WHERE M.ID=" + id + ";"));
        EXPECT_DOUBLE_EQ(std::stod(info.intensity),
                         std::stod(sqliteValue(file, "SELECT Intensity FROM MIDIENTITY WHERE ID=" + id + ";")));
        std::vector<std::string> kits;
        for (const KitPieceInfo& kit : details.kitPieces)
            kits.push_back(kit.id);
        EXPECT_EQ(sorted(kits), sqliteLines(file, "SELECT KitID FROM REL_ENT_KITS WHERE EntID=" + id + " ORDER BY KitID;"));
        std::vector<std::string> tags;
        for (const TagGroupInfo& group : details.tagGroups)
            for (const TagInfo& tag : group.tags)
                tags.push_back(group.name + ":" + tag.name);
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, sqliteLines(file, "SELECT G.Name || ':' || T.Name FROM REL_ENT_TAGS R JOIN TAGS T ON"
                                          " T.ID=R.TagID JOIN TAGGROUP G ON G.ID=T.GroupID WHERE R.EntID=" + id
                                          + " ORDER BY 1;"));
    }
    EXPECT_EQ(db->entityDetails("999999").info.entityId, "");
    EXPECT_TRUE(db->entityDetails("999999").tagGroups.empty());
}

// The song-part candidates against the Python reading of the base tables, a
// limited question before an unlimited one of the same groove each time.
TEST_F(SongwrightDatabaseTest, SimilarGroovesEqualThePythonReadingOfTheBaseTables)
{
    std::vector<candidatetest::CandidateCase> cases;
    std::vector<std::vector<std::string>> ours;
    size_t longer = 0;
    for (const std::string& id : sampleIds())
        for (int mode = 0; mode < 3; ++mode)
            for (int count : {3, 0})
            {
                cases.push_back({id, mode, count});
                ours.push_back(idsOf(db->similarGrooves(id, mode, count)));
                longer += ours.back().size() > 3;
            }
    candidatetest::expectOracleCandidates(file, folder->file("cases.json"), cases, ours);
    EXPECT_GT(longer, ours.size() / 6);   // unlimited lists do run past the limit
}

// The full-text search with the filter the candidate search's relaxation
// passes build, against the same selection in plain SQL; ranked by priority
// (descending) then tempo distance within the one time signature.
TEST_F(SongwrightDatabaseTest, FullTextRowsAreTheFilteredGroovesRankedAndLimited)
{
    const std::string fourFour = sqliteValue(file, "SELECT ID FROM TIMESIGS WHERE Name='4/4';");
    GrooveQuery filter;
    filter.libraryIds = {"1"};
    filter.timeSigIds = {fourFour};
    filter.timeSigId = fourFour;
    filter.tagIds = {db->tagIds().beat};
    filter.excludedTagIds = {db->tagIds().shuffle};
    filter.tempo = "110";
    filter.minTempo = "90";
    filter.maxTempo = "130";
    const auto expected = sqliteLines(
        file, "SELECT ID FROM MIDIENTITY M WHERE LibraryID=1 AND TimeSigID=" + fourFour
                  + " AND Tempo BETWEEN 90 AND 130 AND ID IN (SELECT EntID FROM REL_ENT_TAGS WHERE TagID="
                  + db->tagIds().beat + ") AND ID NOT IN (SELECT EntID FROM REL_ENT_TAGS WHERE TagID="
                  + db->tagIds().shuffle + ") ORDER BY ID;");
    ASSERT_GT(expected.size(), 10u);

    const std::vector<MidiEntityInfo> rows = db->fullTextRows(filter, 10000);
    EXPECT_EQ(sorted(idsOf(rows)), expected);
    std::map<std::string, int> prio;
    for (const std::string& line : sqliteLines(file, "SELECT ID, Prio FROM MIDIENTITY;"))
        prio[line.substr(0, line.find('|'))] = std::stoi(line.substr(line.find('|') + 1));
    for (size_t i = 1; i < rows.size(); ++i)
    {
        const auto key = [&](const MidiEntityInfo& r) {
            return std::make_pair(-prio[r.entityId], std::abs(std::stoi(r.tempo) - 110));
        };
        EXPECT_LE(key(rows[i - 1]), key(rows[i])) << rows[i - 1].entityId << " before " << rows[i].entityId;
    }

    const std::vector<MidiEntityInfo> first = db->fullTextRows(filter, 3);
    ASSERT_EQ(first.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(first[i].entityId, rows[i].entityId);
    EXPECT_TRUE(db->fullTextRows(filter, 0).empty());
}

TEST_F(SongwrightDatabaseTest, AMissingFileOrANonDatabaseGivesNoCopyOrEmptyAnswersWithALogLine)
{
    {
        SQLMidiConnection gone(folder->file("gone.db"), nullptr);
        LogCapture log;
        EXPECT_FALSE(SQLSongwrightDatabase::cloneReadOnly(gone));
        EXPECT_NE(log.errors().find("Songwright: cannot open a read-only connection to " + folder->file("gone.db")),
                  std::string::npos)
            << log.errors();
        EXPECT_FALSE(std::filesystem::exists(folder->file("gone.db")));   // the read-only open makes no file
    }
    {
        const std::string text = folder->file("notes.db");
        testsupport::writeFile(text, std::string(4096, 'x'));
        SQLMidiConnection notes(text, nullptr);
        notes.copyStateFrom(source);
        LogCapture log;
        // SQLite reads a file only when asked: the copy opens, its answers
        // are empty.
        auto copy = SQLSongwrightDatabase::cloneReadOnly(notes);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->findEntityIdByFile("_MRV2MIDI_1/01@Folder 1/", "Groove 1.mid"), "");
        EXPECT_TRUE(copy->similarGrooves("1", 0, 0).empty());
        EXPECT_EQ(copy->entityDetails("1").info.entityId, "");
        EXPECT_TRUE(copy->fullTextRows(GrooveQuery(), 5).empty());
        EXPECT_NE(log.errors().find("Songwright: the groove database " + text + " cannot be read (26: "),
                  std::string::npos)
            << log.errors();
        EXPECT_EQ(testsupport::readFile(text), std::string(4096, 'x'));
    }
}

// A writer of another program holds the file while the loader asks: every
// question answers its empty result at once, the log says why, and the
// answers are right again once the writer is done. (Write-ahead mode, which
// the program's writable connections choose, lets readers pass a writer: the
// file goes back to a rollback journal and is read through a read-only
// connection, as a library database is.)
TEST_F(SongwrightDatabaseTest, AWriterLockGivesEmptyAnswersAndALogLineUntilItEnds)
{
    std::string id;
    size_t unlocked = 0;
    for (const std::string& sample : sampleIds())
        if (id.empty() && (unlocked = db->similarGrooves(sample, 0, 0).size()) > 0)
            id = sample;
    ASSERT_FALSE(id.empty());
    db.reset();
    source.close();
    ASSERT_EQ(sqliteValue(file, "PRAGMA journal_mode=DELETE;"), "delete");
    SQLMidiConnection reader(file, nullptr);
    ASSERT_EQ(reader.open(1, 1, true), 0);
    reader.loadDefaultIds(false);
    db = SQLSongwrightDatabase::cloneReadOnly(reader);
    ASSERT_TRUE(db);

    const std::string folderPath = sqliteValue(
        file, "SELECT Path FROM PATHS JOIN MIDIENTITY M ON M.PathID=PATHS.ID WHERE M.ID=" + id + ";");
    const std::string fileName = sqliteValue(
        file, "SELECT FILENAMES.Name FROM FILENAMES JOIN MIDIENTITY M ON M.FilenameID=FILENAMES.ID WHERE M.ID=" + id + ";");
    const std::string header = sqliteValue(file, "SELECT Name FROM HEADER WHERE ID=1;");
    GrooveQuery filter;
    filter.libraryIds = {"1"};

    ExclusiveWriter writer(file);
    ASSERT_TRUE(writer.locked());
    {
        LogCapture log;
        EXPECT_EQ(db->findEntityIdByFile(folderPath, fileName), "");
        EXPECT_EQ(db->findHeaderIdByName(header), "");
        EXPECT_TRUE(db->similarGrooves(id, 0, 0).empty());
        EXPECT_EQ(db->entityDetails(id).info.entityId, "");
        EXPECT_TRUE(db->endingHeaderIds().empty());
        EXPECT_TRUE(db->fullTextRows(filter, 10).empty());
        EXPECT_FALSE(db->hasBeatTag(id));
        EXPECT_TRUE(db->libraries().empty());
        const std::string errors = log.errors();
        const std::string line = "Songwright: the groove database " + file + " cannot be read (5: ";
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
        EXPECT_EQ(errors.find(line), errors.rfind(line)) << errors;   // once for the whole outage
    }
    writer.end();

    EXPECT_EQ(db->findEntityIdByFile(folderPath, fileName).empty(), false);
    EXPECT_EQ(db->findHeaderIdByName(header), "1");
    EXPECT_EQ(db->similarGrooves(id, 0, 0).size(), unlocked);
    EXPECT_EQ(db->entityDetails(id).info.entityId, id);
    EXPECT_EQ(db->fullTextRows(filter, 10).size(), 10u);
    db.reset();
    reader.close();
}
