// Which groove the window takes as its current one when a command or a drag
// asks for it: set by the panel whose groove it is, cleared once the drag
// or command took it. GUI thread only.
#pragma once

struct GrooveAsks
{
    // The browser's groove (command 110) or the selected user file's
    // (command 168), whatever panel is active.
    bool browserGrooveAsked = false;
    bool userFileGrooveAsked = false;
    // The search page's current result (a result row dragged or added to
    // User MIDI); it wins over every other.
    bool searchResultAsked = false;
    // The Knockseek pattern is the held groove: its rectangle is being dragged.
    bool knockseekPatternHeld = false;
};
