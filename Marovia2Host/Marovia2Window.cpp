/*
 * Runs the program's main window around a plug-in editor that is a foreign X11 window inside it.
 * initialise() loads the plug-in, opens its editor in editorHost_, sizes and shows the window, and
 * then starts the idle timer and the audio. From there on the timer drives the editor, menu
 * commands go through onCommand(), and keys are offered to the engine by an event filter before
 * the toolkit handles them. Calls that may come from other threads are queued to the GUI thread.
 * Closing asks about unsaved changes first, then shutdown() undoes the start-up in a fixed order.
 */
#include "Marovia2Host/Marovia2Window.h"

#include "platform/vst2/AEffect.h"
#include "wxWidgets/AudioSettingsDialog.h"
#include "wxWidgets/DisplayPlacement.h"
#include "platform/vst2/ERect.h"
#include "wxWidgets/HostApp.h"
#include "host/HostPrefs.h"
#include "wxWidgets/HostTrace.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/thread.h>

#include <sys/stat.h>

Marovia2Window::Marovia2Window(const wxString& title, solohost* engine, long style)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style, "frame"),
      Marovia2Frame(engine, Marovia2Frame::productInfo(), windowDialogs), idleTimer_(this)
{
    // The Marovia2Frame base was given this object before the window could be its parent; from
    // here on, parented messages and choosers belong to this window.
    windowDialogs.setParent(this);
    // The hand-over server; an old socket of a crashed instance is replaced
    // (this process holds the single-instance lock, so no one else serves).
    const std::string service = handover::socketPath(hostAppIdentity().appName);
    // The hand-over server is optional: with no socket path, or when Create() fails, server_ stays
    // empty and the window starts all the same.
    if (!service.empty()) {
        server_ = std::make_unique<MVhostServer>(this);
        if (!server_->Create(wxString::FromUTF8(service))) {
            wxLogError("The hand-over service %s could not be created", service.c_str());
            server_.reset();
        } else {
            // Only this user may connect (its folder is private as well).
            chmod(service.c_str(), 0600);
        }
    }
    // The editor's parent: a plain native window that takes the keyboard focus,
    // so that keys meant for the editor reach the toolkit.
    editorHost_ = new wxWindow(this, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE,
                               "editor");
    Bind(wxEVT_CLOSE_WINDOW, &Marovia2Window::onClose, this);
    Bind(wxEVT_TIMER, &Marovia2Window::onEditIdle, this, idleTimer_.GetId());
    Bind(wxEVT_MOVE, &Marovia2Window::onMove, this);
    Bind(wxEVT_SIZE, &Marovia2Window::onSize, this);
    Bind(wxEVT_IDLE, &Marovia2Window::onIdle, this);
    Bind(wxEVT_MOUSEWHEEL, &Marovia2Window::onMouseWheel, this);
    Bind(wxEVT_MENU, &Marovia2Window::onCommand, this);
    Bind(wxEVT_ACTIVATE, &Marovia2Window::onActivate, this);
    // The filter sees the events of the whole program, not only this window's; FilterEvent() has
    // to sort out its own.
    wxEvtHandler::AddFilter(this);
}

Marovia2Window::~Marovia2Window()
{
    // Removed first, as the toolkit would otherwise go on calling a filter that no longer exists.
    wxEvtHandler::RemoveFilter(this);
    idleTimer_.Stop();
    server_.reset();
}

// --- start-up ---------------------------------------------------------------------------------

