/*
 * Answers groove searches from memory. A build reads the grooves into parallel arrays in ascending
 * id order and numbers their distinct documents, each with a bit set of its tokens; a refresh
 * merges changed rows into a new index and leaves the old one as it was. A filter is compiled into
 * bit masks that are tested once per distinct document, and grooves then look up the result by
 * document number. Search pages and available filter values both work this way. Sort orders are
 * the one part filled in later, on demand and under a lock.
 */
#include "database/GrooveIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <sqlite3.h>

#include "database/FullTextDocument.h"
#include "database/GrooveIndexCache.h"
#include "database/GrooveQueryIds.h"
#include "database/GrooveRows.h"
#include "foundation/StringUtil.h"

namespace groovedb {

namespace {

// Stands for a column without a number. NaN equals nothing, itself included, so a groove without a
// time signature matches no requested one; code that orders by such values has to test for it
// first.
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

// Owns one prepared statement for a scope, so that each early return finalizes it; finalizing a
// null handle does nothing. Hand it on by reference, since a copy would finalize the same handle
// twice.
struct Statement
{
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

bool prepare(sqlite3* db, const std::string& sql, Statement& statement, std::string& error)
{
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement.handle, nullptr) == SQLITE_OK)
        return true;
    // The message belongs to the connection and is replaced by later calls on it, hence the copy
    // into a string at once.
    error = sqlite3_errmsg(db);
    return false;
}

// Steps to the end; false (error set) when a step fails.
template <class F>
bool eachRow(sqlite3* db, Statement& statement, std::string& error, F&& take)
{
    // The callback sees the statement standing on its row. Text views taken from it die with the
    // next step, so whatever must outlive the row is copied inside the callback.
    int code;
    while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW)
        take(statement.handle);
    if (code == SQLITE_DONE)
        return true;
    error = sqlite3_errmsg(db);
    return false;
}

// Texts are not converted: a tempo stored as '120' gives NaN here, while the column Tempo + 0 of
// the same row gives 120.
double numberOf(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column))
    {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    default: return kNull;
    }
}

std::string_view textOf(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its length because the fetch may convert the value, and the
    // length must be that of the converted bytes. The view points into memory of SQLite and lasts
    // until the next step.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                           : std::string_view();
}

// A column value as SQLite orders and compares it: NULL, then numbers, then
// texts, then blobs.
struct SqlValue
{
    // The numbers follow SQLite's order of storage classes, so comparing two kinds directly orders
    // values of different classes.
    int kind = 0;   // 0 NULL, 1 number, 2 text, 3 blob
    double number = 0.0;
    std::string text;

    static SqlValue of(sqlite3_stmt* statement, int column)
    {
        SqlValue value;
        switch (sqlite3_column_type(statement, column))
        {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            value.kind = 1;
            value.number = numberOf(statement, column);
            break;
        case SQLITE_TEXT:
            value.kind = 2;
            value.text = std::string(textOf(statement, column));
            break;
        case SQLITE_BLOB:
            value.kind = 3;
            value.text.assign(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                              static_cast<size_t>(sqlite3_column_bytes(statement, column)));
            break;
        default: break;
        }
        return value;
    }
    // Equal as ORDER BY peers, texts under the collation.
    bool sameAs(const SqlValue& other, bool natural) const
    {
        // Two NULLs count as equal here, unlike with = in SQL, because rows that tie in ORDER BY
        // must share one rank.
        if (kind != other.kind)
            return false;
        switch (kind)
        {
        case 0: return true;
        case 1: return number == other.number;
        // Under the natural collation two texts that differ in bytes may still tie; byte equality
        // would then split one rank into two.
        case 2: return natural ? naturalCompare(text, other.text) == 0 : text == other.text;
        default: return text == other.text;
        }
    }
    // SQLite's binary order.
    bool operator<(const SqlValue& other) const
    {
        if (kind != other.kind)
            return kind < other.kind;
        if (kind == 1)
            return number < other.number;
        // NULLs fall through to here with two empty texts, so neither is less. std::string
        // compares its bytes as unsigned, as memcmp does.
        return text < other.text;
    }
};

bool isTokenByte(unsigned char c)
{
    return c >= 128 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// FTS4's simple tokenizer: runs of ASCII letters and digits (and bytes of
// 128 and above), ASCII letters folded to lower case.
template <class F>
void forEachToken(std::string_view text, F&& take)
{
    std::string token;
    // Runs one step past the end, so that a token reaching the last byte is handed on by the same
    // branch as the others: "Ab-3" gives "ab" and then "3".
    for (size_t i = 0; i <= text.size(); ++i)
    {
        const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        if (i < text.size() && isTokenByte(c))
        {
            token += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
            continue;
        }
        if (!token.empty())
            take(std::string_view(token));
        token.clear();
    }
}

// The mask sets the number of words read, so the bits must be at least as wide. An empty mask is
// met by every document.
bool hasAll(const uint64_t* bits, const std::vector<uint64_t>& mask)
{
    for (size_t w = 0; w < mask.size(); ++w)
    {
        if ((bits[w] & mask[w]) != mask[w])
            return false;
    }
    return true;
}

// An empty mask gives false, the opposite of hasAll: with no choice offered, none is held.
bool hasAny(const uint64_t* bits, const std::vector<uint64_t>& mask)
{
    for (size_t w = 0; w < mask.size(); ++w)
    {
        if ((bits[w] & mask[w]) != 0)
            return true;
    }
    return false;
}

bool isEmpty(const std::vector<uint64_t>& mask)
{
    return std::all_of(mask.begin(), mask.end(), [](uint64_t w) { return w == 0; });
}

// Which keys follow the sort column, as the ORDER BY piece writes them.
enum class Ranking
{
    kNone,          // no ORDER BY: ascending id
    kFull,          // TIMESIGDIFF DESC, PRIO DESC, TEMPODIFF ASC
    kWithoutTempo,  // sorted by tempo: TIMESIGDIFF DESC, PRIO DESC
    kWithoutSign,   // sorted by time signature: PRIO DESC, TEMPODIFF ASC
};

// The keys of one hit, copied out of the parallel arrays so that sorting a page compares
// neighbouring memory and needs no lookups.
struct Ranked
{
    // Rank by the sort column, already turned round for a descending search, so smaller comes
    // first in both directions.
    uint32_t sort;
    uint32_t prio;
    double tempoDiff;   // -infinity for NULL (first in ascending order)
    uint32_t groove;
    // 1 when the groove has the requested time signature, else 0; the larger value comes first.
    uint8_t sign;
};

}  // namespace

