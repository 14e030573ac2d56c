// The groove database provider's query hand-over part: what the running
// query scores and checks its rows with, the rows it delivers, the
// missing-file list of its worker and the matches of the rhythm ranking.
//
// Thread rule: the GUI thread fills rowContext_ before a query starts; the
// query thread only reads it. incomingLock_ guards the rows, the missing-file
// list and the matches, which the query thread, the missing-file worker and
// the ranking thread write and the idle step takes; the atomic flags say
// that something is waiting.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "database/MidiEntityInfo.h"

class GrooveLibraryFolders;
class GrooveLibraryList;
class QueryCancellation;
struct FilterValueRanges;
struct ProviderResultList;

struct ProviderQueryHandOver
{
    // Query thread: a row record from a result row; false (logged) for a row
    // of another column count than the provider's.
    bool makeRow(int columnCount, const char* const* values, MidiEntityInfo& row) const;
    // Query thread: the row scored and placed among the waiting rows.
    void storeRow(MidiEntityInfo row);
    // Query thread: the last row has arrived; no further rows are taken.
    void onQueryDone();
    // GUI thread: the waiting rows become shown, a copy stays waiting so
    // that the next page is appended behind it.
    void takeIncomingResults(std::vector<MidiEntityInfo>& shown);
    // GUI thread, before a query: the published ranking scores its rows.
    void takeRankingForRows();
    // GUI thread, before a query: rowContext_ from the ranking, the result
    // list's score order, the value ranges, whether files are checked and
    // the paths of the user database's installed libraries.
    void prepareRowContext(const ProviderResultList& resultList, const FilterValueRanges& ranges, bool checkFiles,
                           const GrooveLibraryList* userLibraries);
    // Ranking thread: its matches, for the rows and the next search.
    void publishRanking(const std::vector<std::string>& ids, const std::vector<float>& distances);
    // Any thread: the matches the next search scores with (distances padded
    // to the ids with 0).
    std::vector<std::string> getKnockseekMatchIds() const;
    std::vector<float> getKnockseekMatchDistances() const;
    void setKnockseekRanking(std::vector<std::string> ids, std::vector<float> distances);
    // GUI thread: whether each row's file exists (asked of folders, once per
    // row), copied into the waiting rows the next page is appended to.
    void checkResultFiles(std::vector<MidiEntityInfo>& rows, GrooveLibraryFolders* folders);

    // What the rows of the running query are scored and checked with; copied
    // on the GUI thread before the query starts, read by the query thread.
    struct RowContext
    {
        std::vector<std::string> matchIds;
        std::vector<float> matchDistances;
        bool sortByScore = false;
        bool scoreDescending = true;
        bool checkFiles = false;
        double intensityMin = 0.0, intensitySpan = 1.0;
        double intensity2Min = 0.0, intensity2Span = 1.0;
        std::vector<std::string> installedLibraryPaths;
    };
    RowContext rowContext_;

    mutable std::mutex incomingLock_;
    // Rows of the running query: filled by the query thread, taken by the
    // idle step.
    std::vector<MidiEntityInfo> incomingResults;  // guarded by incomingLock_
    std::atomic<bool> queryFinished_{false};
    // The connection the running search was started on.
    std::atomic<QueryCancellation*> searchingConnection_{nullptr};
    // The missing-file list, handed over by its worker.
    std::vector<MidiEntityInfo> missingFiles_;  // guarded by incomingLock_
    std::atomic<bool> missingFilesReady_{false};
    // The rhythm ranking's matches: the last ranking's, and the ones the next
    // search scores its rows with.
    std::vector<std::string> rankedIds;          // guarded by incomingLock_
    std::vector<float> rankedDistances;          // guarded by incomingLock_
    std::vector<std::string> knockseekMatchIds;  // guarded by incomingLock_
    std::vector<float> knockseekMatchDistances;  // guarded by incomingLock_
};