bool Marovia2Window::initialise()
{
    hostTrace("locate");
    // Everything below needs the plug-in instance, so a failure ends the start-up before any menu
    // is built or the window is shown.
    if (!loadPlugIn()) {
        hostTrace("no plug-in instance");
        return false;
    }
    hostTrace("instance");
    buildMenus();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The sizer holds nothing but a spacer. The editor's parent is left out of it on purpose and
    // gets its size from setClientArea().
    sizer->AddStretchSpacer(1);
    SetSizer(sizer);
    createDataFolder();
    hostTrace("data folder %s", getDataFolder().c_str());
    int clickOnPlay = 0;
    // The engine keeps its own setting when the preference cannot be read; any number but 0 turns
    // the click on.
    if (prefsReadIntChecked("ClickOnPlay", clickOnPlay) && getEngine() != nullptr)
        getEngine()->setClickOnPlay(clickOnPlay != 0);
    hostTrace("ClickOnPlay %d", getEngine() != nullptr && getEngine()->getClickOnPlay() ? 1 : 0);
    initMidiInput();
    hostTrace("MIDI input");
    openPlug(getEffect());
    hostTrace("plug-in opened");
    openPlugEditor();
    hostTrace("editor opened in %lu", editorXid_);
    storeSavedChunk();
    hostTrace("saved chunk %zu bytes", getSavedChunk().size());
    // Sized before it is placed, so that the position is judged and centred with the window's
    // final size.
    fitToEditor(0);
    const wxSize client = GetClientSize();
    hostTrace("client size %dx%d", client.x, client.y);
    place();
    setProjectPath(std::string());
    updateTitle();
    hostTrace("title %s", GetTitle().utf8_string().c_str());
    Show();
    editorHost_->SetFocus();
    hostTrace("shown, display scale %g", getDpiScale(this));
    // Started once the editor is open, since each tick is passed to the plug-in as editor idle
    // time.
    idleTimer_.Start(kIdleMilliseconds);
    hostTrace("idle timer %d ms", kIdleMilliseconds);
    const bool audio = loadAudioSettings();
    hostTrace("audio settings %s", audio ? "loaded" : "failed");
    // The audio settings alone decide the result here: when they fail, the window is already shown
    // and the timer runs.
    return audio;
}

// The ids are the ones onCommand() switches on, so a new entry needs a case there too. The text
// after a tab is the accelerator, which works only for keys the engine leaves unused, as
// FilterEvent() sees them first. The menu bar takes ownership of the menus, and the frame that of
// the bar.
void Marovia2Window::buildMenus()
{
    auto* file = new wxMenu;
    file->Append(kNew, "&New\tCtrl+N", "Create New Project");
    file->Append(kOpen, "&Open...\tCtrl+O", "Open saved project");
    file->AppendSeparator();
    file->Append(kSave, "&Save\tCtrl+S", "Save project");
    file->Append(kSaveAs, "Save &As...\tCtrl+Shift+S", "Save project with a new name");
    file->AppendSeparator();
    file->Append(kExit, "E&xit", "Quit this program");
    auto* settings = new wxMenu;
    settings->Append(kAudioMidiSetup, "&Audio/MIDI Setup...", "Change Audio and MIDI Settings");
    settings->Append(kMetronomeSettings, "&Metronome Settings...");
    settings->Append(kToggleMetronome, "Toggle Me&tronome\tCtrl+T");
    auto* help = new wxMenu;
    help->Append(kOnlineSupport, "&Online Support");
    help->AppendSeparator();
    help->Append(kShowPlugInPath, "Show &Plug-In Path");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(settings, "&Settings");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

// Both saved coordinates are needed; with only one, the window is centred. The window is moved
// before the test because isOnDisplay() looks at the window itself, so a place on a screen that
// has since been unplugged is tried, rejected and replaced by the centre.
void Marovia2Window::place()
{
    int x = 0;
    int y = 0;
    if (prefsReadIntChecked("HostPosX", x) && prefsReadIntChecked("HostPosY", y)) {
        Move(x, y);
        if (isOnDisplay(this)) {
            hostTrace("placed at %d,%d", GetPosition().x, GetPosition().y);
            return;
        }
    }
    centreOnDisplay(this);
    hostTrace("centred at %d,%d", GetPosition().x, GetPosition().y);
}

// Returns the X11 window id, widened to a pointer, or nullptr when there is no X11 window. main()
// allows GDK the X11 backend only, which the test below relies on. The frame is realized before
// its child, and the id is read after the window has become native, as a GDK window may until then
// have no X11 window of its own. The id is also kept in editorXid_.
void* Marovia2Window::nativeWindowHandle()
{
    // The editor's window is an X11 child of the client area, which GTK must
    // therefore give a native window of its own.
    gtk_widget_realize(m_widget);
    GtkWidget* client = static_cast<GtkWidget*>(editorHost_->GetHandle());
    gtk_widget_realize(client);
    GdkWindow* window = gtk_widget_get_window(client);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) {
        wxLogError("The main window has no X11 window for the editor");
        return nullptr;
    }
    gdk_window_ensure_native(window);
    // The editor connects to the server on its own: the window must exist there first.
    gdk_display_sync(gdk_window_get_display(window));
    editorXid_ = gdk_x11_window_get_xid(window);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(editorXid_));
}