bool numericAffinityValue(std::string_view text, double& value)
{
    size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (i < text.size() && blank(text[i]))
        ++i;
    size_t end = text.size();
    while (end > i && blank(text[end - 1]))
        --end;
    const std::string_view body = text.substr(i, end - i);
    if (body.empty())
        return false;
    size_t k = 0;
    if (body[k] == '+' || body[k] == '-')
        ++k;
    size_t digits = 0;
    while (k < body.size() && body[k] >= '0' && body[k] <= '9')
        ++k, ++digits;
    if (k < body.size() && body[k] == '.')
    {
        ++k;
        while (k < body.size() && body[k] >= '0' && body[k] <= '9')
            ++k, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." and "+" do not.
    if (digits == 0)
        return false;
    if (k < body.size() && (body[k] == 'e' || body[k] == 'E'))
    {
        size_t e = k + 1;
        if (e < body.size() && (body[e] == '+' || body[e] == '-'))
            ++e;
        const size_t expStart = e;
        while (e < body.size() && body[e] >= '0' && body[e] <= '9')
            ++e;
        // An exponent needs digits of its own, so "1e" is refused as a whole instead of being read
        // as 1.
        if (e == expStart)
            return false;
        k = e;
    }
    if (k != body.size())
        return false;
    // The scan has let through decimal notation only, so strtod does not get to read forms it
    // would take by itself, such as "inf" or hexadecimal.
    value = std::strtod(std::string(body).c_str(), nullptr);
    return true;
}

// Tries ever shorter beginnings of the text until one is a number. For "120 bpm" the fourth try is
// "120 ", whose blank is ignored, and gives 120; "1e" fails and "1" gives 1.
double arithmeticValue(std::string_view text)
{
    // The longest leading number: trailing text is dropped, none gives 0.
    for (size_t end = text.size(); end > 0; --end)
    {
        double value = 0.0;
        if (numericAffinityValue(text.substr(0, end), value))
            return value;
    }
    return 0.0;
}

// Building ----------------------------------------------------------------------

int32_t GrooveIndex::tokenOf(std::string_view token) const
{
    // -1 means that no document of this index holds the token. Callers rely on that to tell an
    // impossible demand from an exclusion without effect.
    const auto found = tokenNumbers_.find(token);
    return found == tokenNumbers_.end() ? -1 : found->second;
}

// Numbers are handed out without gaps in order of first use. A number is at once the position in
// tokenNames_ and the bit position in a document's set, so name and map entry must be added
// together.
int32_t GrooveIndex::addToken(std::string_view token)
{
    if (const auto found = tokenNumbers_.find(token); found != tokenNumbers_.end())
        return found->second;
    const auto number = static_cast<int32_t>(tokenNames_.size());
    tokenNumbers_.emplace(std::string(token), number);
    tokenNames_.emplace_back(token);
    return number;
}

void GrooveIndex::addWords(std::string_view text, std::vector<int32_t>& words, std::vector<int32_t>& tokens)
{
    // The tokens of the text are those of its words in turn; a word of
    // lower-case token bytes (every word the documents are written with) is
    // its own one token.
    forEachWord(text, [&](std::string_view word) {
        // The word gets a number even if it is not a token as written. "T5-x" goes into words
        // whole, while tokens receives "t5" and "x"; the filter masks see the tokens, the lists of
        // available values see the words.
        const int32_t number = addToken(word);
        words.push_back(number);
        if (std::all_of(word.begin(), word.end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return isTokenByte(byte) && !(byte >= 'A' && byte <= 'Z');
            }))
            tokens.push_back(number);
        else
            forEachToken(word, [&](std::string_view token) { tokens.push_back(addToken(token)); });
    });
}

// The distinct documents of the grooves, given in ascending groove order:
// numbered as they first appear, each with its words and token bits.
class GrooveIndex::DocumentBuilder
{
public:
    // The leading 0 lets the words of document d be found between offsets d and d + 1, without a
    // special case for the first.
    explicit DocumentBuilder(GrooveIndex& index) : x_(index) { x_.wordOffsets_.assign(1, 0); }

    void add(size_t groove, std::string_view content)
    {
        // Grooves with the same text share one document, so it is tokenized, stored and matched
        // once however many grooves carry it.
        if (const auto found = distinct_.find(content); found != distinct_.end())
        {
            x_.document_[groove] = found->second;
            return;
        }
        // The map's size before the insertion is the next free number, which keeps document
        // numbers dense and in order of first appearance.
        x_.document_[groove] = static_cast<int32_t>(distinct_.size());
        distinct_.emplace(std::string(content), x_.document_[groove]);
        x_.addWords(content, x_.words_, documentTokens_);
        tokenOffsets_.push_back(static_cast<uint32_t>(documentTokens_.size()));
        x_.wordOffsets_.push_back(static_cast<uint32_t>(x_.words_.size()));
    }

    // Must follow the last add: the width of a bit set depends on the final number of tokens, so
    // no bits can be laid out earlier.
    void finish()
    {
        GrooveIndex& x = x_;
        // Rounds up to whole 64-bit words: 64 tokens need 1, 70 tokens need (70 + 63) / 64 = 2.
        x.wordsPerDocument_ = (x.tokenNames_.size() + 63) / 64;
        // The offsets begin with a 0 of their own, so there is one more of them than there are
        // documents.
        const size_t documents = tokenOffsets_.size() - 1;
        x.documentBits_.assign(documents * x.wordsPerDocument_, 0);
        for (size_t d = 0; d < documents; ++d)
        {
            for (uint32_t t = tokenOffsets_[d]; t < tokenOffsets_[d + 1]; ++t)
            {
                const auto token = static_cast<size_t>(documentTokens_[t]);
                // Token 70 of document d lands in word d * width + 1, at bit 6. Setting a bit
                // again for a repeated token changes nothing.
                x.documentBits_[d * x.wordsPerDocument_ + token / 64] |= uint64_t {1} << (token % 64);
            }
        }
        // The texts by number, for a later refresh.
        std::vector<const std::string*> byNumber(documents, nullptr);
        // The map has no useful order, so its keys are placed by number first. The pointers stay
        // good because nothing is inserted any more.
        for (const auto& [text, number] : distinct_)
            byNumber[static_cast<size_t>(number)] = &text;
        x.textOffsets_.assign(1, 0);
        for (const std::string* text : byNumber)
            x.appendText(*text);
        x.allToken_ = x.tokenOf("all");
    }

private:
    GrooveIndex& x_;
    TextMap<int32_t> distinct_;
    // The tokens of each distinct document, one run after the other.
    std::vector<int32_t> documentTokens_;
    std::vector<uint32_t> tokenOffsets_ {0};
};

