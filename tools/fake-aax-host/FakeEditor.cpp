/*
 * Plays the host's side of a plug-in editor: it lends a GUI object a view container backed by an
 * X11 window, then feeds it expose areas and timer ticks from a plain polling loop. Showing starts
 * from the hidden state. Hiding takes things down in dependency order, because the container holds
 * a bare pointer to the window and the GUI object was handed one to the container. Exposes arrive
 * over an X connection opened just for them.
 */
#include "tools/fake-aax-host/FakeEditor.h"

#include "platform/aax/AAX_CEffectGUI.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace fakeaax {

void* FakeViewContainer::GetPtr()
{
    if (!window_ || !window_->isOpen())
        return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window_->xid()));
}

AAX_Result FakeViewContainer::SetViewSize(AAX_Point& size)
{
    // Recorded before the checks, so refused requests are kept too.
    requests_.push_back(size);
    // Tested before rounding, since lround has no usable result for a NaN or infinity; 300.5 by
    // 200.4 becomes 301 by 200.
    if (!std::isfinite(size.horz) || !std::isfinite(size.vert) || size.horz < 1.0f || size.vert < 1.0f)
        return AAX_ERROR_INVALID_ARGUMENT;
    if (!window_ || !window_->resize(static_cast<int>(std::lround(size.horz)), static_cast<int>(std::lround(size.vert))))
        return AAX_ERROR_INVALID_ARGUMENT;
    return AAX_SUCCESS;
}

FakeEditor::FakeEditor(AAX_CEffectGUI* gui, AAX_CEffectParameters* parameters) : gui_(gui)
{
    gui_->Initialize(parameters);
}

FakeEditor::~FakeEditor()
{
    // hide() still calls the GUI object, so it must come before the delete.
    hide();
    delete gui_;
}

bool FakeEditor::show(const EditorOptions& options, std::string& error)
{
    hide();
    if (options.containerType != AAX_eViewContainer_Type_NULL) {
        auto window = std::make_unique<testhost::EditorWindow>();
        if (!window->open(options.width, options.height, options.title, error))
            return false;
        // Only a window that opened is kept; a failed open leaves the editor hidden.
        window_ = std::move(window);
    }
    watchExposes();
    container_ = std::make_unique<FakeViewContainer>(options.containerType, window_.get());
    gui_->SetViewContainer(container_.get());
    AAX_Point size;
    gui_->GetViewSize(&size);
    viewSize_ = size;
    if (window_ && size.horz >= 1.0f && size.vert >= 1.0f)
        window_->resize(static_cast<int>(std::lround(size.horz)), static_cast<int>(std::lround(size.vert)));
    return true;
}

void FakeEditor::hide()
{
    if (!container_)
        return;
    // The GUI object lets go first, while the container and its window still exist.
    gui_->SetViewContainer(nullptr);
    container_.reset();
    closeExposeWatch();
    window_.reset();
}

void FakeEditor::watchExposes()
{
    closeExposeWatch();
    if (!window_)
        return;
    // A second client may select the window's exposes beside its maker.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    exposeDisplay_ = display;
    const auto window = static_cast<Window>(window_->xid());
    XSelectInput(display, window, ExposureMask);
    // The whole window, exposed once more: its first paint after the
    // selection, whatever the server sent before.
    XClearArea(display, window, 0, 0, 0, 0, True);
    XFlush(display);
}

void FakeEditor::closeExposeWatch()
{
    if (exposeDisplay_)
        XCloseDisplay(static_cast<Display*>(exposeDisplay_));
    exposeDisplay_ = nullptr;
}

void FakeEditor::pump()
{
    if (!window_)
        return;
    window_->pump();
    auto* display = static_cast<Display*>(exposeDisplay_);
    if (!display)
        return;
    // XPending keeps XNextEvent from blocking once the queue is empty.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != Expose)
            continue;
        AAX_Rect area;
        area.top = static_cast<float>(event.xexpose.y);
        area.left = static_cast<float>(event.xexpose.x);
        area.width = static_cast<float>(event.xexpose.width);
        area.height = static_cast<float>(event.xexpose.height);
        gui_->Draw(&area);
        ++draws_;
    }
}

void FakeEditor::timerWakeup()
{
    gui_->TimerWakeup();
    ++timerWakeups_;
}

void FakeEditor::run(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The body runs once even when ms is 0; the last pump below passes on exposes that came during
    // the final sleep.
    do {
        pump();
        timerWakeup();
        std::this_thread::sleep_for(std::chrono::milliseconds(kTimerMs));
    } while (std::chrono::steady_clock::now() < until);
    pump();
}

bool FakeEditor::screenshot(const std::string& path, std::string& error)
{
    if (!window_) {
        error = "the editor has no window";
        return false;
    }
    window_->pump();
    return window_->screenshot(path, error);
}

}  // namespace fakeaax
