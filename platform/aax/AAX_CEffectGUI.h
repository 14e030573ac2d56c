// The base of an instance's GUI object (created through procedure 1): the
// host gives it the instance's effect-parameters object once, then, each time
// it shows the editor, a view container to draw into, and takes it away when
// the editor is hidden. While shown, the host asks the view's size, passes
// its expose rectangles to Draw and calls TimerWakeup periodically.
//
// A plug-in derives from it and overrides the operations it answers; the base
// answers each with success and does nothing.
//
// Threads: every call comes on the host's GUI thread.
#pragma once

#include "platform/aax/AAX.h"

class AAX_CEffectParameters;
class AAX_IViewContainer;
struct AAX_Point;

// An area of the view, in pixels from the view's top left corner.
struct AAX_Rect
{
    float top = 0.0f;
    float left = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class AAX_CEffectGUI
{
public:
    AAX_CEffectGUI() = default;
    virtual ~AAX_CEffectGUI() = default;

    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    // The host, once after creating the object: keeps the parameters object,
    // then lets the plug-in make its view contents.
    AAX_Result Initialize(AAX_CEffectParameters* parameters)
    {
        mEffectParameters = parameters;
        CreateViewContents();
        return AAX_SUCCESS;
    }
    // The host shows the editor in a container, or takes it away (null). The
    // old container's view is deleted before a new one is created.
    AAX_Result SetViewContainer(AAX_IViewContainer* container)
    {
        if (mViewContainer)
            DeleteViewContainer();
        mViewContainer = container;
        if (mViewContainer)
            CreateViewContainer();
        return AAX_SUCCESS;
    }

    // The view's size in pixels; a GUI without a view leaves it as it is.
    virtual AAX_Result GetViewSize(AAX_Point* /*size*/) const { return AAX_SUCCESS; }
    // The host repaints an area of the view.
    virtual AAX_Result Draw(AAX_Rect* /*area*/) { return AAX_SUCCESS; }
    // The host's periodic tick on its GUI thread.
    virtual AAX_Result TimerWakeup() { return AAX_SUCCESS; }
    // A parameter's value changed.
    virtual AAX_Result ParameterUpdated(const char* /*identifier*/) { return AAX_SUCCESS; }

    AAX_CEffectParameters* GetEffectParameters() const { return mEffectParameters; }
    AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }

protected:
    // After Initialize: the plug-in's view objects.
    virtual void CreateViewContents() {}
    // After a container was set: the view goes into it.
    virtual void CreateViewContainer() {}
    // Before the container goes away: the view leaves it.
    virtual void DeleteViewContainer() {}

private:
    AAX_CEffectParameters* mEffectParameters = nullptr;
    AAX_IViewContainer* mViewContainer = nullptr;
};
