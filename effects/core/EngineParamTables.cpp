/*
 * Answers two questions about an effect id by binary search: where its parameter rows start and
 * how many rows its engine reports. Rows and counts lie in two separate constant lists, both in
 * ascending id order, which the shared search depends on. Nothing compares the two lists, so a new
 * id needs an entry in each for both answers to be there. A lookup builds no engine, allocates
 * nothing and takes no lock, and the pointers and the span handed out point into static data that
 * stays valid for the whole run.
 */
#include "effects/core/EngineParamTables.h"

#include <algorithm>
#include <iterator>

#include "effects/core/params/AmpModelParams.h"
#include "effects/core/params/AmpParams.h"
#include "effects/core/params/BassHeadParams.h"
#include "effects/core/params/BassAmpParams.h"
#include "effects/core/params/ChannelEqParams.h"
#include "effects/core/params/ConsoleEqParams.h"
#include "effects/core/params/CutFilterParams.h"
#include "effects/core/params/DriveParams.h"
#include "effects/core/params/DummyParams.h"
#include "effects/core/params/DynamicsParams.h"
#include "effects/core/params/EchoParams.h"
#include "effects/core/params/MasterLimiterParams.h"
#include "effects/core/params/MatchingEqParams.h"
#include "effects/core/params/ModFilterParams.h"
#include "effects/core/params/ModulationParams.h"
#include "effects/core/params/MultibandCompressorParams.h"
#include "effects/core/params/NoiseReductionParams.h"
#include "effects/core/params/OutputParams.h"
#include "effects/core/params/PreampDriveParams.h"
#include "effects/core/params/ParametricEqParams.h"
#include "effects/core/params/ReverbParams.h"
#include "effects/core/params/RackGlobalParams.h"
#include "effects/core/params/RotarySpeakerParams.h"
#include "effects/core/params/SamplePlayerParams.h"
#include "effects/core/params/StereoEffectParams.h"
#include "effects/core/params/TapeConsoleParams.h"
#include "effects/core/params/TenBandEqParams.h"
#include "effects/core/params/ThreeBandEqParams.h"
#include "effects/core/params/VintageCompressorParams.h"

