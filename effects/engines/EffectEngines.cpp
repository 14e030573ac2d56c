#include "effects/engines/EffectEngines.h"

#include "effects/core/EngineFactory.h"
#include "effects/dsp/ResponseCorrection.h"
#include "effects/engines/amp/AmpModelEngine.h"
#include "effects/engines/amp/BassAmpEngine.h"
#include "effects/engines/amp/BassCabinetEngine.h"
#include "effects/engines/amp/BlendBassAmpEngine.h"
#include "effects/engines/amp/CabinetIrEngine.h"
#include "effects/engines/amp/GraphicBassAmpEngine.h"
#include "effects/engines/amp/GuitarAmpEngine.h"
#include "effects/engines/amp/LabSeriesAmpEngine.h"
#include "effects/engines/amp/ToneControlPreampEngine.h"
#include "effects/engines/amp/TubeBassAmpEngine.h"
#include "effects/engines/amp/TweedAmpEngine.h"
#include "effects/engines/delay/EchoEngine.h"
#include "effects/engines/delay/MultiHeadEchoEngine.h"
#include "effects/engines/delay/StereoEchoEngine.h"
#include "effects/engines/delay/TappedDelayEngine.h"
#include "effects/engines/drive/BassPreampDriveEngine.h"
#include "effects/engines/drive/BitCrusherEngine.h"
#include "effects/engines/drive/BlendOverdriveEngine.h"
#include "effects/engines/drive/DistortionEngine.h"
#include "effects/engines/drive/DualPathBassDriveEngine.h"
#include "effects/engines/drive/PedalDriveEngine.h"
#include "effects/engines/drive/TubeDistortionEngine.h"
#include "effects/engines/dynamics/ChannelCompressorEngine.h"
#include "effects/engines/dynamics/ChannelLimiterEngine.h"
#include "effects/engines/dynamics/Dbx160CompressorEngine.h"
#include "effects/engines/dynamics/DeEsserEngine.h"
#include "effects/engines/dynamics/FrequencyGateEngine.h"
#include "effects/engines/dynamics/Limiter143Engine.h"
#include "effects/engines/dynamics/MidSideCompressorEngine.h"
#include "effects/engines/dynamics/MidSideLimiterEngine.h"
#include "effects/engines/dynamics/MultibandCompressorEngine.h"
#include "effects/engines/dynamics/SlksCompressorEngine.h"
#include "effects/engines/dynamics/TransientDesignerEngine.h"
#include "effects/engines/eq/ChannelEqEngine.h"
#include "effects/engines/eq/ConsoleEqEngine.h"
#include "effects/engines/eq/CutFilterEngine.h"
#include "effects/engines/eq/MatchingEqEngine.h"
#include "effects/engines/eq/ModFilterEngine.h"
#include "effects/engines/eq/ParametricEqEngine.h"
#include "effects/engines/eq/TenBandEqEngine.h"
#include "effects/engines/eq/ThreeBandEqEngine.h"
#include "effects/engines/master/MasterLimiterEngine.h"
#include "effects/engines/master/OneKnobMasteringEngine.h"
#include "effects/engines/modulation/AutoWahEngine.h"
#include "effects/engines/modulation/DimensionChorusEngine.h"
#include "effects/engines/modulation/ModulatedDelayEngines.h"
#include "effects/engines/modulation/PhaserEngine.h"
#include "effects/engines/modulation/StringEnsembleEngine.h"
#include "effects/engines/modulation/TremoloEngine.h"
#include "effects/engines/modulation/VibratoChorusEngines.h"
#include "effects/engines/noise/BandSplitNoiseReductionEngine.h"
#include "effects/engines/noise/CompanderNoiseReductionEngine.h"
#include "effects/engines/pitch/OctaverEngines.h"
#include "effects/engines/pitch/PolyOctaveEngine.h"
#include "effects/engines/reverb/HallReverbEngine.h"
#include "effects/engines/reverb/ImpulseReverbEngine.h"
#include "effects/engines/reverb/InverseReverbEngine.h"
#include "effects/engines/reverb/NonlinearReverbEngine.h"
#include "effects/engines/reverb/PlateReverbEngine.h"
#include "effects/engines/reverb/RoomReverbEngine.h"
#include "effects/engines/reverb/SpringReverbEngine.h"
#include "effects/engines/rotary/DopplerRotarySpeakerEngine.h"
#include "effects/engines/rotary/RotarySpeakerEngine.h"
#include "effects/engines/sample/SamplePlayerEngine.h"
#include "effects/engines/stereo/BassWidenEngine.h"
#include "effects/engines/stereo/ExciterEngine.h"
#include "effects/engines/stereo/StereoSpacerEngine.h"
#include "effects/engines/tape/ConsoleEngine.h"
#include "effects/engines/tape/TapeMachineEngine.h"
#include "effects/engines/tape/TapeSimulationEngine.h"
#include "effects/engines/utility/OutputEngine.h"
#include "effects/engines/vintage/FetCompressorEngine.h"
#include "effects/engines/vintage/OptoLevelerEngine.h"
#include "effects/engines/vintage/VariMuCompressorEngine.h"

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
