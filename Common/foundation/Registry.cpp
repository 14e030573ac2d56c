#include "foundation/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ConfigFileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/Resources.h"
#include "foundation/KnownFolders.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

constexpr const char* kFallbackProgramKey = "SOFTWARE/Brantwick/Grandelle/Gorviks";

enum class Hive
{
    User,
    Machine,
    // The user's copy of machine settings that the user may not write (the
    // machine's hive belongs to root): writes of machine settings go there
    // instead, and reads of a machine setting the machine's hive lacks find
    // it there.
    VirtualStore,
};

struct Value
{
    std::string name;
    std::string text;
};

struct Key
{
    std::string path;   // as first written
    std::vector<Value> values;
};

// One hive in memory, in file order.
struct HiveData
{
    std::vector<Key> keys;
    bool damaged = false;   // lines were reported and left out
};

// "a\b//c/" and "A/B/C" name the same key.
std::string normalisedKeyPath(std::string_view path)
{
    std::string out;
    for (char c : path)
    {
        if (c == '\\')
            c = '/';
        if (c == '/' && (out.empty() || out.back() == '/'))
            continue;
        out += c;
    }
    if (!out.empty() && out.back() == '/')
        out.pop_back();
    return out;
}

Key* findKey(HiveData& hive, std::string_view path)
{
    const std::string wanted = normalisedKeyPath(path);
    for (Key& key : hive.keys)
    {
        if (equalsIgnoreCase(normalisedKeyPath(key.path), wanted))
            return &key;
    }
    return nullptr;
}

Value* findValue(Key& key, std::string_view name)
{
    for (Value& value : key.values)
    {
        if (equalsIgnoreCase(value.name, name))
            return &value;
    }
    return nullptr;
}

// The values of one key block: each line is a value name and its text.
class KeyReader : public ConfigFileReader
{
public:
    KeyReader(HiveData& hive, Key& key) : hive_(hive), key_(key) {}

    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.opensBlock())
        {
            reportError(ctx, " nested key blocks are not part of a settings hive\n");
            ctx.skipBlock();
            hive_.damaged = true;
            return 1;
        }
        const std::string name = ctx.keyword();
        const std::string text = ctx.nextText();
        if (name.empty() || !ctx.atLineEnd())
        {
            reportError(ctx, " expected a value name and one text\n");
            hive_.damaged = true;
            return 1;
        }
        if (Value* existing = findValue(key_, name))
            existing->text = text;
        else
            key_.values.push_back({name, text});
        return 1;
    }

private:
    HiveData& hive_;
    Key& key_;
};

class HiveReader : public ConfigFileReader
{
public:
    explicit HiveReader(HiveData& hive) : hive_(hive) {}

    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() != "key" || !ctx.opensBlock())
        {
            reportError(ctx, " unknown line '%s' in a settings hive\n", ctx.keyword().c_str());
            if (ctx.opensBlock())
                ctx.skipBlock();
            hive_.damaged = true;
            return 1;
        }
        const std::string path = ctx.nextText();
        Key* key = findKey(hive_, path);
        if (key == nullptr)
        {
            hive_.keys.push_back({path, {}});
            key = &hive_.keys.back();
        }
        KeyReader values(hive_, *key);
        values.readBlock(ctx);
        return 1;
    }

private:
    HiveData& hive_;
};

std::string hiveFolder(Hive hive)
{
    if (hive == Hive::VirtualStore)
    {
        const std::string user = hiveFolder(Hive::User);
        return user.empty() ? std::string() : user + "/VirtualStore";
    }
    if (const char* dir = std::getenv("MAROVIA_REGISTRY_DIR"); dir != nullptr && dir[0] != '\0')
        return std::string(dir) + (hive == Hive::User ? "/user" : "/machine");
    if (hive == Hive::Machine)
        return "/etc/xdg/Brantwick";
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::string(config) + "/Brantwick";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config/Brantwick";
}

std::string hivePath(Hive hive)
{
    const std::string folder = hiveFolder(hive);
    return folder.empty() ? std::string() : folder + "/registry.txt";
}

