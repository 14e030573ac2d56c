// A repeating timer of the GUI thread: every period it sends its target the
// message "timer fired" (or calls its function). Timers fire from the frame's
// idle and from the backend's loop, on the kit's clock; a late timer fires
// once, not once for every period it missed.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/vstgui/view/CBaseObject.h"

namespace VSTGUI {

class CVSTGUITimer : public CBaseObject
{
public:
    static constexpr const char* kMsgTimer = "timer fired";

    // target is not retained: its owner stops the timer before it goes.
    CVSTGUITimer(CBaseObject* target, uint32_t periodMs, bool doStart = false);
    CVSTGUITimer(std::function<void(CVSTGUITimer*)> callback, uint32_t periodMs, bool doStart = true);
    ~CVSTGUITimer() override;
    CVSTGUITimer(const CVSTGUITimer&) = delete;

    // The first firing comes one period after start.
    bool start();
    bool stop();
    bool isRunning() const { return running; }
    // A running timer restarts with the new period.
    void setFireTime(uint32_t periodMs);
    uint32_t getFireTime() const { return period; }

    // Fires every running timer that is due on the kit's clock.
    static void fireDueTimers();
    // When the next running timer is due (false when none runs).
    static bool nextDueTime(uint32_t& due);

    CLASS_METHODS_NOCOPY(CVSTGUITimer, CBaseObject)

private:
    void fire(uint32_t now);

    CBaseObject* target = nullptr;
    std::function<void(CVSTGUITimer*)> callback;
    uint32_t period;
    uint32_t nextFire = 0;
    bool running = false;
};

}  // namespace VSTGUI
