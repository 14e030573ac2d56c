// Opening addresses and files in the desktop's programs and showing files in
// the file manager, always by argument vector (no shell ever reads a target).
// The program is looked up on $PATH here, then started with fork and execv;
// a started program is never waited for and leaves no zombie behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VSTGUI::X11 {

// The full path of a program on $PATH (or the name itself when it holds a
// "/" and is executable); empty when there is none.
std::string findProgram(std::string_view name);

// Starts argv[0] (found on $PATH) with the arguments and returns at once;
// true when the program started.
bool launchDetached(const std::vector<std::string>& argv);

// Runs argv[0] and waits up to timeoutMs (then it is killed with every
// process it started); its exit code, or -1 when it did not start or did not
// finish in time.
int runAndWait(const std::vector<std::string>& argv, int timeoutMs);

// xdg-open with the target as its one argument (an address or an absolute
// path, checked before: see ShellTargets.h).
bool openWithDesktop(std::string_view target);

// The file manager's ShowItems call over D-Bus (dbus-send), the path as a
// percent-encoded file URI; when no file manager answers, the parent folder
// is opened with xdg-open.
bool showInFileManager(std::string_view absolutePath);

}  // namespace VSTGUI::X11
