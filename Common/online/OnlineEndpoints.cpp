#include "online/OnlineEndpoints.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Registry.h"
#include "foundation/StringCipher.h"

namespace online {

namespace {

constexpr std::array<std::string_view, 9> kIds = {kCatalogueAddress, kCataloguePrefix, kPackAddress,
                                                  kPackPrefix,       kGrooveAddress,   kGroovePrefix,
                                                  kUpdateAddress,    kUpdatePrefix,    kProductPage};
constexpr size_t kMaxTableBytes = 64 * 1024;   // a table is a few lines

std::string trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    std::string value(text.substr(first, last - first + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// What the setting named when the table was last read.
struct LoadedTable
{
    std::mutex lock;
    bool read = false;
    std::string path;
    std::filesystem::file_time_type stamp;
    std::vector<std::string> ids;   // the entries the file gave
};

LoadedTable& loaded()
{
    static LoadedTable table;
    return table;
}

// The file's entries become endpoint settings; those of an earlier file go.
void readTable(LoadedTable& table, const std::string& path)
{
    for (const std::string& id : table.ids)
        setEndpoint(id, "");
    table.ids.clear();
    if (path.empty())
        return;
    std::error_code error;
    if (std::filesystem::file_size(path, error) > kMaxTableBytes || error) {
        logError("The online endpoint table %s cannot be read\n", path.c_str());
        return;
    }
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        const size_t gap = text.find_first_of(" \t");
        const std::string id = text.substr(0, gap);
        const std::string value = gap == std::string::npos ? std::string() : trimmed(text.substr(gap));
        bool known = false;
        for (std::string_view k : kIds)
            known |= k == id;
        if (!known || value.empty()) {
            logError("Online endpoint table %s line %d: %s '%s' is ignored\n", path.c_str(), number,
                     known ? "an empty value for" : "unknown id", id.c_str());
            continue;
        }
        setEndpoint(id, value);
        table.ids.push_back(id);
    }
}

void followSetting()
{
    LoadedTable& table = loaded();
    std::lock_guard<std::mutex> guard(table.lock);
    const std::string path = registryReadString(kEndpointTableSetting).value_or("");
    std::error_code error;
    const auto stamp = path.empty() ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, error);
    if (table.read && path == table.path && stamp == table.stamp)
        return;
    table.read = true;
    table.path = path;
    table.stamp = stamp;
    readTable(table, path);
}

}  // namespace

bool endpointValue(std::string_view id, std::string& out)
{
    followSetting();
    return decryptToString(reinterpret_cast<const uint8_t*>(id.data()), id.size(), out) && !out.empty();
}

}  // namespace online
