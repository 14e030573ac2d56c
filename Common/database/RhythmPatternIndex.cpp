#include "database/RhythmPatternIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <queue>
#include <system_error>
#include <thread>

#include <sqlite3.h>

#include "database/GrooveIndexCache.h"
#include "database/HitPattern.h"
#include "foundation/StringUtil.h"

namespace groovedb {

namespace {

// A query snare on beat 2 or 4 (positions 8 and 24 of 32).
constexpr uint64_t kBackbeats = (uint64_t {1} << 23) | (uint64_t {1} << 7);
constexpr int kKeyBar = kPatternKeyBar;
// Set bits of a pattern, inline: the x86-64 baseline has no popcount
// instruction, and std::popcount becomes a library call in the scoring loop.
inline int bitCount(uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// A file of at least twice this many grooves is scored on up to
// kScoringThreads threads (and its names sorted so when it is built).
constexpr size_t kRowsPerScoringThread = 25000;
constexpr size_t kScoringThreads = 4;

// Sums of halves below this are exact in single precision, with room for
// one part's additions (63 positions of 1.5).
constexpr float kExactHalvesBelow = 1 << 20;

// A pattern column as the match reads it: the text of the value (an integer
// in decimal; a real or any other text reads as 0).
uint64_t patternOf(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return static_cast<uint64_t>(sqlite3_value_int64(value));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return static_cast<uint64_t>(readPatternValue(text != nullptr ? text : ""));
}

// Whether SQL holds the value true, as CASE WHEN does: an integer other
// than 0; never NULL; any other value by its number (a text's leading
// number, as SQLite converts it).
bool trueInSql(sqlite3_value* value)
{
    switch (sqlite3_value_type(value))
    {
    case SQLITE_INTEGER: return sqlite3_value_int64(value) != 0;
    case SQLITE_NULL: return false;
    default: return sqlite3_value_double(value) != 0.0;
    }
}

// A number column: NaN unless an integer or real.
double numberOrNaN(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? sqlite3_value_double(value)
                                                          : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

namespace {

// The statement of the index's rows, those of some grooves alone when
// `some` (their ids a JSON array bound to ?1).
std::string rowStatement(bool some)
{
    std::string sql = "SELECT M.EntID, M.Length, M.LeadIx, M.firstPHPatt, M.secPHPatt";
    for (const char* bar : {"first", "sec"})
    {
        for (int g = 0; g < kPatternGroupColumns; ++g)
            sql += std::string(", M.") + bar + "Patt" + std::to_string(g);
    }
    sql += ", E.Name, E.Tempo, E.Length, E.TimeSigID FROM MIDINOW_MAT M JOIN MIDIENTITY E ON E.ID = M.EntID";
    if (some)
        sql += " WHERE M.EntID IN (SELECT value FROM json_each(?1))";
    return sql + " ORDER BY M.EntID";
}

}  // namespace

bool RhythmPatternIndex::readRows(sqlite3* db, const std::vector<int64_t>* some, std::string& error)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, rowStatement(some != nullptr).c_str(), -1, &statement, nullptr) != SQLITE_OK)
    {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return false;
    }
    if (some != nullptr)
    {
        const std::string ids = jsonIdArray(*some);
        sqlite3_bind_text(statement, 1, ids.c_str(), static_cast<int>(ids.size()), SQLITE_TRANSIENT);
    }
    RhythmPatternIndex& x = *this;
    if (x.entryOffsets_.empty())
        x.entryOffsets_.push_back(0);
    if (x.nameOffsets_.empty())
        x.nameOffsets_.push_back(0);
    constexpr int kFirstPattern = 5;
    constexpr int kName = kFirstPattern + 2 * kPatternGroupColumns;
    constexpr int kTempo = kName + 1;
    constexpr int kBeats = kTempo + 1;
    constexpr int kTimeSig = kBeats + 1;
    constexpr int kColumns = kTimeSig + 1;
    sqlite3_value* values[kColumns];
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW)
    {
        // The row's values once each: reading them further takes no lock of
        // the connection, which only this thread uses meanwhile (a
        // connection is used by one thread at a time).
        for (int column = 0; column < kColumns; ++column)
            values[column] = sqlite3_column_value(statement, column);
        x.ids_.push_back(sqlite3_value_int64(values[0]));
        x.length_.push_back(numberOrNaN(values[1]));
        const auto* lead = reinterpret_cast<const char*>(sqlite3_value_text(values[2]));
        x.lead_.push_back(readPatternValue(lead != nullptr ? lead : ""));
        // A pattern takes part only when it is true in SQL (not NULL, not 0).
        uint8_t present = 0;
        for (int b = 0; b < 2; ++b)
        {
            const bool has = trueInSql(values[3 + b]);
            x.standIn_.push_back(has ? patternOf(values[3 + b]) : 0);
            present |= has ? static_cast<uint8_t>(1 << b) : 0;
        }
        x.standInPresent_.push_back(present);
        for (int k = 0; k < 2 * kPatternGroupColumns; ++k)
        {
            sqlite3_value* value = values[kFirstPattern + k];
            if (!trueInSql(value))
                continue;
            x.entryKeys_.push_back(static_cast<uint8_t>((k / kPatternGroupColumns) * kKeyBar + k % kPatternGroupColumns));
            x.entryValues_.push_back(patternOf(value));
        }
        x.entryOffsets_.push_back(static_cast<uint32_t>(x.entryKeys_.size()));
        const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(values[kName]));
        if (name != nullptr)
            x.names_.append(name, static_cast<size_t>(sqlite3_value_bytes(values[kName])));
        x.nameOffsets_.push_back(static_cast<uint32_t>(x.names_.size()));
        x.tempo_.push_back(numberOrNaN(values[kTempo]));
        // A bar holds n 32nd notes, n / 8 beats.
        const double beats = numberOrNaN(values[kBeats]);
        x.oneBar_.push_back(beats > 0.0 && beats * 8.0 <= x.length_.back() ? 1 : 0);
        x.timeSig_.push_back(sqlite3_value_type(values[kTimeSig]) == SQLITE_INTEGER ? sqlite3_value_int64(values[kTimeSig])
                                                                                     : -1);
    }
    if (code != SQLITE_DONE)
        error = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return code == SQLITE_DONE;
}

