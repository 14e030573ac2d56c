// What the window system may be asked to open: web and mail addresses and
// files or folders that exist. Targets come from skins, texts, databases and
// drops, so each is checked before any program sees it: only http, https and
// mailto addresses without spaces or control characters, and local paths
// that exist (made absolute, so that no path can pass for an option of the
// program that opens it), and file URIs of existing local folders (passed as
// URIs: a folder's name is never read as an option). Everything else is
// refused with a log line.
#pragma once

#include <string>
#include <string_view>

namespace VSTGUI {

struct ShellTarget
{
    enum Kind
    {
        kRefused,
        kAddress,     // an http, https or mailto address, passed on unchanged
        kLocalPath,   // an absolute path of an existing file or folder
    };
    Kind kind = kRefused;
    std::string argument;   // what the opening program gets as its one argument
    std::string reason;     // why it was refused
};

// A relative path is taken relative to workingFolder (an absolute folder), or
// to the current folder when none is given.
ShellTarget checkOpenTarget(std::string_view target, std::string_view workingFolder = {});

// %XX escapes decoded; false for a broken escape or one that makes a NUL.
bool percentDecode(std::string_view text, std::string& decoded);

// "file://" + the path with every byte but letters, digits, "-._~/" as %XX.
std::string fileUri(std::string_view path);

// A path to show in the file manager: any local path, made absolute; it need
// not exist (the file manager says so).
ShellTarget checkRevealTarget(std::string_view path);

}  // namespace VSTGUI