void Marovia2Window::fitToEditor(int32_t slot)
{
    AEffect* effect = getEffect();
    if (slot != 0 || effect == nullptr)
        return;
    // The plug-in points rect at its own rectangle, so nothing is freed here, and a rect left null
    // keeps the present size. With left 10 and right 910 the width is 900.
    ERect* rect = nullptr;
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    if (rect != nullptr)
        setClientArea(rect->right - rect->left, rect->bottom - rect->top);
}

// Both sizes are set by hand, since onSize() takes the size events and no layout would make
// editorHost_ follow the frame.
void Marovia2Window::setClientArea(int width, int height)
{
    SetClientSize(width, height);
    editorHost_->SetSize(0, 0, width, height);
}

void Marovia2Window::resizeToEditor(int32_t slot, int32_t width, int32_t height)
{
    if (slot != 0)
        return;
    if (!wxThread::IsMain()) {
        // Windows may be touched on the GUI thread only. The sizes are captured by value, as the
        // caller has returned by the time this runs.
        CallAfter([this, width, height] { setClientArea(width, height); });
        return;
    }
    setClientArea(width, height);
}

void Marovia2Window::maximize(bool on)
{
    // Always queued, even from the GUI thread, so the window has not changed yet when the call
    // returns.
    CallAfter([this, on] { Maximize(on); });
}

void Marovia2Window::setMinClientSize(int32_t width, int32_t height)
{
    CallAfter([this, width, height] { SetMinClientSize(wxSize(width, height)); });
}

void Marovia2Window::restoreWindow()
{
    if (IsIconized())
        Iconize(false);
}

// Brings the window forward before it opens anything, so that a question about unsaved changes
// appears over a visible window. An empty path only brings it forward.
void Marovia2Window::showAndOpen(const std::string& path)
{
    Show();
    restoreWindow();
    Raise();
    editorHost_->SetFocus();
    hostTrace("shown for a hand-over%s%s", path.empty() ? "" : " of ", path.c_str());
    if (!path.empty())
        openWithPrompt(path);
}

void Marovia2Window::showAudioSettings(int32_t page)
{
    hostTrace("audio settings dialog page %d", int(page));
    AudioSettingsDialog dialog(getEngine(), *this, this, wxID_ANY, "Audio/MIDI Setup", wxDefaultPosition, wxDefaultSize,
                               wxDEFAULT_DIALOG_STYLE, page);
    const int result = dialog.ShowModal();
    // Only OK applies the pages. After a cancel the audio host is asked to restart if it is
    // closed. A device rescan made in the dialog is not undone by a cancel, as it took effect at
    // once.
    if (result == wxID_OK) {
        dialog.applyChanges();
    } else if (AudioHost* host = getAudioHost()) {
        host->restartIfClosed();
    }
}

// --- sample rate ------------------------------------------------------------------------------

void Marovia2Window::sampleRateChanged(double rate)
{
    // The device reports from its own thread; the plug-in is re-announced on
    // the GUI thread only, where every other dispatcher call comes from.
    if (!wxThread::IsMain()) {
        // Queues this same function, which then runs past the thread test. The engine is checked
        // only after that, because the queued call may run much later than the device's report.
        CallAfter([this, rate] { sampleRateChanged(rate); });
        return;
    }
    if (getEngine() == nullptr)
        return;
    // The host's own rate is set first, then the base class carries on with the change.
    setHostSampleRate(float(rate));
    Marovia2Frame::sampleRateChanged(rate);
}

