#include "foundation/KnownFolders.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "foundation/FileSystem.h"
#include "foundation/PathUtil.h"

namespace {

// An environment variable's value when it is an absolute path (the XDG rule:
// relative values are ignored).
std::string absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a shell assignment of a quoted path
// that is absolute or starts with "$HOME".
std::string userDirsDocuments(const std::string& home)
{
    std::string config = absoluteEnv("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (config.empty())
        return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"')
        {
            const size_t close = value.find('"', 1);
            if (close == std::string::npos)
                continue;
            value = value.substr(1, close - 1);
        }
        if (value.rfind("$HOME", 0) == 0)
        {
            if (home.empty())
                continue;
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/')
            continue;
        value = withoutTrailingSlash(value);
        // "$HOME/" alone means the user switched the folder off.
        if (value == withoutTrailingSlash(home))
            continue;
        return value;
    }
    return {};
}

struct FolderTexts
{
    std::mutex mutex;
    std::string temp;
    bool tempSet = false;
    std::string data;
};

FolderTexts& folderTexts()
{
    static FolderTexts texts;
    return texts;
}

}  // namespace

std::string homeFolder()
{
    std::string home = absoluteEnv("HOME");
    if (!home.empty())
        return withoutTrailingSlash(home);
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return withoutTrailingSlash(found->pw_dir);
    return {};
}

std::string userFilesFolder()
{
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    const std::string documents = userDirsDocuments(home);
    if (!documents.empty() && isDirectory(documents))
        return documents;
    return isDirectory(home + "/Documents") ? home + "/Documents" : home;
}

std::string specialFolder(SpecialFolderKind kind)
{
    switch (kind)
    {
    case SpecialFolderKind::UserAppData:
    {
        std::string data = absoluteEnv("XDG_DATA_HOME");
        if (!data.empty())
            return withoutTrailingSlash(data);
        const std::string home = homeFolder();
        return home.empty() ? std::string() : home + "/.local/share";
    }
    case SpecialFolderKind::UserCache:
    {
        std::string cache = absoluteEnv("XDG_CACHE_HOME");
        if (!cache.empty())
            return withoutTrailingSlash(cache);
        const std::string home = homeFolder();
        return home.empty() ? std::string() : home + "/.cache";
    }
    case SpecialFolderKind::Documents:
    {
        const std::string home = homeFolder();
        std::string documents = userDirsDocuments(home);
        if (!documents.empty())
            return documents;
        if (home.empty())
            return {};
        if (isDirectory(home + "/Documents"))
            return home + "/Documents";
        // Without a documents folder the user's files go to the data folder:
        // nothing of ours is made in the bare home, outside the XDG folders.
        return specialFolder(SpecialFolderKind::UserAppData);
    }
    case SpecialFolderKind::CommonAppData:
        if (isDirectory("/var/lib/brantwick") && ::access("/var/lib/brantwick", W_OK) == 0)
            return "/var/lib/brantwick";
        return {};
    case SpecialFolderKind::CommonProgramFiles:
    case SpecialFolderKind::ProgramFiles:
        return "/opt";
    case SpecialFolderKind::Temp:
    {
        std::string temp = absoluteEnv("TMPDIR");
        return temp.empty() ? std::string("/tmp") : withoutTrailingSlash(temp);
    }
    }
    return {};
}

bool isProgramFilesPath(std::string_view path)
{
    return pathStartsWith(path, "/opt") || pathStartsWith(path, "/usr");
}

std::string tempFolderPath()
{
    FolderTexts& texts = folderTexts();
    {
        std::lock_guard lock(texts.mutex);
        if (texts.tempSet)
            return texts.temp;
    }
    return specialFolder(SpecialFolderKind::Temp);
}

void setTempFolderPath(std::string_view path)
{
    FolderTexts& texts = folderTexts();
    std::lock_guard lock(texts.mutex);
    texts.temp = std::string(path);
    texts.tempSet = true;
}

std::string dataFolderPath()
{
    FolderTexts& texts = folderTexts();
    std::lock_guard lock(texts.mutex);
    return texts.data;
}

void setDataFolderPath(std::string_view path)
{
    FolderTexts& texts = folderTexts();
    std::lock_guard lock(texts.mutex);
    texts.data = std::string(path);
}
