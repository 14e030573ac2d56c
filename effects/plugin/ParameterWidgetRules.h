// How widgets bound to a parameter read its kind: which kinds switch on and
// off, which step, and the step a slider on the normalized scale moves by.
#pragma once

#include "effects/runtime/Parameter.h"
#include "effects/gui/ParameterAddress.h"
#include "effects/plugin/PluginSetup.h"

#include <optional>

namespace qz {

inline bool isOnOffKind(int kind) { return kind == kParameterBool || kind == kParameterEngineBool; }

inline bool isSteppedKind(int kind) { return kind >= kParameterDiscrete && kind <= kParameterEngineList; }

// The interval of a slider from minimum to maximum: continuous kinds 0, kinds
// with steps the distance of one step (0 for fewer than two steps), a
// syncable parameter one step while synced; none for the kinds that leave the
// range alone.
inline std::optional<double> sliderIntervalFor(PluginSetup& setup, const ParameterAddress& address, double minimum,
                                               double maximum)
{
    const int kind = setup.getParameterKind(address);
    const int steps = setup.getParameterNumSteps(address);
    const double stepInterval = steps >= 2 ? (maximum - minimum) / (steps - 1) : 0.0;
    if (kind == kParameterEngineContinuous || kind == kParameterFloat)
        return 0.0;
    if (kind >= kParameterBool && kind <= kParameterEngineList)
        return stepInterval;
    if (kind == kParameterEngineSyncable)
        return setup.isParameterSynced(address) ? stepInterval : 0.0;
    return std::nullopt;
}

}  // namespace qz
