#include "foundation/Resources.h"

#include <atomic>
#include <string>

#include "resources/ResourceTable.h"
#include "foundation/StringUtil.h"

namespace {

struct TableOverride
{
    std::atomic<const ResourceTableEntry*> begin {nullptr};
    std::atomic<size_t> size {0};
};

TableOverride& tableOverride()
{
    static TableOverride o;
    return o;
}

std::span<const ResourceTableEntry> table()
{
    TableOverride& o = tableOverride();
    if (const ResourceTableEntry* begin = o.begin.load(std::memory_order_acquire))
        return {begin, o.size.load(std::memory_order_acquire)};
    return builtInResourceTable();
}

}  // namespace

std::span<const uint8_t> findResource(std::string_view type, std::string_view name)
{
    for (const ResourceTableEntry& entry : table())
    {
        if (entry.type == nullptr)
            continue;
        if (equalsIgnoreCase(entry.type, type) && equalsIgnoreCase(entry.name, name))
            return {entry.begin, static_cast<size_t>(entry.end - entry.begin)};
    }
    return {};
}

void forEachFontResource(const std::function<void(int id, std::span<const uint8_t> bytes)>& found)
{
    int misses = 1;
    for (int id = 1; misses < 11; ++id) {
        const std::string name = std::to_string(id);
        std::span<const uint8_t> font = findResource("TTFont", name);
        if (font.empty())
            font = findResource("OTFont", name);
        if (font.empty()) {
            ++misses;
            continue;
        }
        misses = 0;
        found(id, font);
    }
}

void setResourceTableForTesting(std::span<const ResourceTableEntry> replacement)
{
    TableOverride& o = tableOverride();
    o.begin.store(nullptr, std::memory_order_release);
    o.size.store(replacement.size(), std::memory_order_release);
    if (!replacement.empty())
        o.begin.store(replacement.data(), std::memory_order_release);
}
