// The test host's window for a plug-in's editor: a top-level X11 window on a
// connection of the host's own, sized from effEditGetRect, whose id the
// plug-in gets in effEditOpen. It follows audioMasterSizeWindow and takes
// screenshots of itself (XGetImage, children included) as RGB PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testhost {

class EditorWindow
{
public:
    EditorWindow() = default;
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Opens the display ($DISPLAY), makes the window and waits until it is
    // mapped; false with the reason in error.
    bool open(int width, int height, const std::string& title, std::string& error);
    void close();
    bool isOpen() const { return display != nullptr; }

    unsigned long xid() const { return window; }
    int width() const { return windowWidth; }
    int height() const { return windowHeight; }
    bool resize(int width, int height);
    // Handles the window's own queued events.
    void pump();

    // The window's pixels, 8-bit RGB rows from the top; false when it cannot be read.
    bool capture(std::vector<uint8_t>& rgb, int& width, int& height, std::string& error);
    bool screenshot(const std::string& path, std::string& error);

private:
    void* display = nullptr;   // Display*, kept out of this header
    unsigned long window = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};

}  // namespace testhost
