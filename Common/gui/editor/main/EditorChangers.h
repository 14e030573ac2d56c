// The main editor's More/Less and velocity changes on worker threads. The GUI
// thread owns every field: it starts a worker on private copies of the
// selected blocks, and its idle pass collects the result and joins the
// worker. A worker writes only its copies and the results marked below,
// before its done flag (release); the GUI thread reads them after that flag
// (acquire). The rhythm engines are the amount worker's and the GUI
// thread's own (the room test), never shared between the two.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "songtrack/BlockAmountChanger.h"
#include "songtrack/BlockWorkCopies.h"
#include "gui/editor/main/ChangerThreads.h"

class PieceSelection;
class RhythmEngineLink;

struct EditorChangers
{
    std::unique_ptr<AmountChangerThread> amountThread;
    std::unique_ptr<VelocityChangerThread> velocityThread;
    int32_t collectedAmountSteps = 0;
    int32_t collectedVelocityChanges = 0;
    // Each change works on private copies of the selected blocks, taken on the
    // GUI thread at its start and swapped back in by the collection.
    BlockWorkCopies amountCopies;
    BlockWorkCopies velocityCopies;
    BlockAmountChanger::Context amountContext;
    std::vector<int32_t> velocityPieces;
    PieceSelection* kitPieceSelection = nullptr;  // not owned
    double amountReference = 0.5;
    int32_t changedBlocksTaken = 0;
    // Written by the amount worker before its done flag (release), read after it (acquire).
    int32_t changerHits = 0;
    int32_t changerFocus = -1;
    bool changerSignRefresh = false;
    // The rhythm engines: the amount thread's, and the GUI's for the room test.
    std::unique_ptr<RhythmEngineLink> amountEngine;
    std::unique_ptr<RhythmEngineLink> roomEngine;
};
