// What the groove browser's searches read of a groove database, held in
// memory: every groove's full-text document (as the distinct documents,
// each a set of token numbers), its priority, tempo, time signature,
// favourite mark and header, and, built when first asked for, the order of
// each sort column. A search page, the availability of filter values and
// the tap-rhythm candidates are answered from it in one pass over the
// grooves or the distinct documents, with the order and the matching of the
// database's own statements: the MATCH of the documents (FTS4's simple
// tokens), SQLite's order of NULLs, numbers and texts, the collation
// "naturalSortOrder" and the type conversions of the comparisons.
//
// Built from one read transaction of a connection (build), or from an
// older index and the grooves changed since (refresh); immutable
// afterwards, shared between connections and threads (GrooveIndexCache).
// The sort orders are added under a lock of their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/GrooveQuery.h"

struct FilterIdSets;
struct sqlite3;

namespace groovedb {

// The match of a filter against the documents, as the MATCH text that
// buildMatchText writes for it (the filter's ids must be checked decimal ids).
struct CompiledMatch
{
    std::vector<uint64_t> required;               // every token
    std::vector<uint64_t> excluded;               // no token
    std::vector<std::vector<uint64_t>> oneOf;     // at least one token of each
    bool impossible = false;                      // a required token no document has
};

// One page of a groove search.
struct SearchPageRequest
{
    GrooveQuery filter;        // ids checked
    int sortColumn = -1;
    bool descending = true;
    bool tempoRange = false;
    int64_t minTempo = 0;
    int64_t maxTempo = 0;
    int64_t limit = -1;        // below 0: no limit
    int64_t offset = 0;
};

// Hashes texts and views of texts alike, so that a map keyed by std::string
// is searched with a view without making a string of it.
struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
};
template <class Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

class GrooveIndex
{
public:
    // Bits of a document: one per token.
    using Bits = std::vector<uint64_t>;

    // Reads the grooves and documents through the open handle, which should
    // be in a read transaction (so that both come from one snapshot). Null,
    // with the SQLite message in error, when a statement fails (also when it
    // is interrupted).
    static std::unique_ptr<GrooveIndex> build(sqlite3* db, std::string& error);
    // The index of the handle's snapshot when it differs from old's only in
    // the changed grooves and documents (ascending ids; grooves that no
    // longer are included): old itself when nothing changed; else those
    // grooves' rows and documents read again, the others' kept, and the
    // distinct documents numbered anew as a whole build numbers them (the
    // sort orders are built anew on use). Null, with the SQLite message,
    // when a read fails.
    static std::shared_ptr<const GrooveIndex> refresh(const std::shared_ptr<const GrooveIndex>& old, sqlite3* db,
                                                      const std::vector<int64_t>& changed,
                                                      const std::vector<int64_t>& documents, std::string& error);

    size_t grooveCount() const { return ids_.size(); }
    size_t documentCount() const { return wordOffsets_.empty() ? 0 : wordOffsets_.size() - 1; }
    size_t tokenCount() const { return tokenNames_.size(); }
    // Bytes held, the sort orders built so far included.
    size_t memoryBytes() const;

    // Ascending MIDIENTITY ids; a groove's position in it is its index.
    const std::vector<int64_t>& ids() const { return ids_; }
    // The index of the groove with that id, or -1.
    int64_t indexOf(int64_t id) const;

    // The filter as its MATCH text matches (skipGroup 2 to 6 leaves out that
    // one-of group, as buildMatchText does).
    CompiledMatch compile(const GrooveQuery& filter, int32_t skipGroup) const;
    // For every distinct document: whether it matches.
    std::vector<uint8_t> matchingDocuments(const CompiledMatch& match) const;
    // Whether the groove (by index) has a document that matches; matched is
    // matchingDocuments' answer.
    bool grooveMatches(size_t groove, const std::vector<uint8_t>& matched) const
    {
        const int32_t document = document_[groove];
        return document >= 0 && matched[static_cast<size_t>(document)] != 0;
    }
    bool isFavorite(size_t groove) const { return favorite_[groove] != 0; }
    // MIDIENTITY.tempo between the bounds (numbers only, as SQLite compares).
    bool tempoWithin(size_t groove, int64_t low, int64_t high) const;
    // The header id, or false for NULL (and for values that are no integer).
    bool headerId(size_t groove, int64_t& id) const;
    bool headerIsNull(size_t groove) const { return headerKnown_[groove] == 0; }

