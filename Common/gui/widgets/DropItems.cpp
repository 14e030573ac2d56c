#include "gui/widgets/DropItems.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

#include "platform/vstgui/view/CDragContainer.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/KnownFolders.h"

using VSTGUI::CDragContainer;

namespace {

// The text between the first open tag and the first close tag; false when
// either is missing or the close tag comes first.
bool textBetween(std::string_view text, std::string_view open, std::string_view close, std::string_view& inner)
{
    const size_t from = text.find(open);
    const size_t to = text.find(close);
    if (from == std::string_view::npos || to == std::string_view::npos || to < from + open.size())
        return false;
    inner = text.substr(from + open.size(), to - from - open.size());
    return true;
}

// A decimal integer with an optional sign; what follows the digits is
// ignored, a text without digits reads as 0. Out-of-range values saturate.
int32_t leadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return int32_t(value);
}

int32_t numberIn(std::string_view text, std::string_view open, std::string_view close, bool& found)
{
    std::string_view inner;
    found = textBetween(text, open, close, inner);
    return found ? leadingInteger(inner) : 0;
}

// A host's region of an audio file: appended when it names a file.
void appendXmlRegion(std::string_view text, DropItemList& list)
{
    if (text.substr(0, 5) != "<?xml" || text.find("<vst-xml") == std::string_view::npos)
        return;
    std::string_view name;
    if (!textBetween(text, "<filename>", "</filename>", name) || name.empty())
        return;
    DropItem item;
    item.path = std::string(name);
    bool found = false;
    item.start = numberIn(text, "<start>", "</start>", found);
    const int32_t end = numberIn(text, "<end>", "</end>", found);
    if (found) {
        item.end = end == INT32_MAX ? end : end + 1;
    } else {
        const int32_t length = numberIn(text, "<length>", "</length>", found);
        item.end = found ? int32_t(std::clamp<int64_t>(int64_t(item.start) + length, INT32_MIN, INT32_MAX)) : 0;
    }
    list.append(item);
}

std::string realPathOf(std::string_view path)
{
    char resolved[PATH_MAX];
    const std::string native(path);
    if (!realpath(native.c_str(), resolved))
        return {};
    return resolved;
}

}  // namespace

void DropItemList::append(const DropItem& item)
{
    if (items.size() >= items.max_size())
        throw std::length_error("list too long");
    items.push_back(item);
}

bool isOwnTemporaryFile(std::string_view path)
{
    const std::string folder = realPathOf(tempFolderPath());
    if (folder.empty() || path.empty())
        return false;
    struct stat info {};
    const std::string native(path);
    if (lstat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::string resolved = realPathOf(path);
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return resolved.size() > prefix.size() && resolved.compare(0, prefix.size(), prefix) == 0;
}

DropItemList readDropItems(CDragContainer* drag)
{
    DropItemList list;
    if (!drag)
        return list;
    int32_t size = 0;
    int32_t type = 0;
    for (const void* data = drag->first(size, type); data; data = drag->next(size, type)) {
        const std::string_view text(static_cast<const char*>(data), size > 0 ? size_t(size) : 0);
        switch (type) {
        case VSTGUI::kDragFile:
            if (fileExists(text) || isDirectory(text))
                list.append(DropItem {std::string(text), 0, 0, DropItem::kPlainFile});
            break;
        case VSTGUI::kDragTempFile:
            if (isOwnTemporaryFile(text)) {
                list.append(DropItem {std::string(text), 0, 0, DropItem::kDeleteAfterUse});
            } else {
                logError("Dropped temporary file '%.*s' is not ours: taken as a plain file\n", int(text.size()),
                         text.data());
                if (fileExists(text) || isDirectory(text))
                    list.append(DropItem {std::string(text), 0, 0, DropItem::kPlainFile});
            }
            break;
        case VSTGUI::kDragText:
        case VSTGUI::kDragUnicodeText:
            appendXmlRegion(text, list);
            break;
        default:
            break;
        }
    }
    return list;
}

bool releaseDropItem(const DropItem& item)
{
    if (item.kind != DropItem::kDeleteAfterUse || !isOwnTemporaryFile(item.path))
        return false;
    return deleteFile(item.path) == 0;
}
