// Animation targets: what an animation does to its view at the start, at
// every tick (with the timing function's position) and at the end. The
// animator owns them.
#pragma once

#include "platform/vstgui/view/CBaseObject.h"
#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI {
class CView;
}

namespace VSTGUI::Animation {

class IAnimationTarget : public CBaseObject
{
public:
    virtual void animationStart(CView* view, const char* name) = 0;
    virtual void animationTick(CView* view, const char* name, float position) = 0;
    // wasCanceled: the animation was removed or replaced before its end.
    virtual void animationFinished(CView* view, const char* name, bool wasCanceled) = 0;
};

// Fades the view's alpha value from its value at the start to endValue.
class AlphaValueAnimation : public IAnimationTarget
{
public:
    // forceEndValueOnFinish: a cancelled animation still ends at endValue.
    explicit AlphaValueAnimation(float endValue, bool forceEndValueOnFinish = false);
    void animationStart(CView* view, const char* name) override;
    void animationTick(CView* view, const char* name, float position) override;
    void animationFinished(CView* view, const char* name, bool wasCanceled) override;

private:
    float startValue = 0.f;
    float endValue;
    bool forceEnd;
};

// Moves and resizes the view from its rectangle at the start to newRect (the
// mouseable area follows).
class ViewSizeAnimation : public IAnimationTarget
{
public:
    explicit ViewSizeAnimation(const CRect& newRect, bool forceEndValueOnFinish = false);
    void animationStart(CView* view, const char* name) override;
    void animationTick(CView* view, const char* name, float position) override;
    void animationFinished(CView* view, const char* name, bool wasCanceled) override;

protected:
    CRect startRect;
    CRect newRect;
    bool forceEnd;
};

}  // namespace VSTGUI::Animation
