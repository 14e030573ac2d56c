// The browser page's folder history, as a web browser keeps it: entering a
// folder records the one left behind and forgets the forward history; going
// back and forward moves between recorded folders without recording. An
// empty folder text is the browser's root.
#pragma once

#include <optional>
#include <string>
#include <vector>

class BrowserHistory
{
public:
    // The browser shows folder now. With keepCurrent the current folder stays
    // (the caller sets it later).
    void noteChange(const std::string& folder, bool keepCurrent);
    // The folder to open for the back or forward button (none when its list is
    // empty); the current folder becomes it.
    std::optional<std::string> back();
    std::optional<std::string> forward();

    bool canGoBack() const { return !backList.empty(); }
    bool canGoForward() const { return !forwardList.empty(); }
    const std::string& current() const { return currentFolder; }
    void setCurrent(std::string folder) { currentFolder = std::move(folder); }
    // While set, folder changes (the browser following a back or forward) are not recorded.
    bool navigating = false;

    const std::vector<std::string>& backEntries() const { return backList; }
    const std::vector<std::string>& forwardEntries() const { return forwardList; }

private:
    std::string currentFolder;
    std::vector<std::string> backList;      // newest last
    std::vector<std::string> forwardList;   // newest last
};

// The editor state block's line of the browser's selected path, the text
// made safe for one quoted token (a double quote doubled).
std::string selectedBrowserPathLine(const std::string& path);
