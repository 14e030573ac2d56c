// The tags and genres of a groove database as the editor's tag page reads and
// changes them: the tag groups with their tags, the genre list and its
// edits, a new group with its first tag, the genre a groove without one of
// its own shows, and the queued updates with their run.
#pragma once

#include <string>
#include <vector>

#include "database/GrooveDatabaseRecords.h"
#include "database/QueuedUpdates.h"

struct TagGroupInfo;

class GrooveTagDatabase : public virtual QueuedUpdates
{
public:
    virtual std::vector<TagGroupInfo> getTags() = 0;
    // (name, id) pairs.
    virtual std::vector<IdNamePair> getGenres() = 0;
    // Queues the group and its first tag; runs nothing.
    virtual void addTagGroupWithTag(std::string groupName, std::string tagName, bool isFactory) = 0;
    // The genre list's edits, each run at once (GrooveMaintenance.h).
    virtual int addGenre(std::string name) = 0;
    virtual bool renameGenre(std::string genreId, std::string name) = 0;
    virtual bool deleteGenre(std::string genreId) = 0;
    // The id of the genre 'Any', which a groove without a genre of its own
    // shows.
    virtual const std::string& anyGenre() const = 0;

protected:
    ~GrooveTagDatabase() = default;
};