// Reads grooves first and documents second, since documents are attached to groove positions.
// Returns null with error set when a statement cannot be prepared or a step fails; a half-filled
// index is not handed out.
std::unique_ptr<GrooveIndex> GrooveIndex::build(sqlite3* db, std::string& error)
{
    std::unique_ptr<GrooveIndex> index(new GrooveIndex);
    GrooveIndex& x = *index;
    {
        // Tempo + 0 is the tempo as the ranking's arithmetic reads it.
        Statement grooves;
        // ORDER BY ID carries the index: the binary search in indexOf, the walk along the
        // documents below and the merge in refresh all need ascending ids.
        if (!prepare(db,
                     "SELECT ID, Prio, Tempo, Tempo + 0, TimeSigID, Favorite, HeaderID FROM MIDIENTITY ORDER BY ID",
                     grooves, error))
            return nullptr;
        std::vector<SqlValue> prios;
        const bool read = eachRow(db, grooves, error, [&](sqlite3_stmt* row) {
            x.ids_.push_back(sqlite3_column_int64(row, 0));
            prios.push_back(SqlValue::of(row, 1));
            // The exact value is kept in prios for ranking; here other kinds become NaN, by which
            // a refresh recognizes that it cannot rank from numbers alone.
            x.prioNumber_.push_back(prios.back().kind == 1 ? prios.back().number : kNull);
            x.tempoNumber_.push_back(numberOf(row, 2));
            x.tempoValue_.push_back(numberOf(row, 3));
            x.timeSig_.push_back(numberOf(row, 4));
            // Only the number 1 marks a favorite; NULL, 0 and other numbers do not.
            x.favorite_.push_back(numberOf(row, 5) == 1.0 ? 1 : 0);
            // The type is asked before the value is read, because SQLite leaves the type undefined
            // once a read has converted the value.
            const int headerType = sqlite3_column_type(row, 6);
            x.header_.push_back(sqlite3_column_int64(row, 6));
            x.headerKnown_.push_back(headerType == SQLITE_NULL ? 0 : (headerType == SQLITE_INTEGER ? 1 : 2));
        });
        if (!read)
            return nullptr;
        // Priority by rank: equal values, equal ranks.
        std::vector<uint32_t> order(prios.size());
        // Positions are sorted, not the priorities, so each rank can be written back to its
        // groove. Priorities 5, NULL, 5, 9 sort as NULL, 5, 5, 9 and give the ranks 1, 0, 1, 2.
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return prios[a] < prios[b]; });
        x.prioRank_.assign(prios.size(), 0);
        uint32_t rank = 0;
        for (size_t k = 0; k < order.size(); ++k)
        {
            if (k > 0 && !prios[order[k]].sameAs(prios[order[k - 1]], false))
                ++rank;
            x.prioRank_[order[k]] = rank;
        }
    }

    // Documents: the distinct texts in the order they first appear by
    // groove id, as rel_fts holds them. A document without a groove is none
    // of its business; a NULL document matches nothing.
    x.document_.assign(x.ids_.size(), -1);
    DocumentBuilder documents(x);
    {
        Statement texts;
        if (!prepare(db, "SELECT docid, content FROM ent_fts ORDER BY docid", texts, error))
            return nullptr;
        // Both lists ascend, so one position that moves forward pairs them in a single pass.
        size_t at = 0;
        const bool read = eachRow(db, texts, error, [&](sqlite3_stmt* row) {
            const int64_t id = sqlite3_column_int64(row, 0);
            while (at < x.ids_.size() && x.ids_[at] < id)
                ++at;
            // A groove passed over here keeps the -1 it was given above and so has no document.
            if (at == x.ids_.size() || x.ids_[at] != id || sqlite3_column_type(row, 1) == SQLITE_NULL)
                return;
            documents.add(at, textOf(row, 1));
        });
        if (!read)
            return nullptr;
    }
    documents.finish();
    return index;
}

