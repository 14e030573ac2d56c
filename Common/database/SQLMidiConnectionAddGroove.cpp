// Groove files become grooves from their analysis (GrooveFileAnalysis.h):
// the library add that queues its rows as one unit, the user add that stores
// them at once inside one savepoint, and the operations that finish
// additions (queued queries, documents, rel_fts, value ranges).
#include <algorithm>
#include <sqlite3.h>

#include "database/GrooveAddQueries.h"
#include "database/FullTextDocument.h"
#include "database/GrooveAnalysis.h"
#include "database/GrooveFileAnalysis.h"
#include "database/GrooveIds.h"
#include "database/IdArray.h"
#include "database/GrooveSchema.h"
#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"
#include "foundation/TextStream.h"

namespace {

// Savepoint of one user add (with its pattern row) and of the queued queries.
constexpr const char* kUserAddSavepoint = "AddUserGroove";
constexpr const char* kQueuedSavepoint = "AddMidiPrepared";

// The groove of (path, file name, library path), its three parameters bound
// in that order wherever it is used.
constexpr const char* kEntitySelection = "(select MIDIENTITY.id from MIDIENTITY"
                                         " where PathID = (select PATHS.ID from PATHS where PATHS.Path = ?)"
                                         " and FilenameID = (select FILENAMES.ID from FILENAMES where FILENAMES.Name = ?)"
                                         " and LibraryID = (select LIBRARY.ID from LIBRARY where LIBRARY.Path = ?))";

// Fifteen columns shared by the library and the user insert, so both must supply fifteen values in
// this order. The file name comes before the path here, while kEntitySelection takes the path
// first.
constexpr const char* kGrooveColumns = "(Name, FileNameID, PathID, LibraryID,HeaderID, PowerHandID, Tempo, "
                                       "Intensity,Intensity2, TimeSigID, Length, ExtraInfo, Prio, ResolutionID, "
                                       "GenreID)";

// Writes the numbers into the SQL text and leaves just the three parameters of kEntitySelection to
// bind. With a length of 4, a lead index of 1 and a column X of value 3, it gives
// "(EntID,Length,LeadIx,X) values (<selection>,4,1,3)". Column names go in unquoted, so they must
// be valid column names of MIDINOW_MAT.
std::string patternRowSql(const GrooveAnalysis& analysis)
{
    std::string columns = "(EntID,Length,LeadIx";
    std::string values = std::string(kEntitySelection) + "," + std::to_string(analysis.patternLength) + ","
                         + std::to_string(analysis.leadIndex);
    // Names and values grow in step, which keeps every value under its own column.
    for (const GrooveAnalysis::PatternColumn& column : analysis.patternColumns)
    {
        columns += "," + column.name;
        values += "," + std::to_string(column.value);
    }
    return "insert into MIDINOW_MAT" + columns + ") values (" + values + ");";
}

// Builds the bind list for a statement whose text starts with kEntitySelection: path, file name
// and library path first, then the values of the placeholders that follow it. Swapping path and
// file name would compile, but the selection would look for the wrong groove.
std::vector<std::string> withEntity(const std::string& path, const std::string& fileName,
                                    const std::string& libraryPath, std::vector<std::string> more = {})
{
    std::vector<std::string> values {path, fileName, libraryPath};
    values.insert(values.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return values;
}

}  // namespace

// Library add -----------------------------------------------------------------

std::string SQLMidiConnection::addLibraryGroove(std::string name, std::string path, std::string fileName,
                                                std::string libraryPath, std::string libraryVersion,
                                                std::string header, std::string genreId, const MidiFile& file,
                                                const PieceVendor& mapping, const KitPieceProvider& catalogue,
                                                bool analyseWords, std::vector<std::string> tagIdsToAdd,
                                                std::vector<std::string> tagIdsToRemove, bool isFactory,
                                                std::string extraInfo, std::string prio)
{
    GrooveAnalysis analysis;
    // An empty string is the failure result throughout this method; on success it returns the
    // selection text.
    if (!analysis_.analyseGroove(file, mapping, catalogue, path, fileName, extraInfo, analyseWords, false, analysis))
        return {};
    // Tags given by the caller and tags found by the analysis are merged first, so the checks
    // below cover both.
    tagIdsToAdd.insert(tagIdsToAdd.end(), analysis.tagIdsToAdd.begin(), analysis.tagIdsToAdd.end());
    tagIdsToRemove.insert(tagIdsToRemove.end(), analysis.tagIdsToRemove.begin(), analysis.tagIdsToRemove.end());
    // Checked before anything is queued: a groove lands whole or not at all.
    for (const std::string& tagId : tagIdsToAdd)
    {
        if (tagId.empty())
        {
            logError("SQL_ERROR: Inserting empty tag!\n");
            return {};
        }
        if (!groovedb::isDecimalId(tagId))
        {
            logError("Not a tag id: '%s'\n", tagId.c_str());
            return {};
        }
    }
    // Unlike a bad tag to add, a bad tag to remove does not refuse the groove. If no ids are left,
    // the delete statement is simply not queued.
    const std::vector<std::string> removeIds = groovedb::decimalIds(tagIdsToRemove, "tag to remove");

    // The power hand is bound either as a cached id or as a name to look up. Both forms hold
    // exactly one placeholder, so the value lists of the update and the insert keep the same
    // length and order in either case.
    std::string powerHandSql = "?";
    std::string powerHandValue;
    if (const KitPieceInfo* cached = analysis_.cachedKitPiece(analysis.powerHandName))
        powerHandValue = cached->id;
    else if (analysis.powerHandName.empty())
        return {};
    else
    {
        powerHandSql = "(select ID from KITPIECES where Name = ?)";
        powerHandValue = analysis.powerHandName;
    }
    // These texts are made once and bound in both the update and the insert, so the two store
    // identical values.
    const std::string timeSignature = analysis.timeSignature();
    const std::string tempo = std::to_string(analysis.tempo);
    const std::string intensity = TextStream::formatFloat(analysis.intensity);
    const std::string intensity2 = TextStream::formatFloat(analysis.intensity2);
    const std::string length = std::to_string(analysis.length);

    // From here to endPendingUnit there is no return. A new check that can refuse the groove
    // belongs above this line, or the unit would be left open.
    beginPendingUnit();
    // A power hand known just by name is queued as a kit piece ahead of the groove, because the
    // subselect on KITPIECES gives NULL if no such row exists when it runs.
    if (powerHandSql != "?")
        queueInsertKitPiece(analysis.powerHandName);
    // The rows a groove refers to come first in the queue. The update and the insert find their
    // ids by name, and a lookup without a match yields NULL instead of an error.
    queueLibraryUpsert(libraryPath, libraryVersion);
    queueInsertHeader(header);
    queueInsertPath(path);
    queueInsertFileName(fileName);
    queueInsertTimeSignature(timeSignature);

    // A groove scanned again gets its values refreshed; its library and extra
    // information stay.
    std::string update = "UPDATE MIDIENTITY set Name = ?, HeaderID = (select ID from HEADER where Name = ?),"
                         " PowerHandID = " + powerHandSql + ", Tempo = ?, Intensity = ?, Intensity2 = ?,"
                         " TimeSigID = (select ID from TIMESIGS where Name = ?), Length = ?";
    // Values must follow the order of the question marks in the text: eight so far for eight
    // placeholders. The optional clauses below add their text and their value together to keep
    // this true.
    std::vector<std::string> updateValues {name, header, powerHandValue, tempo, intensity, intensity2,
                                           timeSignature, length};
    // An empty priority leaves the stored one alone in the update, while the insert falls back to
    // "0".
    if (!prio.empty())
    {
        update += ", Prio = ?";
        updateValues.push_back(prio);
    }
    update += ", ResolutionID = (select ID from RESOLUTION where Name = ?)";
    updateValues.push_back(analysis.resolutionName);
    // The genre follows the same rule: empty keeps the stored one here and becomes anyGenreId in
    // the insert.
    if (!genreId.empty())
    {
        update += ", GenreID = ?";
        updateValues.push_back(genreId);
    }
    update += std::string(" where ID = ") + kEntitySelection + ";";
    // The selection ends the statement, so its three values go last, after any optional ones.
    updateValues.insert(updateValues.end(), {path, fileName, libraryPath});
    // For a groove not stored yet the selection gives NULL, "ID = NULL" matches nothing, and the
    // update changes no row. The insert queued next then creates it.
    appendPendingStatement(update, std::move(updateValues));

    // The values follow kGrooveColumns, so the file name is bound before the path, the reverse of
    // the update's where clause.
    appendPendingStatement(std::string("insert into MIDIENTITY") + kGrooveColumns
                               + " values (?,(select ID from FILENAMES where Name = ?),"
                                 "(select ID from PATHS where Path = ?),(select ID from LIBRARY where Path = ?),"
                                 "(select ID from HEADER where Name = ?),"
                               + powerHandSql
                               + ",?,?,?,(select ID from TIMESIGS where Name = ?),?,?,?,"
                                 "(select ID from RESOLUTION where Name = ?),?);",
                           {name, fileName, path, libraryPath, header, powerHandValue, tempo, intensity, intensity2,
                            timeSignature, length, extraInfo, prio.empty() ? "0" : prio, analysis.resolutionName,
                            genreId.empty() ? anyGenreId : genreId});
    addedGrooveCount.fetch_add(1, std::memory_order_acq_rel);

    // The selection is resolved when the statement runs, not when it is queued, so these links
    // have to stay behind the groove insert.
    for (const std::string& kitId : analysis.kitPieceIds)
        appendPendingStatement(std::string("insert into REL_ENT_KITS(EntID,KitID) values(") + kEntitySelection
                                   + ",?);",
                               withEntity(path, fileName, libraryPath, {kitId}), uint64_t {1} << 3);
    if (analysis.hasPatternRow)
        appendPendingStatement(patternRowSql(analysis), withEntity(path, fileName, libraryPath));
    // The flag is written into the SQL text and not bound, so factory and other tags use two
    // different statement texts. The user add has a fixed 0 in its place.
    const char* factory = isFactory ? "1" : "0";
    for (const std::string& tagId : tagIdsToAdd)
        appendPendingStatement(std::string("insert into REL_ENT_TAGS(EntID,TagID, IsFactory) values(")
                                   + kEntitySelection + ",?," + factory + ");",
                               withEntity(path, fileName, libraryPath, {tagId}), uint64_t {1} << 3);
    // Removal is queued after the tag inserts, so a tag present in both lists ends up removed. The
    // ids travel as one JSON array in a single parameter, which keeps the text the same for any
    // number of them.
    if (!removeIds.empty())
        appendPendingStatement(std::string("delete from REL_ENT_TAGS where EntID = ") + kEntitySelection
                                   + " and TagID in(select value from json_each(?));",
                               withEntity(path, fileName, libraryPath, {groovedb::idArray(removeIds)}));
    endPendingUnit();
    // The result is SQL text with three open placeholders, not an id. Whoever embeds it must bind
    // path, file name and library path in that order.
    return kEntitySelection;
}

void SQLMidiConnection::queueInsertPath(std::string path)
{
    if (!path.empty())
        appendPendingStatement("INSERT INTO PATHS(Path) values(?);", {std::move(path)});
}

// User add --------------------------------------------------------------------

GrooveAddQueries& SQLMidiConnection::userAddQueries()
{
    // The holder is created on first use and kept, so the user add, the document insert and the
    // rel_fts rebuild reuse their queries from call to call.
    if (!addQueries)
        addQueries = std::make_unique<GrooveAddQueries>();
    return *addQueries;
}

// Does its checks first, then runs every statement immediately and stops at the first failure. It
// adds no library row, so LIBRARY must already hold libraryPath for the groove to get a library
// id. The unnamed parameters have no effect here.
std::string SQLMidiConnection::addUserGroove(std::string name, std::string path, std::string fileName,
                                             std::string libraryPath, std::string /*libraryVersion*/,
                                             std::string header, std::string genreId, const MidiFile& file,
                                             const PieceVendor& mapping, const KitPieceProvider& catalogue,
                                             bool analyseWords, std::vector<std::string> tagIdsToAdd,
                                             std::vector<std::string> /*tagIdsToRemove*/, bool /*isFactory*/,
                                             std::string extraInfo, std::string prio)
{
    GrooveAnalysis analysis;
    if (!analysis_.analyseGroove(file, mapping, catalogue, path, fileName, extraInfo, analyseWords, true, analysis))
        return {};
    tagIdsToAdd.insert(tagIdsToAdd.end(), analysis.tagIdsToAdd.begin(), analysis.tagIdsToAdd.end());
    for (const std::string& tagId : tagIdsToAdd)
    {
        if (!groovedb::isDecimalId(tagId))
        {
            logError("Not a tag id for a user groove: '%s'\n", tagId.c_str());
            return {};
        }
    }
    // Tested before the savepoint is opened, so a refusal here has nothing to undo.
    if (handle() == nullptr || !idle.load(std::memory_order_acquire))
    {
        logError("Cannot add %s/%s: the database is closed or busy\n", path.c_str(), fileName.c_str());
        return {};
    }

    // A power hand missing from the cache is logged but does not stop the add. Its name, if there
    // is one, is inserted as a kit piece further down.
    const KitPieceInfo* cachedPowerHand = analysis_.cachedKitPiece(analysis.powerHandName);
    if (cachedPowerHand == nullptr)
        logError("No PowerhandID found when adding user file\n");

    // The integer intensity is the stored one; intensity2 follows from it.
    const int intensity = static_cast<int>(analysis.intensity);
    // Worked example: an analysed intensity of 90.7 is cut to 90, and at 100 bpm intensity2
    // becomes 100 / 120 * 90 = 75. At 120 bpm both values are equal.
    const double intensity2 = analysis.tempoBpm / 120.0 * intensity;
    const auto sigAt = std::find_if(std::begin(grooveschema::kTimeSignatureNames),
                                    std::end(grooveschema::kTimeSignatureNames),
                                    [&](const char* sig) { return analysis.timeSignature() == sig; });
    // A signature that is not in the table takes index 2 instead of failing. The index is used on
    // timeSigIdByName, so that array must keep the order of kTimeSignatureNames.
    const size_t sigIndex = sigAt == std::end(grooveschema::kTimeSignatureNames)
                                ? 2   // "4/4"
                                : static_cast<size_t>(sigAt - std::begin(grooveschema::kTimeSignatureNames));
    const auto resAt = std::find_if(std::begin(grooveschema::kResolutionNames), std::end(grooveschema::kResolutionNames),
                                    [&](const char* res) { return analysis.resolutionName == res; });
    // The modulo keeps the index within 0 to 7. With a table of eight names, one that is not found
    // gives 8 % 8 = 0 and so takes the first resolution.
    const size_t resIndex = static_cast<size_t>(resAt - std::begin(grooveschema::kResolutionNames)) % 8;

    GrooveAddQueries& queries = userAddQueries();
    // Creates the query on its first use and returns the kept one afterwards, ignoring the text
    // from then on. A slot must therefore be passed the same SQL on every call; text that varies
    // by groove cannot go through it.
    auto prepared = [](std::unique_ptr<SQLQuery>& query, const char* sql) -> SQLQuery& {
        if (!query)
            query = std::make_unique<SQLQuery>(sql);
        return *query;
    };
    bool ok = true;
    // After one failure the later calls do nothing, so the steps below can be written in sequence
    // without a test after each. The query objects are reused, which is why the values are set
    // again on every run.
    auto run = [&](SQLQuery& query, std::vector<std::string> values) {
        if (!ok)
            return;
        query.setBindValues(std::move(values));
        const int code = query.execute(this, nullptr, nullptr);
        if (code != SQLITE_OK && code != SQLITE_DONE)
        {
            logError("Adding user groove %s/%s failed (%i)\n", path.c_str(), fileName.c_str(), code);
            ok = false;
        }
    };

    // Once this succeeds, each way out must pass through abandonSavepoint or release, so no early
    // return may be added in between.
    if (savepoint(kUserAddSavepoint) != SQLITE_OK)
        return {};
    // The power hand the analysis found becomes a kit piece when it is not
    // one yet, so the groove row can refer to it.
    std::string powerHandId = cachedPowerHand != nullptr ? cachedPowerHand->id : std::string();
    if (cachedPowerHand == nullptr && !analysis.powerHandName.empty())
    {
        run(prepared(queries.insertKitPiece, "INSERT INTO KITPIECES(Name) values(?)"), {analysis.powerHandName});
        // The new id is read back by name inside the same savepoint, and not at all if the insert
        // failed.
        if (ok)
            powerHandId = findKitPieceIdByName(analysis.powerHandName);
    }
    // Header, path and file name are stored before the groove, whose subselects look them up by
    // name.
    run(prepared(queries.insertHeader, "INSERT INTO HEADER(Name) values(?)"), {header});
    run(prepared(queries.insertPath, "INSERT INTO PATHS(Path) values(?)"), {path});
    run(prepared(queries.insertFileName, "INSERT INTO FILENAMES(Name) values(?)"), {fileName});

    // Four placeholders sit in lookups and the other eleven are bound directly. Unlike in the
    // library add, power hand, time signature and resolution arrive here as ids, not as names.
    static const std::string grooveInsert =
        std::string("insert into MIDIENTITY") + kGrooveColumns + " values (?"
        + ",(select FILENAMES.ID from FILENAMES where FILENAMES.Name = ?)"
        + ",(select PATHS.ID from PATHS where PATHS.Path = ?)"
        + ",(select LIBRARY.ID from LIBRARY where LIBRARY.Path = ?)"
        + ",(select HEADER.ID from HEADER where HEADER.Name = ?)" + ",?,?,?,?,?,?,?,?,?,?);";
    run(prepared(queries.insertGroove, grooveInsert.c_str()),
        {name, fileName, path, libraryPath, header, powerHandId, std::to_string(analysis.tempo),
         std::to_string(intensity), TextStream::formatFloat(intensity2), timeSigIdByName[sigIndex],
         std::to_string(analysis.length), extraInfo, prio.empty() ? "0" : prio, resolutionIdByName[resIndex],
         genreId.empty() ? anyGenreId : genreId});
    // Remembers whether this call raised the counter. If the groove row goes in but a later kit
    // piece or tag fails, the count has to be lowered again; if the groove insert itself failed,
    // it must not be.
    bool counted = false;
    if (ok)
    {
        addedGrooveCount.fetch_add(1, std::memory_order_acq_rel);
        counted = true;
    }

    static const std::string kitInsert =
        std::string("insert into REL_ENT_KITS(EntID,KitID) values(") + kEntitySelection + ",?);";
    for (const std::string& kitId : analysis.kitPieceIds)
        run(prepared(queries.insertGrooveKitPiece, kitInsert.c_str()), withEntity(path, fileName, libraryPath, {kitId}));
    // The pattern numbers are part of the SQL text, so it differs between grooves and needs a
    // local query instead of a kept one.
    if (analysis.hasPatternRow && ok)
    {
        SQLQuery row(patternRowSql(analysis), withEntity(path, fileName, libraryPath));
        run(row, withEntity(path, fileName, libraryPath));
    }
    static const std::string tagInsert =
        std::string("insert into REL_ENT_TAGS(EntID,TagID,IsFactory) values (") + kEntitySelection + ",?,0);";
    for (const std::string& tagId : tagIdsToAdd)
        run(prepared(queries.insertGrooveTag, tagInsert.c_str()), withEntity(path, fileName, libraryPath, {tagId}));

    // Any failed statement above ends here, so the groove does not stay behind without its kit
    // pieces, pattern row or tags.
    if (!ok)
    {
        abandonSavepoint(kUserAddSavepoint);
        if (counted)
            addedGrooveCount.fetch_sub(1, std::memory_order_acq_rel);
        return {};
    }
    if (release(kUserAddSavepoint) != SQLITE_OK)
        return {};
    return kEntitySelection;
}

// Finishing additions -----------------------------------------------------------

void SQLMidiConnection::runQueuedQueriesInSavepoint()
{
    if (savepoint(kQueuedSavepoint) != SQLITE_OK)
    {
        // Without a savepoint nothing is run, and the waiting queries are dropped, not kept for a
        // later try.
        queryQueue.clear();
        return;
    }
    executing.store(true, std::memory_order_release);
    bool failed = false;
    for (auto& query : queryQueue)
    {
        // Failure and abort both stop the loop but end differently. With five queries, an abort
        // seen after the second keeps those two, because failed is still false and the savepoint
        // is released. A failure of the third abandons the savepoint and the first two with it.
        if (failed || abortRequested.load(std::memory_order_acquire))
            break;
        const int code = query->execute(this, nullptr, nullptr);
        failed = code != SQLITE_OK && code != SQLITE_DONE;
    }
    // The queue is emptied whatever the outcome, so no query is carried over into the next run.
    queryQueue.clear();
    executing.store(false, std::memory_order_release);
    if (failed)
        abandonSavepoint(kQueuedSavepoint);
    else
        release(kQueuedSavepoint);
}

void SQLMidiConnection::runQueuedQueries()
{
    // No savepoint is opened here and result codes are ignored, so a failing query neither stops
    // the later ones nor undoes the earlier ones.
    for (auto& query : queryQueue)
        query->execute(this, nullptr, nullptr);
    queryQueue.clear();
}

void SQLMidiConnection::addUserGrooveDocument(std::string path, std::string fileName, std::string libraryPath)
{
    // The groove and its kit piece links must already be stored, since both queries find them
    // through kEntitySelection.
    GrooveAddQueries& queries = userAddQueries();
    if (!queries.insertDocument)
        queries.insertDocument = std::make_unique<SQLQuery>(
            groovedb::documentInsertSql(std::string("me.id = ") + kEntitySelection));
    // Counts the groove's rows in REL_ENT_KITS: three linked kit pieces store a KitCount of 3.
    // Because of the group by, a groove without any yields no row at all, not a row with 0.
    if (!queries.insertKitCount)
        queries.insertKitCount = std::make_unique<SQLQuery>(
            std::string(" insert into KITCOUNT(EntID,KitCount) select REL_ENT_KITS.EntID, count(REL_ENT_KITS.EntID)"
                        " from REL_ENT_KITS where EntID = ")
            + kEntitySelection + " group by REL_ENT_KITS.EntID;");
    // Both texts contain the selection once and no other placeholder, so the same three values fit
    // either query.
    for (SQLQuery* query : {queries.insertDocument.get(), queries.insertKitCount.get()})
    {
        query->setBindValues({path, fileName, libraryPath});
        query->execute(this, nullptr, nullptr);
    }
}

bool SQLMidiConnection::rebuildRelFts()
{
    GrooveAddQueries& queries = userAddQueries();
    struct Step
    {
        // A reference to the slot in the kept holder, so a query created in the loop below
        // outlives this call and is reused by the next rebuild.
        std::unique_ptr<SQLQuery>& query;
        const char* sql;
    };
    // The order matters: empty the table, refill it with each distinct content once, then
    // optimize. The last statement stores no row; inserting into the column named like the table
    // is how SQLite full-text tables take commands, here to merge the index.
    const Step steps[] = {
        {queries.deleteRelFts, "delete from rel_fts"},
        {queries.insertRelFts, "insert into rel_fts(content) select distinct content from ent_fts"},
        {queries.optimizeRelFts, "insert into rel_fts(rel_fts) values ('optimize')"},
    };
    // One transaction: a refill that fails leaves the table as it was,
    // never emptied.
    static constexpr const char* kSavepoint = "RebuildRelFts";
    if (savepoint(kSavepoint) != SQLITE_OK)
        return false;
    for (const Step& step : steps)
    {
        if (!step.query)
            step.query = std::make_unique<SQLQuery>(step.sql);
        const int code = step.query->execute(this, nullptr, nullptr);
        if (code != SQLITE_OK)
        {
            logError("Database %s: \"%s\" failed (%i); rel_fts is kept as it was\n", path.c_str(), step.sql, code);
            // Rolling back to a savepoint undoes its changes but leaves it open, so the release is
            // still needed to close it.
            rollbackTo(kSavepoint);
            release(kSavepoint);
            return false;
        }
    }
    return release(kSavepoint) == SQLITE_OK;
}

void SQLMidiConnection::registerEntityFilterDocument(std::string fileName, std::string folderPath,
                                                     std::string libraryPath)
{
    // The parameter order here is file name, folder, library, unlike in kEntitySelection. There is
    // no closing semicolon because the text is also embedded in parentheses in the two queries
    // below.
    static constexpr const char* kGroove = "select midientity.id from MIDIENTITY"
                                           " join FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
                                           " join PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                                           " join LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)"
                                           " where FILENAMES.Name = ? and PATHS.Path = ? and LIBRARY.Path = ?"
                                           " limit 1";
    // One list serves all three queries, as each contains the groove selection once and nothing
    // else to bind.
    const std::vector<std::string> values {fileName, folderPath, libraryPath};
    std::vector<ResultRow> rows;
    SQLQuery find(kGroove, values);
    if (find.execute(this, &rows, nullptr) != SQLITE_OK || rows.empty())
        return;
    // The rows are reused for the next query; without clearing, rows[0] could still be the groove
    // id instead of the count.
    rows.clear();
    SQLQuery count(std::string("select count(rowid) from REL_FTS where content = (select content from ent_fts"
                               " where rowid = (")
                       + kGroove + "))",
                   values);
    // Goes on only if no equal content is in rel_fts yet, which keeps its rows distinct as the
    // full rebuild does. The count is compared as text. If the groove has no ent_fts row, the
    // count is also 0, but the insert then selects nothing and adds nothing.
    if (count.execute(this, &rows, nullptr) != SQLITE_OK || rows.empty() || rows[0].values.empty()
        || rows[0].values[0] != "0")
        return;
    SQLQuery insert(std::string("insert into rel_fts(content) select content from ent_fts where rowid = (") + kGroove
                        + ")",
                    values);
    insert.execute(this, nullptr, nullptr);
}

void SQLMidiConnection::refreshValueRanges()
{
    // Clearing and filling share one savepoint, so a failed refill does not leave RANGES empty.
    if (savepoint("RefreshRanges") != SQLITE_OK)
        return;
    SQLQuery clear("DELETE from RANGES;");
    // Aggregates without a group by return exactly one row, so RANGES holds one row afterwards.
    // With no grooves stored, its six values are NULL.
    SQLQuery fill("insert into RANGES(minIntensity,maxIntensity,minIntensity2,maxIntensity2,minTempo,maxTempo)"
                  " SELECT min(intensity), max(intensity),min(intensity2), max(intensity2), min(tempo), max(tempo)"
                  " from MIDIENTITY");
    int code = clear.execute(this, nullptr, nullptr);
    // The refill runs only after a successful clear, and code then holds the result of the last
    // statement run, which decides between keeping and abandoning the change.
    if (code == SQLITE_OK)
        code = fill.execute(this, nullptr, nullptr);
    if (code == SQLITE_OK)
        release("RefreshRanges");
    else
        abandonSavepoint("RefreshRanges");
}
