#include "songwright/SQLSongwrightDatabase.h"

#include <utility>

#include "foundation/Log.h"
#include "rhythmsearch/RhythmSearch.h"
#include "database/QueryOnce.h"
#include "database/GrooveSuggestionSource.h"

std::unique_ptr<SQLSongwrightDatabase> SQLSongwrightDatabase::cloneReadOnly(SQLMidiConnection& source)
{
    groovedb::SuggestionCopy copy = groovedb::openSuggestionCopy(source);
    if (!copy.source)
    {
        logError("Songwright: cannot open a read-only connection to %s\n", copy.path.c_str());
        return nullptr;
    }
    return std::make_unique<SQLSongwrightDatabase>(std::move(copy));
}

SQLSongwrightDatabase::SQLSongwrightDatabase(groovedb::SuggestionCopy copy)
    : path(std::move(copy.path)),
      connection(std::move(copy.source)),
      database(copy.database),
      tags(std::move(copy.tags))
{
}

SQLSongwrightDatabase::~SQLSongwrightDatabase()
{
    if (connection)
        connection->close();
}

void SQLSongwrightDatabase::checkReadable(bool answered)
{
    // The connection answers a failed read (a writer's lock among them,
    // which it does not log) like a read that found nothing; an empty answer
    // is told apart by reading the schema once more.
    if (answered)
        return;
    std::vector<ResultRow> rows;
    std::string failure;
    const int code = groovedb::queryOnce(*database, "SELECT 1 FROM sqlite_master LIMIT 1", {}, &rows, &failure);
    if (code == 0)
    {
        unreadableReported = false;
        return;
    }
    if (!unreadableReported)
        logError("Songwright: the groove database %s cannot be read (%i: %s): suggestions stay empty\n",
                 path.c_str(), code, failure.c_str());
    unreadableReported = true;
}

std::string SQLSongwrightDatabase::findEntityIdByFile(const std::string& folderPath, const std::string& fileName)
{
    std::string id = connection->findEntityIdByFile(folderPath, fileName);
    checkReadable(!id.empty());
    return id;
}

std::string SQLSongwrightDatabase::findHeaderIdByName(const std::string& name)
{
    std::string id = connection->findHeaderIdByName(name);
    checkReadable(!id.empty());
    return id;
}

std::vector<MidiLibraryInfo> SQLSongwrightDatabase::libraries()
{
    std::vector<MidiLibraryInfo> list = connection->getLibraries();
    checkReadable(!list.empty());
    return list;
}

std::vector<RhythmMatch> SQLSongwrightDatabase::searchByRhythm(const MidiLoop* loop, const PieceVendor* vendor,
                                                               const LoopContainer* block, const GrooveQuery& filter)
{
    std::vector<RhythmMatch> results;
    if (loop == nullptr || vendor == nullptr)
        return results;
    searchGroovesByRhythm(*connection, loop, *vendor, block, false, filter, results, -1);
    return results;
}

std::vector<MidiEntityInfo> SQLSongwrightDatabase::similarGrooves(const std::string& entityId, int mode, int rowCount)
{
    std::vector<MidiEntityInfo> rows = connection->getCandidatesByIntensity(entityId, mode, rowCount);
    checkReadable(!rows.empty());
    return rows;
}

MidiEntityDetails SQLSongwrightDatabase::entityDetails(const std::string& entityId)
{
    MidiEntityDetails details = connection->getEntityInfo(entityId);
    checkReadable(!details.info.entityId.empty());
    return details;
}

std::vector<std::string> SQLSongwrightDatabase::endingHeaderIds()
{
    std::vector<std::string> ids = connection->getEndingHeaderIds();
    checkReadable(!ids.empty());
    return ids;
}

std::vector<MidiEntityInfo> SQLSongwrightDatabase::fullTextRows(const GrooveQuery& filter, int limit)
{
    if (limit <= 0)
        return {};
    std::vector<MidiEntityInfo> rows = connection->searchGrooveRows(filter, limit);
    checkReadable(!rows.empty());
    return rows;
}

bool SQLSongwrightDatabase::hasBeatTag(const std::string& entityId)
{
    const bool tagged = connection->hasBeatTag(entityId);
    checkReadable(tagged);
    return tagged;
}

MidiEntityInfo SQLSongwrightDatabase::fallbackEnding()
{
    return connection->defaultEnding();
}
