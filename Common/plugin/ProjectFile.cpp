// Project files and the user's default project.
#include "plugin/ProjectFile.h"

#include "foundation/ConfigFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "plugin/Gorvik.h"
#include "plugin/ProductFolders.h"
#include "plugin/StateTextContext.h"
#include "foundation/TextStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Begins with the separator because defaultProjectPath appends it directly to the folder.
constexpr const char* kDefaultProjectName = "/DefaultProject";

// Writes bytes to a file beside path and renames it into place.
bool saveFile(const std::string& path, const std::string& bytes, const char* what)
{
    if (!replaceFile(path, bytes)) {
        logError("%s '%s' not saved: %s\n", what, path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

std::string ProjectFile::projectFileBytes(const std::string& stateText)
{
    std::string bytes = "mrvpV 1 1\nsize ";
    // The size includes the closing NUL: a state text of 100 characters is declared as 101.
    bytes += std::to_string(stateText.size() + 1);
    bytes += '\n';
    bytes += stateText;
    bytes.push_back('\0');
    return bytes;
}

bool ProjectFile::saveProject(const std::string& path)
{
    std::string text;
    {
        // The inner scope ends the stream before the text is used.
        TextStream out(text);
        instrument.writeState(out);
    }
    return saveFile(path, projectFileBytes(text), "Project");
}

bool ProjectFile::openProject(const std::string& path)
{
    ConfigFile file;
    if (!file.attachFile(path) || !file.hasText()) {
        logError("Project '%s' not opened: no such file, or it is empty\n", path.c_str());
        return false;
    }
    // The header: "mrvpV", then settings of the standalone program, then
    // "size n"; the state text's n - 1 characters follow up to the NUL.
    const std::string_view bytes = file.text();
    std::string_view body = bytes;
    // Stays -1 for a file without the header. Such a file is taken whole as state text, without a
    // length check, so a saved default project can be opened here too.
    int64_t declared = -1;
    if (bytes.rfind("mrvpV", 0) == 0) {
        size_t at = 0;
        while (at < bytes.size()) {
            // The last line may lack a line feed; find then gives npos, and the minimum brings it
            // back to the end of the file.
            const size_t end = std::min(bytes.find('\n', at), bytes.size());
            const std::string_view line = bytes.substr(at, end - at);
            at = end + 1;
            if (line.rfind("size ", 0) == 0) {
                declared = parseInt(line.substr(5));
                body = at < bytes.size() ? bytes.substr(at) : std::string_view();
                break;
            }
        }
        // Catches a header with no size line as well as a size of 0 or less.
        if (declared < 1) {
            logError("Project '%s' not opened: its header has no valid size\n", path.c_str());
            return false;
        }
    }
    if (const size_t nul = body.find('\0'); nul != std::string_view::npos)
        body = body.substr(0, nul);
    std::string text;
    text.reserve(body.size());
    // CR LF pairs become a single LF before the length is compared, since a converted file would
    // otherwise seem longer than declared. A lone CR is kept.
    for (size_t i = 0; i < body.size(); ++i)
        if (!(body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n'))
            text.push_back(body[i]);
    // With a declared size of 101 the text needs 100 characters; 99 gives 99 + 1 < 101 and the
    // file is refused.
    if (declared > 0 && int64_t(text.size()) + 1 < declared) {
        logError("Project '%s' not opened: it holds %zu of its %lld characters (cut short)\n", path.c_str(),
                 text.size(), static_cast<long long>(declared - 1));
        return false;
    }
    // The check above rules out a shorter text, so this only cuts off what follows the declared
    // length.
    if (declared > 0)
        text.resize(size_t(declared - 1));
    ConfigFile state(text, path);
    const bool wasActive = instrument.isActive();
    // Processing is stopped only once the file has passed its checks, so a refused file causes no
    // gap in the sound.
    if (wasActive && !instrument.GoUnActive()) {
        logError("Project '%s' not opened: the audio thread did not leave its block\n", path.c_str());
        return false;
    }
    const bool read = instrument.applyChunk(state);
    // Processing resumes even when the state was not read, but only if it was running before.
    if (wasActive)
        instrument.GoActive();
    return read;
}

std::string ProjectFile::defaultProjectPath()
{
    return ProductFolders::writeablePath() + kDefaultProjectName;
}

bool ProjectFile::loadDefaultProject()
{
    ConfigFile file;
    // A missing or empty default project gives false without a log line.
    if (!file.attachFile(defaultProjectPath()) || !file.hasText())
        return false;
    return instrument.applyChunk(file);
}

bool ProjectFile::saveDefaultProject()
{
    std::string text;
    // The mark covers just this one writeState call; left set, it would also affect the state
    // texts written later.
    stateContext.savingDefaultProject = true;
    {
        TextStream out(text);
        instrument.writeState(out);
    }
    stateContext.savingDefaultProject = false;
    // Saved without header or closing NUL, because loadDefaultProject passes the file straight to
    // applyChunk.
    return saveFile(defaultProjectPath(), text, "Default project");
}
