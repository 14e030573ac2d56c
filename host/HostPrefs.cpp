/*
 * Reads and writes named preferences in the user's registry hive under one process-wide key. The
 * key is shared state behind a mutex: setPreferencesKey has to run first, and the read and write
 * paths take their own copy of it before touching the registry. Integers travel as text through
 * the string functions and are parsed strictly on the way back.
 */
#include "host/HostPrefs.h"

#include "foundation/Log.h"
#include "foundation/Registry.h"

#include <charconv>
#include <mutex>

namespace {

constexpr int kUserHive = 1;   // the current user's hive only

// A function-local static is built on first use, so the key and its mutex work even when called
// from another file's static initialiser.
std::mutex& keyMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& keyText()
{
    static std::string key;
    return key;
}

// A whole decimal integer ("%i" as written), surrounding blanks allowed.
bool parseWholeInt(const std::string& text, int& value)
{
    const size_t begin = text.find_first_not_of(" \t");
    const size_t end = text.find_last_not_of(" \t");
    // Empty or all-blank text has no first non-blank, and this return comes before begin or end is
    // used as an offset.
    if (begin == std::string::npos)
        return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    if (*first == '+')
        ++first;
    int parsed = 0;
    const auto [stop, error] = std::from_chars(first, last, parsed, 10);
    // Digits must reach the last non-blank: " 42 " gives 42, while "42x" stops early and
    // "99999999999" is out of int range. value is then left untouched.
    if (error != std::errc() || stop != last)
        return false;
    value = parsed;
    return true;
}

}  // namespace

void setPreferencesKey(const std::string& key)
{
    std::lock_guard<std::mutex> guard(keyMutex());
    keyText() = key;
}

// Returns a copy made under the lock, so callers use the key without holding the mutex during
// registry access.
std::string preferencesKey()
{
    std::lock_guard<std::mutex> guard(keyMutex());
    return keyText();
}

std::string prefsReadString(const std::string& name)
{
    const std::string key = preferencesKey();
    if (key.empty())
        return {};
    return registryRead(kUserHive, name.c_str(), key.c_str()).value_or(std::string());
}

// A stored 0 and a missing or malformed value look the same here; prefsReadIntChecked tells them
// apart.
int prefsReadInt(const std::string& name)
{
    int value = 0;
    return prefsReadIntChecked(name, value) ? value : 0;
}

bool prefsReadIntChecked(const std::string& name, int& value)
{
    value = 0;
    const std::string key = preferencesKey();
    if (key.empty())
        return false;
    const auto text = registryRead(kUserHive, name.c_str(), key.c_str());
    // A missing value is an ordinary case and is not logged, unlike text that does not parse.
    if (!text)
        return false;
    if (!parseWholeInt(*text, value)) {
        logError("Preference \"%s\" is no number: \"%s\"\n", name.c_str(), text->c_str());
        value = 0;
        return false;
    }
    return true;
}

bool prefsWriteString(const std::string& name, const std::string& text)
{
    const std::string key = preferencesKey();
    if (key.empty()) {
        logError("Preference \"%s\" not written: no preferences key\n", name.c_str());
        return false;
    }
    if (!registryWrite(kUserHive, name.c_str(), text.c_str(), key.c_str())) {
        logError("Preference \"%s\" could not be written\n", name.c_str());
        return false;
    }
    return true;
}

bool prefsWriteInt(const std::string& name, int value)
{
    // to_string never yields an empty text, so writing 0 stores "0" and cannot delete the value.
    return prefsWriteString(name, std::to_string(value));
}

bool prefsDelete(const std::string& name)
{
    return prefsWriteString(name, std::string());
}
