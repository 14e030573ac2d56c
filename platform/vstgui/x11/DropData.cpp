/*
 * Turns dropped bytes into typed items and supplies the text and host name helpers that go with
 * them. The list is cut to its size limit, split into lines, and each line is sorted into a file
 * path, plain text or a refusal. A file URI of another machine is kept as text, since its path
 * means nothing here.
 */
#include "platform/vstgui/x11/DropData.h"

#include <unistd.h>

#include <algorithm>

#include "platform/vstgui/view/CDragContainer.h"
#include "foundation/Log.h"

namespace VSTGUI::X11 {

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

// The size test makes the prefix comparison cover the whole of both strings.
bool sameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && startsWithNoCase(a, b);
}

// The local path of a file URI, or false with the reason.
bool localPathOf(std::string_view uri, std::string_view hostName, std::string& path, bool& otherHost)
{
    otherHost = false;
    // The caller has already matched "file:", so at least five characters are there; substr would
    // throw on a shorter string.
    std::string_view rest = uri.substr(5);   // after "file:"
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        // With an empty hostName only "localhost" and an empty host count as local, because an
        // empty host is accepted before the last test.
        const bool local = host.empty() || sameNoCase(host, "localhost") || sameNoCase(host, hostName);
        if (!local) {
            otherHost = true;
            return false;
        }
        if (slash == std::string_view::npos)
            return false;
        rest.remove_prefix(slash);
    }
    // A query or fragment has no meaning for a file.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty() || rest[0] != '/')
        return false;
    // Decoding comes last, so an encoded "%3F" or "%23" in a file name is not taken for the start
    // of a query or fragment.
    return percentDecode(rest, path);
}

}  // namespace

std::vector<DroppedItem> readUriList(std::string_view list, std::string_view hostName)
{
    std::vector<DroppedItem> items;
    list = list.substr(0, kMaxDropBytes);
    size_t start = 0;
    while (start < list.size() && items.size() < kMaxDropItems) {
        size_t end = list.find('\n', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view line = list.substr(start, end - start);
        // For a last line without a newline this passes the end of the list, which stops the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.find('\0') != std::string_view::npos) {
            logError("A dropped line with a NUL byte was refused\n");
            continue;
        }
        if (!startsWithNoCase(line, "file:")) {
            items.push_back({kDragText, std::string(line)});
            continue;
        }
        std::string path;
        bool otherHost = false;
        if (localPathOf(line, hostName, path, otherHost)) {
            items.push_back({kDragFile, std::move(path)});
        } else if (otherHost) {
            items.push_back({kDragText, std::string(line)});
        } else {
            // The view has no terminating NUL, so the precision bounds what is printed, to 256
            // bytes at most.
            logError("A dropped file URI that does not name a local path was refused: '%.*s'\n",
                     static_cast<int>(std::min<size_t>(line.size(), 256)), line.data());
        }
    }
    return items;
}

std::string latin1ToUtf8(std::string_view latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // 0xE9 becomes 0xC3 0xA9: its top two bits go into the first byte, the low six into
            // the second.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::string localHostName()
{
    // One byte is held back from gethostname, so the name stays terminated even if it is cut.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

}  // namespace VSTGUI::X11