// Both id lists must be ascending, as the union and the binary search below need it. The result is
// the old index itself when nothing changed, a whole new build when priorities are not all
// numbers, null with error set on failure, and otherwise a new index; readers of the old one are
// not disturbed.
std::shared_ptr<const GrooveIndex> GrooveIndex::refresh(const std::shared_ptr<const GrooveIndex>& old, sqlite3* db,
                                                       const std::vector<int64_t>& changed,
                                                       const std::vector<int64_t>& documents, std::string& error)
{
    if (changed.empty() && documents.empty())
        return old;
    std::vector<int64_t> all;
    // An id on both lists appears once: {3, 7} and {7, 9} give {3, 7, 9}.
    std::set_union(changed.begin(), changed.end(), documents.begin(), documents.end(), std::back_inserter(all));
    // The ids travel as one bound JSON text, so the statement stays the same for any number of
    // them.
    const std::string list = jsonIdArray(all);

    // The grooves' rows as they are now, ascending.
    struct Fresh
    {
        int64_t id = 0;
        double prio = kNull, tempoNumber = kNull, tempoValue = kNull, timeSig = kNull;
        uint8_t favorite = 0, headerKnown = 0;
        int64_t header = 0;
    };
    // An id that was asked for but has no row here belongs to a groove that has been removed.
    std::vector<Fresh> fresh;
    {
        Statement grooves;
        if (!prepare(db,
                     "SELECT ID, Prio, Tempo, Tempo + 0, TimeSigID, Favorite, HeaderID FROM MIDIENTITY "
                     "WHERE ID IN (SELECT value FROM json_each(?1)) ORDER BY ID",
                     grooves, error))
            return nullptr;
        // With SQLITE_TRANSIENT, SQLite takes its own copy of the text.
        sqlite3_bind_text(grooves.handle, 1, list.c_str(), static_cast<int>(list.size()), SQLITE_TRANSIENT);
        bool numbers = true;
        const bool read = eachRow(db, grooves, error, [&](sqlite3_stmt* row) {
            Fresh f;
            f.id = sqlite3_column_int64(row, 0);
            const SqlValue prio = SqlValue::of(row, 1);
            // One priority that is not a number is enough to give up the short way; f.prio would
            // be 0 for it, which must not enter the ranking.
            numbers = numbers && prio.kind == 1;
            f.prio = prio.number;
            f.tempoNumber = numberOf(row, 2);
            f.tempoValue = numberOf(row, 3);
            f.timeSig = numberOf(row, 4);
            f.favorite = numberOf(row, 5) == 1.0 ? 1 : 0;
            const int headerType = sqlite3_column_type(row, 6);
            f.header = sqlite3_column_int64(row, 6);
            f.headerKnown = headerType == SQLITE_NULL ? 0 : (headerType == SQLITE_INTEGER ? 1 : 2);
            fresh.push_back(f);
        });
        if (!read)
            return nullptr;
        // The ranks of priorities other than numbers come from a whole build.
        if (!numbers || std::any_of(old->prioNumber_.begin(), old->prioNumber_.end(), [](double p) { return std::isnan(p); }))
            return build(db, error);
    }
    // True when each listed id exists both now and in the old index, so no groove came or went and
    // all positions still hold. With three ids listed and two rows found, one was removed and this
    // is false.
    const bool sameGrooves = fresh.size() == all.size() && std::all_of(fresh.begin(), fresh.end(), [&](const Fresh& f) {
                                 return old->indexOf(f.id) >= 0;
                             });

    std::shared_ptr<GrooveIndex> index(new GrooveIndex);
    GrooveIndex& x = *index;
    // This and keep below must fill the same arrays: position g means the same groove in each of
    // them, so a column added to one belongs in the other, and in build.
    const auto take = [&x](const Fresh& f) {
        x.ids_.push_back(f.id);
        x.prioNumber_.push_back(f.prio);
        x.tempoNumber_.push_back(f.tempoNumber);
        x.tempoValue_.push_back(f.tempoValue);
        x.timeSig_.push_back(f.timeSig);
        x.favorite_.push_back(f.favorite);
        x.header_.push_back(f.header);
        x.headerKnown_.push_back(f.headerKnown);
    };
    const auto keep = [&x, &old](size_t g) {
        x.ids_.push_back(old->ids_[g]);
        x.prioNumber_.push_back(old->prioNumber_[g]);
        x.tempoNumber_.push_back(old->tempoNumber_[g]);
        x.tempoValue_.push_back(old->tempoValue_[g]);
        x.timeSig_.push_back(old->timeSig_[g]);
        x.favorite_.push_back(old->favorite_[g]);
        x.header_.push_back(old->header_[g]);
        x.headerKnown_.push_back(old->headerKnown_[g]);
    };
    // Where each groove's document text comes from: an old document, or a
    // text read now (-1: none).
    std::vector<int32_t> oldDocument;
    // A position in texts, or -1. At most one of the two sources is set for a groove; with neither
    // it has no document.
    std::vector<int64_t> freshText;
    std::vector<std::string> texts;
    std::vector<int64_t> textIds;
    // Texts are needed for added grooves too, which may be listed as changed only. With the same
    // grooves and no document changed, the read is left out.
    if (!sameGrooves || !documents.empty())
    {
        Statement contents;
        if (!prepare(db,
                     "SELECT docid, content FROM ent_fts WHERE docid IN (SELECT value FROM json_each(?1)) "
                     "ORDER BY docid",
                     contents, error))
            return nullptr;
        sqlite3_bind_text(contents.handle, 1, list.c_str(), static_cast<int>(list.size()), SQLITE_TRANSIENT);
        const bool read = eachRow(db, contents, error, [&](sqlite3_stmt* row) {
            // A NULL content is left out of both lists, so its groove finds no text and ends
            // without a document.
            if (sqlite3_column_type(row, 1) == SQLITE_NULL)
                return;
            textIds.push_back(sqlite3_column_int64(row, 0));
            texts.emplace_back(textOf(row, 1));
        });
        if (!read)
            return nullptr;
    }
    const size_t estimate = old->ids_.size() + fresh.size();
    x.ids_.reserve(estimate);
    size_t f = 0;
    size_t c = 0;
    size_t t = 0;
    const auto takeFresh = [&] {
        take(fresh[f]);
        // Fresh rows and texts both ascend, so t only moves forward; texts of grooves taken
        // another way are passed over here.
        while (t < textIds.size() && textIds[t] < fresh[f].id)
            ++t;
        oldDocument.push_back(-1);
        freshText.push_back(t < textIds.size() && textIds[t] == fresh[f].id ? static_cast<int64_t>(t) : -1);
        ++f;
    };
    // Merges old and fresh grooves by id. With old ids 1, 2, 4, fresh rows 2, 3 and a changed
    // document for 2, the walk keeps 1, leaves 2, then at 4 takes fresh 2 and 3 before keeping 4:
    // the result is 1, 2, 3, 4.
    for (size_t g = 0; g < old->ids_.size(); ++g)
    {
        const int64_t id = old->ids_[g];
        while (f < fresh.size() && fresh[f].id < id)
            takeFresh();
        while (c < all.size() && all[c] < id)
            ++c;
        if (c < all.size() && all[c] == id)
        {
            // A groove that stays keeps its document unless that changed;
            // one removed goes, one whose document changed comes with the
            // fresh rows.
            if (f < fresh.size() && fresh[f].id == id && !std::binary_search(documents.begin(), documents.end(), id))
            {
                // The columns are new but the document number is the old one, to be translated in
                // renumberDocuments.
                take(fresh[f]);
                oldDocument.push_back(old->document_[g]);
                freshText.push_back(-1);
                ++f;
            }
            // f is not moved for a groove whose document changed, so its row is picked up by
            // takeFresh at the next old id, or after the loop, and still lands in order.
            continue;
        }
        keep(g);
        oldDocument.push_back(old->document_[g]);
        freshText.push_back(-1);
    }
    while (f < fresh.size())
        takeFresh();

    // Priority ranks: the old ones while the grooves and their priorities
    // are the same, else again from the numbers.
    bool prioChanged = !sameGrooves;
    // Comparing by position is right only because the grooves are the same. NaN, which would
    // differ from itself, was ruled out by the build taken above.
    for (size_t g = 0; g < x.ids_.size() && !prioChanged; ++g)
        prioChanged = x.prioNumber_[g] != old->prioNumber_[g];
    if (prioChanged)
    {
        // Ranks are relative, so a single changed priority can move those of many other grooves;
        // all are derived again, equal numbers sharing a rank.
        std::vector<uint32_t> order(x.ids_.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&x](uint32_t a, uint32_t b) { return x.prioNumber_[a] < x.prioNumber_[b]; });
        x.prioRank_.assign(order.size(), 0);
        uint32_t rank = 0;
        for (size_t k = 0; k < order.size(); ++k)
        {
            if (k > 0 && x.prioNumber_[order[k]] != x.prioNumber_[order[k - 1]])
                ++rank;
            x.prioRank_[order[k]] = rank;
        }
    }
    else
        x.prioRank_ = old->prioRank_;

    // Each groove keeps its position, so document numbers, bits and texts can be copied as they
    // stand.
    if (sameGrooves && documents.empty())
    {
        // The documents as they were.
        x.document_ = old->document_;
        x.tokenNames_ = old->tokenNames_;
        x.tokenNumbers_ = old->tokenNumbers_;
        x.wordsPerDocument_ = old->wordsPerDocument_;
        x.documentBits_ = old->documentBits_;
        x.wordOffsets_ = old->wordOffsets_;
        x.words_ = old->words_;
        x.texts_ = old->texts_;
        x.textOffsets_ = old->textOffsets_;
        x.allToken_ = old->allToken_;
        return index;
    }
    x.renumberDocuments(*old, oldDocument, freshText, texts);
    return index;
}

// The end offset of one text is the start of the next, so texts must be appended in the order of
// the document numbers and textOffsets_ must begin with a 0.
void GrooveIndex::appendText(std::string_view text)
{
    texts_.append(text.data(), text.size());
    textOffsets_.push_back(static_cast<uint32_t>(texts_.size()));
}

