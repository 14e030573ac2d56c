// What other programs drop is untrusted: a text/uri-list becomes file items
// only for file URIs of this machine (percent-decoded, absolute, no NUL);
// every other URI is a text item, and a file URI that does not decode is
// dropped with a log line. Paths going out become file URIs the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vstgui/view/ShellTargets.h"

namespace VSTGUI::X11 {

struct DroppedItem
{
    int32_t type;       // kDragFile or kDragText
    std::string data;   // the path (UTF-8) or the text
    bool operator==(const DroppedItem&) const = default;
};

// Most bytes and items taken from one drop.
inline constexpr size_t kMaxDropBytes = 1 << 20;
inline constexpr size_t kMaxDropItems = 4096;

// The items of a text/uri-list (lines ended by CRLF or LF, "#" comments).
// hostName is this machine's name: "file://" with it, with "localhost" or with
// no host names a local file.
std::vector<DroppedItem> readUriList(std::string_view list, std::string_view hostName);

// Shared with the shell's targets (ShellTargets.h).
using VSTGUI::fileUri;
using VSTGUI::percentDecode;

// A STRING selection (ISO 8859-1, as X defines it) as UTF-8.
std::string latin1ToUtf8(std::string_view latin1);

// This machine's name (gethostname), for file URIs.
std::string localHostName();

}  // namespace VSTGUI::X11
