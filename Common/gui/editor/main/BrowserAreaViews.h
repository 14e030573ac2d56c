// The browser area's views of one opening of the main window, as the view
// builder makes them: the browser page's frame, the user MIDI panel and its
// toggle, the options button, the top slide, the groove browser's lists, the
// groove panel and the settings window the groove views open over them (the
// browser page's own row and menus are the library browser page's,
// TransferState's BrowserPageViews). The frame owns every
// view; the pointers are valid between building the views and closing the
// window, and are used on the GUI thread only. A part that works only on
// the browser area takes these, not all of the editor's page views.
#pragma once

class MRV2SettingsView;
class SQLiteMidiBrowserView;
namespace VSTGUI {
class CView;
class CViewContainer;
}  // namespace VSTGUI

struct BrowserAreaViews
{
    // The window closed: the frame took every view with it. The groove
    // panel and the settings window go with their own forget steps.
    void forgetBrowserArea()
    {
        browserFrame = nullptr;
        userMidiPanel = nullptr;
        userMidiToggle = browserOptionsButton = browserTopSlide = grooveBrowserView = nullptr;
    }

    VSTGUI::CView* browserFrame = nullptr;
    VSTGUI::CViewContainer* userMidiPanel = nullptr;
    VSTGUI::CView* userMidiToggle = nullptr;
    VSTGUI::CView* browserOptionsButton = nullptr;
    VSTGUI::CView* browserTopSlide = nullptr;
    VSTGUI::CView* grooveBrowserView = nullptr;
    SQLiteMidiBrowserView* groovePanel = nullptr;
    MRV2SettingsView* settingsWindow = nullptr;
};