// Needs ids_ filled and one entry per groove in oldDocument and freshText. It numbers the
// documents still in use, adds the tokens of new texts, drops tokens no longer held, and then
// writes words, bits and texts in the new order.
void GrooveIndex::renumberDocuments(const GrooveIndex& old, const std::vector<int32_t>& oldDocument,
                                    const std::vector<int64_t>& freshText, const std::vector<std::string>& texts)
{
    GrooveIndex& x = *this;
    // A text read now that equals an old document is that document.
    std::unordered_multimap<uint64_t, int32_t> oldByHash;
    // Hashing the old texts costs a pass over all of them and serves only to recognize texts read
    // now, so without any it is skipped.
    if (!texts.empty())
    {
        oldByHash.reserve(old.documentCount());
        for (size_t d = 0; d < old.documentCount(); ++d)
            oldByHash.emplace(std::hash<std::string_view> {}(old.documentText(d)), static_cast<int32_t>(d));
    }
    std::vector<int32_t> freshAsOld(texts.size(), -1);
    for (size_t k = 0; k < texts.size(); ++k)
    {
        const auto [from, to] = oldByHash.equal_range(std::hash<std::string_view> {}(texts[k]));
        for (auto it = from; it != to; ++it)
        {
            // Different texts can share a hash, hence the multimap and this full comparison.
            if (old.documentText(static_cast<size_t>(it->second)) == texts[k])
            {
                freshAsOld[k] = it->second;
                break;
            }
        }
    }
    // The documents in the order they first appear by groove: each an old
    // one or a new text.
    struct Source
    {
        // -1 marks a new text, found at position text; otherwise text is not used.
        int32_t oldDocument = -1;
        size_t text = 0;
    };
    std::vector<Source> sources;
    // Filled at the first groove that uses an old document. If grooves in turn use old documents
    // 2, 2 and 0, document 2 becomes 0 and 0 becomes 1; a document 1 that no groove uses simply
    // gets no number and is dropped.
    std::vector<int32_t> newOfOld(old.documentCount(), -1);
    TextMap<int32_t> newTexts;
    x.document_.assign(x.ids_.size(), -1);
    for (size_t g = 0; g < x.ids_.size(); ++g)
    {
        int32_t from = oldDocument[g];
        // A text that was rewritten with the same content, or now equals that of another groove,
        // goes back to the old document and needs no tokenizing.
        if (from < 0 && freshText[g] >= 0)
            from = freshAsOld[static_cast<size_t>(freshText[g])];
        if (from >= 0)
        {
            int32_t& number = newOfOld[static_cast<size_t>(from)];
            if (number < 0)
            {
                number = static_cast<int32_t>(sources.size());
                sources.push_back({from, 0});
            }
            x.document_[g] = number;
        }
        else if (freshText[g] >= 0)
        {
            const auto k = static_cast<size_t>(freshText[g]);
            // The size is the number the text gets if it is new; if an earlier groove brought the
            // same text, the entry already there is used and no source is added.
            const auto [it, added] = newTexts.try_emplace(texts[k], static_cast<int32_t>(sources.size()));
            if (added)
                sources.push_back({-1, k});
            x.document_[g] = it->second;
        }
    }

    // Tokens: the old ones, then those of the new texts as they come.
    x.tokenNames_ = old.tokenNames_;
    // The map is copied with the names so that new texts find known tokens and continue the
    // numbering after them.
    x.tokenNumbers_ = old.tokenNumbers_;
    std::vector<std::vector<int32_t>> newWords(sources.size());
    std::vector<std::vector<int32_t>> newTokens(sources.size());
    for (size_t n = 0; n < sources.size(); ++n)
    {
        if (sources[n].oldDocument >= 0)
            continue;
        x.addWords(texts[sources[n].text], newWords[n], newTokens[n]);
    }
    // Tokens no document holds any longer leave, the others keep their order.
    const size_t tokens = x.tokenNames_.size();
    const size_t oldWidth = old.wordsPerDocument_;
    // Marks by words and by bits, since neither covers the other: a word with capitals or
    // punctuation has a number but no bit, and the tokens cut from it have bits but are not among
    // the words.
    std::vector<uint8_t> live(tokens, 0);
    for (size_t n = 0; n < sources.size(); ++n)
    {
        if (sources[n].oldDocument >= 0)
        {
            const auto d = static_cast<size_t>(sources[n].oldDocument);
            for (uint32_t w = old.wordOffsets_[d]; w < old.wordOffsets_[d + 1]; ++w)
                live[static_cast<size_t>(old.words_[w])] = 1;
            for (size_t word = 0; word < oldWidth; ++word)
            {
                // bits & (bits - 1) clears the lowest set bit, so the loop runs once per token.
                // With bits 1 and 4 set in word 1, it marks tokens 65 and 68.
                for (uint64_t bits = old.documentBits_[d * oldWidth + word]; bits != 0; bits &= bits - 1)
                    live[word * 64 + static_cast<size_t>(std::countr_zero(bits))] = 1;
            }
        }
        else
        {
            for (const int32_t t : newWords[n])
                live[static_cast<size_t>(t)] = 1;
            for (const int32_t t : newTokens[n])
                live[static_cast<size_t>(t)] = 1;
        }
    }
    // From the number before the clearing to the one after it, -1 for tokens that leave. Live
    // flags 1, 0, 1 give 0, -1, 1.
    std::vector<int32_t> renumbered(tokens, -1);
    std::vector<std::string> names;
    names.reserve(tokens);
    for (size_t t = 0; t < tokens; ++t)
    {
        if (live[t] == 0)
            continue;
        renumbered[t] = static_cast<int32_t>(names.size());
        // Moves the string out, so tokenNames_ must not be read again until it is replaced after
        // the loop.
        names.push_back(std::move(x.tokenNames_[t]));
    }
    x.tokenNames_ = std::move(names);
    // With the same count no token left, each kept its number, and the copied map is still right;
    // otherwise every later number has shifted and the map is filled anew.
    if (x.tokenNames_.size() != tokens)
    {
        x.tokenNumbers_.clear();
        for (size_t t = 0; t < x.tokenNames_.size(); ++t)
            x.tokenNumbers_.emplace(x.tokenNames_[t], static_cast<int32_t>(t));
    }

    // Words, bits and texts of the documents in their new order.
    x.wordsPerDocument_ = (x.tokenNames_.size() + 63) / 64;
    // The new width can differ from oldWidth, and old rows must be read with the old one and
    // written with this one.
    const size_t width = x.wordsPerDocument_;
    x.documentBits_.assign(sources.size() * width, 0);
    x.wordOffsets_.assign(1, 0);
    x.words_.clear();
    x.texts_.clear();
    x.textOffsets_.assign(1, 0);
    // Called for live tokens only, since a token that left has -1 here and would point outside the
    // row.
    const auto setBit = [&](size_t n, int32_t token) {
        const auto t = static_cast<size_t>(renumbered[static_cast<size_t>(token)]);
        x.documentBits_[n * width + t / 64] |= uint64_t {1} << (t % 64);
    };
    for (size_t n = 0; n < sources.size(); ++n)
    {
        if (sources[n].oldDocument >= 0)
        {
            const auto d = static_cast<size_t>(sources[n].oldDocument);
            for (uint32_t w = old.wordOffsets_[d]; w < old.wordOffsets_[d + 1]; ++w)
                x.words_.push_back(renumbered[static_cast<size_t>(old.words_[w])]);
            for (size_t word = 0; word < oldWidth; ++word)
            {
                // Numbers may have shifted, so old bit sets cannot be copied word by word; each
                // bit is taken out and set at its new place.
                for (uint64_t bits = old.documentBits_[d * oldWidth + word]; bits != 0; bits &= bits - 1)
                    setBit(n, static_cast<int32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits))));
            }
            x.appendText(old.documentText(d));
        }
        else
        {
            for (const int32_t t : newWords[n])
                x.words_.push_back(renumbered[static_cast<size_t>(t)]);
            for (const int32_t t : newTokens[n])
                setBit(n, t);
            x.appendText(texts[sources[n].text]);
        }
        // Closes the document's run of words. This belongs to both branches, as each document must
        // add exactly one offset.
        x.wordOffsets_.push_back(static_cast<uint32_t>(x.words_.size()));
    }
    // The number can have changed with the others, or become -1 if no document holds the token
    // now.
    x.allToken_ = x.tokenOf("all");
}

