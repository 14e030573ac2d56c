// The host's side of parameter changes that an instance starts itself: a new
// value, and the touch and release around a gesture. The host answers a value
// request later by calling UpdateParameterNormalizedValue, on its own thread.
// Calls may come from the render thread: a host answers them without blocking.
#pragma once

#include "platform/aax/AAX.h"

class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;
    virtual AAX_Result PostSetValueRequest(const char* parameterID, double normalizedValue) = 0;
    virtual AAX_Result PostTouchRequest(const char* parameterID) = 0;
    virtual AAX_Result PostReleaseRequest(const char* parameterID) = 0;
};