// A missing hive is an empty one.
HiveData loadHive(const std::string& path)
{
    HiveData hive;
    RawConfigFile file;
    if (path.empty() || !file.attachFile(path))
        return hive;
    HiveReader reader(hive);
    reader.readText(file);
    file.close();
    return hive;
}

std::string hiveText(const HiveData& hive)
{
    std::string text;
    TextStream out(text);
    out << "# Marovia settings. Written by the program; edit only while it is not running.\n";
    for (const Key& key : hive.keys)
    {
        out << "key \"" << escapeQuotes(key.path) << "\" {\n";
        for (const Value& value : key.values)
            out << '"' << escapeQuotes(value.name) << "\" \"" << escapeQuotes(value.text) << "\"\n";
        out << "}\n";
    }
    return text;
}

// Sets (value not empty) or deletes one value of a hive under its lock.
bool changeHive(Hive which, std::string_view keyPath, std::string_view name, std::string_view value)
{
    const std::string folder = hiveFolder(which);
    if (folder.empty())
        return false;
    const std::string path = folder + "/registry.txt";
    // The first value makes the hive's folder; where the user may not (the
    // machine's hive, for anyone but an installer run as root) the write fails.
    if (!value.empty())
        makeDirectories(folder, 0, 1);

    const int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0)
    {
        // No lock file means no way to write the hive either; deleting from a
        // hive that does not exist is no failure.
        if (value.empty() && !fileExists(path))
            return true;
        logDebug("Settings: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR)
    {
    }

    bool ok = true;
    HiveData hive = loadHive(path);
    Key* key = findKey(hive, keyPath);
    Value* existing = key != nullptr ? findValue(*key, name) : nullptr;
    bool changed = false;
    if (value.empty())
    {
        if (existing != nullptr)
        {
            key->values.erase(key->values.begin() + (existing - key->values.data()));
            changed = true;
        }
    }
    else if (existing == nullptr || existing->text != value)
    {
        if (key == nullptr)
        {
            hive.keys.push_back({normalisedKeyPath(keyPath), {}});
            key = &hive.keys.back();
            existing = nullptr;
        }
        if (existing != nullptr)
            existing->text = std::string(value);
        else
            key->values.push_back({std::string(name), std::string(value)});
        changed = true;
    }
    if (changed)
    {
        // Lines the reader could not take would be lost by the rewrite: keep
        // the old hive beside the new one.
        if (hive.damaged && !copyFile(path, path + ".bad", false))
            logError("Settings: could not keep a copy of the damaged hive %s\n", path.c_str());
        ok = replaceFile(path, hiveText(hive));
        if (!ok)
            logDebug("Settings: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    }
    ::close(lockFd);   // releases the lock
    return ok;
}

// Whether this process may change the hive: its file, else the nearest
// folder on its path that exists, is writable.
bool mayWriteHive(Hive which)
{
    const std::string folder = hiveFolder(which);
    if (folder.empty())
        return false;
    const std::string path = folder + "/registry.txt";
    if (fileExists(path))
        return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
    std::string existing = folder;
    while (existing.size() > 1 && !isDirectory(existing))
    {
        const size_t slash = existing.find_last_of('/');
        existing = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : existing.substr(0, slash);
    }
    return !existing.empty() && ::access(existing.c_str(), W_OK) == 0;
}

// A machine setting: written into the machine's hive where this user may,
// else into the user's virtual store; a deletion clears both.
bool changeMachine(std::string_view keyPath, std::string_view name, std::string_view value)
{
    if (value.empty())
    {
        const bool machine = !mayWriteHive(Hive::Machine) || changeHive(Hive::Machine, keyPath, name, value);
        return changeHive(Hive::VirtualStore, keyPath, name, value) && machine;
    }
    if (mayWriteHive(Hive::Machine))
        return changeHive(Hive::Machine, keyPath, name, value);
    logDebug("Settings: the machine's settings are not writable here; %.*s goes to %s\n", int(name.size()),
             name.data(), hiveFolder(Hive::VirtualStore).c_str());
    return changeHive(Hive::VirtualStore, keyPath, name, value);
}

std::optional<std::string> readOneHive(Hive which, std::string_view keyPath, std::string_view name)
{
    HiveData hive = loadHive(hivePath(which));
    Key* key = findKey(hive, keyPath);
    if (key == nullptr)
        return std::nullopt;
    if (const Value* value = findValue(*key, name))
        return value->text;
    return std::nullopt;
}

std::optional<std::string> readHive(Hive which, std::string_view keyPath, std::string_view name)
{
    if (auto value = readOneHive(which, keyPath, name))
        return value;
    if (which == Hive::Machine)
        return readOneHive(Hive::VirtualStore, keyPath, name);
    return std::nullopt;
}

struct ProgramKey
{
    std::mutex mutex;
    std::string key;
    int users = 0;
};

ProgramKey& programKey()
{
    static ProgramKey p;
    return p;
}

std::string defaultProgramKey()
{
    const std::span<const uint8_t> resource = findResource("String", "1");
    std::string key(reinterpret_cast<const char*>(resource.data()), resource.size());
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' '))
        key.pop_back();
    return key.empty() ? std::string(kFallbackProgramKey) : key;
}

std::string keyOrProgramKey(const char* keyPath)
{
    return keyPath != nullptr ? std::string(keyPath) : registryProgramKey();
}

}  // namespace

