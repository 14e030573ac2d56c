// The sounds database's merge of another sounds database, its additions,
// the name lists of its lookup tables with their edits, the per-sound
// lookups and setters, and the export of one library to a file of its own.
#include <sqlite3.h>


#include "database/DatabaseMergeSteps.h"
#include "foundation/FileSystem.h"
#include "database/GrooveIds.h"
#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "database/QueryOnce.h"
#include "database/SQLSoundsConnection.h"
#include "database/SQLiteSafety.h"
#include "database/SoundsSchema.h"

namespace {

// Passed to beginMerge, which gets from it the label for this kind of database and the schema
// inspection a source file has to pass.
const DatabaseMergeSteps::MergeRules kSoundsRules {"Sounds database", soundsschema::inspectSoundsSchema};

// The statements of a merge, in order: libraries (by LibID), the four
// lookup tables (by Name), the sounds, then optionally tag groups (by
// Name), tags (by name and group name) and tag links.
std::vector<PendingStatement> mergeStatements(bool withoutTags)
{
    // Row ids differ between the two files, so nothing is copied by id: lookup rows go in first,
    // and the sounds then find their new ids by joining on LibID or Name. If B calls genre 7
    // "Rock" and this database has "Rock" as 3, the copied sound gets GenreID 3. The duplicate
    // test compares with "is" because "=" is never true for NULL, and a sound with a NULL tool or
    // snare setting would otherwise be inserted again by a second merge.
    std::vector<PendingStatement> statements = {
        // Finds a sound by its natural key for the two statements that look
        // one up (without it each source row scans every sound); dropped at
        // the end, so the file's schema stays as it was.
        plainStatement("CREATE INDEX main.merge_sound_key ON SOUNDENTITY(LibraryID, PosIx, DrumIx, ToolIx, SnareOn);"),
        plainStatement("INSERT into LIBRARY(LibID,FormattedName,Version) select LibID,FormattedName, Version from B.LIBRARY;"),
        plainStatement("INSERT into GENRE(Name) select Name from B.GENRE;"),
        plainStatement("INSERT into KITPIECES(Name) select Name from B.KITPIECES;"),
        plainStatement("INSERT into TOOLS(Name) select Name from B.TOOLS;"),
        plainStatement("INSERT into MANUFACTURER(Name) select Name from B.MANUFACTURER;"),
        // A sound is known by its library, position, drum, tool and snare
        // setting: one the database holds already is not inserted again
        // (the unique key holds NULL file and folder ids, which never
        // collide).
        plainStatement("INSERT into SOUNDENTITY(Name, LibraryID, KitpieceID, PosIx, DrumIx, ToolIx, SnareOn, Intensity, Length,"
                       " Height, Width, NrArticulations, ExtraInfo, Prio, GenreID, ToolID, ManufacturerID)"
                       " select B.SOUNDENTITY.Name, t3.id, t5.id, B.SOUNDENTITY.PosIx, B.SOUNDENTITY.DrumIx,"
                       " B.SOUNDENTITY.ToolIx, B.SOUNDENTITY.SnareOn, B.SOUNDENTITY.intensity, B.SOUNDENTITY.length,"
                       " B.SOUNDENTITY.Height, B.SOUNDENTITY.Width, B.SOUNDENTITY.NrArticulations, B.SOUNDENTITY.extrainfo,"
                       " B.SOUNDENTITY.Prio, t8.id, t9.id, t10.id"
                       " from B.SOUNDENTITY"
                       " join B.LIBRARY on(B.SOUNDENTITY.LibraryID=B.LIBRARY.ID)"
                       " join (select * from main.LIBRARY) as T3 on(T3.LibId=B.LIBRARY.LibId)"
                       " join B.KITPIECES on(B.SOUNDENTITY.KitpieceID=B.KITPIECES.ID)"
                       " join (select * from main.KITPIECES) as T5 on(T5.Name=B.KITPIECES.Name)"
                       " join B.GENRE on(B.GENRE.ID = B.SOUNDENTITY.GenreID)"
                       " join (select * from main.GENRE) as T8 on(T8.Name=B.GENRE.Name)"
                       " join B.TOOLS on(B.TOOLS.ID = B.SOUNDENTITY.ToolID)"
                       " join (select * from main.TOOLS) as T9 on(T9.Name=B.TOOLS.Name)"
                       " join B.MANUFACTURER on(B.MANUFACTURER.ID = B.SOUNDENTITY.ManufacturerID)"
                       " join (select * from main.MANUFACTURER) as T10 on(T10.Name=B.MANUFACTURER.Name)"
                       " where not exists(select 1 from main.SOUNDENTITY S where S.LibraryID = T3.ID"
                       " and S.PosIx is B.SOUNDENTITY.PosIx and S.DrumIx is B.SOUNDENTITY.DrumIx"
                       " and S.ToolIx is B.SOUNDENTITY.ToolIx and S.SnareOn is B.SOUNDENTITY.SnareOn)"
                       " order by B.SOUNDENTITY.ID;"),
    };
    // Built once because both ways out append it. It has to stay last, as the sound insert and the
    // tag links use the index until then.
    const PendingStatement dropIndex = plainStatement("DROP INDEX main.merge_sound_key;");
    if (withoutTags)
    {
        statements.push_back(dropIndex);
        return statements;
    }
    // Groups go before tags and tags before links, since each step looks up the ids the step
    // before it has created.
    statements.push_back(plainStatement("INSERT into TAGGROUP(Name, IsFactory) select Name,IsFactory from B.TAGGROUP;"));
    // The new GroupID is found through the group's name. Tags are told apart by name and group
    // together, so the same tag name in two groups stays two tags.
    statements.push_back(plainStatement("INSERT into TAGS(Name, GroupID, IsFactory)"
                                        " select B.TAGS.Name, t.id, B.TAGS.IsFactory"
                                        " from b.tags"
                                        " join b.taggroup on(b.tags.groupid=b.taggroup.id)"
                                        " join(select * from main.taggroup) as t on(t.name = b.taggroup.name);"));
    // The sound of a link is the one of the same library: a library's tags
    // never land on another library's sound at the same position.
    statements.push_back(plainStatement("INSERT into REL_ENT_TAGS(EntID,TagID, IsFactory)"
                                        " select main.SOUNDENTITY.ID, main.TAGS.ID, f from"
                                        " (select B.REL_ENT_TAGS.IsFactory as f, B.TAGS.Name as n1, B.TAGGROUP.Name as n2,"
                                        " B.LIBRARY.LibID as LibrID, B.SOUNDENTITY.PosIx as Position,"
                                        " B.SOUNDENTITY.DrumIx as Drum, B.SOUNDENTITY.ToolIx as Tool,"
                                        " B.SOUNDENTITY.SnareOn as Snare"
                                        " from B.REL_ENT_TAGS"
                                        " join B.TAGS on(B.TAGS.ID=B.REL_ENT_TAGS.TagID)"
                                        " join B.TAGGROUP on(B.TAGGROUP.ID=B.TAGS.GroupID)"
                                        " join B.SOUNDENTITY on(B.REL_ENT_TAGS.EntID=B.SOUNDENTITY.ID)"
                                        " join B.LIBRARY on(B.LIBRARY.ID=B.SOUNDENTITY.LibraryID))"
                                        " join main.TAGS on(main.TAGS.Name=n1)"
                                        " join main.TAGGROUP on(main.TAGGROUP.ID = main.TAGS.GroupID and main.TAGGROUP.Name=n2)"
                                        " join main.LIBRARY on(main.LIBRARY.LibID=LibrID)"
                                        " join main.SOUNDENTITY on(main.SOUNDENTITY.LibraryID = main.LIBRARY.ID"
                                        " and main.SOUNDENTITY.PosIx=Position and main.SOUNDENTITY.DrumIx=Drum"
                                        " and main.SOUNDENTITY.ToolIx=Tool and main.SOUNDENTITY.SnareOn=Snare);"));
    statements.push_back(dropIndex);
    return statements;
}

}  // namespace

