/*
 * Finds the private folder for the hand-over socket and checks what arrives through it. socketPath
 * builds on socketFolder, which accepts a folder only after ownPrivateFolder has passed it. On the
 * receiving side, each connection made by MVhostServer sends its poke data through acceptData, and
 * only an accepted path reaches the window. A refusal is logged and opens nothing.
 */
#include "wxWidgets/HostIpc.h"

#include "wxWidgets/HostTrace.h"
#include "wxWidgets/HostWindow.h"

#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace handover {

namespace {

// Uses lstat so that a symbolic link is judged as a link and fails the directory test. No group or
// other permission bit may be set: 0700 passes, while 0750 leaves 050 and is refused.
bool ownPrivateFolder(const std::string& folder)
{
    struct stat info;
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// Decodes one character per round; empty text is valid. For E2 82 AC the lead byte gives extra 2
// and code 2, and the next two bytes make it 0x82 and then 0x20AC, which is above the 0x800
// minimum for three bytes.
bool validUtf8(const unsigned char* text, size_t size)
{
    for (size_t i = 0; i < size;) {
        const unsigned char c = text[i];
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The sequence would run past the end, so the text is cut off in mid-character.
        if (i + extra >= size)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((text[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (text[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string socketFolder(const std::string& appName)
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        if (ownPrivateFolder(runtime))
            return runtime;
        wxLogMessage("XDG_RUNTIME_DIR %s is not a private folder of this user", runtime);
    }
    const std::string folder = "/tmp/" + appName + "-" + std::to_string(geteuid());
    // An existing folder is no failure, but it may belong to someone else or be open to others, so
    // the check below runs in both cases.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!ownPrivateFolder(folder)) {
        wxLogError("%s is not a private folder of this user: no hand-over between instances", folder.c_str());
        return {};
    }
    return folder;
}

// For the application name "Marovia" and user 1000 the fallback gives
// "/tmp/Marovia-1000/Marovia-4242". Both sides need the same application name to meet at one
// socket.
std::string socketPath(const std::string& appName)
{
    const std::string folder = socketFolder(appName);
    return folder.empty() ? std::string() : folder + "/" + appName + "-" + kService;
}

std::optional<std::string> acceptData(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr || size == 0 || size > kMaxBytes) {
        wxLogMessage("Hand-over ignored: %zu bytes", size);
        return std::nullopt;
    }
    // The last byte must be the only NUL. The size test above has to come first, because size - 1
    // would wrap round for zero.
    if (bytes[size - 1] != 0 || std::memchr(bytes, 0, size - 1) != nullptr || !validUtf8(bytes, size - 1)) {
        wxLogMessage("Hand-over ignored: not one NUL-terminated UTF-8 text");
        return std::nullopt;
    }
    std::string path(reinterpret_cast<const char*>(bytes), size - 1);
    // An empty path is a valid result, distinct from nullopt.
    if (path.empty())
        return path;
    static constexpr std::string_view kSuffix = ".mrvp";
    struct stat info;
    // A bare ".mrvp" is too short to pass. stat follows links, so a link to a regular file is
    // accepted, while a directory with the suffix is not.
    if (path.size() <= kSuffix.size() || path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0 ||
        stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        wxLogMessage("Hand-over ignored: \"%s\" is not a project file", path.c_str());
        return std::nullopt;
    }
    return path;
}

}  // namespace handover

// One connection object per client, all sharing the same window. The topic is not looked at;
// OnPoke selects by item.
wxConnectionBase* MVhostServer::OnAcceptConnection(const wxString&)
{
    return new MVhostServerConnection(window_);
}

bool MVhostServerConnection::OnPoke(const wxString&, const wxString& item, const void* data, size_t size,
                                    wxIPCFormat)
{
    if (item != handover::kItem)
        return false;
    const std::optional<std::string> path = handover::acceptData(data, size);
    if (!path) {
        hostTrace("hand-over ignored");
        return false;
    }
    window_->showAndOpen(*path);
    return true;
}