bool RhythmPatternIndex::namedBefore(uint32_t a, uint32_t b) const
{
    const int names = naturalCompare(nameOf(a), nameOf(b));
    return names != 0 ? names < 0 : ids_[a] < ids_[b];
}

std::unique_ptr<RhythmPatternIndex> RhythmPatternIndex::build(sqlite3* db, std::string& error)
{
    std::unique_ptr<RhythmPatternIndex> index(new RhythmPatternIndex);
    RhythmPatternIndex& x = *index;
    if (!x.readRows(db, nullptr, error))
        return nullptr;
    // The order of names (natural, then by id) once, for every ranking's
    // equal distances. A large file sorts its parts on threads of their own,
    // then merges them; the order is one, as names and ids leave no ties.
    std::vector<uint32_t> byName(x.ids_.size());
    for (uint32_t row = 0; row < byName.size(); ++row)
        byName[row] = row;
    const auto before = [&x](uint32_t a, uint32_t b) { return x.namedBefore(a, b); };
    const size_t rows = byName.size();
    const size_t parts = rows >= kRowsPerScoringThread * 2
                             ? std::min<size_t>({kScoringThreads, rows / kRowsPerScoringThread,
                                                 std::max(1u, std::thread::hardware_concurrency())})
                             : 1;
    const auto partStart = [&](size_t part) { return byName.begin() + static_cast<std::ptrdiff_t>(rows * part / parts); };
    std::vector<std::thread> sorters;
    for (size_t part = 1; part < parts; ++part)
    {
        try
        {
            sorters.emplace_back([&, part] { std::sort(partStart(part), partStart(part + 1), before); });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: this thread sorts the part.
            std::sort(partStart(part), partStart(part + 1), before);
        }
    }
    std::sort(partStart(0), partStart(1), before);
    for (std::thread& sorter : sorters)
        sorter.join();
    for (size_t width = 1; width < parts; width *= 2)
    {
        for (size_t part = 0; part + width < parts; part += 2 * width)
            std::inplace_merge(partStart(part), partStart(part + width), partStart(std::min(parts, part + 2 * width)),
                               before);
    }
    x.nameRank_.resize(byName.size());
    for (uint32_t place = 0; place < byName.size(); ++place)
        x.nameRank_[byName[place]] = place;
    return index;
}

