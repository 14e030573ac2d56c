// The main window's page containers and their tabs, of one opening of the
// window: the mixer, drums, browser, search and query pages (MainPageIds
// numbers them) and the tabs of the first four. The frame owns every view;
// the pointers are valid between building the views and closing the window,
// and are used on the GUI thread only. A part that only shows, hides or adds
// to a page takes these, not all of the editor's page views.
#pragma once

#include <array>

namespace VSTGUI {
class COnOffButton;
class CViewContainer;
}  // namespace VSTGUI

struct MainPageViews
{
    static constexpr int kPageCount = 5;  // mixer, drums, browser, search, query
    static constexpr int kTabCount = 4;   // mixer, drums, browser, search

    std::array<VSTGUI::CViewContainer*, kPageCount> pages{};
    std::array<VSTGUI::COnOffButton*, kTabCount> pageTabs{};
};
