// A binding of a MIDI controller slot or a host parameter to one parameter
// instance: the action (which instance, owned), the parameter (not owned), the
// parameter's id (0: empty) and whether values are reversed (1 - x).
#pragma once

#include "plugin/MLParameterBase.h"
#include "plugin/ParamAction.h"

#include <cstdint>
#include <memory>

struct ActionBinding
{
    ActionBinding() = default;
    ActionBinding(std::unique_ptr<ParamAction> action, MLParameterBase* parameter, int32_t parameterId,
                  int32_t reversed)
        : action(std::move(action)), parameter(parameter), parameterId(parameterId), reversed(reversed)
    {
    }
    // A move takes the other binding's id, reversed flag and parameter and its
    // action (destroying the action held so far); the other keeps no action.
    ActionBinding(ActionBinding&&) noexcept = default;
    ActionBinding& operator=(ActionBinding&&) noexcept = default;

    // Applies x (or 1 - x when reversed) through the action; false without an
    // action or a parameter.
    bool apply(float x, int32_t flags) const
    {
        if (!action || !parameter)
            return false;
        action->apply(*parameter, reversed ? 1.0f - x : x, flags);
        return true;
    }
    // The normalized value as the binding's source sees it (reversed back).
    float current() const
    {
        if (!action || !parameter)
            return 0.0f;
        const float value = action->current(*parameter);
        return reversed ? 1.0f - value : value;
    }
    bool bound() const { return parameterId > 0; }

    std::unique_ptr<ParamAction> action;
    MLParameterBase* parameter = nullptr;
    int32_t parameterId = 0;
    int32_t reversed = 0;
};
