// What the application object needs of the standalone program's main window:
// the toolkit's window, the window's work with the plug-in, and the hand-over
// of a second start's project.
#pragma once

#include <string>

class HostFrame;
class wxFrame;

class HostWindow
{
public:
    virtual wxFrame* frameWindow() = 0;
    virtual HostFrame& hostFrame() = 0;
    // Shows, restores, raises and focuses the window, then opens path (when given).
    virtual void showAndOpen(const std::string& path) = 0;

protected:
    ~HostWindow() = default;
};
