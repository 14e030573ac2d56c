/*
 * Decides whether a string may be handed to another program and in what form. Both checks turn
 * away empty, overlong and control-character input first, then look for a scheme to tell addresses
 * from paths. When opening, web and mail addresses pass through as given, file URIs are decoded,
 * verified as folders and encoded again, and other text becomes an absolute path that must exist.
 * Every refusal carries a reason and an empty argument.
 */
#include "platform/vstgui/view/ShellTargets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace VSTGUI {

namespace {

// Inclusive: a target of exactly 4096 bytes still passes.
constexpr size_t kMaxTargetBytes = 4096;

bool hasControlCharacter(std::string_view text)
{
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, compare
    // below 0x20 and make accented names count as control characters.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The scheme of "scheme:rest" in lower case, or empty when the text does not
// start with one (RFC 3986: a letter, then letters, digits, "+", "-", ".").
std::string schemeOf(std::string_view text)
{
    // The first colon decides, so a relative file "notes:old" reads as scheme "notes", while
    // "./notes:old" starts with no letter and "a/b:c" has a slash before the colon; both stay
    // paths.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

ShellTarget refused(std::string reason)
{
    ShellTarget target;
    target.reason = std::move(reason);
    return target;
}

// Answers 0 to 15, or -1 for a character that is no hex digit, which percentDecode takes as a
// broken escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// "file:///path" or "file://localhost/path" of an existing folder, passed on
// as the URI of its normalised absolute path.
ShellTarget folderUriTarget(std::string_view uri)
{
    std::string_view rest = uri.substr(5);   // after "file:"
    if (rest.substr(0, 2) != "//")
        return refused("a file URI without \"//\"");
    rest.remove_prefix(2);
    // Only the lower-case host name is stripped. Any other host, or "localhostx/tmp" cut to
    // "x/tmp", then fails the test for a leading slash.
    if (rest.substr(0, 9) == "localhost")
        rest.remove_prefix(9);
    std::string path;
    // The search for "?" and "#" comes before decoding, so a query or fragment is refused while a
    // folder name holding "%23" is accepted and decoded to "#".
    if (rest.empty() || rest[0] != '/' || rest.find_first_of("?#") != std::string_view::npos
        || !percentDecode(rest, path))
        return refused("a file URI that names no local path");
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).lexically_normal();
    if (!std::filesystem::is_directory(folder, error) || error)
        return refused("a file URI of no existing folder");
    std::string normal = folder.string();
    // Normalising keeps a trailing slash: "/tmp/" becomes "/tmp" here, and the size test leaves
    // the root "/" alone.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return {ShellTarget::kLocalPath, fileUri(normal), {}};
}

// The base is put in front of relative paths only; without one, std::filesystem::absolute uses the
// current folder. Normalising works on the text alone, so ".." is folded without following
// symbolic links.
std::filesystem::path absolutePath(std::string_view path, std::string_view base, std::error_code& error)
{
    std::filesystem::path p{std::string(path)};
    if (p.is_relative() && !base.empty())
        p = std::filesystem::path(std::string(base)) / p;
    return std::filesystem::absolute(p, error).lexically_normal();
}

}  // namespace

ShellTarget checkOpenTarget(std::string_view target, std::string_view workingFolder)
{
    if (target.empty())
        return refused("nothing to open");
    if (target.size() > kMaxTargetBytes)
        return refused("longer than 4096 bytes");
    if (target.find('\0') != std::string_view::npos || hasControlCharacter(target))
        return refused("holds control characters");
    const std::string scheme = schemeOf(target);
    if (!scheme.empty()) {
        // Applies to addresses only; a local path may contain spaces.
        if (target.find_first_of(" \t") != std::string_view::npos)
            return refused("an address with spaces");
        const std::string_view rest = target.substr(scheme.size() + 1);
        if (scheme == "http" || scheme == "https") {
            if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/')
                return refused("a web address without a host");
        } else if (scheme == "mailto") {
            if (rest.empty())
                return refused("a mail address without a recipient");
        } else if (scheme == "file") {
            return folderUriTarget(target);
        } else {
            return refused("the scheme '" + scheme + "' is not opened");
        }
        return {ShellTarget::kAddress, std::string(target), {}};
    }
    // Checked for every target without a scheme, even one that is already absolute and would not
    // use the folder.
    if (!workingFolder.empty() && !std::filesystem::path(std::string(workingFolder)).is_absolute())
        return refused("the working folder is not absolute");
    std::error_code error;
    const std::filesystem::path path = absolutePath(target, workingFolder, error);
    // The order counts: exists resets the error code, so the failure of absolutePath has to be
    // tested before the call and that of exists after it.
    if (error || !std::filesystem::exists(path, error) || error)
        return refused("neither an address nor an existing file or folder");
    return {ShellTarget::kLocalPath, path.string(), {}};
}

ShellTarget checkRevealTarget(std::string_view path)
{
    if (path.empty())
        return refused("nothing to show");
    if (path.size() > kMaxTargetBytes)
        return refused("longer than 4096 bytes");
    if (path.find('\0') != std::string_view::npos || hasControlCharacter(path))
        return refused("holds control characters");
    if (!schemeOf(path).empty() && path.find('/') != 0)
        return refused("an address, not a local path");
    std::error_code error;
    // Nothing tests for existence here, so an error means only that the path could not be made
    // absolute.
    const std::filesystem::path absolute = absolutePath(path, {}, error);
    if (error)
        return refused("not a usable path");
    return {ShellTarget::kLocalPath, absolute.string(), {}};
}

bool percentDecode(std::string_view text, std::string& decoded)
{
    // The output is cleared first, so text must not be a view into it. After a false answer it
    // holds the part decoded so far.
    decoded.clear();
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Two more characters must follow the percent sign: "%4" has size 2, and 0 + 2 >= 2
            // refuses it.
            if (i + 2 >= text.size())
                return false;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            // "%41" gives 4 * 16 + 1 = 65, the letter "A".
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0')
            return false;
        decoded += c;
    }
    return true;
}

std::string fileUri(std::string_view path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || c == '/') {
            uri += c;
        } else {
            // High half first, then low: a space, 0x20, becomes "%20". Multi-byte UTF-8 characters
            // are escaped byte by byte.
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri;
}

}  // namespace VSTGUI