std::shared_ptr<const RhythmPatternIndex> RhythmPatternIndex::refresh(
    const std::shared_ptr<const RhythmPatternIndex>& old, sqlite3* db, const std::vector<int64_t>& changed,
    std::string& error)
{
    if (changed.empty())
        return old;
    // The changed grooves' rows as they are now.
    RhythmPatternIndex fresh;
    if (!fresh.readRows(db, &changed, error))
        return nullptr;
    auto index = std::shared_ptr<RhythmPatternIndex>(new RhythmPatternIndex);
    RhythmPatternIndex& x = *index;
    const size_t keptEstimate = old->rowCount() + fresh.rowCount();
    x.ids_.reserve(keptEstimate);
    x.entryOffsets_.reserve(keptEstimate + 1);
    x.entryOffsets_.push_back(0);
    x.nameOffsets_.reserve(keptEstimate + 1);
    x.nameOffsets_.push_back(0);
    x.names_.reserve(old->names_.size() + fresh.names_.size());
    x.entryKeys_.reserve(old->entryKeys_.size() + fresh.entryKeys_.size());
    x.entryValues_.reserve(old->entryValues_.size() + fresh.entryValues_.size());
    // Where each old row and fresh row went (-1: dropped).
    std::vector<int64_t> oldPlace(old->rowCount(), -1);
    std::vector<uint32_t> freshPlace(fresh.rowCount());
    const auto append = [&x](const RhythmPatternIndex& from, size_t row) {
        x.ids_.push_back(from.ids_[row]);
        x.length_.push_back(from.length_[row]);
        x.oneBar_.push_back(from.oneBar_[row]);
        x.tempo_.push_back(from.tempo_[row]);
        x.timeSig_.push_back(from.timeSig_[row]);
        x.lead_.push_back(from.lead_[row]);
        x.standIn_.push_back(from.standIn_[row * 2]);
        x.standIn_.push_back(from.standIn_[row * 2 + 1]);
        x.standInPresent_.push_back(from.standInPresent_[row]);
        for (uint32_t e = from.entryOffsets_[row]; e < from.entryOffsets_[row + 1]; ++e)
        {
            x.entryKeys_.push_back(from.entryKeys_[e]);
            x.entryValues_.push_back(from.entryValues_[e]);
        }
        x.entryOffsets_.push_back(static_cast<uint32_t>(x.entryKeys_.size()));
        const std::string_view name = from.nameOf(row);
        x.names_.append(name.data(), name.size());
        x.nameOffsets_.push_back(static_cast<uint32_t>(x.names_.size()));
        return static_cast<uint32_t>(x.ids_.size() - 1);
    };
    // Both lists ascend by id; an old row of a changed groove gives way to
    // what the groove is now (or to nothing).
    size_t f = 0;
    size_t c = 0;
    for (size_t row = 0; row < old->rowCount(); ++row)
    {
        const int64_t id = old->ids_[row];
        while (f < fresh.rowCount() && fresh.ids_[f] < id)
        {
            freshPlace[f] = append(fresh, f);
            ++f;
        }
        while (c < changed.size() && changed[c] < id)
            ++c;
        if (c < changed.size() && changed[c] == id)
            continue;
        oldPlace[row] = append(*old, row);
    }
    for (; f < fresh.rowCount(); ++f)
        freshPlace[f] = append(fresh, f);

    // The name order: the kept rows keep theirs, the fresh ones go in by
    // search.
    std::vector<uint32_t> keptByName;
    keptByName.reserve(x.ids_.size());
    std::vector<uint32_t> oldByName(old->rowCount());
    for (uint32_t row = 0; row < old->rowCount(); ++row)
        oldByName[old->nameRank_[row]] = row;
    for (const uint32_t row : oldByName)
    {
        if (oldPlace[row] >= 0)
            keptByName.push_back(static_cast<uint32_t>(oldPlace[row]));
    }
    std::vector<uint32_t> freshByName(freshPlace);
    std::sort(freshByName.begin(), freshByName.end(), [&x](uint32_t a, uint32_t b) { return x.namedBefore(a, b); });
    std::vector<uint32_t> byName;
    byName.reserve(x.ids_.size());
    auto from = keptByName.begin();
    for (const uint32_t row : freshByName)
    {
        const auto at = std::lower_bound(from, keptByName.end(), row,
                                         [&x](uint32_t a, uint32_t b) { return x.namedBefore(a, b); });
        byName.insert(byName.end(), from, at);
        byName.push_back(row);
        from = at;
    }
    byName.insert(byName.end(), from, keptByName.end());
    x.nameRank_.resize(byName.size());
    for (uint32_t place = 0; place < byName.size(); ++place)
        x.nameRank_[byName[place]] = place;
    return index;
}

