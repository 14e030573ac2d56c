#include "database/RhythmPatternIndex.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <queue>
#include <system_error>
#include <thread>

#include <sched.h>
#include <sqlite3.h>

#include "database/GrooveIndexCache.h"
#include "database/HitPattern.h"
#include "foundation/StringUtil.h"

namespace groovedb {

namespace {

// A query snare on beat 2 or 4 (positions 8 and 24 of 32).
constexpr uint64_t kBackbeats = (uint64_t {1} << 23) | (uint64_t {1} << 7);
constexpr int kKeyBar = kPatternKeyBar;
// Every key of two bars fits a row's key mask.
static_assert(kPatternGroupColumns <= kKeyBar && 2 * kKeyBar <= 64);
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

// The processors this thread may run on (its affinity), at least 1: parts
// beyond them would only take turns.
size_t usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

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

// A length as hasLength compares it: exactly n positions when it is the
// whole number n, never equal to a pattern length otherwise.
int32_t positionsOf(double length)
{
    if (!(length >= static_cast<double>(std::numeric_limits<int32_t>::min() + 1)
          && length <= static_cast<double>(std::numeric_limits<int32_t>::max()))
        || length != std::floor(length))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(length);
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
        const double length = numberOrNaN(values[1]);
        x.positions_.push_back(positionsOf(length));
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
        uint64_t keys = 0;
        for (int k = 0; k < 2 * kPatternGroupColumns; ++k)
        {
            sqlite3_value* value = values[kFirstPattern + k];
            if (!trueInSql(value))
                continue;
            keys |= uint64_t {1} << ((k / kPatternGroupColumns) * kKeyBar + k % kPatternGroupColumns);
            x.entryValues_.push_back(patternOf(value));
        }
        x.keyMask_.push_back(keys);
        x.entryOffsets_.push_back(static_cast<uint32_t>(x.entryValues_.size()));
        const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(values[kName]));
        if (name != nullptr)
            x.names_.append(name, static_cast<size_t>(sqlite3_value_bytes(values[kName])));
        x.nameOffsets_.push_back(static_cast<uint32_t>(x.names_.size()));
        x.tempo_.push_back(numberOrNaN(values[kTempo]));
        // A bar holds n 32nd notes, n / 8 beats.
        const double beats = numberOrNaN(values[kBeats]);
        x.oneBar_.push_back(beats > 0.0 && beats * 8.0 <= length ? 1 : 0);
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
                             ? std::min<size_t>({kScoringThreads, rows / kRowsPerScoringThread, usableProcessors()})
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
    x.keyMask_.reserve(keptEstimate);
    x.entryValues_.reserve(old->entryValues_.size() + fresh.entryValues_.size());
    // Where each old row and fresh row went (-1: dropped).
    std::vector<int64_t> oldPlace(old->rowCount(), -1);
    std::vector<uint32_t> freshPlace(fresh.rowCount());
    const auto append = [&x](const RhythmPatternIndex& from, size_t row) {
        x.ids_.push_back(from.ids_[row]);
        x.positions_.push_back(from.positions_[row]);
        x.oneBar_.push_back(from.oneBar_[row]);
        x.tempo_.push_back(from.tempo_[row]);
        x.timeSig_.push_back(from.timeSig_[row]);
        x.lead_.push_back(from.lead_[row]);
        x.standIn_.push_back(from.standIn_[row * 2]);
        x.standIn_.push_back(from.standIn_[row * 2 + 1]);
        x.standInPresent_.push_back(from.standInPresent_[row]);
        x.keyMask_.push_back(from.keyMask_[row]);
        x.entryValues_.insert(x.entryValues_.end(), from.entryValues_.begin() + from.entryOffsets_[row],
                              from.entryValues_.begin() + from.entryOffsets_[row + 1]);
        x.entryOffsets_.push_back(static_cast<uint32_t>(x.entryValues_.size()));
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
    size_t columns = 0;
    {
        std::lock_guard lock(columnsLock_);
        columns = columnStore_.size() * ids_.size() * sizeof(uint64_t);
    }
    return columns + ids_.capacity() * sizeof(int64_t) + positions_.capacity() * sizeof(int32_t)
           + lead_.capacity() * sizeof(int64_t) + standIn_.capacity() * sizeof(uint64_t) + standInPresent_.capacity()
           + entryOffsets_.capacity() * sizeof(uint32_t) + keyMask_.capacity() * sizeof(uint64_t)
           + entryValues_.capacity() * sizeof(uint64_t) + nameOffsets_.capacity() * sizeof(uint32_t)
           + names_.capacity() + tempo_.capacity() * sizeof(double) + nameRank_.capacity() * sizeof(uint32_t)
           + oneBar_.capacity() + timeSig_.capacity() * sizeof(int64_t);
}

const uint64_t* RhythmPatternIndex::column(int key) const
{
    if (key < 0 || key >= static_cast<int>(columns_.size()))
        return nullptr;
    std::atomic<const uint64_t*>& slot = columns_[static_cast<size_t>(key)];
    if (const uint64_t* made = slot.load(std::memory_order_acquire))
        return made;
    std::lock_guard lock(columnsLock_);
    if (const uint64_t* made = slot.load(std::memory_order_relaxed))
        return made;
    const size_t rows = ids_.size();
    auto values = std::make_unique<uint64_t[]>(std::max<size_t>(rows, 1));
    const uint64_t bit = uint64_t {1} << key;
    for (size_t row = 0; row < rows; ++row)
    {
        const uint64_t keys = keyMask_[row];
        values[row] = (keys & bit) == 0 ? 0 : entryValues_[entryOffsets_[row] + static_cast<uint32_t>(bitCount(keys & (bit - 1)))];
    }
    const uint64_t* made = values.get();
    columnStore_.push_back(std::move(values));
    slot.store(made, std::memory_order_release);
    return made;
}

struct RhythmPatternIndex::Scoring
{
    // Set bits; kCounting: with the processor's own instruction, inside a
    // function built for it (scoreRowsCounting).
    template <bool kCounting>
    [[gnu::always_inline]] static inline int bits(uint64_t x)
    {
        if constexpr (kCounting)
            return __builtin_popcountll(x);
        else
            return bitCount(x);
    }

