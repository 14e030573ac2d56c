// The statements a connection runs together at its next run, in queue order:
// SQL texts built from program constants and database ids, and statements
// whose outside values (names, paths, keys) are bound as parameters and never
// enter the text. Statements may be grouped into units that succeed or fail
// on their own inside one run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct PendingStatement
{
    std::string sql;                   // one text; may hold several statements when nothing is bound
    std::vector<std::string> values;   // bound to parameters 1..n
    bool bound = false;                // run as one prepared statement with values
    int unit = 0;                      // 0: belongs to the run as a whole
    // Values that are row ids: bit i set binds values[i] as a 64-bit integer
    // (its text must be a decimal id).
    uint64_t integerValues = 0;
    // A change the user made (a tag on a groove, a favourite mark): when
    // another connection's lock keeps its run from being written, the
    // connection keeps it for a later run instead of dropping it with the run.
    bool edit = false;
    // The groove whose search document the edit changes; 0: none.
    int64_t documentId = 0;
};

// integerValues masks for the first and the second bound value.
constexpr uint64_t kFirstValueInteger = 1u;
constexpr uint64_t kSecondValueInteger = 2u;

inline PendingStatement plainStatement(std::string sql)
{
    return {std::move(sql), {}, false, 0, 0};
}

inline PendingStatement boundStatement(std::string sql, std::vector<std::string> values)
{
    return {std::move(sql), std::move(values), true, 0, 0};
}

// An edit of the user's: kept for a later run when the database is busy.
inline PendingStatement editStatement(std::string sql, std::vector<std::string> values, uint64_t integerValues = 0,
                                      int64_t documentId = 0)
{
    PendingStatement statement {std::move(sql), std::move(values), true, 0, integerValues};
    statement.edit = true;
    statement.documentId = documentId;
    return statement;
}

class PendingSql
{
public:
    // Replaces every queued statement by one text; answers how many it dropped.
    size_t set(std::string sql);
    // The same with one statement whose values are bound.
    size_t setBound(std::string sql, std::vector<std::string> values, uint64_t integerValues = 0);
    void append(std::string sql);
    void appendBound(std::string sql, std::vector<std::string> values, uint64_t integerValues = 0);
    void append(PendingStatement statement);
    // Statements queued between these two calls form one unit.
    void beginUnit();
    void endUnit();

    // Hands the queued statements to a run and leaves the queue empty;
    // statements queued while that run executes wait for the next one.
    std::vector<PendingStatement> take();
    void clear();
    size_t size() const;
    bool empty() const { return size() == 0; }

private:
    mutable std::mutex lock_;
    std::vector<PendingStatement> statements_;
    int currentUnit_ = 0;
    int lastUnit_ = 0;
};
