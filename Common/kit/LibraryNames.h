// Checks for names that library texts hand to the file layer. Libraries are
// downloaded by users: a name read from one of their texts may name a file
// inside the library, never anything outside it.
#pragma once

#include <string_view>

// A plain name: not empty, no "/" or "\", no NUL, not "." or "..".
bool isPlainName(std::string_view name);

// A relative path inside a library: plain names joined by "/" (no leading
// separator, no "\", no empty, "." or ".." part).
bool isLibraryRelativePath(std::string_view path);

// A configuration prefix: empty, or a text that prefixes plain names (it may
// name folders, "Kit2/" or "Kit2/Mod_"), so that prefix + name is a library
// relative path for every plain name.
bool isConfigPrefix(std::string_view prefix);
