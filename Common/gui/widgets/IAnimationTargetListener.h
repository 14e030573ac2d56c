// The listener of this program's animation targets: told when an animation
// of a view starts, moves and ends. Holders implement only what they need.
#pragma once

namespace VSTGUI {
class CView;
}

namespace VSTGUI::Animation {

class IAnimationTargetListener
{
public:
    virtual void animationStarted(CView* /*view*/, const char* /*name*/) {}
    virtual void animationTicked(CView* /*view*/, const char* /*name*/, float /*position*/) {}
    virtual void animationFinished(CView* /*view*/, const char* /*name*/, bool /*wasCancelled*/) {}

protected:
    // Listeners are never deleted through this interface.
    ~IAnimationTargetListener() = default;
};

}  // namespace VSTGUI::Animation