bool SQLSoundsConnection::mergeLibraryDatabase(const std::string& sourcePath, bool withoutTags)
{
    // Refused before the source file is touched, so this way out has nothing to undo.
    if (mergeRefused("merge", sourcePath))
        return false;
    std::vector<MidiLibraryInfo> sourceLibraries;
    if (!beginMerge(kSoundsRules, sourcePath, nullptr, sourceLibraries))
        return false;
    // The result of the copy goes straight into finishMerge, which is reached on success and on
    // failure alike once beginMerge has succeeded; the merge that was begun is thus always ended.
    const bool merged = finishMerge(readSource(mergeStatements(withoutTags)));
    // Only a successful merge changes the LIBRARY table, so after a failure the cached list still
    // fits. The reload replaces that list, and pointers from findLibraryByKey end with it.
    if (merged)
        refreshLibraries();
    return merged;
}

void SQLSoundsConnection::addLibrary(const std::string& name, const std::string& libId, const std::string& version)
{
    // Only this display form is stored; the name as given is not written to the row. The key that
    // later lookups use is libId.
    const std::string formattedName = capitalizeGrooveName(grooveDisplayName(name), 1);
    runPrepared("insert into LIBRARY (FormattedName, LibId, Version) values (?, ?, ?)",
                {formattedName, libId, version});
}

