// The hit patterns of MIDINOW_MAT held in memory for the tap-rhythm match:
// per groove its pattern length, lead group and the pattern value of every
// group that plays in its two bars (the lead group's again for its stand-in),
// with the groove's name for the order of equal distances. The match scores
// every groove that may take part, with the weights and the arithmetic of
// the match (SQLMidiConnection::matchHitPatterns), and keeps the nearest.
//
// Built from one read transaction (build); immutable afterwards and shared
// between connections and threads (GrooveIndexCache).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/RhythmMatch.h"

struct sqlite3;

namespace groovedb {

// One group of one bar of the query that has hits.
struct PatternPart
{
    int bar = 0;
    int group = 0;
    uint64_t value = 0;        // the query's pattern value
    bool kickOrSnare = false;
    bool leadStandIn = false;  // the groove's lead group stands in for it
    // Position mode: the query's characters as bits (bit n-1-i for
    // character i), and the positions whose character is neither '0' nor
    // '1' (they differ from every groove).
    uint64_t textBits = 0;
    uint64_t oddPositions = 0;
};

struct PatternQuery
{
    int positions = 0;          // n, the pattern length compared
    bool positionMode = false;  // compare the first `compared` characters one by one
    int compared = 0;           // positions i < compareLength (and < n)
    int leadGroup = -1;
    bool leadIsOther = false;   // the lead group is neither kick nor snare
    int snareGroup = -1;
    float totalHits = 0.0f;     // '1' characters over every pattern of the query
    std::vector<PatternPart> parts;   // bar 0 before bar 1, groups ascending
};

class RhythmPatternIndex
{
public:
    // Reads MIDINOW_MAT with the names of its grooves through the handle (in
    // a read transaction). Null, with the SQLite message, when that fails.
    static std::unique_ptr<RhythmPatternIndex> build(sqlite3* db, std::string& error);

    size_t rowCount() const { return ids_.size(); }
    size_t memoryBytes() const;
    const std::vector<int64_t>& ids() const { return ids_; }
    // MIDINOW_MAT.Length = n as SQLite compares it.
    bool hasLength(size_t row, int n) const { return length_[row] == static_cast<double>(n); }

    // The distances of the rows that may take part (allowed[row] != 0),
    // nearest first; equal distances by groove name in natural order, then
    // by id; at most maxResults of them.
    std::vector<RhythmMatch> rank(const PatternQuery& query, const std::vector<uint8_t>& allowed,
                                  size_t maxResults) const;
    // One row's distance (exposed for the match's tests).
    float distance(const PatternQuery& query, size_t row) const;

private:
    RhythmPatternIndex() = default;
    std::string_view nameOf(size_t row) const
    {
        return std::string_view(names_.data() + nameOffsets_[row], nameOffsets_[row + 1] - nameOffsets_[row]);
    }

    std::vector<int64_t> ids_;
    std::vector<double> length_;     // NaN unless a number
    std::vector<int64_t> lead_;      // LeadIx as the match reads it
    // The lead group's patterns of the two bars (PH columns), present or not.
    std::vector<uint64_t> standIn_;  // 2 per row
    std::vector<uint8_t> standInPresent_;
    // The present group patterns of each row: keys (bar x 32 + group) and
    // values of row r are entries [entryOffsets_[r], entryOffsets_[r+1]).
    std::vector<uint32_t> entryOffsets_;
    std::vector<uint8_t> entryKeys_;
    std::vector<uint64_t> entryValues_;
    std::vector<uint32_t> nameOffsets_;
    std::string names_;
};

}  // namespace groovedb
