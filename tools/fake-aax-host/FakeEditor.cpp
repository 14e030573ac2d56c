#include "FakeEditor.h"

#include "AAX_CEffectGUI.h"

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
    requests_.push_back(size);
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
        window_ = std::move(window);
    }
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
    gui_->SetViewContainer(nullptr);
    container_.reset();
    window_.reset();
}

void FakeEditor::pump()
{
    if (!window_)
        return;
    window_->pump();
    for (const testhost::EditorWindow::Area& area : window_->takeExposed()) {
        AAX_Rect rect;
        rect.top = static_cast<float>(area.y);
        rect.left = static_cast<float>(area.x);
        rect.width = static_cast<float>(area.width);
        rect.height = static_cast<float>(area.height);
        gui_->Draw(&rect);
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
