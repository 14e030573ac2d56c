#include "platform/vstgui/view/FileManagerName.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace VSTGUI {

namespace {

constexpr std::string_view kFolderType = "inode/directory";

// A colon-separated list of folders from the environment, or its default.
std::vector<std::string> folderList(const char* variable, std::string_view fallback)
{
    const char* value = std::getenv(variable);
    const std::string_view text = value && *value ? std::string_view(value) : fallback;
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Relative entries are invalid in these lists and are left out.
        if (end > start && text[start] == '/')
            folders.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// $VARIABLE, else $HOME followed by the fallback, else none.
std::string homeFolder(const char* variable, std::string_view homeRelative)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + std::string(homeRelative);
    return {};
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of key in [group] of a desktop-entry-style file; empty when absent.
std::string valueIn(const std::string& path, std::string_view group, std::string_view key)
{
    std::ifstream file(path);
    std::string line;
    bool inGroup = false;
    while (std::getline(file, line)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            inGroup = text == "[" + std::string(group) + "]";
            continue;
        }
        if (!inGroup)
            continue;
        const size_t equals = text.find('=');
        if (equals != std::string_view::npos && trimmed(text.substr(0, equals)) == key)
            return std::string(trimmed(text.substr(equals + 1)));
    }
    return {};
}

// The desktop ids of a ";"-separated list.
std::vector<std::string> desktopIds(std::string_view list)
{
    std::vector<std::string> ids;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string_view::npos)
            end = list.size();
        const std::string_view id = trimmed(list.substr(start, end - start));
        if (!id.empty())
            ids.emplace_back(id);
        start = end + 1;
    }
    return ids;
}

// The "Name" of the first of the ids that is an installed desktop entry.
std::string nameOfFirstInstalled(const std::vector<std::string>& ids, const std::vector<std::string>& dataFolders)
{
    for (const std::string& id : ids) {
        if (id.find('/') != std::string::npos)
            continue;   // an id is a file name, never a path
        for (const std::string& folder : dataFolders) {
            const std::string entry = folder + "/applications/" + id;
            if (!std::ifstream(entry))
                continue;
            if (std::string name = valueIn(entry, "Desktop Entry", "Name"); !name.empty())
                return name;
        }
    }
    return {};
}

}  // namespace

std::string folderApplicationName()
{
    std::vector<std::string> dataFolders;
    if (std::string own = homeFolder("XDG_DATA_HOME", "/.local/share"); !own.empty())
        dataFolders.push_back(own);
    for (std::string& folder : folderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        dataFolders.push_back(std::move(folder));

    // The user's choice first, then the system's, as the association files
    // are searched.
    std::vector<std::string> lists;
    if (std::string config = homeFolder("XDG_CONFIG_HOME", "/.config"); !config.empty())
        lists.push_back(config + "/mimeapps.list");
    for (const std::string& folder : folderList("XDG_CONFIG_DIRS", "/etc/xdg"))
        lists.push_back(folder + "/mimeapps.list");
    for (const std::string& folder : dataFolders)
        lists.push_back(folder + "/applications/mimeapps.list");
    for (const std::string& list : lists)
        if (std::string name = nameOfFirstInstalled(desktopIds(valueIn(list, "Default Applications", kFolderType)),
                                                    dataFolders);
            !name.empty())
            return name;
    // Without a choice: the applications that say they open folders.
    for (const std::string& folder : dataFolders)
        if (std::string name = nameOfFirstInstalled(
                desktopIds(valueIn(folder + "/applications/mimeinfo.cache", "MIME Cache", kFolderType)), dataFolders);
            !name.empty())
            return name;
    return {};
}

std::string fileManagerName()
{
    std::string name = folderApplicationName();
    return name.empty() ? std::string("File Manager") : name;
}

}  // namespace VSTGUI
