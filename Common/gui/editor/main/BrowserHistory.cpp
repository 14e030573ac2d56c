/*
 * Keeps the folder trail on two stacks whose newest entry is last: back() and forward() each pop
 * one stack and can push the folder being left on the other, while noteChange() fills the back
 * stack on ordinary moves.
 */
#include "gui/editor/main/BrowserHistory.h"

#include "foundation/StringUtil.h"

void BrowserHistory::noteChange(const std::string& folder, bool keepCurrent)
{
    if (folder == currentFolder)
        return;
    if (!navigating) {
        // The empty root is not recorded here, and a folder already on top is not pushed twice, as
        // could happen after keepCurrent left currentFolder unchanged.
        if (!currentFolder.empty() && (backList.empty() || backList.back() != currentFolder))
            backList.push_back(currentFolder);
        forwardList.clear();
    }
    if (!keepCurrent)
        currentFolder = folder;
}

std::optional<std::string> BrowserHistory::back()
{
    if (backList.empty())
        return std::nullopt;
    std::string folder = backList.back();
    backList.pop_back();
    if (folder != currentFolder)
        forwardList.push_back(currentFolder);
    currentFolder = folder;
    return folder;
}

std::optional<std::string> BrowserHistory::forward()
{
    if (forwardList.empty())
        return std::nullopt;
    backList.push_back(currentFolder);
    std::string folder = forwardList.back();
    forwardList.pop_back();
    currentFolder = folder;
    return folder;
}

std::string selectedBrowserPathLine(const std::string& path)
{
    return "SelectedBrowserPath \"" + escapeQuotes(path) + "\"\n";
}
