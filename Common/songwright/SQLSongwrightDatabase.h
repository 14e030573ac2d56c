// The Songwright's database over a groove database connection of its own: a
// read-only second connection on the provider's file with the provider's
// cached ids, searched by the tap-rhythm engine. A file that cannot be read
// (missing tables, a writer's lock) gives the empty answers, with a log line.
#pragma once

#include <memory>
#include <string>

#include "database/GrooveReadingCopies.h"
#include "songwright/SongwrightDatabase.h"

class GrooveSuggestionSource;
class SQLConnection;
class SQLMidiConnection;

class SQLSongwrightDatabase : public SongwrightDatabase
{
public:
    // A read-only connection on source's file with source's cached state;
    // null (with a log line) when it cannot be opened. Runs on the thread
    // that owns source.
    static std::unique_ptr<SQLSongwrightDatabase> cloneReadOnly(SQLMidiConnection& source);

    explicit SQLSongwrightDatabase(groovedb::SuggestionCopy copy);
    ~SQLSongwrightDatabase() override;

    std::string findEntityIdByFile(const std::string& folderPath, const std::string& fileName) override;
    std::string findHeaderIdByName(const std::string& name) override;
    std::vector<MidiLibraryInfo> libraries() override;
    std::vector<RhythmMatch> searchByRhythm(const MidiLoop* loop, const PieceVendor* vendor,
                                            const LoopContainer* block, const GrooveQuery& filter) override;
    std::vector<MidiEntityInfo> similarGrooves(const std::string& entityId, int mode, int rowCount) override;
    MidiEntityDetails entityDetails(const std::string& entityId) override;
    std::vector<std::string> endingHeaderIds() override;
    std::vector<MidiEntityInfo> fullTextRows(const GrooveQuery& filter, int limit) override;
    bool hasBeatTag(const std::string& entityId) override;
    const SongwrightTagIds& tagIds() override { return tags; }
    MidiEntityInfo fallbackEnding() override;

private:
    // After an empty answer: when the file cannot be read at all, one log
    // line until it can be read again.
    void checkReadable(bool answered);

    std::string path;
    std::unique_ptr<GrooveSuggestionSource> connection;
    // The same connection, for the statement that tells an unreadable file.
    SQLConnection* database;
    SongwrightTagIds tags;
    bool unreadableReported = false;
};