    // The ids of one page, in the order the search statement gives: the sort
    // column, then the ranking keys (time signature match, priority, tempo
    // distance), then ascending id. sortRanks must hold the sort column's
    // order when the column has one (sortOrder). Empty for an impossible
    // match.
    std::vector<int64_t> searchPage(const SearchPageRequest& request,
                                    const std::vector<uint32_t>* sortRanks) const;

    // The order of a sort column (the browser's 0 to 12 and 21): per groove
    // its rank in SQLite's order of the column's expression ascending, equal
    // values equal ranks. Built on first use through the handle; null when
    // that fails or the column has no expression.
    std::shared_ptr<const std::vector<uint32_t>> sortOrder(sqlite3* db, int sortColumn, std::string& error) const;
    // The expression of a sort column, null outside the table (-1: "").
    static const char* sortExpression(int sortColumn);

    // The filter values under a filter (its ids checked): the tags and kit
    // pieces of the documents that match it, the libraries, genres, time
    // signatures, resolutions and power hands of those that match it without
    // their own group, each list in the order the words first appear in the
    // documents (in ascending groove id).
    FilterIdSets availableFilterIds(const GrooveQuery& filter) const;

private:
    class DocumentBuilder;
    GrooveIndex() = default;
    std::string_view documentText(size_t document) const
    {
        return std::string_view(texts_).substr(textOffsets_[document], textOffsets_[document + 1] - textOffsets_[document]);
    }
    void appendText(std::string_view text);
    // The documents of the grooves (ids and values set) from the old
    // index's documents (oldDocument, by groove) or texts read now
    // (freshText: an index into texts), numbered as they first appear;
    // tokens no document holds any longer dropped.
    void renumberDocuments(const GrooveIndex& old, const std::vector<int32_t>& oldDocument,
                           const std::vector<int64_t>& freshText, const std::vector<std::string>& texts);
    int32_t tokenOf(std::string_view token) const;
    // A token's number, added when new.
    int32_t addToken(std::string_view token);
    // The text's words as tokens (to words) and the tokens they hold (to
    // tokens), new ones added.
    void addWords(std::string_view text, std::vector<int32_t>& words, std::vector<int32_t>& tokens);

    // Grooves, by index.
    std::vector<int64_t> ids_;
    std::vector<int32_t> document_;      // -1: no document
    std::vector<uint32_t> prioRank_;     // SQLite's ascending order of Prio
    std::vector<double> prioNumber_;     // Prio when a number (NaN otherwise)
    std::vector<double> tempoValue_;     // the tempo in arithmetic (NaN for NULL)
    std::vector<double> tempoNumber_;    // the tempo as compared (NaN unless a number)
    std::vector<double> timeSig_;        // the time signature id as compared (NaN unless a number)
    std::vector<int64_t> header_;
    std::vector<uint8_t> headerKnown_;
    std::vector<uint8_t> favorite_;

    // Tokens and distinct documents.
    std::vector<std::string> tokenNames_;
    TextMap<int32_t> tokenNumbers_;
    size_t wordsPerDocument_ = 0;
    std::vector<uint64_t> documentBits_;            // documentCount x wordsPerDocument_
    // The blank-separated words of each document, as token numbers: those
    // of document d are words_[wordOffsets_[d]] .. words_[wordOffsets_[d+1]-1].
    std::vector<uint32_t> wordOffsets_;
    std::vector<int32_t> words_;
    int32_t allToken_ = -1;
    // The text of each distinct document, one after the other: a refresh
    // finds the documents again by them.
    std::string texts_;
    std::vector<uint32_t> textOffsets_;

    mutable std::mutex orderLock_;
    mutable std::array<std::shared_ptr<const std::vector<uint32_t>>, 22> sortOrders_;
};

// SQLite's number of a text under numeric affinity (a well-formed integer
// or real, blanks around allowed); false when it stays a text.
bool numericAffinityValue(std::string_view text, double& value);
// SQLite's number of a text in arithmetic: its longest leading number, 0
// without one.
double arithmeticValue(std::string_view text);

}  // namespace groovedb