void SQLSoundsConnection::addSound(const std::string& name, int posIx, int drumIx, const std::string& libId,
                                   int toolIx, int snareOn, int nrArticulations)
{
    // Sounds refer to a library by its row id, while callers know the LibID, so the key is
    // translated first. An empty result means that no such library exists.
    const std::string libraryId = firstValue("select id from LIBRARY where LibId=?", {libId});
    if (libraryId.empty())
    {
        logError("Sound %s is not added: no library has the key '%s'\n", name.c_str(), libId.c_str());
        return;
    }
    // Parameters are bound by position, so the values must follow the column list, in which
    // NrArticulations stands before SnareOn, unlike the order of the method's own parameters. The
    // numbers travel as texts, and a column declared as integer stores "3" as 3.
    runPrepared("insert into SOUNDENTITY (Name, LibraryID, PosIx, DrumIx, ToolIx, NrArticulations, SnareOn)"
                " values(?, ?, ?, ?, ?, ?, ?)",
                {name, libraryId, std::to_string(posIx), std::to_string(drumIx), std::to_string(toolIx),
                 std::to_string(nrArticulations), std::to_string(snareOn)});
}

// Name lists ------------------------------------------------------------------

NameIdList SQLSoundsConnection::nameIdList(const std::string& sql)
{
    clearResultRows();
    std::vector<ResultRow> rows;
    // The result code is not looked at: a query that fails before its first row gives an empty
    // list, just as an empty table does.
    groovedb::queryOnce(*this, sql, {}, &rows);
    NameIdList list;
    for (const ResultRow& row : rows)
    {
        // The pair is turned round: the statements select the id first, but an entry holds the
        // name first, so the row ("5", "Rock") becomes ("Rock", "5"). A statement passed to this
        // method must keep the order id, name.
        if (row.values.size() >= 2)
            list.emplace_back(row.values[1], row.values[0]);
    }
    return list;
}

NameIdList SQLSoundsConnection::getGenres()
{
    // No "order by" here or in the other name lists, so callers that need a certain order must
    // sort the result themselves.
    return nameIdList("select ID,Name from GENRE");
}

