/*
 * Applies an animation's position to a view's alpha value or rectangle. animationStart must run
 * first, because it records the value that the ticks blend from. A natural end sets the exact end
 * value, whatever position the last tick had; a cancelled one leaves the view where it is unless
 * forceEnd is set.
 */
#include "platform/vstgui/view/AnimationTargets.h"

#include <cmath>

#include "platform/vstgui/view/CView.h"

namespace VSTGUI::Animation {

namespace {
int blend(int from, int to, float position)
{
    // Rounds halves away from zero: 10 to 20 at 0.25 adds 2.5, rounded to 3, and gives 13; 20 to
    // 10 gives 17.
    return from + static_cast<int>(std::lround(static_cast<float>(to - from) * position));
}
}  // namespace

AlphaValueAnimation::AlphaValueAnimation(float endValue, bool forceEndValueOnFinish)
    : endValue(endValue), forceEnd(forceEndValueOnFinish)
{
}

void AlphaValueAnimation::animationStart(CView* view, const char*)
{
    startValue = view->getAlphaValue();
}

void AlphaValueAnimation::animationTick(CView* view, const char*, float position)
{
    // From 1 to 0 at position 0.25 this sets 0.75.
    view->setAlphaValue(startValue + (endValue - startValue) * position);
}

void AlphaValueAnimation::animationFinished(CView* view, const char*, bool wasCanceled)
{
    if (!wasCanceled || forceEnd)
        view->setAlphaValue(endValue);
}

ViewSizeAnimation::ViewSizeAnimation(const CRect& newRect, bool forceEndValueOnFinish)
    : newRect(newRect), forceEnd(forceEndValueOnFinish)
{
}

void ViewSizeAnimation::animationStart(CView* view, const char*)
{
    startRect = view->getViewSize();
}

void ViewSizeAnimation::animationTick(CView* view, const char*, float position)
{
    const CRect rect(blend(startRect.left, newRect.left, position), blend(startRect.top, newRect.top, position),
                     blend(startRect.right, newRect.right, position),
                     blend(startRect.bottom, newRect.bottom, position));
    view->setViewSize(rect);
    view->setMouseableArea(rect);
}

void ViewSizeAnimation::animationFinished(CView* view, const char*, bool wasCanceled)
{
    if (!wasCanceled || forceEnd) {
        view->setViewSize(newRect);
        view->setMouseableArea(newRect);
    }
}

}  // namespace VSTGUI::Animation