void Marovia2Window::onVendorSpecific(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                      float opt)
{
    // 'load' and 'save' open dialogs: only ever from the GUI thread (the pointer is not kept).
    if (!wxThread::IsMain()) {
        CallAfter([this, effect, opcode, index, value, opt] {
            Marovia2Frame::onVendorSpecific(effect, opcode, index, value, nullptr, opt);
        });
        return;
    }
    Marovia2Frame::onVendorSpecific(effect, opcode, index, value, ptr, opt);
}

// --- idle, move, size, wheel, commands --------------------------------------------------------

void Marovia2Window::onEditIdle(wxTimerEvent&)
{
    // Without a plug-in a tick does nothing.
    if (AEffect* effect = getEffect())
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
}

void Marovia2Window::onMove(wxMoveEvent& event)
{
    fitOnDisplay(this);
    event.Skip();
}

void Marovia2Window::onSize(wxSizeEvent&)
{
    // Taken: the editor is not part of the layout and the window is not resizable.
}

void Marovia2Window::onIdle(wxIdleEvent& event)
{
    // The request is looked for whenever the program is idle. Close(false) can be vetoed, so
    // unsaved changes are still asked about.
    if (takeExitRequest())
        Close(false);
    event.Skip();
}

void Marovia2Window::onMouseWheel(wxMouseEvent& event)
{
    // The rotation is passed on unscaled with its sign; a usual wheel step is 120 or -120.
    sendMouseWheel(event.GetWheelRotation());
}

// Exit only asks the window to close, so it takes the same path through onClose() as the close
// box. An empty path makes openWithPrompt() start without a given file, unlike in showAndOpen().
// Ids not listed are skipped for other handlers.
void Marovia2Window::onCommand(wxCommandEvent& event)
{
    hostTrace("command %d", event.GetId());
    switch (event.GetId()) {
    case kNew: newProject(); break;
    case kOpen: openWithPrompt(std::string()); break;
    case kSave: save(); break;
    case kSaveAs: saveAs(); break;
    case kExit: Close(false); break;
    case kAudioMidiSetup: showAudioSettings(0); break;
    case kMetronomeSettings: onMetronomeSettings(); break;
    case kToggleMetronome: onToggleMetronome(); break;
    case kOnlineSupport: onOnlineSupport(); break;
    case kShowPlugInPath: showPlugInPath(); break;
    case kChooseMidiChannel: onChooseMidiChannel(); break;
    case kChooseMidiDevices: onChooseMidiDevices(); break;
    case kSetTempo: onSetTempo(); break;
    default: event.Skip(); break;
    }
}

void Marovia2Window::onActivate(wxActivateEvent& event)
{
    HostFrame::onActivate(event.GetActive());
    event.Skip();
}

// --- keys -------------------------------------------------------------------------------------

bool Marovia2Window::keyMeantForEditor(const wxEvent& event) const
{
    // The editor is not a toolkit window: its keys reach its parent window (or
    // whichever window of this frame has the focus); a dialog's are its own.
    for (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow); window != nullptr;
         window = window->GetParent()) {
        // This test must come before the next one: the frame is itself a top-level window and
        // would be turned away there. A dialog opened over the frame is met first on the way up
        // and ends the search with false.
        if (window == this)
            return true;
        if (window->IsTopLevel())
            return false;
    }
    return false;
}

// Called for each event before its normal handling. Event_Skip lets that handling go on,
// Event_Processed ends it, so a key the engine used never reaches the menus.
int Marovia2Window::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if ((type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP) || !keyMeantForEditor(event))
        return Event_Skip;
    auto& key = static_cast<wxKeyEvent&>(event);
    // Clears the mark first, so that GetSkipped() below reports only what onKeyDown() or onKeyUp()
    // decided.
    key.Skip(false);
    if (type == wxEVT_KEY_DOWN)
        onKeyDown(key);
    else
        onKeyUp(key);
    // Keys the plug-in did not use go on to the menu accelerators.
    return key.GetSkipped() ? Event_Skip : Event_Processed;
}

