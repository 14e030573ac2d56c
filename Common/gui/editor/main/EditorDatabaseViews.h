// The main editor's views of the groove database's state: the insert and
// scan progress pages and the status covers over the user MIDI panel, the
// search page and the Edit Play Style panel, with what the periodic update
// last showed on them. The frame owns the pages and covers; these pointers
// are valid while the window is open. GUI thread only: the provider's
// threads report through the database object, which the update asks.
#pragma once

#include <cstdint>

#include "gui/editor/main/EditorDatabase.h"

class DatabaseDialog;
class ModalPage;

struct EditorDatabaseViews
{
    ModalPage* insertProgressPage = nullptr;  // the modal page while it is open
    ModalPage* scanProgressPage = nullptr;
    bool scanPageReady = false;  // drawn once: its lines follow the scan
    bool insertProgressChanged = false;
    EditorDatabase::Progress lastProgress;
    DatabaseDialog* browserCover = nullptr;    // the user MIDI panel's
    DatabaseDialog* searchCover = nullptr;     // the frame's, over the search page
    DatabaseDialog* playStyleCover = nullptr;  // the frame's, over the Edit Play Style panel
    bool coverFailureShown = false;
    int32_t databaseStatusCover = 0;  // the kind the covers were made in (showDatabaseCovers)
    bool databaseUnavailable = false;
};
