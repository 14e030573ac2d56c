// The groove database provider's browser state part: the saved browser
// state with its writers, restorers and the parse of the texts waiting for
// the columns they apply to, the search history, and the selected groove
// with its preview loops. It reads and marks the result columns, the filter
// columns and the rhythm pattern of the parts it is given.
//
// Thread rule: the GUI thread alone reads and writes it. The previous
// preview loop lives until the next selection, after the player was told to
// let go of it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "midi/MidiLoop.h"
#include "provider/SearchSnapshot.h"

class MidiContainer;
class ReaderContext;
class ResultSortOrder;
class TextStream;
struct ProviderFilterModel;
struct ProviderResultList;
struct ProviderRhythmSearch;

struct ProviderBrowserState
{
    ProviderBrowserState(ProviderResultList& resultList, ProviderFilterModel& filterModel,
                         ProviderRhythmSearch& rhythmSearch)
        : resultList_(resultList), filterModel_(filterModel), rhythmSearch_(rhythmSearch)
    {
    }

    // Writers of the browser's lines; a text still waiting is written as it
    // was read.
    void writeVisibleResultColumns(TextStream& out);
    void writeVisibleFilterColumns(TextStream& out);
    void writeBrowserHeight(TextStream& out, int browserHeight);
    // Neither is written while onlineActive.
    void writeSelectedTags(TextStream& out, bool onlineActive);
    void writeExcludedTags(TextStream& out, bool onlineActive);
    void writeSelectedFile(TextStream& out, const std::string& selectedEntityId);
    // "KnockseekLoop  {" with the pattern's text and "}", or "ClearKnockseek".
    void writeKnockseekLoop(TextStream& out);
    void writeFavoritesOnly(TextStream& out);
    void writeOnlineFlags(TextStream& out, bool onlineSearchMode);
    // The tag marks' texts: ",1" or ",0" for each entry of the visible
    // columns, empty without any mark.
    std::string formatExcludedTags() const;
    std::string formatSelectedTags() const;

    // Restorers: a column text out of range is logged and not kept; selected
    // tags without any "1" are kept empty and empty the excluded marks.
    void restoreExcludedTags(std::string_view text);
    void restoreSelectedTags(std::string_view text);
    void restoreVisibleFilterColumns(std::string_view text);
    void restoreVisibleResultColumns(std::string_view text);
    // Reads the block the current line of ctx opens into a new pattern
    // container and keeps it pending. A block that breaks the bounds, or has
    // no events, is consumed and dropped with a log line (false).
    bool readKnockseekLoopBlock(ReaderContext& ctx);
    bool hasPendingBrowserState() const;

    // The kept column texts applied (and freed): invalid says the text was
    // not a layout, resetLayout that the default layout is to replace what
    // was taken.
    struct AppliedColumns
    {
        bool invalid;
        bool resetLayout;
    };
    // A sort mark sets the order of activeConnection.
    AppliedColumns applyResultColumns(ResultSortOrder* activeConnection);
    AppliedColumns applyFilterColumns();
    // The visible entries' marks from the kept tag texts (the texts freed);
    // true when a text was cut.
    bool applyTagMarks();

    // Search history (ProviderBrowserStateHistory.cpp) ---------------------------
    // A copy of a rhythm pattern in a fresh container with its own 4/4 loop.
    static std::unique_ptr<MidiContainer> copyPattern(const MidiContainer& pattern);
    // The search on screen: query, the modes, the selection, the sort order
    // of userConnection (if any), the pattern, the grid and the row count.
    SearchSnapshot captureSearchState(GrooveQuery query, bool onlineSearchMode, int selectedRow,
                                      const std::string& selectedEntityId,
                                      const ResultSortOrder* userConnection) const;
    // Whether the snapshot describes the search on screen (now its query);
    // id lists compare as sets.
    bool sameSearch(const SearchSnapshot& snapshot, const GrooveQuery& now, bool onlineSearchMode) const;
    // The snapshot's choices marked in the visible filter columns.
    void markSnapshotFilters(const SearchSnapshot& snapshot);
    // Marked entries shown, the pattern, favourites-only and, while
    // onlineActive, only-online.
    int activeFilterCount(bool onlineActive) const;

    // Restored browser state waiting for the columns.
    std::optional<std::string> pendingResultColumns;
    std::optional<std::string> pendingFilterColumns;
    std::optional<std::string> pendingSelectedTags;
    std::optional<std::string> pendingExcludedTags;

    // The selection and its preview loops.
    std::string selectedPath;
    std::string selectedName;
    std::unique_ptr<MidiLoop> fileLoop;
    std::unique_ptr<MidiLoop> previewLoop;
    std::unique_ptr<MidiLoop> previousPreviewLoop;
    double previewTempo = 0.0;

    // Search history.
    SearchSnapshot currentSnapshot;
    std::vector<SearchSnapshot> backHistory;     // oldest first
    std::vector<SearchSnapshot> forwardHistory;  // oldest first

private:
    std::string tagText(bool excludedMarks) const;
    // Sets the marks of the visible entries from a tag text; false when the
    // text was cut.
    bool applyTagText(const std::string& text, bool excludedMarks);

    ProviderResultList& resultList_;
    ProviderFilterModel& filterModel_;
    ProviderRhythmSearch& rhythmSearch_;
};
