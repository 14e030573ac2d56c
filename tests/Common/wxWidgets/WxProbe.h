// What the toolkit dialog tests share: letting GTK and the X server catch
// up, a window's X id, and keeping a screenshot of a window.
#pragma once

#include "platform/vstgui/headless/PixelProbes.h"
#include "tests/platform/vstgui/x11/XServer.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace wxprobe {

inline void pump(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

inline Window xid(wxWindow* window)
{
    return gdk_x11_window_get_xid(gtk_widget_get_window(static_cast<GtkWidget*>(window->m_widget)));
}

// The picture's path is printed; false when it could not be taken.
inline bool keepScreenshot(xtest::Client& client, wxWindow* window, const std::string& name)
{
    const Window id = xid(window);
    const VSTGUI::CRect rect = client.rootRect(id);
    auto picture = client.capture(id, VSTGUI::CRect(0, 0, rect.getWidth(), rect.getHeight()));
    if (!picture)
        return false;
    const std::string path = VSTGUI::Headless::keepPicture(*picture, name);
    std::printf("screenshot %s\n", path.c_str());
    return true;
}

}  // namespace wxprobe
