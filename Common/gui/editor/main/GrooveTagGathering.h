// What a tag edit of grooves starts from: the tags the selection carries
// (with whether any of their relations is a factory one), its genre and its
// priority, read from the groove database either for the grooves below
// folders or for result rows. Folders match stored folder paths as a prefix
// ending at a separator, with LIKE's wildcards escaped, and every path and id
// is a bound value.
#pragma once

#include <string>
#include <vector>

class SQLConnection;

struct TagEditSelection
{
    bool targetIsPaths = false;
    std::vector<std::string> tagIds;
    std::vector<bool> tagIsFactory;   // one per tag id
    std::string priority = "0";       // "0" none, the value when all share one, "multi." otherwise
    std::string genre = "-1";         // the shared genre id, "-1" when they differ
};

// The LIKE pattern of the folder and everything below it (the folder made to
// end in "/", its '\', '%' and '_' escaped with '\').
std::string folderLikePattern(const std::string& folder);

// The grooves below the folders (stored folder paths, "/" separated); a
// folder without grooves gives no tags, priority "0" and the genre 'Any'
// (anyGenreId).
TagEditSelection gatherTagsForFolders(SQLConnection& connection, const std::vector<std::string>& folders,
                                      const std::string& anyGenreId);
// The result rows of the ids (decimal MIDIENTITY ids; other texts are
// dropped with a log line). No id: an empty selection.
TagEditSelection gatherTagsForRows(SQLConnection& connection, const std::vector<std::string>& ids);
