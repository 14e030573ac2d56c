// One parameter of an instance as host and plug-in see it: identifier, name,
// normalized value (0..1), its text, steps, type and gestures. A plug-in's own
// changes go through the host's automation when the parameter has a delegate;
// the host's changes come back through UpdateNormalizedValue. Values are
// atomics: the render thread may read them while another thread sets them.
#pragma once

#include "platform/aax/AAX.h"

class AAX_IAutomationDelegate;

class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;

    virtual const char* Identifier() const = 0;
    virtual const char* Name() const = 0;
    virtual bool Automatable() const = 0;

    virtual double GetNormalizedValue() const = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    // The plug-in's change: a request to the host's automation when there is a
    // delegate, otherwise the value itself.
    virtual void SetNormalizedValue(double value) = 0;
    // The host's change: the value itself (clamped to 0..1).
    virtual void UpdateNormalizedValue(double value) = 0;
    // The value as its display shows it; false when size leaves no room.
    virtual bool GetValueString(char* text, int32_t size) const = 0;
    virtual bool GetValueAsBool(bool* value) const = 0;
    virtual bool GetValueAsFloat(float* value) const = 0;

    virtual void SetNumberOfSteps(uint32_t steps) = 0;
    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
    virtual AAX_EParameterType GetType() const = 0;

    // A gesture begins and ends (requests to the host's automation).
    virtual void Touch() = 0;
    virtual void Release() = 0;

    virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;
};
