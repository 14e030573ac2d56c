/*
 * Answers the Songwright's groove queries by passing them to one SQLMidiConnection that each
 * object owns. cloneReadOnly opens a second connection on the source's database path, copies the
 * source's state into it and hands it to the constructor, which takes the tag ids from it. Queries
 * then go through that connection until the destructor closes it.
 */
#include "SQLSongwrightDatabase.h"

#include <utility>

#include "Log.h"
#include "RhythmSearch.h"
#include "SQLMidiConnection.h"

std::unique_ptr<SQLSongwrightDatabase> SQLSongwrightDatabase::cloneReadOnly(SQLMidiConnection& source)
{
    auto copy = std::make_unique<SQLMidiConnection>(source.getDatabasePath(), source.helper());
    // An open that returns anything but 0 has failed; the caller then gets null and must test for
    // it.
    const int code = copy->open(1, 1, true);
    if (code != 0)
    {
        logError("Songwright: cannot open a read-only connection to %s (%i)\n", source.getDatabasePath().c_str(),
                 code);
        return nullptr;
    }
    // Comes before the constructor, which reads the tag ids off the connection once and never
    // looks again.
    copy->copyStateFrom(source);
    return std::make_unique<SQLSongwrightDatabase>(std::move(copy));
}

SQLSongwrightDatabase::SQLSongwrightDatabase(std::unique_ptr<SQLMidiConnection> c) : connection(std::move(c))
{
    // A snapshot: ids that change on the connection later do not reach tags.
    tags.beat = connection->beatTagId;
    tags.fill = connection->fillTagId;
    tags.ending = connection->endingTagId;
    tags.straight = connection->straightTagId;
    tags.swing = connection->swingTagId;
    tags.softHits = connection->softHitsTagId;
    tags.mediumHits = connection->mediumHitsTagId;
    tags.hardHits = connection->hardHitsTagId;
    tags.shuffle = connection->shuffleTagId;
}

SQLSongwrightDatabase::~SQLSongwrightDatabase()
{
    if (connection)
        connection->close();
}

std::string SQLSongwrightDatabase::findEntityIdByFile(const std::string& folderPath, const std::string& fileName)
{
    return connection->findEntityIdByFile(folderPath, fileName);
}

std::string SQLSongwrightDatabase::findHeaderIdByName(const std::string& name)
{
    return connection->findHeaderIdByName(name);
}

std::vector<MidiLibraryInfo> SQLSongwrightDatabase::libraries()
{
    return connection->getLibraries();
}

std::vector<RhythmMatch> SQLSongwrightDatabase::searchByRhythm(const MidiLoop* loop, const PieceVendor* vendor,
                                                               const MidiContainer* block, const GrooveQuery& filter)
{
    std::vector<RhythmMatch> results;
    // A missing loop or vendor gives an empty result without a search; block is passed on as it
    // is, null included.
    if (loop == nullptr || vendor == nullptr)
        return results;
    searchGroovesByRhythm(*connection, loop, *vendor, block, false, filter, results, -1);
    return results;
}

std::vector<MidiEntityInfo> SQLSongwrightDatabase::similarGrooves(const std::string& entityId, int mode, int rowCount)
{
    return connection->getCandidatesByIntensity(entityId, mode, rowCount);
}

MidiEntityDetails SQLSongwrightDatabase::entityDetails(const std::string& entityId)
{
    return connection->getEntityInfo(entityId);
}

std::vector<std::string> SQLSongwrightDatabase::endingHeaderIds()
{
    return connection->getEndingHeaderIds();
}

std::vector<MidiEntityInfo> SQLSongwrightDatabase::fullTextRows(const GrooveQuery& filter, int limit)
{
    // A limit of zero or less means no rows, so the connection is not asked at all.
    if (limit <= 0)
        return {};
    return connection->searchGrooveRows(filter, limit);
}

bool SQLSongwrightDatabase::hasBeatTag(const std::string& entityId)
{
    return connection->hasBeatTag(entityId);
}

MidiEntityInfo SQLSongwrightDatabase::fallbackEnding()
{
    return connection->defaultGroove;
}