// An estimate from capacities, not sizes, as reserved space is memory too. Token names count for
// two string objects each, one in the list and one as key of the map; the nodes of the map itself
// are not counted.
size_t GrooveIndex::memoryBytes() const
{
    size_t bytes = ids_.capacity() * sizeof(int64_t) + document_.capacity() * sizeof(int32_t)
                   + prioRank_.capacity() * sizeof(uint32_t) + prioNumber_.capacity() * sizeof(double)
                   + (tempoValue_.capacity() + tempoNumber_.capacity() + timeSig_.capacity()) * sizeof(double)
                   + header_.capacity() * sizeof(int64_t) + headerKnown_.capacity() + favorite_.capacity()
                   + documentBits_.capacity() * sizeof(uint64_t) + wordOffsets_.capacity() * sizeof(uint32_t)
                   + words_.capacity() * sizeof(int32_t);
    bytes += texts_.capacity() + textOffsets_.capacity() * sizeof(uint32_t);
    for (const std::string& name : tokenNames_)
        bytes += name.capacity() + sizeof(std::string) * 2 + sizeof(int32_t);
    // sortOrder may be filling these slots from another thread even though both methods are const.
    std::lock_guard guard(orderLock_);
    for (const auto& order : sortOrders_)
    {
        if (order)
            bytes += order->capacity() * sizeof(uint32_t);
    }
    return bytes;
}

// Gives the position in the parallel arrays, not an id, and -1 for an id the index does not hold.
// Relies on ids_ being ascending.
int64_t GrooveIndex::indexOf(int64_t id) const
{
    const auto found = std::lower_bound(ids_.begin(), ids_.end(), id);
    return found != ids_.end() && *found == id ? found - ids_.begin() : -1;
}

// Both bounds are included. It uses the stored number, not the arithmetic value, so a tempo kept
// as text lies in no range although it still takes part in the ranking.
bool GrooveIndex::tempoWithin(size_t groove, int64_t low, int64_t high) const
{
    const double tempo = tempoNumber_[groove];
    return !std::isnan(tempo) && tempo >= static_cast<double>(low) && tempo <= static_cast<double>(high);
}

bool GrooveIndex::headerId(size_t groove, int64_t& id) const
{
    // Written in every case, so the value means something only when the result is true; for NULL
    // it is 0.
    id = header_[groove];
    return headerKnown_[groove] == 1;
}

// Matching ----------------------------------------------------------------------

CompiledMatch GrooveIndex::compile(const GrooveQuery& filter, int32_t skipGroup) const
{
    // Turns the filter into three tests on a document's bits: all of required, none of excluded,
    // and at least one from each oneOf mask. The group whose skip equals skipGroup is left out.
    // The masks hold token numbers of this index and are meaningless for another.
    CompiledMatch match;
    const size_t words = wordsPerDocument_;
    match.required.assign(words, 0);
    match.excluded.assign(words, 0);
    bool anyTerm = false;
    bool needsAll = false;
    const auto require = [&](const std::string& token) {
        anyTerm = true;
        const int32_t number = tokenOf(token);
        // A demanded token that no document holds settles the search: nothing can match, and
        // callers stop before looking at documents.
        if (number < 0)
            match.impossible = true;
        else
            match.required[static_cast<size_t>(number) / 64] |= uint64_t {1} << (static_cast<size_t>(number) % 64);
    };
    const auto exclude = [&](const std::string& token) {
        // An unknown token is held by nothing, so excluding it takes nothing away and it can be
        // ignored.
        const int32_t number = tokenOf(token);
        if (number >= 0)
            match.excluded[static_cast<size_t>(number) / 64] |= uint64_t {1} << (static_cast<size_t>(number) % 64);
    };
    const auto excludeAll = [&](const GrooveQuery::IdList& ids, const char* letter) {
        if (ids.empty())
            return;
        // Set even when all the excluded ids turn out to be unknown, so that the filter still asks
        // for "all".
        anyTerm = true;
        needsAll = true;
        for (const std::string& id : ids)
            exclude(letter + id);
    };
    // Tokens are a letter and the id: tag 12 is "t12", kit piece 12 is "k12", so equal ids of
    // different kinds do not meet.
    for (const std::string& id : filter.tagIds)
        require("t" + id);
    excludeAll(filter.excludedTagIds, "t");
    for (const std::string& id : filter.kitPieceIds)
        require("k" + id);
    excludeAll(filter.excludedKitPieceIds, "k");
    for (const OneOfGroup& group : oneOfGroups(filter))
    {
        if (group.skip == skipGroup)
            continue;
        // Included ids take precedence: the group's excluded ids are looked at only when none are
        // included.
        if (!group.included.empty())
        {
            anyTerm = true;
            std::vector<uint64_t> any(words, 0);
            for (const std::string& id : group.included)
            {
                const int32_t number = tokenOf(group.letter + id);
                if (number >= 0)
                    any[static_cast<size_t>(number) / 64] |= uint64_t {1} << (static_cast<size_t>(number) % 64);
            }
            // Unknown ids among known ones are dropped, as another choice can still match; only
            // when none is known can the group not be met.
            if (isEmpty(any))
                match.impossible = true;
            match.oneOf.push_back(std::move(any));
        }
        else
        {
            excludeAll(group.excluded, group.letter);
        }
    }
    // "all" stands before exclusions, and alone for a filter without terms.
    if (needsAll || !anyTerm)
        require("all");
    return match;
}