namespace {

HostKeyEvent hostKey(const wxKeyEvent& event)
{
    HostKeyEvent key;
    key.keyCode = event.GetKeyCode();
    key.shift = event.ShiftDown();
    key.alt = event.AltDown();
    key.control = event.ControlDown();
    return key;
}

}  // namespace

// Offers the key to the engine and skips the event when it was not used. A space bar held down for
// three key-down events and then released gives one keyDown() and one keyUp(); the two repeats
// count as unused and go on to the toolkit.
void Marovia2Window::onKeyDown(wxKeyEvent& event)
{
    solohost* engine = getEngine();
    bool used = false;
    if (engine != nullptr) {
        if (event.GetKeyCode() == WXK_SPACE) {
            // Once per press: the repeats of a held space bar are not sent.
            if (spaceReleased_) {
                used = engine->keyDown(0, hostKey(event));
                spaceReleased_ = false;
            }
        } else {
            used = engine->keyDown(0, hostKey(event));
        }
    }
    event.Skip(!used);
}

void Marovia2Window::onKeyUp(wxKeyEvent& event)
{
    solohost* engine = getEngine();
    // Set even when there is no engine, or the next press of the space bar would be taken for a
    // repeat.
    if (event.GetKeyCode() == WXK_SPACE)
        spaceReleased_ = true;
    const bool used = engine != nullptr && engine->keyUp(0, hostKey(event));
    event.Skip(!used);
}

// --- close ------------------------------------------------------------------------------------

void Marovia2Window::onClose(wxCloseEvent& event)
{
    // Once shutdown() has run, a further close event must not run it again.
    if (getEngine() == nullptr || IsBeingDeleted())
        return;
    if (!queryClose(event))
        return;
    // Values that were never loaded are never saved (a failed start-up).
    if (isInitialised() && getEngine() != nullptr) {
        prefsWriteInt("ClickOnPlay", getEngine()->getClickOnPlay() ? 1 : 0);
        hostTrace("saved ClickOnPlay");
    }
    shutdown();
}

// Decides whether the window may close. An unmodified project closes without a question, a
// modified one unless the answer is Cancel, and an event that cannot be vetoed closes unasked.
bool Marovia2Window::queryClose(wxCloseEvent& event)
{
    // The question runs its own event loop, in which another close event can arrive, for example
    // from onIdle(). It is refused here, so that the question is not asked twice. Veto() may be
    // called only on events that allow it.
    if (closeInProgress_) {
        if (event.CanVeto())
            event.Veto();
        return false;
    }
    if (!event.CanVeto())
        return true;
    closeInProgress_ = true;
    const bool close = !(isProjectModified() && promptSaveChanges() == HostAnswer::Cancel);
    closeInProgress_ = false;
    if (!close)
        event.Veto();
    return close;
}

// Saves, then takes the program apart in an order that matters: settings are saved while the
// window and the plug-in still exist. Nothing is saved after a failed start-up.
void Marovia2Window::shutdown()
{
    const bool save = isInitialised();
    if (save) {
        saveWindowPosition();
        hostTrace("saved window position");
    }
    // Stopped before closePlug(), so that no tick sends editor idle time to a plug-in that is
    // closing.
    idleTimer_.Stop();
    if (save) {
        saveAudioSettings();
        hostTrace("saved audio settings");
    }
    releaseSavedChunk();
    if (save) {
        saveMidiSettings();
        hostTrace("saved MIDI settings");
    }
    Hide();
    closePlug(true);
    hostTrace("plug-in closed");
    // The engine must let go of the window before it is destroyed. This needs the pointer, so
    // forgetEngine() comes after it.
    if (solohost* engine = getEngine(); engine != nullptr)
        engine->setFrame(nullptr);
    forgetEngine();
    // Destroy() deletes a top-level window later, from the event loop, so returning through
    // onClose() is still allowed.
    Destroy();
}
