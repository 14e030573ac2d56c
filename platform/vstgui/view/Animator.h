// The frame's animator: runs animations of views, each a target (what changes)
// driven by a timing function (how it moves in time), on the frame's clock.
// The frame ticks it from idle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"

namespace VSTGUI {
class CFrame;
class CView;
}

namespace VSTGUI::Animation {

class Animator
{
public:
    explicit Animator(CFrame* frame);
    // Cancels every animation still running.
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Starts an animation of the view under that name; the animator takes over
    // target and timing and holds a reference on the view until the end. A
    // running animation of the same view and name is cancelled first.
    void addAnimation(CView* view, const char* name, IAnimationTarget* target, ITimingFunction* timing);
    // Cancels one animation, or all of a view.
    void removeAnimation(CView* view, const char* name);
    void removeAnimations(CView* view);
    bool hasAnimation(const CView* view, const char* name) const;
    size_t getAnimationCount() const { return animations.size(); }

    // Moves every animation to the time now (ms of the frame's clock).
    void onTick(uint32_t now);

private:
    struct Running;
    void finish(const std::shared_ptr<Running>& animation, bool wasCanceled);

    CFrame* frame;
    std::vector<std::shared_ptr<Running>> animations;
};

}  // namespace VSTGUI::Animation
