// A headless frame of 400 x 300 with a light background for widget tests,
// the built-in skin, and a listener that records every report.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"

namespace widgettest {

using namespace VSTGUI;

// Gives widget tests a frame that works without a real window, plus a record of what controls
// report. The fixture creates the frame, fetches its headless window from the backend for sending
// events, and serves skin images by name. Controls that are given the listener append their tag
// and value in call order.
struct Report
{
    int32_t tag;
    float value;
    CButtonState buttons;
};

class RecordingListener : public CControlListener
{
public:
    void valueChanged(CControl* control) override { reports.push_back({control->getTag(), control->getValue(), 0}); }
    std::vector<Report> reports;
};

inline const CColor kPaper = MakeCColor(250, 250, 240);

class WidgetFrame : public ::testing::Test
{
protected:
    WidgetFrame()
    {
        frame = new CFrame(CRect(0, 0, 400, 300), nullptr, nullptr);
        frame->setBackgroundColor(kPaper);
        window = Headless::Backend::of(frame);
    }
    // Runs before the members are destroyed, so views released with the frame can still reach the
    // listener, the skin and the backend.
    ~WidgetFrame() override { frame->forget(); }

    CBitmap* image(const char* name) { return skin.get(name); }

    // A member, so it exists before the constructor body creates the frame.
    Headless::Backend backend;
    BitmapCache skin;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    RecordingListener listener;
};

}  // namespace widgettest
