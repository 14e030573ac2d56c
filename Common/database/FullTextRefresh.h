// The grooves whose full-text documents are written again: groove ids, and
// the grooves below folders given as PATHS.Path prefixes (a prefix is a whole
// folder: "Rock" stands for "Rock/", never for "Rockabilly/").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FullTextRefresh
{
    // Adds the groove of an id text as the database hands it out; false,
    // nothing added, for any other text.
    bool addGroove(std::string_view id);

    std::vector<int64_t> grooveIds;
    std::vector<std::string> folderPrefixes;
};
