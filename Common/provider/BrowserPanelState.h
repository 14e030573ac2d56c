// What the editor's pages read of the groove browser to lay out and redraw
// its panel, and the search they run again when the shown grooves may have
// changed. GUI thread.
#pragma once

class MidiContainer;

class BrowserPanelState
{
public:
    virtual ~BrowserPanelState() = default;

    // The filter area's height, pixels.
    virtual int getBrowserHeight() const = 0;
    // The rhythm search pattern; present while a rhythm search is active.
    virtual MidiContainer* getKnockseekPattern() const = 0;
    // The database is available and no user MIDI import or removal runs.
    virtual bool isDatabaseIdle() = 0;
    // Runs the search again from row 0, or with viewOnly only marks the
    // browser's list for redrawing.
    virtual void refreshResults(bool viewOnly) = 0;
};
