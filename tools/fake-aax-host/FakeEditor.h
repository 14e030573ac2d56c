// The fake host's editor of one instance: the GUI object made through the
// effect's procedure 1 and, while shown, a top-level X11 window as its view
// container (the window id is the container's native pointer). The host asks
// the GUI object for its size after showing it and sizes its window to that,
// follows the container's size requests, passes expose areas to Draw, and
// calls TimerWakeup every kTimerMs. Everything runs on the calling thread,
// which needs an X display ($DISPLAY) to show the window.
//
//   fakeaax::FakeEditor* editor = instance->openEditor({}, error);
//   editor->run(300);                      // events, Draw, TimerWakeup
//   editor->screenshot("editor.png", error);
//   instance->closeEditor();               // container taken away, GUI object deleted
#pragma once

#include "platform/aax/AAX_IViewContainer.h"
#include "tools/testhost/EditorWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AAX_CEffectGUI;
class AAX_CEffectParameters;

namespace fakeaax {

struct EditorOptions
{
    int32_t containerType = AAX_eViewContainer_Type_XWindow;   // NULL: no window at all
    int width = 320;                    // the window's size before the GUI object gives its own
    int height = 240;
    std::string title = "fake-aax-host";
};

class FakeViewContainer final : public AAX_IViewContainer
{
public:
    FakeViewContainer(int32_t type, testhost::EditorWindow* window) : type_(type), window_(window) {}

    int32_t GetType() override { return type_; }
    // The window's id; null without a window.
    void* GetPtr() override;
    // Resizes the window (sizes rounded to pixels; below 1 or not finite: refused).
    AAX_Result SetViewSize(AAX_Point& size) override;

    const std::vector<AAX_Point>& sizeRequests() const { return requests_; }

private:
    int32_t type_;
    testhost::EditorWindow* window_;
    std::vector<AAX_Point> requests_;
};

class FakeEditor
{
public:
    static constexpr int kTimerMs = 30;

    // Takes the GUI object over and initialises it with the instance's parameters.
    FakeEditor(AAX_CEffectGUI* gui, AAX_CEffectParameters* parameters);
    // Hidden first, then the GUI object deleted.
    ~FakeEditor();

    FakeEditor(const FakeEditor&) = delete;
    FakeEditor& operator=(const FakeEditor&) = delete;

    // Makes the container (and its window unless the type is NULL), hands it
    // to the GUI object, then sizes the window to the GUI object's view size.
    bool show(const EditorOptions& options, std::string& error);
    // The container is taken from the GUI object; the window goes away.
    void hide();
    bool shown() const { return container_ != nullptr; }

    // The window's queued events; each expose area goes to Draw.
    void pump();
    void timerWakeup();
    // pump and TimerWakeup every kTimerMs for ms milliseconds.
    void run(int ms);

    AAX_CEffectGUI* gui() const { return gui_; }
    FakeViewContainer* container() const { return container_.get(); }
    testhost::EditorWindow* window() const { return window_.get(); }
    // What GetViewSize answered when the editor was shown.
    AAX_Point viewSize() const { return viewSize_; }
    int64_t draws() const { return draws_; }
    int64_t timerWakeups() const { return timerWakeups_; }
    bool screenshot(const std::string& path, std::string& error);

private:
    // The host's own connection for the window's expose events.
    void watchExposes();
    void closeExposeWatch();

    AAX_CEffectGUI* gui_;
    std::unique_ptr<testhost::EditorWindow> window_;
    void* exposeDisplay_ = nullptr;     // Display*, kept out of this header
    std::unique_ptr<FakeViewContainer> container_;
    AAX_Point viewSize_;
    int64_t draws_ = 0;
    int64_t timerWakeups_ = 0;
};

}  // namespace fakeaax
