// The hit patterns of MIDINOW_MAT held in memory for the tap-rhythm match:
// per groove its pattern length, lead group and the pattern value of every
// group that plays in its two bars (the lead group's again for its stand-in),
// with the groove's tempo and name for the order of equal distances. The match scores
// every groove that may take part, with the weights and the arithmetic of
// the match (matchRhythmReadings), and keeps the nearest.
//
// Built from one read transaction (build), or from an older index and the
// grooves changed since (refresh); immutable afterwards and shared between
// connections and threads (GrooveIndexCache).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "database/RhythmMatch.h"

struct sqlite3;

namespace groovedb {

// Pattern keys of one bar and group: bar x kPatternKeyBar + group.
constexpr int kPatternKeyBar = 32;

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

// One kick or snare pattern of one bar of the query as played.
struct TakePattern
{
    uint8_t key = 0;      // bar x kPatternKeyBar + group
    uint64_t value = 0;   // 0: no hit of the group in the bar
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
    // For the order of equal distances: the query's kick and snare patterns
    // of its bars as played (the compared bars, or both bars of a bar played
    // twice and searched once), 0 where it has no hit, with their pattern
    // keys; and the tempo the rhythm was tapped or played at (NaN: none).
    std::vector<TakePattern> take;
    int playedBars = 0;   // bars as played: 1 or 2 (0: unknown)
    int64_t timeSigId = -1;   // the song's time signature (TIMESIGS.ID; -1: none)
    double tempo = std::numeric_limits<double>::quiet_NaN();
    // Added to every distance of this reading of the query.
    float penalty = 0.0f;
};

class RhythmPatternIndex
{
public:
    // Reads MIDINOW_MAT with the names of its grooves through the handle (in
    // a read transaction). Null, with the SQLite message, when that fails.
    static std::unique_ptr<RhythmPatternIndex> build(sqlite3* db, std::string& error);
    // The index of the handle's snapshot when it differs from old's only in
    // the changed grooves (ascending ids; grooves that no longer are or
    // have no pattern row included): their rows read again, the others
    // kept. Old itself when nothing changed; null, with the SQLite message,
    // when the read fails.
    static std::shared_ptr<const RhythmPatternIndex> refresh(const std::shared_ptr<const RhythmPatternIndex>& old,
                                                             sqlite3* db, const std::vector<int64_t>& changed,
                                                             std::string& error);

    size_t rowCount() const { return ids_.size(); }
    size_t memoryBytes() const;
    const std::vector<int64_t>& ids() const { return ids_; }
    // MIDINOW_MAT.Length = n as SQLite compares it.
    bool hasLength(size_t row, int n) const { return positions_[row] == n && n != kNoPositions; }

    // The distances of the rows that may take part (allowed[row] != 0) and
    // have the query's pattern length, nearest first; at most maxResults of
    // them. Equal distances go by the kick and snare positions in which the
    // groove differs from the query's bars as played (fewer first: a groove
    // that plays a snare where only the kick was tapped, or whose second bar
    // differs from a bar tapped twice, is the worse match; a one-bar groove
    // repeats its bar), then by its length: a rhythm played for one bar
    // is a one-bar groove, one played for two bars a groove of two bars or
    // more; then the grooves in the song's time signature (3/4 before 6/8
    // for a waltz), then by the distance of its tempo to the query's, then
    // by groove name in natural order, then by id.
    std::vector<RhythmMatch> rank(const PatternQuery& query, const std::vector<uint8_t>& allowed,
                                  size_t maxResults) const;
    // The same for several readings of one query in one pass: each row by
    // its nearest reading (penalty included) among those of its pattern
    // length; equal distances go by the keys of that reading.
    std::vector<RhythmMatch> rank(const std::vector<PatternQuery>& readings, const std::vector<uint8_t>& allowed,
                                  size_t maxResults) const;
    // The kick and snare positions in which a row differs from the query's
    // bars as played.
    int takeDifferences(const PatternQuery& query, size_t row) const;
    // One row's distance (exposed for the match's tests). With a bound: any
    // value above the bound once the part scored so far shows that the
    // distance (with the query's penalty) will lie above it.
    float distance(const PatternQuery& query, size_t row,
                   float bound = std::numeric_limits<float>::infinity()) const;

private:
    RhythmPatternIndex() = default;
    // Appends the rows of the grooves (all when null) in ascending id.
    bool readRows(sqlite3* db, const std::vector<int64_t>* some, std::string& error);
    // The order of equal distances' names: natural, then by id.
    bool namedBefore(uint32_t a, uint32_t b) const;
    std::string_view nameOf(size_t row) const
    {
        return std::string_view(names_.data() + nameOffsets_[row], nameOffsets_[row + 1] - nameOffsets_[row]);
    }
    // rank's scoring, and the pattern lookups it shares with distance
    // (RhythmPatternIndex.cpp).
    struct Scoring;

    // A row's pattern of one key for every row (0 where absent), made on
    // first use: rankings read the kick and snare of every row from these,
    // the other patterns only of the rows left. Null for a key above 63.
    const uint64_t* column(int key) const;

    // MIDINOW_MAT.Length when a whole number that an int holds, else this.
    static constexpr int32_t kNoPositions = std::numeric_limits<int32_t>::min();

    std::vector<int64_t> ids_;
    std::vector<int32_t> positions_;
    std::vector<uint8_t> oneBar_;    // the groove is one bar long (MIDIENTITY.Length): it repeats it
    std::vector<double> tempo_;      // MIDIENTITY.Tempo; NaN unless a number
    std::vector<int64_t> timeSig_;   // MIDIENTITY.TimeSigID; -1 unless an integer
    std::vector<int64_t> lead_;      // LeadIx as the match reads it
    // The lead group's patterns of the two bars (PH columns), present or not.
    std::vector<uint64_t> standIn_;  // 2 per row
    std::vector<uint8_t> standInPresent_;
    // The present group patterns of each row: the values of row r are
    // entries [entryOffsets_[r], entryOffsets_[r+1]), by ascending key (bar
    // x 32 + group, below 64); bit k of keyMask_[r] is set when the row has
    // key k, whose entry follows one for each set bit below k.
    std::vector<uint32_t> entryOffsets_;
    std::vector<uint64_t> keyMask_;
    std::vector<uint64_t> entryValues_;
    // The names, kept for the order of a refresh's new rows.
    std::vector<uint32_t> nameOffsets_;
    std::string names_;
    std::vector<uint32_t> nameRank_;   // place of the row by name (natural order), then id
    // The columns made so far: published once each (release; read with
    // acquire), made under the lock, kept as long as the index.
    mutable std::mutex columnsLock_;
    mutable std::array<std::atomic<const uint64_t*>, 64> columns_ {};
    mutable std::vector<std::unique_ptr<uint64_t[]>> columnStore_;
};

}  // namespace groovedb
