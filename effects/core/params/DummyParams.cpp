/*
 * Supplies the single placeholder row that SamplePickerEngine reports through getParamInfo.
 */
#include "effects/core/params/DummyParams.h"

const EngineParamSpec kDummyParams[kDummyParamCount] = {
    {dsp::kCurveLinear, 0.0f, 1.0f, 0.0f, "Dummy", ""},
};
