// The window a host gives an effect's editor: its kind, the native handle, and
// the request for a new size (the host resizes its window to it).
#pragma once

#include "platform/aax/AAX.h"

struct AAX_Point
{
    float vert = 0.0f;                  // pixels
    float horz = 0.0f;
};

enum AAX_EViewContainerType : int32_t
{
    AAX_eViewContainer_Type_NULL = 0,   // no window
    // Ours: an X11 window, whose id is the native pointer.
    AAX_eViewContainer_Type_XWindow = 100,
};

class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;
    virtual int32_t GetType() = 0;      // AAX_EViewContainerType or a host's own kind
    virtual void* GetPtr() = 0;         // the native window
    virtual AAX_Result SetViewSize(AAX_Point& size) = 0;
};