// Gives one flag per distinct document, not per groove, so the masks are tested once for a text
// that many grooves share; searchPage then carries the flags over to the grooves.
std::vector<uint8_t> GrooveIndex::matchingDocuments(const CompiledMatch& match) const
{
    const size_t count = documentCount();
    std::vector<uint8_t> matched(count, 0);
    if (match.impossible)
        return matched;
    // Tested once in advance, as most of the cost lies in the loop and a filter without exclusions
    // can skip that comparison there.
    const bool excludes = !isEmpty(match.excluded);
    for (size_t d = 0; d < count; ++d)
    {
        const uint64_t* bits = documentBits_.data() + d * wordsPerDocument_;
        if (!hasAll(bits, match.required) || (excludes && hasAny(bits, match.excluded)))
            continue;
        bool ok = true;
        for (const auto& any : match.oneOf)
        {
            if (!hasAny(bits, any))
            {
                ok = false;
                break;
            }
        }
        matched[d] = ok ? 1 : 0;
    }
    return matched;
}

// Search pages ------------------------------------------------------------------

const char* GrooveIndex::sortExpression(int sortColumn)
{
    // Null means an unknown column, while the empty text of -1 means no sort column but the usual
    // ranking; searchPage treats the two differently. The texts go into a statement as they stand,
    // and sortOrder finds out from the collation name in them how to compare ties.
    switch (sortColumn)
    {
    case 0: return "MIDIENTITY.Name COLLATE naturalSortOrder";
    case 1: return "LIBRARY.FormattedName";
    case 2: return "RESOLUTION.Name COLLATE naturalSortOrder";
    case 3: return "MIDIENTITY.Tempo";
    case 4: return "MIDIENTITY.Intensity";
    case 5: return "MIDIENTITY.Intensity2";
    case 6: return "KITPIECES.Name";
    case 7: return "TIMESIGS.Name COLLATE naturalSortOrder";
    case 8: return "MIDIENTITY.Length";
    case 9: return "PATHS.Path";
    case 10: return "MIDIENTITY.ExtraInfo";
    case 11: return "HEADER.Name COLLATE naturalSortOrder";
    case 12: return "KITCOUNT.KitCount";
    case 21: return "MIDIENTITY.Favorite";
    case -1: return "";
    default: return nullptr;
    }
}

// Gives each groove a rank by the sort column, worked out once and then shared by later searches.
// Null without a new error means there is no such order (unknown column or -1); null after a
// failed statement leaves the slot empty, so the next call tries again.
std::shared_ptr<const std::vector<uint32_t>> GrooveIndex::sortOrder(sqlite3* db, int sortColumn,
                                                                    std::string& error) const
{
    const char* expression = sortExpression(sortColumn);
    if (expression == nullptr || sortColumn < 0)
        return nullptr;
    const size_t slot = static_cast<size_t>(sortColumn);
    // Held while the statement runs, so a second caller waits and finds the finished order instead
    // of computing it again.
    std::lock_guard guard(orderLock_);
    if (sortOrders_[slot])
        return sortOrders_[slot];
    Statement statement;
    if (!prepare(db,
                 std::string("SELECT MIDIENTITY.ID, ") + expression + " FROM MIDIENTITY" + kDisplayJoins
                     + " left join KITCOUNT on(KITCOUNT.EntID=MIDIENTITY.ID) ORDER BY " + expression,
                 statement, error))
        return nullptr;
    // A groove the statement does not see (added since) sorts last.
    auto ranks = std::make_shared<std::vector<uint32_t>>(ids_.size(), std::numeric_limits<uint32_t>::max());
    // Ties must be judged by the same collation the statement sorted with, or texts it treats as
    // equal would get different ranks.
    const bool natural = std::strstr(expression, "naturalSortOrder") != nullptr;
    SqlValue previous;
    bool first = true;
    uint32_t rank = 0;
    const bool read = eachRow(db, statement, error, [&](sqlite3_stmt* row) {
        SqlValue value = SqlValue::of(row, 1);
        // Equal neighbours share a rank, which leaves their order to the keys that follow: tempos
        // 90, 90, 120 get the ranks 0, 0, 1.
        if (!first && !value.sameAs(previous, natural))
            ++rank;
        first = false;
        previous = std::move(value);
        const int64_t at = indexOf(sqlite3_column_int64(row, 0));
        // Rows of grooves the index does not know still advance the rank; the gaps do no harm,
        // since ranks are only compared.
        if (at >= 0)
            (*ranks)[static_cast<size_t>(at)] = rank;
    });
    if (!read)
        return nullptr;
    // Stored after the last row has been read, so a partly filled order is not kept.
    sortOrders_[slot] = ranks;
    return ranks;
}

// Compiles the filter, gathers the matching grooves with their sort keys, orders as many as the
// page reaches and returns their ids. Without sortRanks the sort column has no effect and the
// remaining keys decide.
std::vector<int64_t> GrooveIndex::searchPage(const SearchPageRequest& request,
                                             const std::vector<uint32_t>* sortRanks) const
{
    const CompiledMatch match = compile(request.filter, 9);
    if (match.impossible || request.limit == 0)
        return {};
    const std::vector<uint8_t> matched = matchingDocuments(match);

    const char* expression = sortExpression(request.sortColumn);
    Ranking ranking = Ranking::kFull;
    // An unknown column gives plain id order, whereas -1 has an expression, if an empty one, and
    // keeps the full ranking.
    if (expression == nullptr)
        ranking = Ranking::kNone;
    else if (request.sortColumn == 3)
        ranking = Ranking::kWithoutTempo;
    else if (request.sortColumn == 7)
        ranking = Ranking::kWithoutSign;
    const bool sorted = expression != nullptr && request.sortColumn != -1 && sortRanks != nullptr;

    // The references as the statement compares them: the tempo in
    // arithmetic, the time signature under the column's numeric affinity.
    const double tempo = arithmeticValue(request.filter.tempo);
    double sign = 0.0;
    // If the requested id is not a number, no groove counts as having that time signature and the
    // key ties throughout.
    const bool signIsNumber = numericAffinityValue(request.filter.timeSigId, sign);

    std::vector<Ranked> hits;
    hits.reserve(ids_.size());
    for (size_t i = 0; i < ids_.size(); ++i)
    {
        if (!grooveMatches(i, matched))
            continue;
        if (request.filter.favoritesOnly && favorite_[i] == 0)
            continue;
        if (request.tempoRange && !tempoWithin(i, request.minTempo, request.maxTempo))
            continue;
        Ranked r;
        r.groove = static_cast<uint32_t>(i);
        // Without a sort column all hits get the same rank, so the comparison passes on to the
        // ranking.
        uint32_t rank = sorted ? (*sortRanks)[i] : 0;
        // Only the sort column is turned round; priority, tempo and time signature keep their
        // direction in a descending search.
        if (sorted && request.descending)
            rank = std::numeric_limits<uint32_t>::max() - rank;
        r.sort = rank;
        r.prio = prioRank_[i];
        const double value = tempoValue_[i];
        // For a requested tempo of 120, a groove at 117.5 gets 2.5. The infinity stands in for
        // NULL because NaN would break the ordering that sorting requires.
        r.tempoDiff = std::isnan(value) ? -std::numeric_limits<double>::infinity() : std::fabs(tempo - value);
        r.sign = signIsNumber && timeSig_[i] == sign ? 1 : 0;
        hits.push_back(r);
    }
    const size_t offset = static_cast<size_t>(std::max<int64_t>(request.offset, 0));
    if (offset >= hits.size())
        return {};
    size_t end = hits.size();
    // A positive limit bounds the page; a negative one returns everything from the offset on.
    // Offset 100 and limit 50 with 120 hits end at 120 and give 20 ids.
    if (request.limit > 0)
        end = std::min(end, offset + static_cast<size_t>(request.limit));

    const auto before = [&](const Ranked& a, const Ranked& b) {
        if (a.sort != b.sort)
            return a.sort < b.sort;
        switch (ranking)
        {
        case Ranking::kNone: break;
        case Ranking::kFull:
            if (a.sign != b.sign)
                return a.sign > b.sign;
            if (a.prio != b.prio)
                return a.prio > b.prio;
            if (a.tempoDiff != b.tempoDiff)
                return a.tempoDiff < b.tempoDiff;
            break;
        case Ranking::kWithoutTempo:
            if (a.sign != b.sign)
                return a.sign > b.sign;
            if (a.prio != b.prio)
                return a.prio > b.prio;
            break;
        case Ranking::kWithoutSign:
            if (a.prio != b.prio)
                return a.prio > b.prio;
            if (a.tempoDiff != b.tempoDiff)
                return a.tempoDiff < b.tempoDiff;
            break;
        }
        // Positions differ for any two hits, so the order has no ties and successive pages of the
        // same search neither repeat nor lose a groove.
        return a.groove < b.groove;
    };
    // The skipped hits before the offset must be ordered as well, hence sorting up to end; what
    // lies behind it stays unordered. Without a ranking the hits already stand in id order from
    // the loop.
    if (ranking != Ranking::kNone || sorted)
        std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(end), hits.end(), before);
    std::vector<int64_t> page;
    page.reserve(end - offset);
    for (size_t k = offset; k < end; ++k)
        page.push_back(ids_[hits[k].groove]);
    return page;
}

