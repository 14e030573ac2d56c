#include "foundation/PortableMidiPath.h"

#include "foundation/Log.h"
#include "foundation/PathUtil.h"

#include <algorithm>
#include <optional>

namespace {

// Where the rest of a path inside folder begins (after the folder and the one
// separator after it); none when the path does not lie in the folder.
std::optional<size_t> restStart(std::string_view path, std::string_view folder)
{
    if (folder.empty() || !pathStartsWith(path, folder))
        return std::nullopt;
    if (path.size() == folder.size() || isPathSeparator(folder.back()))
        return folder.size();
    return folder.size() + 1;
}

bool climbsOut(std::string_view rest)
{
    size_t begin = 0;
    while (begin <= rest.size()) {
        size_t end = begin;
        while (end < rest.size() && !isPathSeparator(rest[end]))
            ++end;
        if (rest.substr(begin, end - begin) == "..")
            return true;
        begin = end + 1;
    }
    return false;
}

// The rest with "/" separators and without empty or "." parts; none when a
// part is "..". A trailing separator (a folder) is kept.
std::optional<std::string> normalisedRest(std::string_view rest)
{
    if (climbsOut(rest))
        return std::nullopt;
    std::string out;
    size_t begin = 0;
    while (begin < rest.size()) {
        size_t end = begin;
        while (end < rest.size() && !isPathSeparator(rest[end]))
            ++end;
        const std::string_view part = rest.substr(begin, end - begin);
        if (!part.empty() && part != ".") {
            if (!out.empty())
                out += '/';
            out += part;
        }
        begin = end + 1;
    }
    if (!out.empty() && isPathSeparator(rest.back()))
        out += '/';
    return out;
}

std::string joined(const std::string& folder, const std::string& rest)
{
    if (folder.empty() || isPathSeparator(folder.back()))
        return folder + rest;
    return folder + "/" + rest;
}

}  // namespace

std::string toPortableMidiPath(std::string_view path, const MidiFolders& folders)
{
    struct Form
    {
        const std::string& folder;
        std::string_view placeholder;
        bool separator;   // "/" between the placeholder and the rest
    };
    const Form forms[] = {{folders.myMidiFiles, kMyMidiFilesPlaceholder, true},
                          {folders.library, kMidiPlaceholder, false},
                          {folders.userMidi, kFavouritesPlaceholder, true}};
    for (const Form& form : forms) {
        const auto start = restStart(path, form.folder);
        if (!start)
            continue;
        const std::string_view rest = path.substr(std::min(*start, path.size()));
        // "folder/../x" is inside the folder only as text.
        if (climbsOut(rest))
            return std::string(path);
        std::string out(form.placeholder);
        if (form.separator)
            out += '/';
        out += rest;
        return out;
    }
    return std::string(path);
}

std::string fromPortableMidiPath(std::string_view path, const MidiFolders& folders)
{
    const std::string* folder = nullptr;
    std::string_view rest;
    if (path.starts_with(kMyMidiFilesPlaceholder)) {
        folder = &folders.myMidiFiles;
        rest = path.substr(kMyMidiFilesPlaceholder.size());
    } else if (path.starts_with(kMidiPlaceholder)) {
        folder = &folders.library;
        rest = path.substr(kMidiPlaceholder.size());
    } else if (path.starts_with(kFavouritesPlaceholder)) {
        folder = &folders.userMidi;
        rest = path.substr(kFavouritesPlaceholder.size());
    } else {
        return std::string(path);
    }
    const auto normal = normalisedRest(rest);
    if (!normal) {
        logError("Stored MIDI path '%.*s' refused: it leaves its folder\n", int(path.size()), path.data());
        return {};
    }
    return joined(*folder, *normal);
}
