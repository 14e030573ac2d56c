/*
 * Gathers the options of a file dialog, passes itself to the frame's platform to run it, and
 * tidies the paths the platform left through setSelectedFiles.
 */
#include "platform/vstgui/view/CFileSelector.h"

#include "platform/vstgui/view/CFrame.h"
#include "foundation/Log.h"

namespace VSTGUI {

CFileSelector::CFileSelector(CFrame* frame, Style style) : frame(frame), style(style) {}

void CFileSelector::addFileExtension(std::string_view description, std::string_view extension)
{
    // Leading dots are dropped, so ".mid" is stored as "mid"; a lone dot leaves nothing and is
    // ignored.
    while (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    if (extension.empty())
        return;
    extensions.push_back({std::string(description), std::string(extension)});
    if (defaultExtension.empty())
        defaultExtension = extension;
}

bool CFileSelector::runModal()
{
    selected.clear();
    if (!frame || style < kSelectFile || style > kSelectDirectory)
        return false;
    IPlatformFrame* platform = frame->getPlatformFrame();
    if (!platform || !platform->runFileSelector(*this)) {
        // A cancelled or failed dialog must not leave paths behind, as the getters read this list.
        selected.clear();
        return false;
    }
    // Filtered before the count is checked, so empty entries do not push out a real path.
    std::erase_if(selected, [](const std::string& path) { return path.empty(); });
    if (selected.size() > 1 && !getAllowMultiFileSelection()) {
        logDebug("File dialog answered %zu paths for one: the first is kept\n", selected.size());
        selected.resize(1);
    }
    return !selected.empty();
}

const char* CFileSelector::getSelectedFile(int32_t index) const
{
    return index >= 0 && index < getNumSelectedFiles() ? selected[static_cast<size_t>(index)].c_str() : nullptr;
}

}  // namespace VSTGUI
