// The searches the editor's other parts start in the groove browser (a
// rhythm search with a loop or a song block, a tag search from a groove)
// and what a drag out of the search page takes along: the rhythm pattern
// and the previewed groove. GUI thread.
#pragma once

#include <string>

class MidiContainer;
class MidiLoop;

class GrooveSearchRequests
{
public:
    virtual ~GrooveSearchRequests() = default;

    // Makes a copy of the container's loop the search pattern (at most two
    // bars) and searches again; null keeps the current pattern.
    virtual void startKnockseekSearch(const MidiContainer* container, bool showBrowser, bool recordHistory) = 0;
    // "Search with Knockseek" for a groove loop and its '/'-separated path.
    virtual void searchKnockseekWithLoop(const MidiLoop* loop, const std::string& path, const std::string& name) = 0;
    // Stops a running ranking and waits for its thread; nothing without one.
    virtual void stopKnockseekThread() = 0;
    // Selects exactly the groove's attributes in the visible filter columns
    // and searches again; false, with the filters untouched, when neither
    // the stored groove nor the fallback loop gives them.
    virtual bool searchWithTagsOf(const std::string& path, const MidiLoop* fallbackLoop) = 0;

    // The playing loop of the search pattern, or null.
    virtual MidiLoop* getPatternLoop() = 0;
    // Writes the pattern as a standard MIDI file at path; false without a
    // pattern or when the write fails.
    virtual bool writeKnockseekPatternFile(const std::string& path) = 0;
    // The selected result's preview loop, or null.
    virtual MidiLoop* getPreviewLoop() const = 0;
};