NameIdList SQLSoundsConnection::getUsedGenres()
{
    // Starts from the ids that sounds refer to, so a genre without sounds is left out.
    return nameIdList("select ID,Name from GENRE where id in(select distinct genreid from SOUNDENTITY)");
}

NameIdList SQLSoundsConnection::getManufacturers()
{
    return nameIdList("select ID, Name from MANUFACTURER");
}

NameIdList SQLSoundsConnection::getTools()
{
    return nameIdList("select ID, Name from TOOLS");
}

NameIdList SQLSoundsConnection::getKitPieces()
{
    return nameIdList("select id, name from kitpieces");
}

NameIdList SQLSoundsConnection::getUsedKitPieces()
{
    return nameIdList(
        "select id,name from kitpieces where kitpieces.id in(select distinct KitpieceID from SOUNDENTITY)");
}

void SQLSoundsConnection::addGenre(const std::string& name)
{
    // The name is bound, so quotes in it need no escaping. A name that is already taken is skipped
    // by the unique constraint, as in renameRow.
    runPrepared("INSERT INTO GENRE(Name) values(?)", {name});
}

void SQLSoundsConnection::addManufacturer(const std::string& name)
{
    runPrepared("INSERT INTO MANUFACTURER(Name) values(?)", {name});
}

void SQLSoundsConnection::addTool(const std::string& name)
{
    runPrepared("INSERT INTO TOOLS(Name) values(?)", {name});
}

void SQLSoundsConnection::addKitPiece(const std::string& name)
{
    runPrepared("INSERT INTO kitpieces(Name) values(?)", {name});
}

bool SQLSoundsConnection::renameRow(const char* table, const std::string& id, const std::string& name)
{
    // The id is also bound below; this check adds a log line with the reason and stops before a
    // statement runs. The table name is joined into the text, because SQLite cannot bind
    // identifiers, and so must be one of the fixed names the callers pass.
    if (!groovedb::isDecimalId(id))
    {
        logError("Cannot rename a row of %s: '%s' is not a row id\n", table, id.c_str());
        return false;
    }
    // The 2 is a bit mask like the one of SQLQuery::setBindValues: bit 1 stands for parameter 2,
    // so the id is bound as a number while the name stays text. A name such as "808" is therefore
    // not turned into a number.
    const int code = runForeground(std::string("UPDATE ") + table + " set Name = ? where ID = ?", {name, id}, 2);
    // A name another row has is skipped by the unique constraint without an
    // error: no row changed.
    const int changed = handle() != nullptr ? sqlite3_changes(handle()) : 0;
    // The code is tested together with the count because sqlite3_changes reports the last
    // completed change on the handle: after a failed statement it could still hold the count of an
    // earlier one. No other statement may run between the update and the reading of the count.
    if (code != SQLITE_OK || changed == 0)
    {
        logError("Row %s of %s was not renamed to '%s': %s\n", id.c_str(), table, name.c_str(),
                 code != SQLITE_OK ? "the statement failed" : "no such row, or the name is taken");
        return false;
    }
    return true;
}