// Availability ------------------------------------------------------------------

FilterIdSets GrooveIndex::availableFilterIds(const GrooveQuery& filter) const
{
    // Each pass leaves out the choice made in its own group, so the list still offers
    // alternatives: with library 3 chosen, the libraries are those that would match the rest of
    // the filter, not just 3.
    FilterIdSets sets;
    // Pass 0 the whole filter (tags and kit pieces), passes 1 to 5 without
    // the libraries, genres, time signatures, resolutions, power hands.
    struct Pass
    {
        int32_t skip;
        char letter;
        std::vector<std::string>* target;
        // 0 and a null target mean that the pass collects a single kind of value.
        char secondLetter;
        std::vector<std::string>* secondTarget;
    };
    const Pass passes[] = {
        {9, 't', &sets.tagIds, 'k', &sets.kitPieceIds},
        {kSkipLibraries, 'l', &sets.libraryIds, 0, nullptr},
        {kSkipGenres, 'g', &sets.genreIds, 0, nullptr},
        {kSkipTimeSignatures, 's', &sets.timeSigIds, 0, nullptr},
        {kSkipResolutions, 'r', &sets.resolutionIds, 0, nullptr},
        {kSkipPowerHands, 'p', &sets.powerHandIds, 0, nullptr},
    };
    constexpr size_t kPasses = sizeof passes / sizeof passes[0];
    CompiledMatch matches[kPasses];
    bool anyExcludes[kPasses];
    for (size_t p = 0; p < kPasses; ++p)
    {
        // Compiled once per pass in advance, so the walk below goes through the documents a single
        // time for all passes.
        matches[p] = compile(filter, passes[p].skip);
        anyExcludes[p] = !isEmpty(matches[p].excluded);
    }
    // Each word once per pass, in the order of its first appearance. A pass
    // whose values have all been found has nothing more to find: the walk
    // leaves it, and ends when every pass is done.
    const size_t tokens = tokenNames_.size();
    std::vector<char> letters(tokens, 0);
    for (size_t t = 0; t < tokens; ++t)
        letters[t] = tokenNames_[t].empty() ? '\0' : tokenNames_[t].front();
    // Counts the tokens each pass could still find. It is an upper bound: values the filter rules
    // out remain in it, and such a pass goes on to the last document.
    size_t unfound[kPasses] = {};
    size_t passesLeft = 0;
    for (size_t p = 0; p < kPasses; ++p)
    {
        for (const char letter : letters)
            unfound[p] += letter != '\0' && (letter == passes[p].letter
                                               || (passes[p].secondTarget != nullptr && letter == passes[p].secondLetter));
        // An impossible pass is not counted as open, since it would not finish and would keep the
        // walk from ending early.
        passesLeft += unfound[p] != 0 && !matches[p].impossible;
    }
    // One row of token flags per pass, as the same token may be new to one pass and already taken
    // by another.
    std::vector<uint8_t> seen(kPasses * tokens, 0);
    const size_t count = documentCount();
    for (size_t d = 0; d < count && passesLeft != 0; ++d)
    {
        const uint64_t* bits = documentBits_.data() + d * wordsPerDocument_;
        for (size_t p = 0; p < kPasses; ++p)
        {
            const CompiledMatch& match = matches[p];
            if (unfound[p] == 0 || match.impossible || !hasAll(bits, match.required)
                || (anyExcludes[p] && hasAny(bits, match.excluded)))
                continue;
            bool ok = true;
            for (const auto& any : match.oneOf)
            {
                if (!hasAny(bits, any))
                {
                    ok = false;
                    break;
                }
            }
            if (!ok)
                continue;
            const Pass& pass = passes[p];
            // Walks the words, not the bits, because the bits have lost the order in which the
            // words stand in the text.
            for (uint32_t w = wordOffsets_[d]; w < wordOffsets_[d + 1]; ++w)
            {
                const auto token = static_cast<size_t>(words_[w]);
                const char letter = letters[token];
                std::vector<std::string>* target = nullptr;
                if (letter == pass.letter)
                    target = pass.target;
                else if (pass.secondTarget != nullptr && letter == pass.secondLetter)
                    target = pass.secondTarget;
                uint8_t& mark = seen[p * tokens + token];
                if (target == nullptr || mark != 0)
                    continue;
                mark = 1;
                // Drops the letter, so "t12" is returned as the id "12".
                target->push_back(tokenNames_[token].substr(1));
                // Reaching 0 means that every token of the pass's letters is listed, so neither
                // this document nor a later one can add to it.
                if (--unfound[p] == 0)
                {
                    --passesLeft;
                    break;
                }
            }
        }
    }
    return sets;
}

}  // namespace groovedb
