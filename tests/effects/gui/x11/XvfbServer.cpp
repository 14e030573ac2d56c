#include "tests/effects/gui/x11/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <random>
#include <vector>

XvfbServer::XvfbServer(const std::string& arguments)
{
    // A display number of its own, far from :0, where JUCE looks when
    // $DISPLAY is unset: other test programs, meant to run without a
    // display, must never find this server.
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 20 && name.empty(); ++attempt)
        start(":" + std::to_string(std::uniform_int_distribution<int>(1000, 30000)(random)), arguments);
    if (!name.empty())
        setenv("DISPLAY", name.c_str(), 1);
}

void XvfbServer::start(const std::string& display, const std::string& arguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid = fork();
    if (pid == 0)
    {
        // The server ends with the test process, even one that crashed, and
        // keeps its chatter out of the test's output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        close(fds[0]);
        // -noreset: without it the server resets when its last client leaves,
        // and a test that connects during the reset is refused.
        std::vector<std::string> words = {"Xvfb",      display, "-displayfd", std::to_string(fds[1]),
                                          "-nolisten", "tcp",   "-noreset"};
        std::istringstream extra(arguments);
        for (std::string word; extra >> word;)
            words.push_back(word);
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    // The server writes its number once it accepts clients; a number taken
    // already makes it end without a word.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty())
    {
        name = ":" + number;
        return;
    }
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    pid = -1;
}

XvfbServer::~XvfbServer()
{
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    unsetenv("DISPLAY");
}

namespace {
int errors = 0;
}

void XvfbServer::tolerateErrors()
{
    XSetErrorHandler([](Display*, XErrorEvent*) {
        ++errors;
        return 0;
    });
}

int XvfbServer::errorCount()
{
    return errors;
}

XClient::XClient(const std::string& display) : connection(XOpenDisplay(display.c_str()))
{
}

XClient::~XClient()
{
    if (connection != nullptr)
        XCloseDisplay(static_cast<Display*>(connection));
}

uint64_t XClient::root() const
{
    return DefaultRootWindow(static_cast<Display*>(connection));
}

uint64_t XClient::createChild(uint64_t parent)
{
    auto* display = static_cast<Display*>(connection);
    const Window window = XCreateSimpleWindow(display, static_cast<Window>(parent), 0, 0, 10, 10, 0, 0, 0);
    XSync(display, False);
    return window;
}

void XClient::destroy(uint64_t window)
{
    auto* display = static_cast<Display*>(connection);
    XDestroyWindow(display, static_cast<Window>(window));
    XSync(display, False);
}

void XClient::setActiveWindow(uint64_t window)
{
    auto* display = static_cast<Display*>(connection);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    if (window == 0)
        XDeleteProperty(display, DefaultRootWindow(display), active);
    else
    {
        const auto id = static_cast<Window>(window);
        XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&id), 1);
    }
    XSync(display, False);
}

std::vector<uint32_t> XClient::captureScreen(int x, int y, int width, int height)
{
    auto* display = static_cast<Display*>(connection);
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(0xff000000u | static_cast<uint32_t>(XGetPixel(image, column, row) & 0xffffff));
    XDestroyImage(image);
    return pixels;
}
