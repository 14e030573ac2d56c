// What the main editor keeps on the GUI thread for its whole life, across
// openings of the window: the sum of its parts, each in its own header so the
// classes that use one part are handed that part alone (the editor's
// reference converts to it): the page and window, the start and command
// flags, the song area's state, the active groove source, the browser page's
// lists, the user's library; and the controller slots' tooltips, which only
// the pages read. Plain values: GUI thread only, and a field another thread
// touches belongs to the cross-thread part instead.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gui/editor/main/BrowserLists.h"
#include "gui/editor/main/EditorFlags.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/SongAreaState.h"
#include "gui/editor/main/UserLibraryState.h"

struct EditorSession : EditorPageState, EditorFlags, SongAreaState, GrooveSourceState, BrowserLists, UserLibraryState
{
    static constexpr int32_t kControllerSlots = 18;  // the controller knobs on the kit page

    std::array<std::string, kControllerSlots> controllerTooltips;

    // Each part by name, for the construction of the classes that take one.
    EditorPageState& pageState() { return *this; }
    EditorFlags& flags() { return *this; }
    SongAreaState& songAreaState() { return *this; }
    GrooveSourceState& grooveSource() { return *this; }
    BrowserLists& lists() { return *this; }
    UserLibraryState& userLibrary() { return *this; }
};
