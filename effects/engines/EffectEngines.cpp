#include "EffectEngines.h"

#include "EngineFactory.h"
#include "ResponseCorrection.h"
#include "amp/AmpModelEngine.h"
#include "amp/BassAmpEngine.h"
#include "amp/BassCabinetEngine.h"
#include "amp/BlendBassAmpEngine.h"
#include "amp/CabinetIrEngine.h"
#include "amp/GraphicBassAmpEngine.h"
#include "amp/GuitarAmpEngine.h"
#include "amp/LabSeriesAmpEngine.h"
#include "amp/ToneControlPreampEngine.h"
#include "amp/TubeBassAmpEngine.h"
#include "amp/TweedAmpEngine.h"
#include "delay/EchoEngine.h"
#include "delay/MultiHeadEchoEngine.h"
#include "delay/StereoEchoEngine.h"
#include "delay/TappedDelayEngine.h"
#include "drive/BassPreampDriveEngine.h"
#include "drive/BitCrusherEngine.h"
#include "drive/BlendOverdriveEngine.h"
#include "drive/DistortionEngine.h"
#include "drive/DualPathBassDriveEngine.h"
#include "drive/PedalDriveEngine.h"
#include "drive/TubeDistortionEngine.h"
#include "dynamics/ChannelCompressorEngine.h"
#include "dynamics/ChannelLimiterEngine.h"
#include "dynamics/Dbx160CompressorEngine.h"
#include "dynamics/DeEsserEngine.h"
#include "dynamics/FrequencyGateEngine.h"
#include "dynamics/Limiter143Engine.h"
#include "dynamics/MidSideCompressorEngine.h"
#include "dynamics/MidSideLimiterEngine.h"
#include "dynamics/MultibandCompressorEngine.h"
#include "dynamics/SlksCompressorEngine.h"
#include "dynamics/TransientDesignerEngine.h"
#include "eq/ChannelEqEngine.h"
#include "eq/ConsoleEqEngine.h"
#include "eq/CutFilterEngine.h"
#include "eq/MatchingEqEngine.h"
#include "eq/ModFilterEngine.h"
#include "eq/ParametricEqEngine.h"
#include "eq/TenBandEqEngine.h"
#include "eq/ThreeBandEqEngine.h"
#include "master/MasterLimiterEngine.h"
#include "master/OneKnobMasteringEngine.h"
#include "modulation/AutoWahEngine.h"
#include "modulation/DimensionChorusEngine.h"
#include "modulation/ModulatedDelayEngines.h"
#include "modulation/PhaserEngine.h"
#include "modulation/StringEnsembleEngine.h"
#include "modulation/TremoloEngine.h"
#include "modulation/VibratoChorusEngines.h"
#include "noise/BandSplitNoiseReductionEngine.h"
#include "noise/CompanderNoiseReductionEngine.h"
#include "pitch/OctaverEngines.h"
#include "pitch/PolyOctaveEngine.h"
#include "reverb/HallReverbEngine.h"
#include "reverb/ImpulseReverbEngine.h"
#include "reverb/InverseReverbEngine.h"
#include "reverb/NonlinearReverbEngine.h"
#include "reverb/PlateReverbEngine.h"
#include "reverb/RoomReverbEngine.h"
#include "reverb/SpringReverbEngine.h"
#include "rotary/DopplerRotarySpeakerEngine.h"
#include "rotary/RotarySpeakerEngine.h"
#include "sample/SamplePlayerEngine.h"
#include "stereo/BassWidenEngine.h"
#include "stereo/ExciterEngine.h"
#include "stereo/StereoSpacerEngine.h"
#include "tape/ConsoleEngine.h"
#include "tape/TapeMachineEngine.h"
#include "tape/TapeSimulationEngine.h"
#include "utility/OutputEngine.h"
#include "vintage/FetCompressorEngine.h"
#include "vintage/OptoLevelerEngine.h"
#include "vintage/VariMuCompressorEngine.h"

