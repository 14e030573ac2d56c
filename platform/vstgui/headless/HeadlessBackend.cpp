/*
 * Connects the kit's global hooks for frames, ticks, clipboard and drags to one object, and moves
 * time by hand. Frames enter the list when they are constructed and leave it when they are
 * destroyed. advance moves the clock, fires timers and idles the listed frames. Scripted answers
 * queue here until a frame takes them from the front.
 */
#include "platform/vstgui/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdlib>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CVSTGUITimer.h"
#include "foundation/Clipboard.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "foundation/Log.h"

namespace VSTGUI::Headless {

namespace {
Backend* installed = nullptr;
}  // namespace

Backend::Backend(uint32_t startTicks) : clock(startTicks)
{
    if (installed) {
        logError("A second headless backend was made while one is installed\n");
        std::abort();
    }
    installed = this;
    setPlatformFrameFactory([this](IPlatformFrameCallback* frame, const CRect& size, void* parent) {
        return new HeadlessFrame(this, frame, size, parent);
    });
    setPlatformTicksSource([this] { return clock; });
    setClipboardBackend([this](std::string_view text, void*) {
        clipboardRecords.emplace_back(text);
        return 1;
    });
    setDragBackend([this](std::string_view path) {
        dragRecords.emplace_back(path);
        return dragEffect;
    });
}

Backend::~Backend()
{
    // A frame that outlives the backend would otherwise call detach on a destroyed object from its
    // own destructor.
    for (HeadlessFrame* frame : frameList)
        frame->backend = nullptr;
    frameList.clear();
    // The installed lambdas captured this, so none of the four may stay behind.
    setPlatformFrameFactory(nullptr);
    setPlatformTicksSource(nullptr);
    setClipboardBackend(nullptr);
    setDragBackend(nullptr);
    installed = nullptr;
}

Backend* Backend::current()
{
    return installed;
}

HeadlessFrame* Backend::of(CFrame* frame)
{
    return frame ? dynamic_cast<HeadlessFrame*>(frame->getPlatformFrame()) : nullptr;
}

void Backend::attach(HeadlessFrame* frame)
{
    frameList.push_back(frame);
}

void Backend::detach(HeadlessFrame* frame)
{
    frameList.erase(std::remove(frameList.begin(), frameList.end(), frame), frameList.end());
}

bool Backend::isAttached(const HeadlessFrame* frame) const
{
    return std::find(frameList.begin(), frameList.end(), frame) != frameList.end();
}

void Backend::idleAll()
{
    // Idling may open or close frames and so change frameList while it is walked. A frame added
    // meanwhile waits for the next round.
    const std::vector<HeadlessFrame*> snapshot = frameList;
    for (HeadlessFrame* frame : snapshot) {
        if (isAttached(frame))   // an earlier idle may have closed a window
            frame->hostIdle();
    }
    sinceIdle = 0;
}

void Backend::advance(uint32_t ms)
{
    uint32_t remaining = ms;
    for (;;) {
        // Each step ends at the nearest of the target, the next idle and the next timer. With a
        // period of 10 just begun and a single timer due in 4 ms, advance(25) steps 4, 6, 10 and 5
        // and idles after the last three. The step is 0 when setIdlePeriod has cut the period
        // below the time already passed.
        uint32_t step = std::min(remaining, idlePeriod > sinceIdle ? idlePeriod - sinceIdle : 0u);
        uint32_t due = 0;
        // An overdue timer gives a step of 0 and fires without moving the clock. The unsigned
        // difference also holds across the wrap: from 0xFFFFFFFE to 3 is 5.
        if (CVSTGUITimer::nextDueTime(due))
            step = std::min(step, ticksReached(clock, due) ? 0u : due - clock);
        clock += step;
        sinceIdle += step;
        remaining -= step;
        CVSTGUITimer::fireDueTimers();
        if (remaining == 0 || sinceIdle >= idlePeriod)
            idleAll();
        if (remaining == 0)
            return;
    }
}

void Backend::answerPopup(int32_t index, std::vector<int32_t> submenuPath)
{
    // Answers and cancellations share one queue and are used in the order they were scripted, one
    // per pop-up.
    popupScript.push_back({false, index, std::move(submenuPath)});
}

void Backend::cancelPopup()
{
    popupScript.push_back({true, -1, {}});
}

void Backend::answerFileDialog(std::vector<std::string> paths)
{
    fileScript.push_back({false, std::move(paths)});
}

void Backend::cancelFileDialog()
{
    fileScript.push_back({true, {}});
}

}  // namespace VSTGUI::Headless