// Deletes a row of a lookup table without losing the sounds that use it. It checks the id, refuses
// the fallback row itself, and then hands three statements to one pending run. For genre 7 these
// make sure that the fallback genre exists, point the sounds with GenreID 7 at it, and delete row
// 7. The table and column names go into the statement text, so they must be fixed names from the
// code.
bool SQLSoundsConnection::deleteRow(const char* table, const char* soundColumn, const char* fallback,
                                    const std::string& id)
{
    if (!groovedb::isDecimalId(id))
    {
        logError("Cannot delete a row of %s: '%s' is not a row id\n", table, id.c_str());
        return false;
    }
    // An unknown id gives an empty name here and passes the comparison; it is caught at the end,
    // where the DELETE has changed no row.
    const std::string name = firstValue(std::string("select Name from ") + table + " where ID = ?", {id});
    if (name == fallback)
    {
        logError("The row '%s' of %s cannot be deleted: sounds fall back on it\n", fallback, table);
        return false;
    }
    // Pending statements may only be set while no run is active. This way out writes no log line,
    // unlike the other refusals.
    if (!idle.load(std::memory_order_acquire))
        return false;
    // One run: the sounds move to the fallback row (created when missing)
    // and the row goes, or nothing happens. A cascade would delete them.
    setPendingStatement(std::string("INSERT INTO ") + table + "(Name) values(?);", {fallback});
    // Needs the insert before it: without a fallback row the inner select would give NULL, and the
    // sounds would lose their reference. The mask 2 marks the second value, the id, as a number.
    appendPendingStatement(std::string("UPDATE SOUNDENTITY set ") + soundColumn + " = (select ID from " + table
                               + " where Name = ?) where " + soundColumn + " = ?;",
                           {fallback, id}, 2);
    // Comes after the update, when no sound refers to the row any more. With the id as the only
    // value, the mask is 1, bit 0 for parameter 1.
    appendPendingStatement(std::string("DELETE FROM ") + table + " where ID = ?;", {id}, 1);
    const int code = runPendingSql(false);
    // Counts the rows of the last statement that changed data, which is the DELETE: 1 when the row
    // existed, 0 for an unknown id. The DELETE must stay last in the run, or this would count the
    // moved sounds instead.
    const int changed = handle() != nullptr ? sqlite3_changes(handle()) : 0;
    if (code != SQLITE_OK || changed == 0)
    {
        logError("Row %s of %s was not deleted: %s\n", id.c_str(), table,
                 code != SQLITE_OK ? "the statement failed" : "no such row");
        return false;
    }
    return true;
}

bool SQLSoundsConnection::renameGenre(const std::string& id, const std::string& name)
{
    return renameRow("GENRE", id, name);
}

bool SQLSoundsConnection::deleteGenre(const std::string& id)
{
    // Table, referring column and fallback name belong together: the column must be the one in
    // SOUNDENTITY that holds ids of this table, or the sounds of some other lookup row would be
    // moved.
    return deleteRow("GENRE", "GenreID", soundsschema::kFallbackGenre, id);
}

bool SQLSoundsConnection::renameManufacturer(const std::string& id, const std::string& name)
{
    return renameRow("MANUFACTURER", id, name);
}

bool SQLSoundsConnection::deleteManufacturer(const std::string& id)
{
    return deleteRow("MANUFACTURER", "ManufacturerID", soundsschema::kFallbackManufacturer, id);
}

bool SQLSoundsConnection::renameTool(const std::string& id, const std::string& name)
{
    return renameRow("TOOLS", id, name);
}

bool SQLSoundsConnection::deleteTool(const std::string& id)
{
    return deleteRow("TOOLS", "ToolID", soundsschema::kFallbackTool, id);
}

bool SQLSoundsConnection::renameKitPiece(const std::string& id, const std::string& name)
{
    // SQLite ignores the case of table and column names, so this is the same table as KITPIECES in
    // the merge and export statements.
    return renameRow("kitpieces", id, name);
}

bool SQLSoundsConnection::deleteKitPiece(const std::string& id)
{
    return deleteRow("kitpieces", "KitpieceID", soundsschema::kFallbackKitPiece, id);
}

std::vector<TagRecord> SQLSoundsConnection::getUsedTags()
{
    clearResultRows();
    std::vector<ResultRow> rows;
    groovedb::queryOnce(*this, "select id,name from tags where id in(select distinct tagID from REL_ENT_TAGS)", {},
                        &rows);
    std::vector<TagRecord> tags;
    for (const ResultRow& row : rows)
    {
        // The flag is a fixed false because the statement does not select IsFactory; getTagTree is
        // the call that reads it.
        if (row.values.size() >= 2)
            tags.push_back({row.values[0], row.values[1], false});
    }
    return tags;
}

