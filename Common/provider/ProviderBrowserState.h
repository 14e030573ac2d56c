// The groove database provider's browser state part: the saved browser
// state waiting for the columns it applies to, the search history, and the
// selected groove with its preview loops.
//
// Thread rule: the GUI thread alone reads and writes it. The previous
// preview loop lives until the next selection, after the player was told to
// let go of it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/MidiLoop.h"
#include "provider/SearchSnapshot.h"

struct ProviderBrowserState
{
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
};
