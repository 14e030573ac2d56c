/*
 * Runs view animations from start to finish and tells their targets about each stage. addAnimation
 * stores an entry and calls animationStart, onTick feeds it positions, and finish takes it out and
 * reports the end, cancelled or not. Targets may add or remove animations from their callbacks, so
 * the loops walk a copy of the list, whose shared pointers keep entries alive, and the over flag
 * marks those already ended.
 */
#include "platform/vstgui/view/Animator.h"

#include <algorithm>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CView.h"
#include "foundation/Log.h"

namespace VSTGUI::Animation {

struct Animator::Running
{
    Running(CView* view, std::string name, IAnimationTarget* target, ITimingFunction* timing, uint32_t start)
        : view(view), name(std::move(name)), target(target), timing(timing), start(start)
    {
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    CView* view;
    std::string name;
    IAnimationTarget* target;
    ITimingFunction* timing;
    // Elapsed time is an unsigned difference, so it survives a wrap of the clock: start 4294967290
    // and now 10 give 16.
    uint32_t start;    // ms of the frame's clock
    bool over = false;

    // Gives back the references once the last shared pointer goes, which may be after finish if a
    // snapshot still holds the entry.
    ~Running()
    {
        target->forget();
        timing->forget();
        view->forget();
    }
};

Animator::Animator(CFrame* frame) : frame(frame) {}

Animator::~Animator()
{
    // Looks at the list afresh each time, because animationFinished may change it.
    while (!animations.empty())
        finish(animations.back(), true);
}

void Animator::addAnimation(CView* view, const char* name, IAnimationTarget* target, ITimingFunction* timing)
{
    if (!view || !target || !timing) {
        logError("Animation '%s' without a view, target or timing function: not started\n", name ? name : "");
        // Ownership passes even when the start is refused, so the caller must not release these
        // itself.
        if (target)
            target->forget();
        if (timing)
            timing->forget();
        return;
    }
    const std::string key = name ? name : "";
    // Comes before animationStart, so the new target reads the view as the old one's
    // animationFinished left it.
    removeAnimation(view, key.c_str());
    view->remember();
    auto animation = std::make_shared<Running>(view, key, target, timing, frame->getTicks());
    animations.push_back(animation);
    target->animationStart(view, animation->name.c_str());
}

void Animator::finish(const std::shared_ptr<Running>& running, bool wasCanceled)
{
    // running may be an element of animations, which the erase below destroys.
    const std::shared_ptr<Running> animation = running;
    if (animation->over)
        return;
    animation->over = true;
    // Out of the list before the callback, so animationFinished can start an animation of the same
    // view and name without meeting this one.
    animations.erase(std::remove(animations.begin(), animations.end(), animation), animations.end());
    animation->target->animationFinished(animation->view, animation->name.c_str(), wasCanceled);
}

void Animator::removeAnimation(CView* view, const char* name)
{
    const std::string key = name ? name : "";
    const auto snapshot = animations;
    for (const auto& animation : snapshot) {
        if (animation->view == view && animation->name == key)
            finish(animation, true);
    }
}

void Animator::removeAnimations(CView* view)
{
    const auto snapshot = animations;
    for (const auto& animation : snapshot) {
        if (animation->view == view)
            finish(animation, true);
    }
}

bool Animator::hasAnimation(const CView* view, const char* name) const
{
    const std::string key = name ? name : "";
    return std::any_of(animations.begin(), animations.end(), [&](const auto& animation) {
        return animation->view == view && animation->name == key;
    });
}

void Animator::onTick(uint32_t now)
{
    const auto snapshot = animations;
    for (const auto& animation : snapshot) {
        if (animation->over)
            continue;
        // The position first, then whether it was the last: the final
        // position is drawn before the animation finishes.
        const uint32_t elapsed = now - animation->start;
        animation->target->animationTick(animation->view, animation->name.c_str(),
                                         animation->timing->getPosition(elapsed));
        // The tick may have cancelled this animation, so over is checked again before isDone,
        // which can advance a repeat count.
        if (!animation->over && animation->timing->isDone(elapsed))
            finish(animation, false);
    }
}

}  // namespace VSTGUI::Animation