// One sound ---------------------------------------------------------------------

std::string SQLSoundsConnection::findSoundId(const std::string& libId, int posIx, int drumIx, int toolIx,
                                             int snareOn)
{
    // The five values are the same natural key by which a merge recognises a sound. They follow
    // the order of the question marks, in which libId is third, not the order of the parameters.
    // Without a match the result is empty.
    return firstValue("select SOUNDENTITY.id from SOUNDENTITY \t"
                      "join LIBRARY on LIBRARY.ID = SOUNDENTITY.LibraryID \t"
                      "where SOUNDENTITY.PosIx=? and SOUNDENTITY.DrumIx=? and \t"
                      "LIBRARY.LibId=? and SOUNDENTITY.ToolIx=? and SOUNDENTITY.SnareOn=?",
                      {std::to_string(posIx), std::to_string(drumIx), libId, std::to_string(toolIx),
                       std::to_string(snareOn)});
}

std::vector<std::string> SQLSoundsConnection::getSoundTagIds(const std::string& soundId)
{
    // The grouping returns a tag id once even if several link rows name it. A sound without tags
    // and an unknown sound both give an empty list.
    return firstColumn("select tagID from REL_ENT_TAGS where EntID=? group by tagid", {soundId});
}

std::string SQLSoundsConnection::soundColumn(const char* column, const std::string& soundId)
{
    // The column name is joined into the text and comes from the getters below as a fixed name;
    // only the sound id is an outside value, and it is bound. An unknown id gives an empty string.
    return firstValue(std::string("select SOUNDENTITY.") + column + " from SOUNDENTITY where SOUNDENTITY.ID=?",
                      {soundId});
}

std::string SQLSoundsConnection::getSoundGenreId(const std::string& soundId)
{
    return soundColumn("GenreID", soundId);
}

std::string SQLSoundsConnection::getSoundManufacturerId(const std::string& soundId)
{
    return soundColumn("ManufacturerID", soundId);
}

std::string SQLSoundsConnection::getSoundToolId(const std::string& soundId)
{
    return soundColumn("ToolId", soundId);
}

std::string SQLSoundsConnection::getSoundKitPieceId(const std::string& soundId)
{
    return soundColumn("KitpieceId", soundId);
}

std::string SQLSoundsConnection::getSoundHeight(const std::string& soundId)
{
    return soundColumn("Height", soundId);
}

std::string SQLSoundsConnection::getSoundWidth(const std::string& soundId)
{
    return soundColumn("Width", soundId);
}

void SQLSoundsConnection::setSoundColumn(const char* column, const std::string& soundId, const std::string& value)
{
    // The value comes before the id, as the question marks do. An id that no sound has matches no
    // row, and the caller gets no sign of it.
    runPrepared(std::string("UPDATE SOUNDENTITY set ") + column + "=? where ID=?", {value, soundId});
}

void SQLSoundsConnection::setSoundGenreId(const std::string& soundId, const std::string& value)
{
    setSoundColumn("GenreID", soundId, value);
}

void SQLSoundsConnection::setSoundManufacturerId(const std::string& soundId, const std::string& value)
{
    setSoundColumn("ManufacturerID", soundId, value);
}

void SQLSoundsConnection::setSoundToolId(const std::string& soundId, const std::string& value)
{
    setSoundColumn("ToolID", soundId, value);
}

void SQLSoundsConnection::setSoundKitPieceId(const std::string& soundId, const std::string& value)
{
    setSoundColumn("KitpieceID", soundId, value);
}

void SQLSoundsConnection::setSoundSize(const std::string& soundId, const std::string& height, const std::string& width)
{
    // Both sizes are set in one statement, so a failure cannot leave a new height beside an old
    // width.
    runPrepared("UPDATE SOUNDENTITY set Height=?, Width=? where ID=?", {height, width, soundId});
}

// Export -------------------------------------------------------------------------

