#include "effects/core/params/GraphicEqParams.h"

using namespace dsp;

namespace {

constexpr EngineParamSpec band(const char* name)
{
    return {kCurveLinear, -15.0f, 15.0f, 0.0f, name, "dB"};
}

}  // namespace

// Each band row is named after its band's centre.
const EngineParamSpec kGraphicEqModel0Params[kGraphicEqModel0ParamCount] = {
    band("90Hz"), band("370Hz"), band("720Hz"), band("1.6KHz"), band("4.8KHz"), band("Level"),
};

const EngineParamSpec kGraphicEqModel1Params[kGraphicEqModel12ParamCount] = {
    band("100Hz"), band("200Hz"),  band("400Hz"),  band("800Hz"),
    band("1.6KHz"), band("3.2KHz"), band("6.4KHz"), band("Level"),
};

const EngineParamSpec kGraphicEqModel2Params[kGraphicEqModel12ParamCount] = {
    band("50Hz"), band("120Hz"), band("400Hz"), band("500Hz"),
    band("800Hz"), band("4.5KHz"), band("10KHz"), band("Level"),
};

const EngineParamSpec kGraphicEqBankParams[kGraphicEqBankParamCount] = {
    {kCurveStepped, 0.0f, 2.0f, 0.0f, "Model", nullptr},
    band("Level"),
    band("Band0"),  band("Band1"),  band("Band2"),  band("Band3"),
    band("Band4"),  band("Band5"),  band("Band6"),  band("Band7"),
    band("Band8"),  band("Band9"),  band("Band10"), band("Band11"),
    band("Band12"), band("Band13"), band("Band14"), band("Band15"),
};
