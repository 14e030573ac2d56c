// The desktop folder and the file browser through xdg-open.
#include "effects/gui/DesktopFolders.h"

#include "effects/runtime/DataFolders.h"
#include "foundation/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace qz {

juce::File userDesktopFolder()
{
    // JUCE reads XDG_DESKTOP_DIR and falls back to ~/Desktop, which need not exist.
    const juce::File desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    return desktop.isDirectory() ? desktop : userHomeFolder();
}

bool showInFileBrowser(const juce::File& file)
{
    const juce::File folder = file.isDirectory() ? file : file.getParentDirectory();
    const std::string path = folder.getFullPathName().toStdString();
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
    {
        logError("cannot start xdg-open for \"%s\"\n", path.c_str());
        return false;
    }
    // Reaped aside so that no zombie is left while the browser opens.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}

}  // namespace qz