namespace {

// The library's rows, ?1 its LibID: kit pieces, the library row, genres,
// tools, manufacturers, sounds, tag groups, tags, tag links. Ids are kept.
const std::vector<std::string>& soundsExportStatements()
{
    // Here B is the new file, whereas in the merge B is the source. Because ids are kept, the
    // references between rows can be copied unchanged, and the rows referred to are inserted
    // before those that refer to them. The joins through SOUNDENTITY give one row per sound, so
    // "distinct" is needed: 200 sounds of one genre would otherwise insert that genre's ID 200
    // times.
    static const std::vector<std::string> statements = {
        "insert into B.KITPIECES(ID,Name)"
        " select distinct KITPIECES.ID,KITPIECES.Name from main.KITPIECES"
        " join main.SOUNDENTITY on(KITPIECES.ID = SOUNDENTITY.KitpieceID)"
        " join main.LIBRARY on(SOUNDENTITY.LibraryID = LIBRARY.ID) where LIBRARY.LibID = ?1",
        "insert into B.LIBRARY(ID,LibID,FormattedName,Path,Version)"
        " select LIBRARY.ID,LIBRARY.LibID,LIBRARY.FormattedName,LIBRARY.Path, LIBRARY.Version from main.LIBRARY"
        " where LIBRARY.LibID = ?1",
        "insert into B.GENRE(ID,Name) select distinct GENRE.id, GENRE.Name from main.GENRE"
        " join main.SOUNDENTITY on(GENRE.ID=SOUNDENTITY.GenreID)"
        " join main.LIBRARY on(LIBRARY.ID=SOUNDENTITY.LibraryID) where LIBRARY.LibID = ?1",
        "insert into B.TOOLS(ID,Name) select distinct TOOLS.id, TOOLS.Name from main.TOOLS"
        " join main.SOUNDENTITY on(TOOLS.ID=SOUNDENTITY.ToolID)"
        " join main.LIBRARY on(LIBRARY.ID=SOUNDENTITY.LibraryID) where LIBRARY.LibID = ?1",
        "insert into B.MANUFACTURER(ID,Name) select distinct MANUFACTURER.id, MANUFACTURER.Name from main.MANUFACTURER"
        " join main.SOUNDENTITY on(MANUFACTURER.ID=SOUNDENTITY.ManufacturerID)"
        " join main.LIBRARY on(LIBRARY.ID=SOUNDENTITY.LibraryID) where LIBRARY.LibID = ?1",
        "insert into B.SOUNDENTITY(ID,Name,LibraryID,KitpieceID, PosIx, DrumIx, ToolIx, SnareOn, Height, Width,"
        " NrArticulations, GenreID, ToolID, ManufacturerID)"
        " select SOUNDENTITY.ID, SOUNDENTITY.Name, LibraryID,KitpieceID, PosIx, DrumIx, ToolIx, SnareOn, Height,"
        " Width, NrArticulations, GenreID, ToolID, ManufacturerID from main.SOUNDENTITY"
        " join main.LIBRARY on(LIBRARY.ID=SOUNDENTITY.LibraryID) where LIBRARY.LibID = ?1",
        "insert into B.TAGGROUP(ID,Name, IsFactory)"
        " select distinct taggroup.id, taggroup.name, taggroup.isFactory from main.taggroup"
        " join main.tags on(tags.groupid=taggroup.id)"
        " join main.rel_ent_tags on(rel_ent_tags.tagid=tags.id)"
        " join main.SOUNDENTITY on(SOUNDENTITY.id=rel_ent_tags.entid)"
        " join main.library on(library.id=SOUNDENTITY.libraryid) where LIBRARY.LibID = ?1",
        "insert into B.TAGS(ID,Name,GroupID, IsFactory)"
        " select distinct tags.id, tags.name, tags.groupid, tags.IsFactory from main.tags"
        " join main.rel_ent_tags on(rel_ent_tags.tagid=tags.id)"
        " join main.SOUNDENTITY on(SOUNDENTITY.id=rel_ent_tags.entid)"
        " join main.library on(library.id=SOUNDENTITY.libraryid) where LIBRARY.LibID = ?1",
        "insert into B.REL_ENT_TAGS(EntID,TagID, IsFactory)"
        " select rel_ent_tags.entid, rel_ent_tags.tagid, rel_ent_tags.IsFactory from main.rel_ent_tags"
        " join main.SOUNDENTITY on(SOUNDENTITY.id=rel_ent_tags.entid)"
        " join main.library on(library.id=SOUNDENTITY.libraryid) where LIBRARY.LibID = ?1",
    };
    return statements;
}

}  // namespace

