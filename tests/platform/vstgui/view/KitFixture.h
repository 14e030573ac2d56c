// Test helpers for the view kit: a headless backend with one frame, and a
// view that records what reaches it and answers presses as scripted.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"

// Readable failure messages.
namespace VSTGUI {
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const CColor& c, std::ostream* os)
{
    *os << "rgba(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ")";
}
}  // namespace VSTGUI

namespace kittest {

using namespace VSTGUI;

// Every event a RecordingView receives, as "name event x,y".
using EventLog = std::vector<std::string>;

class RecordingView : public CView
{
public:
    RecordingView(const CRect& size, std::string name, EventLog& log,
                  CMouseEventResult pressAnswer = kMouseEventHandled)
        : CView(size), name(std::move(name)), log(&log), pressAnswer(pressAnswer)
    {
    }
    ~RecordingView() override { log->push_back(name + " deleted"); }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        lastButtons = buttons;
        record("down", where);
        return pressAnswer;
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override
    {
        record("up", where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        record("moved", where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState&) override
    {
        record("entered", where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState&) override
    {
        record("exited", where);
        return kMouseEventHandled;
    }
    void takeFocus() override { log->push_back(name + " takeFocus"); }
    void looseFocus() override { log->push_back(name + " looseFocus"); }

    CButtonState lastButtons = 0;

private:
    void record(const char* event, const CPoint& where)
    {
        log->push_back(name + " " + event + " " + std::to_string(where.x) + "," + std::to_string(where.y));
    }

    std::string name;
    EventLog* log;
    CMouseEventResult pressAnswer;
};

// The entries of the log that start with prefix.
inline EventLog entriesOf(const EventLog& log, const std::string& prefix)
{
    EventLog picked;
    for (const std::string& entry : log) {
        if (entry.rfind(prefix, 0) == 0)
            picked.push_back(entry);
    }
    return picked;
}

// A headless backend and a frame of the given size.
class KitTest : public ::testing::Test
{
protected:
    explicit KitTest(const CRect& size = CRect(0, 0, 400, 300), uint32_t startTicks = 10000)
        : log(), backend(startTicks), frame(new CFrame(size, nullptr, nullptr)), window(Headless::Backend::of(frame))
    {
    }
    ~KitTest() override
    {
        if (frame)
            frame->forget();
    }

    EventLog log;   // outlives the frame: views log until they are deleted
    Headless::Backend backend;
    CFrame* frame;
    Headless::HeadlessFrame* window;
};

}  // namespace kittest
