// The groove browser's entries in the editor's saved state: the provider
// writes its lines into the editor's section and takes back the ones it
// reads. GUI thread.
#pragma once

class ReaderContext;
class TextStream;

class BrowserStateText
{
public:
    virtual ~BrowserStateText() = default;

    // One line each, in the order the editor's section keeps them.
    virtual void writeVisibleResultColumns(TextStream& out) = 0;
    virtual void writeVisibleFilterColumns(TextStream& out) = 0;
    virtual void writeBrowserHeight(TextStream& out) = 0;
    // Neither is written while the online search is active.
    virtual void writeSelectedTags(TextStream& out) = 0;
    virtual void writeExcludedTags(TextStream& out) = 0;
    virtual void writeSelectedFile(TextStream& out) = 0;
    // "KnockseekLoop  {" with the pattern's text and "}", or "ClearKnockseek".
    virtual void writeKnockseekLoop(TextStream& out) = 0;
    virtual void writeFavoritesOnly(TextStream& out) = 0;
    // The editor's reader hands every line of its section here: true when
    // the key was one of the browser's and has been taken.
    virtual bool readBrowserStateEntry(ReaderContext& ctx) = 0;
};
