// The prepared statements the user add and its finishing operations keep
// for the life of an open connection.
#pragma once

#include <memory>

class SQLQuery;

struct GrooveAddQueries
{
    std::unique_ptr<SQLQuery> insertHeader;
    std::unique_ptr<SQLQuery> insertPath;
    std::unique_ptr<SQLQuery> insertFileName;
    std::unique_ptr<SQLQuery> insertKitPiece;
    std::unique_ptr<SQLQuery> insertGroove;
    std::unique_ptr<SQLQuery> insertGrooveKitPiece;
    std::unique_ptr<SQLQuery> insertGrooveTag;
    std::unique_ptr<SQLQuery> insertDocument;
    std::unique_ptr<SQLQuery> insertKitCount;
    std::unique_ptr<SQLQuery> deleteRelFts;
    std::unique_ptr<SQLQuery> insertRelFts;
    std::unique_ptr<SQLQuery> optimizeRelFts;
};