namespace {

// In id order.
constexpr EngineParamTable kTables[] = {
    {0, kPedalDriveParams},             // tube_screamer
    {4, kMetalDriveParams},             // TA_METALPLANET
    {6, kPedalDriveParams},             // TA_FUZZRACE
    {9, kPedalDriveParams},             // TA_BIGM
    {16, kDistortionParams},            // TA_DIST
    {23, kChorusParams},                // TA_BRANTWICK_CHORUS
    {32, kFlangerParams},               // TA_FLANGER
    {40, kVibratoParams},               // TA_VB2
    {53, kPhaserParams},                // TA_PHASE90
    {60, kTremoloParams},               // TA_TREMOLO
    {71, kAmpModelParams},              // TA_MESA_50CAL_CLEAN and its three other keys
    {94, kDummyParams},                 // TA_DUMMY
    {100, kAutoWahParams},              // TA_AUTOWAH
    {125, kPlateReverbParams},          // TA_REVPLATE
    {126, kRoomReverbParams},           // TA_REVROOM
    {127, kHallReverbParams},           // TA_REVHALL
    {128, kInverseReverbParams},        // TA_REVINVERSE
    {129, kSpringReverbParams},         // TA_REVSPRING
    {131, kTapeEchoParams},             // TA_ECHOTAPE
    {133, kFilterEchoParams},           // TA_ECHOFILTER
    {144, kOutputParams},               // TA_OUTPUT
    {145, kOctaver2Params},             // TA_OCTAVER2
    {157, kBassAmpParams},              // TA_SVT_CL
    {158, kRotarySpeakerParams},        // TA_LESLIE
    {159, {kRotarySpeakerParams, kRotarySpeaker2ParamCount}},  // TA_LESLIE2
    {180, kCutFilterParams},            // TA_BRANTWICK_LPFHPF
    {181, kThreeBandEqParams},          // three-band equaliser
    {182, kChannelCompressorParams},    // TA_BRANTWICK_COMPR
    {183, kOneKnobMasteringParams},     // TA_BRANTWICK_SALTMERE
    {184, kBitCrusherParams},           // TA_BIT_CRUSH
    {185, kParametricEqParams},         // TA_BRANTWICK_EQ2
    {186, kTransientDesignerParams},    // TA_TRANSIENT_DESIGNER
    {187, kFrequencyGateParams},        // TA_FREQ_GATE
    {188, kChannelLimiterParams},       // TA_BRANTWICK_LIMITER
    {189, kTapeSimulationParams},       // TA_BRANTWICK_TAPESIM
    {196, kBlendOverdriveParams},       // TA_CENTAUR
    {197, kBassChorusParams},           // TA_CEB3
    {202, kDummyParams},                // the sample picker
    {280, kGuitarAmpParams},            // TA_GUITAR_AMP
    {282, kBassCabinetParams},          // TA_BASS8X10
    {283, kDeEsserParams},              // TA_DEESSER
    {284, kBassCabinetParams},          // TA_BASS1x15
    {285, kStereoSpacerParams},         // TA_BWSPACER
    {286, kMultibandDriveParams},       // TA_MULTIBANDCOMPR
    {287, kMasterLimiterParams},        // TA_MASTERLIMITER
    {288, kExciterParams},              // TA_BWEXCITER
    {289, kModFilterParams},            // TA_BWFILTER
    {290, kCabinetIrParams},            // TA_CABIR
    {291, kTappedDelayParams},          // TA_ADASTD1
    {292, kToneControlPreampParams},    // TA_TCPRE
    {294, kStereoEchoParams},           // TA_AMSRMX16ECHO
    {295, kNonlinearReverbParams},      // TA_AMSRMX16NONLIN
    {296, kCompanderNoiseReductionParams},  // TA_DBX180A
    {297, kBandSplitNoiseReductionParams},  // TA_DOLBY361, TA_DOLBY361MOD
    {298, kOptoLevelerParams},          // TA_LA2A
    {299, kDbx160CompressorParams},     // TA_DBX160
    {310, kCutFilterParams},            // TA_BRANTWICK_LPFHPF_MS
    {311, kMidSideCompressorParams},    // TA_BRANTWICK_COMPRMS
    {312, kMidSideLimiterParams},       // TA_BRANTWICK_LIMITERMS
    {313, kMultibandThresholdParams},   // TA_MULTIBANDCOMPRTHRESHOLD
    {314, kMasterLimiterThresholdParams},  // TA_MASTERLIMITERTHRESHOLD
    {315, kBassWidenParams},            // TA_SRSWOW
    {316, kParametricEqParams},         // TA_BRANTWICK_EQ2_MS
    {317, kMatchingEqParams},           // TA_BW_MATCHINGEQ
    {318, kPolyOctaveParams},           // TA_POG2
    {319, kImpulseReverbParams},        // TA_REVIR
    {320, kLimiter143Params},           // TA_LIMITER143
    {321, kLabSeriesAmpParams},         // TA_LABSERIES5CLEAN
    {322, kLabSeriesAmpParams},         // TA_LABSERIES5DIST
    {323, kTubeAmpParams},              // TA_TWEED_DELUXE
    {326, kSamplePlayerParams},         // TA_SAMPLE_PLAYER
    {327, kDimensionChorusParams},      // TA_DIMENSIOND
    {328, kStringEnsembleParams},       // TA_SOLINA_MOD
    {329, kTubeDistortionParams},       // TA_CULTURE_VULTURE
    {330, kBitCrusher2Params},          // TA_BIT_CRUSH2
    {331, kTenBandEqParams},            // ten-band equaliser (no key)
    {332, kEq84Params},                 // TA_EQ84
    {333, kSlksCompressorParams},       // TA_SLKSCOMPRESSOR
    {335, kTubeBassAmpParams},          // TA_BASSAMP1
    {336, kBlendBassAmpParams},         // TA_BASSAMP2
    {337, kGraphicBassAmpParams},       // TA_BASSAMP3
    {402, kConsoleParams},              // console (no key)
    {403, kTapeMachineParams},          // tape machine (no key)
    {404, kVariMuCompressorParams},     // TA_FAIRCHILD670
    {405, kChannelEqParams},            // stepped channel equaliser
    {406, kFetCompressorParams},        // TA_1176
    {412, kMultiHeadEchoParams},        // TA_ECHOSON
    {506, kDualPathBassDriveParams},    // TA_ALPHAOMEGA
    {511, kBassPreampDriveParams},      // TA_T21BASSDRIVE
    {10000, kRackGlobalParams},         // TA_GLOBAL: the rack's own parameters
};

// Kept apart from the spans in kTables, since the two can disagree: ids 0, 4, 6, 9 and 280 have
// rows there but no count here. Ids that share rows can also differ in count: 158 and 159 start at
// the same first row, yet 158 counts 14 rows and 159 counts 13.
struct RowCount
{
    // The search key: entries must ascend by it without duplicates, since the search reaches the
    // first of two equal ids and never the second.
    int32_t effectId;
    // Serves as the bound for index checks such as paramRowAt, so it must not exceed the number of
    // rows that really stand behind the id's pointer; one too many would let an index read past
    // the array.
    int32_t rows;
};

// What the engine created for each id reports, in id order.
constexpr RowCount kRowCounts[] = {
    {16, 4},    {23, 6},    {32, 10},   {40, 5},    {53, 5},    {60, 6},    {71, 26},
    {94, 1},    {100, 10},  {125, 17},  {126, 15},  {127, 21},  {128, 14},  {129, 14},
    {131, 19},  {133, 17},  {144, 2},   {145, 4},   {157, 8},   {158, 14},  {159, 13},
    {180, 12},  {181, 12},  {182, 8},   {183, 1},   {184, 4},   {185, 45},  {186, 3},
    {187, 8},   {188, 5},   {189, 6},   {196, 3},   {197, 6},   {202, 1},   {282, 1},
    {283, 5},   {284, 1},   {285, 5},   {286, 31},  {287, 6},   {288, 4},   {289, 16},
    {290, 2},   {291, 17},  {292, 5},   {294, 14},  {295, 6},   {296, 4},   {297, 5},
    {298, 6},   {299, 3},   {310, 12},  {311, 14},  {312, 8},   {313, 31},  {314, 6},
    {315, 4},   {316, 45},  {317, 5},   {318, 10},  {319, 4},   {320, 5},   {321, 11},
    {322, 11},  {323, 24},  {326, 14},  {327, 4},   {328, 3},   {329, 11},  {330, 4},
    {331, 131}, {332, 23},  {333, 6},   {335, 7},   {336, 9},   {337, 12},  {402, 10},
    {403, 11},  {404, 21},  {405, 12},  {406, 23},  {412, 39},  {506, 10},  {511, 8},
    {10000, 48},
};

// Serves both lists because it touches nothing of an entry but effectId. Answers a pointer to the
// entry inside the list, or null when the id is absent. In a list that is not sorted by ascending
// id the halving steps can walk past an entry that exists, and the id would look unknown without
// any error.
template <class Table>
auto findById(const Table& table, int32_t effectId)
{
    const auto end = std::end(table);
    // Finds the first entry whose id is not below the wanted one, which need not be a match. For
    // id 5 in kTables the search passes 0 and 4 and stops at 6; for 20000 it passes 10000 and
    // stops at the end; for −1 it stops at the first entry, id 0.
    const auto found = std::lower_bound(std::begin(table), end, effectId,
                                        [](const auto& entry, int32_t id) { return entry.effectId < id; });
    // The end test has to come first, since the end position holds no entry to read. The id test
    // then rejects a mere neighbour: 6 found for 5 gives null, not the rows of effect 6.
    return found != end && found->effectId == effectId ? &*found : nullptr;
}

}  // namespace

// The pointer alone does not identify an effect: 180 and 310 get the same one, as do 94 and 202.
// Code that must tell effects apart has to keep the id beside it.
const EngineParamSpec* findParamSpecs(int32_t effectId)
{
    const EngineParamTable* table = findById(kTables, effectId);
    return table != nullptr ? table->rows.data() : nullptr;
}

// A 0 does not prove that findParamSpecs answers null. For 280 it finds rows while the count is 0,
// and paramRowAt given that pair answers null for every index.
int32_t engineParamRowCount(int32_t effectId)
{
    const RowCount* count = findById(kRowCounts, effectId);
    return count != nullptr ? count->rows : 0;
}

// Each entry carries its own span size, the extent of the rows as registered and not the count
// from kRowCounts. The outer length comes from the array, so a new entry shows up without a
// further change.
std::span<const EngineParamTable> registeredParamTables()
{
    return kTables;
}
