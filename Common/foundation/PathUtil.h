// Path texts (UTF-8): joining, splitting and comparing. "/" and "\" both count
// as separators, so paths written on either system read the same; new
// separators are "/". No function here touches the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

bool isPathSeparator(char c);

// path + "/" + name; no separator is added when the path already ends with
// one, and an empty path gives the name alone.
std::string appendPathComponent(std::string_view path, std::string_view name);

// True when path lies in folder: characters compare with "/" and "\" equal and
// letters with their case; the match must end at a separator of the path (or
// the folder ends with one). Equal texts count; an empty folder holds every path.
bool pathStartsWith(std::string_view path, std::string_view folder);

// The path up to its last separator. The separator is kept when it stands
// within the first three characters (a root: "/x" gives "/", "C:\x" gives
// "C:\"). A path without a separator is returned whole.
std::string parentPath(std::string_view path);

// The path without the separators it ends with; a path of separators alone
// keeps its first (the root stays a root).
std::string withoutTrailingSeparators(std::string path);

// The part after the last separator (empty for a trailing separator); the
// whole path when it has none.
std::string fileNameOf(std::string_view path);

// The last component cut before its last ".", unless that "." is the
// component's first character (".profile" stays whole).
std::string fileBaseName(std::string_view path);

// The part after the last separator; a three-character drive root ("C:\" or
// "C:/") gives "C:".
std::string pathLastComponent(std::string_view path);

// The text before the first separator (none for an empty text or a leading
// separator) and, in rest, the text after it (none when there is no separator
// or nothing follows it).
std::optional<std::string> splitFirstComponent(std::string_view path, std::optional<std::string>& rest);

// True when a component of the path is "." or ".." (between separators, or at
// either end): such a relative name could leave the folder it is joined to.
bool hasDotComponent(std::string_view path);