SoundExportResult SQLSoundsConnection::exportLibrary(const std::string& targetPath, const std::string& libId)
{
    SoundExportResult result;
    // Captures by reference and fills the result declared above, so each failure leaves with ok
    // false, the reason as text and one log line.
    auto fail = [&](std::string problem) {
        result.ok = false;
        result.problem = std::move(problem);
        logError("Library '%s' was not exported to %s: %s\n", libId.c_str(), targetPath.c_str(),
                 result.problem.c_str());
        return result;
    };
    if (handle() == nullptr)
        return fail("the database is not open");
    // The left join together with the grouping tells two cases apart: a library without sounds
    // still has its own row and gives "0", while an unknown key forms no group and gives no row,
    // hence an empty string. Without the grouping an unknown key would give "0" as well.
    const std::string count = firstValue(
        "select count(SOUNDENTITY.ID) from LIBRARY left join SOUNDENTITY on(SOUNDENTITY.LibraryID = LIBRARY.ID)"
        " where LIBRARY.LibID = ? group by LIBRARY.ID",
        {libId});
    // Only an unknown key stops here; a library without sounds is exported with the count "0".
    if (count.empty())
        return fail("no library has that key");

    ExportPlan plan;
    // Answers with the problem as text, and an empty text means success. The connection made here
    // is closed again before it returns, so the statements of the plan reach the file as B through
    // this connection and not through a second open handle.
    plan.createFile = [](const std::string& temporary) {
        SQLSoundsConnection target(temporary);
        if (target.open(0, 0, true) != SQLITE_OK)
            return target.lastError();
        // In this journal mode SQLite removes the journal when a transaction ends, so the finished
        // database is a single file that can be renamed on its own. Write-ahead logging could
        // leave content in a second file beside it.
        target.setJournalModeDelete();
        target.close();
        return std::string();
    };
    // These tables are emptied before the copy because the rows keep their ids: a row already in
    // the new file under ID 1 would collide with the library's own row of ID 1.
    for (const char* table : {"PATHS", "TAGGROUP", "FILENAMES", "LIBRARY", "KITPIECES", "TOOLS", "MANUFACTURER",
                              "GENRE"})
        plan.statements.push_back(plainStatement(std::string("DELETE from B.") + table + ";"));
    // Appended after the deletes, since the plan's order decides what the file holds in the end.
    // Each statement names its parameter ?1, so the one value serves wherever the key occurs.
    for (const std::string& sql : soundsExportStatements())
        plan.statements.push_back({sql, {libId}, true, 0, 0});
    plan.countSql = "select count(*) from B.SOUNDENTITY";
    // Stays text, as the count query returned it. If the library has 120 sounds, the new file must
    // also count "120" before it may replace the target.
    plan.expectedCount = count;
    plan.rowKind = "sounds";
    const std::string problem = writeExportFile(targetPath, plan);
    if (!problem.empty())
        return fail(problem);
    // The count is known to be non-empty here and comes from SQLite's count(), so it is a plain
    // decimal number. The result is filled only now, after the file has been written and checked.
    result.sounds = std::stoi(count);
    result.ok = true;
    return result;
}
