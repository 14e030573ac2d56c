// The X11 tests' fixture: a private Xvfb, the X11 backend, and a top-level
// frame at the screen's origin (so root and frame coordinates agree) driven
// by the frame's idle, as our own programs drive it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/x11/X11Frame.h"
#include "tests/platform/vstgui/x11/XServer.h"

namespace x11test {

using xtest::xdotool;

using namespace VSTGUI;

// What reached a listener: tag, value and, for text fields, the text.
struct Change
{
    int32_t tag;
    float value;
    std::string text;
};

class RecordingListener : public CControlListener
{
public:
    void valueChanged(CControl* control) override
    {
        const auto* field = dynamic_cast<CTextEdit*>(control);
        changes.push_back({control->getTag(), control->getValue(), field ? field->getText() : ""});
    }
    std::vector<Change> changes;
};

class X11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xvfb = std::make_unique<xtest::Xvfb>();
        ASSERT_TRUE(xvfb->ok()) << xvfb->error();
        backend = std::make_unique<X11::Backend>();
    }

    void TearDown() override
    {
        closeFrame();
        backend.reset();
        xvfb.reset();
    }

    // A frame of the size in a top-level window, mapped and painted.
    void openFrame(const CRect& size)
    {
        frame = new CFrame(size, nullptr, nullptr);
        window = X11::Backend::of(frame);
        ASSERT_NE(window, nullptr) << "no X11 platform frame";
    }

    void closeFrame()
    {
        if (frame)
            frame->forget();
        frame = nullptr;
        window = nullptr;
    }

    // Runs the frame's idle until the condition holds; false after timeoutMs.
    bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            frame->idle();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > until)
                return false;
            window->connection().waitReadable(5);
        }
    }

    // Runs the frame's idle for ms milliseconds (what the server sent arrives).
    void pump(int ms)
    {
        pumpUntil([] { return false; }, ms);
    }

    // Waits until the server has shown the window and the frame painted it.
    void settle()
    {
        XSync(window->connection().display(), False);
        pump(150);
    }

    std::unique_ptr<xtest::Xvfb> xvfb;
    std::unique_ptr<X11::Backend> backend;
    CFrame* frame = nullptr;
    X11::X11Frame* window = nullptr;
};

inline std::string number(int value)
{
    return std::to_string(value);
}

}  // namespace x11test