size_t RhythmPatternIndex::memoryBytes() const
{
    return ids_.capacity() * sizeof(int64_t) + length_.capacity() * sizeof(double)
           + lead_.capacity() * sizeof(int64_t) + standIn_.capacity() * sizeof(uint64_t) + standInPresent_.capacity()
           + entryOffsets_.capacity() * sizeof(uint32_t) + entryKeys_.capacity()
           + entryValues_.capacity() * sizeof(uint64_t) + nameOffsets_.capacity() * sizeof(uint32_t)
           + names_.capacity() + tempo_.capacity() * sizeof(double) + nameRank_.capacity() * sizeof(uint32_t)
           + oneBar_.capacity() + timeSig_.capacity() * sizeof(int64_t);
}

float RhythmPatternIndex::distance(const PatternQuery& query, size_t row, float bound) const
{
    // Every step adds a weight of 0 or more, and the steps after the parts
    // (the division, the lead penalty, the reading's penalty) keep the order
    // of two sums: what a part already gives is a lower bound of the end.
    const bool bounded = bound < std::numeric_limits<float>::infinity();
    const auto beyondBound = [&](float sum) {
        const float scaled =
            query.totalHits != 0.0f ? static_cast<float>(static_cast<double>(sum / query.totalHits) * 100.0) : sum;
        return scaled + query.penalty > bound;
    };
    // The float arithmetic of the match, step by step: its rounding decides
    // ties.
    float d = 0.0f;
    bool halves = true;   // d is a whole number of halves
    uint32_t entry = entryOffsets_[row];
    const uint32_t end = entryOffsets_[row + 1];
    const int n = query.positions;
    for (const PatternPart& part : query.parts)
    {
        const int key = part.bar * kKeyBar + part.group;
        while (entry < end && entryKeys_[entry] < key)
            ++entry;
        uint64_t groove = 0;
        if (entry < end && entryKeys_[entry] == key)
            groove = entryValues_[entry];
        else if (part.leadStandIn && (standInPresent_[row] & (1 << part.bar)) != 0)
            groove = standIn_[row * 2 + static_cast<size_t>(part.bar)];

        if (query.positionMode)
        {
            // Character i of the groove's text is bit n-1-i.
            const int compared = query.compared;
            const uint64_t window = compared >= 64 ? ~uint64_t {0}
                                                   : ((uint64_t {1} << compared) - 1) << (n - compared);
            const uint64_t inBar = n >= 64 ? ~uint64_t {0} : (uint64_t {1} << n) - 1;
            const int differences = bitCount((((groove & inBar) ^ part.textBits) & window & ~part.oddPositions))
                                    + bitCount(part.oddPositions & window);
            for (int k = 0; k < differences; ++k)
            {
                if (part.kickOrSnare)
                    d += 1.0f;
                else
                    d = static_cast<float>(static_cast<double>(d) + 0.5);
            }
            halves = halves && d < kExactHalvesBelow;
            if (bounded && beyondBound(d))
                return std::numeric_limits<float>::infinity();
            continue;
        }
        const uint64_t q = part.value;
        uint64_t x = groove ^ q;
        const bool backbeatSnare = part.group == query.snareGroup && n == 32 && (q & kBackbeats) != 0;
        // While the sum is a whole number of halves (far below 2^23), adding
        // weights of 1 and 1.5 is exact in any order: a first-bar kick or
        // snare part without a 0.6 weight adds them all at once.
        if (halves && part.kickOrSnare && part.bar == 0 && d < kExactHalvesBelow
            && (!backbeatSnare || (x & ~q & ~kBackbeats) == 0))
        {
            d += static_cast<float>(1.5 * bitCount(x & q) + 1.0 * bitCount(x & ~q));
            if (bounded && beyondBound(d))
                return std::numeric_limits<float>::infinity();
            continue;
        }
        halves = false;
        while (x != 0)
        {
            const uint64_t bit = x & (~x + 1);
            x &= x - 1;
            double w = 1.0;
            if (q & bit)
                w = 1.5;   // a query hit the groove lacks
            else if (backbeatSnare && (bit & kBackbeats) == 0)
                w = 0.6;
            if (part.kickOrSnare && part.bar == 0)
                d += static_cast<float>(w);
            else
            {
                const double f = part.kickOrSnare ? 0.2 : (part.bar == 0 ? 0.3 : 0.1);
                d = static_cast<float>(static_cast<double>(d) + w * f);
            }
        }
        if (bounded && beyondBound(d))
            return std::numeric_limits<float>::infinity();
    }
    if (query.totalHits != 0.0f)
        d = static_cast<float>(static_cast<double>(d / query.totalHits) * 100.0);
    if (query.leadIsOther && lead_[row] != query.leadGroup)
        d += 1.0f;
    return d;
}

