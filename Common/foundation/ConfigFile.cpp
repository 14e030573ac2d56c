#include "foundation/ConfigFile.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <sys/stat.h>

#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/Resources.h"
#include "foundation/StringUtil.h"

namespace {

std::atomic<ConfigContainerHook*> containerHook {nullptr};

std::mutex sourceFolderMutex;
std::string sourceFolder;

// The entry of folder named name, or one whose name differs only in ASCII
// case when no exact match exists (libraries are made on systems whose file
// names ignore case). Empty when there is none.
std::string entryAnyCase(const std::string& folder, std::string_view name)
{
    std::string exact = appendPathComponent(folder, name);
    struct stat info {};
    if (::stat(exact.c_str(), &info) == 0)
        return exact;
    DirIterator entries(folder, "");
    while (const char* entry = entries.next())
    {
        if (equalsIgnoreCase(entry, name))
            return appendPathComponent(folder, entry);
    }
    return {};
}

// Follows the components of a relative name below folder, each in any case.
std::string findBelowAnyCase(const std::string& folder, std::string_view relative)
{
    std::string path = folder;
    size_t pos = 0;
    while (pos <= relative.size())
    {
        size_t end = relative.find_first_of("/\\", pos);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string_view part = relative.substr(pos, end - pos);
        if (!part.empty())
        {
            path = entryAnyCase(path, part);
            if (path.empty())
                return {};
        }
        pos = end + 1;
    }
    return path;
}

}  // namespace

void setConfigContainerHook(ConfigContainerHook* hook)
{
    containerHook.store(hook, std::memory_order_release);
}

void setConfigSourceFolder(std::string_view folder)
{
    std::lock_guard lock(sourceFolderMutex);
    sourceFolder = std::string(folder);
}

std::string configSourceFolder()
{
    std::lock_guard lock(sourceFolderMutex);
    return sourceFolder;
}

ConfigFile::ConfigFile() = default;

ConfigFile::ConfigFile(std::string_view text, std::string name)
{
    attachStream(text, std::move(name));
}

ConfigFile::~ConfigFile() = default;

bool ConfigFile::open(std::string_view nameOrPath, std::string_view location)
{
    close();
    if (nameOrPath.empty())
        return false;
    const std::string name(nameOrPath);

    if (isPathSeparator(name[0]))
    {
        const std::string path = nativePath(name);
        if (attachFile(path) && hasText())
            return true;
        close();
        return false;
    }
    logDebug("Not an absolute path: %s\n", name.c_str());
    // Names often come from texts inside downloaded libraries: they may name
    // entries below a location, never climb out of it.
    if (hasDotComponent(name))
    {
        logError("Configuration name '%s' refused: not a plain name\n", name.c_str());
        return false;
    }

    if (!location.empty())
    {
        const std::string where(location);
        const std::string inConfigs = "Configs/" + name;
        if (where[0] == '&' || fileExists(where))
        {
            if (ConfigContainerHook* hook = containerHook.load(std::memory_order_acquire))
            {
                for (const std::string& inside : {name, inConfigs})
                {
                    std::optional<std::string> text = hook->readConfigText(where, inside);
                    if (text && !text->empty())
                    {
                        attachStream(*text, where + "/" + inside);
                        return true;
                    }
                }
            }
        }
        else
        {
            const std::string folder = nativePath(where);
            if (isDirectory(folder))
            {
                for (const std::string& inside : {name, inConfigs})
                {
                    const std::string path = findBelowAnyCase(folder, nativePath(inside));
                    if (!path.empty() && attachFile(path) && hasText())
                        return true;
                    close();
                }
            }
        }
    }

    logDebug(" Checking among Resources\n");
    const std::span<const uint8_t> resource = findResource("ConfigFile", name);
    if (!resource.empty())
    {
        logDebug("Found resource for: %s\n", name.c_str());
        attachStatic(resource, name);
        return true;
    }

    const std::string source = configSourceFolder();
    if (!source.empty())
    {
        const std::string path = appendPathComponent(nativePath(source), nativePath(name));
        logDebug("Looking in SOURCEDIR: %s\n", path.c_str());
        if (attachFile(path) && hasText())
            return true;
        close();
    }
    return false;
}
