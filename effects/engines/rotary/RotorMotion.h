// A rotor of the rotary speakers: its position, its speed and the steps by
// which it speeds up and slows down between its slow and fast speeds.
#pragma once

#include <algorithm>
#include <cstdint>

// Speeds in cycles per control tick (16 samples), steps in cycles per tick
// per tick, phase in cycles 0..1.
struct RotorMotion
{
    enum Mode : int32_t { kStop = 0, kSlow = 1, kFast = 2 };

    float speed = 0.0f;
    float phase = 0.0f;
    float slow = 0.0f;
    float fast = 0.0f;
    float accelerate = 0.0f;
    float decelerate = 0.0f;

    // An acceleration time is the time from the slow to the fast speed, a
    // deceleration time the time back.
    void configure(float slowHz, float fastHz, float accelSeconds, float decelSeconds, float controlRate)
    {
        const float k = 1.0f / controlRate;
        slow = k * slowHz;
        fast = k * fastHz;
        accelerate = (fast - slow) / (controlRate * accelSeconds);
        decelerate = (fast - slow) / (controlRate * decelSeconds);
    }

    // One tick toward the mode's speed, then the position moves on.
    void step(int32_t mode)
    {
        switch (mode) {
        case kStop:
            speed = std::max(0.0f, speed - decelerate);
            break;
        case kSlow:
            // Down from above, up from below; either way it stops at the slow speed.
            if (speed > slow)
                speed = std::max(slow, speed - decelerate);
            else
                speed = std::min(slow, speed + accelerate);
            break;
        default:
            speed = std::min(fast, speed + accelerate);
            break;
        }
        phase += speed;
        if (phase > 1.0f)
            phase -= 1.0f;
    }

    void stand() { speed = phase = 0.0f; }
};

// The rooms' plate settings, rows 0..13 in order ("Wet", row 5, follows the
// speaker's "Room"): a short bright room with the dry sound at full level.
inline constexpr int32_t kRoomWetRow = 5;
inline constexpr float kRoomSettings[14] = {0.5f, 10.0f, 10.0f, 20.0f, 1.0f, 0.0f, 1.0f,
                                            200.0f, 2000.0f, 0.0f, 3000.0f, 100.0f, 0.0f, 0.0f};