int RhythmPatternIndex::takeDifferences(const PatternQuery& query, size_t row) const
{
    const uint32_t first = entryOffsets_[row];
    const uint32_t last = entryOffsets_[row + 1];
    const auto valueOf = [&](int key) {
        for (uint32_t entry = first; entry < last; ++entry)
        {
            if (entryKeys_[entry] == key)
                return entryValues_[entry];
        }
        return uint64_t {0};
    };
    int differences = 0;
    for (const TakePattern& take : query.take)
    {
        int key = take.key;
        if (key >= kKeyBar && oneBar_[row] != 0)
            key -= kKeyBar;
        differences += bitCount(valueOf(key) ^ take.value);
    }
    return differences;
}

std::vector<RhythmMatch> RhythmPatternIndex::rank(const PatternQuery& query, const std::vector<uint8_t>& allowed,
                                                  size_t maxResults) const
{
    return rank(std::vector<PatternQuery> {query}, allowed, maxResults);
}

std::vector<RhythmMatch> RhythmPatternIndex::rank(const std::vector<PatternQuery>& readings,
                                                  const std::vector<uint8_t>& allowed, size_t maxResults) const
{
    struct Scored
    {
        float distance;
        uint32_t row;
        uint32_t reading = 0;   // the reading that gave the distance (the first of equals)
        int untapped = 0;
        int otherLength = 0;
        int otherSign = 0;
        double tempoGap = 0.0;
    };
    if (maxResults == 0)
        return {};
    // The rows [from, to) that may be kept. The maxResults smallest
    // distances so far (a max-heap): a row above the largest of them can
    // never be kept, so its scoring stops as soon as it is known to lie
    // above it.
    const auto scoreRows = [&](size_t from, size_t to) {
    std::vector<Scored> scored;
    std::priority_queue<float> nearest;
    float bound = std::numeric_limits<float>::infinity();
    for (size_t row = from; row < to; ++row)
    {
        if (allowed[row] == 0)
            continue;
        bool found = false;
        Scored best {0.0f, static_cast<uint32_t>(row)};
        for (size_t r = 0; r < readings.size(); ++r)
        {
            const PatternQuery& query = readings[r];
            if (!hasLength(row, query.positions))
                continue;
            // A reading whose penalty alone lies beyond the distances kept
            // so far can keep no row; only a distance below this row's best
            // can replace it.
            if (query.penalty > bound || (found && query.penalty >= best.distance))
                continue;
            const float limit = found ? std::min(bound, best.distance) : bound;
            const float d = distance(query, row, limit) + query.penalty;
            if (d > limit)
                continue;
            if (!found || d < best.distance)
            {
                best.distance = d;
                best.reading = static_cast<uint32_t>(r);
                found = true;
            }
        }
        if (!found || best.distance > bound)
            continue;
        scored.push_back(best);
        if (nearest.size() < maxResults)
            nearest.push(best.distance);
        else if (best.distance < nearest.top())
        {
            nearest.pop();
            nearest.push(best.distance);
        }
        if (nearest.size() >= maxResults)
            bound = nearest.top();
    }
    return scored;
    };
    // A large file is scored in parts on threads of their own; each part's
    // bound is its own, never below the bound of the whole.
    const size_t rows = ids_.size();
    const size_t parts = rows >= kRowsPerScoringThread * 2
                             ? std::min<size_t>({kScoringThreads, rows / kRowsPerScoringThread,
                                                 std::max(1u, std::thread::hardware_concurrency())})
                             : 1;
    std::vector<std::vector<Scored>> partial(parts);
    std::vector<std::thread> workers;
    const auto partStart = [&](size_t part) { return rows * part / parts; };
    for (size_t part = 1; part < parts; ++part)
    {
        try
        {
            workers.emplace_back([&, part] { partial[part] = scoreRows(partStart(part), partStart(part + 1)); });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: this thread scores the part after its own.
            partial[part] = scoreRows(partStart(part), partStart(part + 1));
        }
    }
    partial[0] = scoreRows(0, partStart(1));
    for (std::thread& worker : workers)
        worker.join();
    std::vector<Scored> scored = std::move(partial[0]);
    for (size_t part = 1; part < parts; ++part)
        scored.insert(scored.end(), partial[part].begin(), partial[part].end());
    if (scored.empty())
        return {};
    const auto byDistance = [](const Scored& a, const Scored& b) { return a.distance < b.distance; };
    // The keys of equal distances, for the rows that are left to order.
    const auto keyed = [&](std::vector<Scored>::iterator from, std::vector<Scored>::iterator to) {
        for (auto s = from; s != to; ++s)
        {
            const PatternQuery& query = readings[s->reading];
            s->untapped = query.take.empty() ? 0 : takeDifferences(query, s->row);
            const bool oneBar = oneBar_[s->row] != 0;
            s->otherLength = (query.playedBars == 1 && !oneBar) || (query.playedBars == 2 && oneBar) ? 1 : 0;
            s->otherSign = query.timeSigId >= 0 && timeSig_[s->row] != query.timeSigId ? 1 : 0;
            const double tempo = tempo_[s->row];
            // A groove without a tempo goes after every groove with one.
            s->tempoGap = std::isnan(query.tempo) ? 0.0
                          : std::isnan(tempo)     ? std::numeric_limits<double>::infinity()
                                                  : std::fabs(tempo - query.tempo);
        }
    };
    const auto inOrder = [this](const Scored& a, const Scored& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.untapped != b.untapped)
            return a.untapped < b.untapped;
        if (a.otherLength != b.otherLength)
            return a.otherLength < b.otherLength;
        if (a.otherSign != b.otherSign)
            return a.otherSign < b.otherSign;
        if (a.tempoGap != b.tempoGap)
            return a.tempoGap < b.tempoGap;
        return nameRank_[a.row] < nameRank_[b.row];
    };
    if (scored.size() > maxResults)
    {
        // Everything nearer than the last kept distance, and every groove at
        // that distance: the keys of equals decide among those.
        std::nth_element(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(maxResults - 1), scored.end(),
                         byDistance);
        const float last = scored[maxResults - 1].distance;
        const auto kept = std::partition(scored.begin(), scored.end(),
                                         [last](const Scored& s) { return s.distance <= last; });
        scored.erase(kept, scored.end());
        keyed(scored.begin(), scored.end());
        if (scored.size() > maxResults)
        {
            std::nth_element(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(maxResults), scored.end(),
                             inOrder);
            scored.resize(maxResults);
        }
    }
    else
        keyed(scored.begin(), scored.end());
    std::sort(scored.begin(), scored.end(), inOrder);
    std::vector<RhythmMatch> results;
    results.reserve(scored.size());
    for (const Scored& s : scored)
        results.push_back({s.distance, std::to_string(ids_[s.row])});
    return results;
}

}  // namespace groovedb