int registryKeySetup(const char* key)
{
    ProgramKey& p = programKey();
    {
        std::lock_guard lock(p.mutex);
        if (key != nullptr)
            p.key = key;
        else if (p.key.empty())
            p.key = defaultProgramKey();
        ++p.users;
    }
    const std::span<const uint8_t> resource = findResource("String", "2");
    return parseInt(std::string_view(reinterpret_cast<const char*>(resource.data()), resource.size()));
}

void registryKeyRelease()
{
    ProgramKey& p = programKey();
    std::lock_guard lock(p.mutex);
    if (p.users == 0)
        return;
    if (--p.users == 0)
        p.key.clear();
}

std::string registryProgramKey()
{
    ProgramKey& p = programKey();
    std::lock_guard lock(p.mutex);
    return p.key.empty() ? defaultProgramKey() : p.key;
}

std::optional<std::string> registryRead(int scope, const char* name, const char* keyPath, int /*view*/)
{
    if (name == nullptr)
        return std::nullopt;
    const std::string key = keyOrProgramKey(keyPath);
    switch (scope)
    {
    case 0:
        return readHive(Hive::Machine, key, name);
    case 1:
        return readHive(Hive::User, key, name);
    case 2:
    case 4:
        if (auto value = readHive(Hive::Machine, key, name))
            return value;
        return readHive(Hive::User, key, name);
    case 3:
    case 5:
        if (auto value = readHive(Hive::User, key, name))
            return value;
        return readHive(Hive::Machine, key, name);
    default:
        logDebug("registryRead: unknown scope %d for '%s'\n", scope, name);
        return std::nullopt;
    }
}

std::string registryUserFolder()
{
    return hiveFolder(Hive::User);
}

std::optional<std::string> registryReadString(const char* name)
{
    return registryRead(3, name);
}

bool registryWrite(int scope, const char* name, const char* value, const char* keyPath, int /*view*/)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    const std::string key = keyOrProgramKey(keyPath);
    const std::string_view text = value != nullptr ? value : "";
    switch (scope)
    {
    case 0:
    case 2:
        return changeMachine(key, name, text);
    case 1:
    case 3:
        return changeHive(Hive::User, key, name, text);
    case 4:
    {
        const bool ok = changeMachine(key, name, text);
        if (ok)
            changeHive(Hive::User, key, name, "");
        return ok;
    }
    case 5:
    {
        const bool ok = changeHive(Hive::User, key, name, text);
        if (ok)
            changeMachine(key, name, "");
        return ok;
    }
    default:
        logDebug("registryWrite: unknown scope %d for '%s'\n", scope, name);
        return false;
    }
}

bool registryWriteVirtualStore(const char* name, const char* value, const char* keyPath)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    return changeHive(Hive::VirtualStore, keyOrProgramKey(keyPath), name, value != nullptr ? value : "");
}
