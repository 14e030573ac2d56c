// Test helper: an Xvfb server of the test program's own, on a free display
// number picked at random, named in $DISPLAY while it runs.
#pragma once

#include <string>
#include <cstdint>
#include <vector>
#include <sys/types.h>

class XvfbServer
{
public:
    // Starts Xvfb with these extra arguments; display() is empty when it
    // could not be started.
    explicit XvfbServer(const std::string& arguments);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return name; }

    // Counts X errors instead of ending the process, as a host does: JUCE
    // itself installs no handler inside a plug-in, and without a window
    // manager some of its requests name atoms that do not exist.
    static void tolerateErrors();
    static int errorCount();

private:
    void start(const std::string& display, const std::string& arguments);

    pid_t pid = -1;
    std::string name;
};

// A client connection of the test's own, for what a window manager would do.
// Window ids as uint64_t; Xlib's headers stay out of the tests, whose names
// its macros would clash with.
class XClient
{
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return connection != nullptr; }
    uint64_t root() const;
    // A new 10 x 10 window inside the parent (not mapped).
    uint64_t createChild(uint64_t parent);
    void destroy(uint64_t window);
    // Names the window active on the root (_NET_ACTIVE_WINDOW); 0 removes it.
    void setActiveWindow(uint64_t window);
    // What the screen shows in the rectangle, as 0xAARRGGBB pixels row by
    // row (opaque); empty when the rectangle is not on the screen.
    std::vector<uint32_t> captureScreen(int x, int y, int width, int height);

private:
    void* connection = nullptr;
};
