// The standalone program's main window: the product's window of the host
// (plug-in loading, preferences and vendor messages come from Marovia2Frame)
// on a toolkit frame. It carries the plug-in's editor as a native child
// window, the menu bar and the project commands, drives the editor with a
// 50 ms idle timer, forwards keys to it, follows the device's sample rate,
// receives a second start's project and saves the preferences at close.
#pragma once

#include "wxWidgets/HostIpc.h"
#include "wxWidgets/HostWindow.h"
#include "host/Marovia2Frame.h"
#include "wxWidgets/WxHostDialogs.h"

#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

class TempoDialog;
class wxActivateEvent;
class wxCloseEvent;
class wxCommandEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxMoveEvent;
class wxSizeEvent;
class wxIdleEvent;

// The dialogs come first so that the host's window can take them at construction.
struct Marovia2WindowDialogs
{
    WxHostDialogs windowDialogs;
};

class Marovia2Window : private Marovia2WindowDialogs,
                       public wxFrame,
                       public Marovia2Frame,
                       public HostWindow,
                       public wxEventFilter
{
public:
    // Menu and command ids.
    enum : int
    {
        kOpen = 5000,
        kNew = 5002,
        kSave = 5003,
        kSaveAs = 5004,
        kExit = 5006,
        kChooseMidiChannel = 6004,
        kAudioMidiSetup = 6005,
        kChooseMidiDevices = 6006,
        kSetTempo = 6007,
        kMetronomeSettings = 6008,
        kToggleMetronome = 6009,
        kOnlineSupport = 6011,
        kShowPlugInPath = 6012,
    };
    static constexpr int kIdleMilliseconds = 50;
    static constexpr int kTempoWindowGap = 14;   // pixels between this window and the tempo window
    // Caption, system menu, minimise and close boxes, children clipped, every key delivered; no resizing.
    static constexpr long kStyle =
        wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN | wxWANTS_CHARS;

    Marovia2Window(const wxString& title, solohost* engine, long style);
    ~Marovia2Window() override;

    // The start-up sequence; success is read afterwards through isInitialised.
    bool initialise();

    // HostWindow
    wxFrame* frameWindow() override { return this; }
    HostFrame& hostFrame() override { return *this; }
    void showAndOpen(const std::string& path) override;

    // The editor of slot 0: the client size follows its rectangle.
    void fitToEditor(int32_t slot);
    bool isCloseInProgress() const { return closeInProgress_; }

    // Keys for the editor; the event is skipped when the plug-in did not use it.
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);

    // --- commands the window handles itself ----------------------------------------------
    // Shows the tempo window (made and placed beside this window the first time).
    void onSetTempo();
    TempoDialog* getTempoWindow() const { return tempoWindow_; }

    // --- HostFrame ----------------------------------------------------------------------
    void* nativeWindowHandle() override;
    bool isMinimised() override { return IsIconized(); }
    void restoreWindow() override;
    bool isMaximised() override { return IsMaximized(); }
    void getWindowPosition(int& x, int& y) override { GetPosition(&x, &y); }
    void resizeToEditor(int32_t slot, int32_t width, int32_t height) override;
    void maximize(bool on) override;
    void setMinClientSize(int32_t width, int32_t height) override;
    void setProjectName(const char* name) override;
    int32_t askSaveChanges() override;
    void showTitle(const std::string& projectName) override;
    void showTempo(int32_t bpm) override;
    void runMetronomeDialog(const std::vector<std::string>& clickNames) override;
    void showAudioSettings(int32_t page) override;
    void sampleRateChanged(double rate) override;
    void onVendorSpecific(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                          float opt) override;

    // wxEventFilter: the keys meant for the editor.
    int FilterEvent(wxEvent& event) override;

private:
    void buildMenus();
    void place();
    void onClose(wxCloseEvent& event);
    bool queryClose(wxCloseEvent& event);
    void shutdown();
    void onEditIdle(wxTimerEvent& event);
    void onMove(wxMoveEvent& event);
    void onSize(wxSizeEvent& event);
    void onIdle(wxIdleEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void onCommand(wxCommandEvent& event);
    void onActivate(wxActivateEvent& event);
    void onTempoDialogClosed(wxCloseEvent& event);
    bool keyMeantForEditor(const wxEvent& event) const;

    void setClientArea(int width, int height);

    std::unique_ptr<MVhostServer> server_;
    wxWindow* editorHost_ = nullptr;   // owned by the frame, as its child
    wxTimer idleTimer_;
    bool spaceReleased_ = true;
    bool closeInProgress_ = false;
    bool shutDown_ = false;
    TempoDialog* tempoWindow_ = nullptr;   // owned by the toolkit, as this window's child
    unsigned long editorXid_ = 0;
};