namespace {

// For engines built by their default constructor.
template <class Engine>
EffectEngine* create(int32_t)
{
    return new Engine;
}

// One line per engine, in id order: {effect id, creator}. A family that tells
// its members apart by id takes the id as its creator's argument; an engine
// with a creation function of its own wraps it in a lambda.
constexpr EngineCreator kEngineCreators[] = {
    {0, &createPedalDriveEngine},              // tube_screamer
    {4, &createPedalDriveEngine},              // TA_METALPLANET
    {6, &createPedalDriveEngine},              // TA_FUZZRACE
    {9, &createPedalDriveEngine},              // TA_BIGM
    {16, &create<DistortionEngine>},           // TA_DIST
    {23, &create<ChorusEngine>},               // TA_BRANTWICK_CHORUS
    {32, &create<FlangerEngine>},              // TA_FLANGER
    {40, &create<VibratoEngine>},              // TA_VB2
    {53, &create<PhaserEngine>},               // TA_PHASE90
    {60, &create<TremoloEngine>},              // TA_TREMOLO
    {71, &create<AmpModelEngine>},             // TA_MESA_50CAL_CLEAN/_LEAD, TA_MSUPERBASS/_LEAD
    {100, &create<AutoWahEngine>},             // TA_AUTOWAH
    {125, &create<PlateReverbEngine>},         // TA_REVPLATE, mix mode 1
    {126, &create<RoomReverbEngine>},          // TA_REVROOM, mix mode 1
    {127, &create<HallReverbEngine>},          // TA_REVHALL, mix mode 1
    {128, &create<InverseReverbEngine>},       // TA_REVINVERSE, mix mode 1
    {129, [](int32_t) { return createSpringReverbEngine(); }},      // TA_REVSPRING, dry mode 0
    {131, &create<TapeEchoEngine>},            // TA_ECHOTAPE
    {133, &create<FilterEchoEngine>},          // TA_ECHOFILTER
    {144, &create<OutputEngine>},              // TA_OUTPUT
    {145, &create<Octaver2Engine>},            // TA_OCTAVER2
    {157, &create<BassAmpEngine>},             // TA_SVT_CL
    {158, &create<RotarySpeakerEngine>},       // TA_LESLIE
    {159, &create<doppler::RotarySpeakerEngine>},  // TA_LESLIE2
    {180, &create<CutFilterEngine>},           // TA_BRANTWICK_LPFHPF
    {181, &create<ThreeBandEqEngine>},         // three-band equaliser (no key)
    {182, &create<ChannelCompressorEngine>},   // TA_BRANTWICK_COMPR
    {183, &create<OneKnobMasteringEngine>},    // TA_BRANTWICK_SALTMERE
    {184, &createBitCrusherEngine},            // TA_BIT_CRUSH
    {185, &create<ParametricEqEngine>},        // TA_BRANTWICK_EQ2
    {186, &create<TransientDesignerEngine>},   // TA_TRANSIENT_DESIGNER
    {187, &create<FrequencyGateEngine>},       // TA_FREQ_GATE
    {188, &create<ChannelLimiterEngine>},      // TA_BRANTWICK_LIMITER, normal mode
    {189, &create<TapeSimulationEngine>},      // TA_BRANTWICK_TAPESIM
    {196, &create<BlendOverdriveEngine>},      // TA_CENTAUR
    {197, &create<BassChorusEngine>},          // TA_CEB3
    {280, &create<GuitarAmpEngine>},           // TA_GUITAR_AMP
    {282, &createBassCabinetEngine},           // TA_BASS8X10
    {283, &create<DeEsserEngine>},             // TA_DEESSER
    {284, &createBassCabinetEngine},           // TA_BASS1x15
    {285, &create<StereoSpacerEngine>},        // TA_BWSPACER
    {286, &MultibandCompressorEngine::create},  // TA_MULTIBANDCOMPR
    {287, [](int32_t) { return createMasterLimiterEngine(); }},     // TA_MASTERLIMITER
    {288, &create<ExciterEngine>},             // TA_BWEXCITER
    {289, &create<ModFilterEngine>},           // TA_BWFILTER
    {290, &create<CabinetIrEngine>},           // TA_CABIR
    {291, &create<TappedDelayEngine>},         // TA_ADASTD1
    {292, &create<ToneControlPreampEngine>},   // TA_TCPRE
    {294, &create<StereoEchoEngine>},          // TA_AMSRMX16ECHO
    {295, [](int32_t) { return createNonlinearReverbEngine(); }},  // TA_AMSRMX16NONLIN
    {296, [](int32_t) { return createCompanderNoiseReductionEngine(); }},  // TA_DBX180A
    {297, [](int32_t) { return createBandSplitNoiseReductionEngine(); }},  // TA_DOLBY361, TA_DOLBY361MOD
    {298, [](int32_t) { return createOptoLevelerEngine(); }},       // TA_LA2A
    {299, [](int32_t) { return createDbx160CompressorEngine(); }},  // TA_DBX160
    {310, &create<MidSideCutFilterEngine>},    // TA_BRANTWICK_LPFHPF_MS
    {311, &create<MidSideCompressorEngine>},   // TA_BRANTWICK_COMPRMS
    {312, &create<MidSideLimiterEngine>},      // TA_BRANTWICK_LIMITERMS
    {313, &MultibandCompressorEngine::create},  // TA_MULTIBANDCOMPRTHRESHOLD
    {314, [](int32_t) { return createMasterLimiterThresholdEngine(); }},  // TA_MASTERLIMITERTHRESHOLD
    {315, &create<BassWidenEngine>},           // TA_SRSWOW
    {316, &create<MidSideEqEngine>},           // TA_BRANTWICK_EQ2_MS
    {317, &create<MatchingEqEngine>},          // TA_BW_MATCHINGEQ
    {318, &create<PolyOctaveEngine>},          // TA_POG2
    {319, [](int32_t) { return createImpulseReverbEngine(); }},     // TA_REVIR
    {320, [](int32_t) { return createLimiter143Engine(); }},        // TA_LIMITER143
    {321, &createLabSeriesAmpEngine},          // TA_LABSERIES5CLEAN
    {322, &createLabSeriesAmpEngine},          // TA_LABSERIES5DIST
    {323, &create<TweedAmpEngine>},            // TA_TWEED_DELUXE
    {326, &create<SamplePlayerEngine>},        // TA_SAMPLE_PLAYER
    {327, &create<DimensionChorusEngine>},     // TA_DIMENSIOND
    {328, &create<StringEnsembleEngine>},      // TA_SOLINA_MOD
    {329, [](int32_t) { return createTubeDistortionEngine(); }},    // TA_CULTURE_VULTURE
    {330, &createBitCrusherEngine},            // TA_BIT_CRUSH2
    {331, &create<TenBandEqEngine>},           // ten-band equaliser (no key)
    {332, [](int32_t) { return createEq84Engine(); }},              // TA_EQ84
    {333, &create<SlksCompressorEngine>},      // TA_SLKSCOMPRESSOR
    {335, &create<TubeBassAmpEngine>},         // TA_BASSAMP1
    {336, &create<BlendBassAmpEngine>},        // TA_BASSAMP2
    {337, &create<GraphicBassAmpEngine>},      // TA_BASSAMP3
    {402, [](int32_t) { return createConsoleEngine(); }},           // console (no key)
    {403, [](int32_t) { return createTapeMachineEngine(); }},       // tape machine (no key)
    {404, [](int32_t) { return createVariMuCompressorEngine(); }},  // TA_FAIRCHILD670
    {405, &create<ChannelEqEngine>},           // stepped channel equaliser (no key)
    {406, [](int32_t) { return createFetCompressorEngine(); }},     // TA_1176
    {412, &create<MultiHeadEchoEngine>},       // TA_ECHOSON
    {506, &create<DualPathBassDriveEngine>},   // TA_ALPHAOMEGA
    {511, &create<BassPreampDriveEngine>},     // TA_T21BASSDRIVE
};

}  // namespace

void registerEffectEngines()
{
    // The analog designs' correction tables are read here, at start-up, so
    // that no design reads them first on the audio thread.
    dsp::prepareResponseMatching();
    registerEngineCreators(kEngineCreators);
}