    template <bool kCounting>
    [[gnu::always_inline]] static inline uint64_t valueOf(const RhythmPatternIndex& x, size_t row, int key)
    {
        const uint64_t keys = x.keyMask_[row];
        const uint64_t bit = uint64_t {1} << key;
        if ((keys & bit) == 0)
            return 0;
        return x.entryValues_[x.entryOffsets_[row] + static_cast<uint32_t>(bits<kCounting>(keys & (bit - 1)))];
    }

    // The groove's pattern a part is compared with: its own group's, else
    // its lead group's where the part lets that stand in.
    template <bool kCounting>
    [[gnu::always_inline]] static inline uint64_t grooveValue(const RhythmPatternIndex& x, const PatternPart& part,
                                                              size_t row)
    {
        const int key = part.bar * kKeyBar + part.group;
        if ((x.keyMask_[row] >> key & 1) != 0)
            return valueOf<kCounting>(x, row, key);
        if (part.leadStandIn && (x.standInPresent_[row] & (1 << part.bar)) != 0)
            return x.standIn_[row * 2 + static_cast<size_t>(part.bar)];
        return 0;
    }

    template <bool kCounting>
    [[gnu::always_inline]] static inline float distance(const RhythmPatternIndex& x, const PatternQuery& query,
                                                        size_t row, float bound)
    {
        // Every step adds a weight of 0 or more, and the steps after the
        // parts (the division, the lead penalty, the reading's penalty) keep
        // the order of two sums: what a part already gives is a lower bound
        // of the end.
        const bool bounded = bound < std::numeric_limits<float>::infinity();
        // The float arithmetic of the match, step by step: its rounding
        // decides ties.
        float d = 0.0f;
        bool halves = true;   // d is a whole number of halves
        const int n = query.positions;
        for (const PatternPart& part : query.parts)
        {
            const uint64_t groove = grooveValue<kCounting>(x, part, row);
            if (query.positionMode)
            {
                // Character i of the groove's text is bit n-1-i.
                const int compared = query.compared;
                const uint64_t window = compared >= 64 ? ~uint64_t {0}
                                                       : ((uint64_t {1} << compared) - 1) << (n - compared);
                const uint64_t inBar = n >= 64 ? ~uint64_t {0} : (uint64_t {1} << n) - 1;
                const int differences =
                    bits<kCounting>((((groove & inBar) ^ part.textBits) & window & ~part.oddPositions))
                    + bits<kCounting>(part.oddPositions & window);
                for (int k = 0; k < differences; ++k)
                {
                    if (part.kickOrSnare)
                        d += 1.0f;
                    else
                        d = static_cast<float>(static_cast<double>(d) + 0.5);
                }
                halves = halves && d < kExactHalvesBelow;
                if (bounded && beyondBound(query, d, bound))
                    return std::numeric_limits<float>::infinity();
                continue;
            }
            const uint64_t q = part.value;
            uint64_t differ = groove ^ q;
            const bool backbeatSnare = part.group == query.snareGroup && n == 32 && (q & kBackbeats) != 0;
            // While the sum is a whole number of halves (far below 2^23),
            // adding weights of 1 and 1.5 is exact in any order: a first-bar
            // kick or snare part without a 0.6 weight adds them all at once.
            if (halves && part.kickOrSnare && part.bar == 0 && d < kExactHalvesBelow
                && (!backbeatSnare || (differ & ~q & ~kBackbeats) == 0))
            {
                d += static_cast<float>(1.5 * bits<kCounting>(differ & q) + 1.0 * bits<kCounting>(differ & ~q));
                if (bounded && beyondBound(query, d, bound))
                    return std::numeric_limits<float>::infinity();
                continue;
            }
            halves = false;
            while (differ != 0)
            {
                const uint64_t bit = differ & (~differ + 1);
                differ &= differ - 1;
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
            if (bounded && beyondBound(query, d, bound))
                return std::numeric_limits<float>::infinity();
        }
        if (query.totalHits != 0.0f)
            d = static_cast<float>(static_cast<double>(d / query.totalHits) * 100.0);
        if (query.leadIsOther && x.lead_[row] != query.leadGroup)
            d += 1.0f;
        return d;
    }

    static bool beyondBound(const PatternQuery& query, float sum, float bound)
    {
        const float scaled =
            query.totalHits != 0.0f ? static_cast<float>(static_cast<double>(sum / query.totalHits) * 100.0) : sum;
        return scaled + query.penalty > bound;
    }

    template <bool kCounting>
    [[gnu::always_inline]] static inline int takeDifferences(const RhythmPatternIndex& x, const PatternQuery& query,
                                                             size_t row)
    {
        int differences = 0;
        for (const TakePattern& take : query.take)
        {
            int key = take.key;
            if (key >= kKeyBar && x.oneBar_[row] != 0)
                key -= kKeyBar;
            differences += bits<kCounting>(valueOf<kCounting>(x, row, key) ^ take.value);
        }
        return differences;
    }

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

    // A reading's distance in real numbers, from set bits alone: each
    // part's differences at their weights in hundredths (every weight of
    // the match is a whole number of them). distance() sums the same weights
    // in floats, in fewer than 2^13 roundings of at most 2^-24 each, so its
    // value is never below the real one shrunk by kShrink: a row whose
    // shrunk real distance lies above a bound lies above it in floats too.
    static constexpr double kShrink = 1.0 - 1.0 / 1024.0;
    struct Plan
    {
        struct Part
        {
            const PatternPart* part;
            const uint64_t* column;   // the heaviest parts' patterns of every row; else null
            uint64_t value;           // the query's pattern
            uint64_t text;            // position mode: its characters as bits,
            uint64_t compared;        // and the positions compared that are no odd ones
            int missing;   // hundredths per query hit the groove lacks (position mode: per difference)
            int extra;     // per groove hit the query lacks
            int offBeat;   // less per such hit off the backbeats, for a backbeat snare
            int odd;       // position mode: the hundredths of the odd positions compared
        };
        // The heaviest first: the kick and snare of the first bar (position
        // mode: of both), read from their columns; then the others.
        std::vector<Part> parts;
        size_t heavy = 0;          // parts[0, heavy) are those
        bool positionMode = false;
        uint64_t inBar = 0;        // position mode: the bar's positions
        double scale = 0.01;       // hundredths to the distance
        // The hundredths above which a row lies beyond the limit mostFor,
        // with the lead group alike [0] or another [1].
        float mostFor = -1.0f;
        int64_t most[2] = {0, 0};

        void aim(const PatternQuery& query, float limit)
        {
            mostFor = limit;
            for (int other = 0; other < 2; ++other)
            {
                if (!(limit < std::numeric_limits<float>::infinity()))
                {
                    most[other] = std::numeric_limits<int64_t>::max();
                    continue;
                }
                const double fixed = static_cast<double>(query.penalty) + other;
                const double hundredths = (static_cast<double>(limit) / kShrink - fixed) / scale;
                most[other] = hundredths < 0.0    ? -1
                              : hundredths > 1e18 ? std::numeric_limits<int64_t>::max()
                                                  : static_cast<int64_t>(std::floor(hundredths));
            }
        }
    };

    static std::vector<Plan> plansOf(const RhythmPatternIndex& x, const std::vector<PatternQuery>& readings)
    {
        std::vector<Plan> plans;
        for (const PatternQuery& query : readings)
        {
            Plan plan;
            plan.positionMode = query.positionMode;
            plan.scale = query.totalHits != 0.0f ? 1.0 / static_cast<double>(query.totalHits) : 0.01;
            const int n = query.positions;
            const uint64_t window = query.compared >= 64 ? ~uint64_t {0}
                                                         : ((uint64_t {1} << query.compared) - 1) << (n - query.compared);
            plan.inBar = n >= 64 ? ~uint64_t {0} : (uint64_t {1} << n) - 1;
            // A kick or snare part never lets the lead group stand in: its
            // pattern is the row's own, as its column holds it.
            const auto weight = [&query](const PatternPart& part) {
                if (part.kickOrSnare && !part.leadStandIn && (query.positionMode || part.bar == 0))
                    return 0;
                return part.kickOrSnare ? 1 : 2;
            };
            for (const int rank : {0, 1, 2})
            {
                for (const PatternPart& part : query.parts)
                {
                    if (weight(part) != rank)
                        continue;
                    Plan::Part p {&part, nullptr, part.value, part.textBits, window & ~part.oddPositions, 0, 0, 0, 0};
                    if (rank == 0)
                        p.column = x.column(part.bar * kKeyBar + part.group);
                    if (query.positionMode)
                    {
                        p.missing = part.kickOrSnare ? 100 : 50;
                        p.odd = p.missing * bitCount(part.oddPositions & window);
                    }
                    else
                    {
                        const int f = part.kickOrSnare ? (part.bar == 0 ? 100 : 20) : (part.bar == 0 ? 30 : 10);
                        const bool backbeatSnare =
                            part.group == query.snareGroup && n == 32 && (part.value & kBackbeats) != 0;
                        p.missing = f * 3 / 2;
                        p.extra = f;
                        p.offBeat = backbeatSnare ? f - f * 6 / 10 : 0;
                    }
                    plan.parts.push_back(p);
                }
                if (rank == 0)
                    plan.heavy = plan.parts.size();
            }
            plans.push_back(std::move(plan));
        }
        return plans;
    }

    template <bool kCounting>
    [[gnu::always_inline]] static inline int64_t partHundredths(const Plan& plan, const Plan::Part& p, uint64_t groove)
    {
        if (plan.positionMode)
            return p.missing * bits<kCounting>(((groove & plan.inBar) ^ p.text) & p.compared) + p.odd;
        const uint64_t extra = groove & ~p.value;
        return p.missing * bits<kCounting>(p.value & ~groove) + p.extra * bits<kCounting>(extra)
               - p.offBeat * bits<kCounting>(extra & ~kBackbeats);
    }

    // Whether the row lies beyond the limit the plan is aimed at in its
    // reading: from the real distance of the heaviest parts, then of all.
    template <bool kCounting>
    [[gnu::always_inline]] static inline bool beyond(const RhythmPatternIndex& x, const PatternQuery& query,
                                                     const Plan& plan, size_t row)
    {
        const int64_t most = plan.most[query.leadIsOther && x.lead_[row] != query.leadGroup ? 1 : 0];
        int64_t hundredths = 0;
        const Plan::Part* p = plan.parts.data();
        const Plan::Part* const heaviest = p + plan.heavy;
        const Plan::Part* const end = p + plan.parts.size();
        for (; p != heaviest; ++p)
        {
            hundredths += partHundredths<kCounting>(plan, *p, p->column[row]);
            if (hundredths > most)
                return true;
        }
        for (; p != end; ++p)
            hundredths += partHundredths<kCounting>(plan, *p, grooveValue<kCounting>(x, *p->part, row));
        return hundredths > most;
    }

    // Lowers the bound every part shares to `bound` when that is lower.
    static void share(std::atomic<float>& shared, float bound)
    {
        float now = shared.load(std::memory_order_relaxed);
        while (bound < now && !shared.compare_exchange_weak(now, bound, std::memory_order_relaxed))
        {
        }
    }

    // rank's scoring of the rows [from, to) that may be kept. The
    // maxResults smallest distances so far (a max-heap) bound what can still
    // be kept: a row above the largest of them never can, so it is passed
    // as soon as it is known to lie above it. Parts scored beside each
    // other share their bounds: each is the maxResults-th distance of some
    // rows, never below that of all rows.
    template <bool kCounting>
    [[gnu::always_inline]] static inline std::vector<Scored> scoreRows(const RhythmPatternIndex& x,
                                                                       const std::vector<PatternQuery>& readings,
                                                                       std::vector<Plan> plans,
                                                                       const std::vector<uint8_t>& allowed,
                                                                       size_t maxResults, size_t from, size_t to,
                                                                       std::atomic<float>& shared)
    {
        std::vector<Scored> scored;
        std::priority_queue<float> nearest;
        float bound = std::numeric_limits<float>::infinity();
        for (size_t row = from; row < to; ++row)
        {
            if ((row & 255) == 0)
                bound = std::min(bound, shared.load(std::memory_order_relaxed));
            if (allowed[row] == 0)
                continue;
            bool found = false;
            Scored best {0.0f, static_cast<uint32_t>(row)};
            const int32_t positions = x.positions_[row];
            for (size_t r = 0; r < readings.size(); ++r)
            {
                const PatternQuery& query = readings[r];
                if (positions != query.positions || positions == kNoPositions)
                    continue;
                // A reading whose penalty alone lies beyond the distances
                // kept so far can keep no row; only a distance below this
                // row's best can replace it.
                if (query.penalty > bound || (found && query.penalty >= best.distance))
                    continue;
                const float limit = found ? std::min(bound, best.distance) : bound;
                if (limit < std::numeric_limits<float>::infinity())
                {
                    Plan& plan = plans[r];
                    if (plan.mostFor != limit)
                        plan.aim(query, limit);
                    if (beyond<kCounting>(x, query, plan, row))
                        continue;
                }
                const float d = distance<kCounting>(x, query, row, limit) + query.penalty;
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
            if (nearest.size() >= maxResults && nearest.top() < bound)
            {
                bound = nearest.top();
                share(shared, bound);
            }
        }
        return scored;
    }

    // The keys of equal distances, for the rows that are left to order.
    template <bool kCounting>
    [[gnu::always_inline]] static inline void keyRows(const RhythmPatternIndex& x,
                                                      const std::vector<PatternQuery>& readings, Scored* from,
                                                      Scored* to)
    {
        for (Scored* s = from; s != to; ++s)
        {
            const PatternQuery& query = readings[s->reading];
            s->untapped = query.take.empty() ? 0 : takeDifferences<kCounting>(x, query, s->row);
            const bool oneBar = x.oneBar_[s->row] != 0;
            s->otherLength = (query.playedBars == 1 && !oneBar) || (query.playedBars == 2 && oneBar) ? 1 : 0;
            s->otherSign = query.timeSigId >= 0 && x.timeSig_[s->row] != query.timeSigId ? 1 : 0;
            const double tempo = x.tempo_[s->row];
            // A groove without a tempo goes after every groove with one.
            s->tempoGap = std::isnan(query.tempo) ? 0.0
                          : std::isnan(tempo)     ? std::numeric_limits<double>::infinity()
                                                  : std::fabs(tempo - query.tempo);
        }
    }

    // Both with and without the processor's set-bit count (every x86-64
    // processor of the last fifteen years has it; the baseline does not).
    static std::vector<Scored> scoreRowsPlain(const RhythmPatternIndex& x, const std::vector<PatternQuery>& readings,
                                              const std::vector<Plan>& plans, const std::vector<uint8_t>& allowed,
                                              size_t maxResults, size_t from, size_t to, std::atomic<float>& shared)
    {
        return scoreRows<false>(x, readings, plans, allowed, maxResults, from, to, shared);
    }
    [[gnu::target("popcnt")]] static std::vector<Scored> scoreRowsCounting(
        const RhythmPatternIndex& x, const std::vector<PatternQuery>& readings, const std::vector<Plan>& plans,
        const std::vector<uint8_t>& allowed, size_t maxResults, size_t from, size_t to, std::atomic<float>& shared)
    {
        return scoreRows<true>(x, readings, plans, allowed, maxResults, from, to, shared);
    }
    static void keyRowsPlain(const RhythmPatternIndex& x, const std::vector<PatternQuery>& readings, Scored* from,
                             Scored* to)
    {
        keyRows<false>(x, readings, from, to);
    }
    [[gnu::target("popcnt")]] static void keyRowsCounting(const RhythmPatternIndex& x,
                                                          const std::vector<PatternQuery>& readings, Scored* from,
                                                          Scored* to)
    {
        keyRows<true>(x, readings, from, to);
    }
    static bool counting()
    {
        static const bool has = __builtin_cpu_supports("popcnt");
        return has;
    }
};

float RhythmPatternIndex::distance(const PatternQuery& query, size_t row, float bound) const
{
    return Scoring::distance<false>(*this, query, row, bound);
}

int RhythmPatternIndex::takeDifferences(const PatternQuery& query, size_t row) const
{
    return Scoring::takeDifferences<false>(*this, query, row);
}

std::vector<RhythmMatch> RhythmPatternIndex::rank(const PatternQuery& query, const std::vector<uint8_t>& allowed,
                                                  size_t maxResults) const
{
    return rank(std::vector<PatternQuery> {query}, allowed, maxResults);
}

std::vector<RhythmMatch> RhythmPatternIndex::rank(const std::vector<PatternQuery>& readings,
                                                  const std::vector<uint8_t>& allowed, size_t maxResults) const
{
    using Scored = Scoring::Scored;
    if (maxResults == 0)
        return {};
    const std::vector<Scoring::Plan> plans = Scoring::plansOf(*this, readings);
    const bool counting = Scoring::counting();
    std::atomic<float> shared {std::numeric_limits<float>::infinity()};
    const auto scoreRows = [&](size_t from, size_t to) {
        return counting ? Scoring::scoreRowsCounting(*this, readings, plans, allowed, maxResults, from, to, shared)
                        : Scoring::scoreRowsPlain(*this, readings, plans, allowed, maxResults, from, to, shared);
    };
    // A large file is scored in parts on threads of their own.
    const size_t rows = ids_.size();
    const size_t parts = rows >= kRowsPerScoringThread * 2
                             ? std::min<size_t>({kScoringThreads, rows / kRowsPerScoringThread, usableProcessors()})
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
    const auto keyed = [&]() {
        if (counting)
            Scoring::keyRowsCounting(*this, readings, scored.data(), scored.data() + scored.size());
        else
            Scoring::keyRowsPlain(*this, readings, scored.data(), scored.data() + scored.size());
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
        keyed();
        if (scored.size() > maxResults)
        {
            std::nth_element(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(maxResults), scored.end(),
                             inOrder);
            scored.resize(maxResults);
        }
    }
    else
        keyed();
    std::sort(scored.begin(), scored.end(), inOrder);
    std::vector<RhythmMatch> results;
    results.reserve(scored.size());
    for (const Scored& s : scored)
        results.push_back({s.distance, std::to_string(ids_[s.row])});
    return results;
}

}  // namespace groovedb
