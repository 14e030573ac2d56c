/*
 * Two constant tables hold the effect types: one joins text keys to engine ids, the other lists
 * the ids an engine can be made for. The key lookups scan the first table from the top, while the
 * membership test does a binary search in the second, so the order of rows matters in both.
 * Nothing here changes at run time, so any thread may call these functions without a lock.
 */
#include "effects/core/EffectTypeTable.h"

#include <algorithm>

namespace {

// Where rows share an id, the upper one is the key that effectKeyForId answers:
// TA_MESA_50CAL_CLEAN for 71, TA_DOLBY361 for 297.
constexpr EffectTypeKey kKeys[] = {
    {"tube_screamer", 0},
    {"TA_METALPLANET", 4},
    {"TA_FUZZRACE", 6},
    {"TA_BIGM", 9},
    {"TA_DIST", 16},
    {"TA_BRANTWICK_CHORUS", 23},
    {"TA_FLANGER", 32},
    {"TA_VB2", 40},
    {"TA_PHASE90", 53},
    {"TA_TREMOLO", 60},
    {"TA_MESA_50CAL_CLEAN", 71},
    {"TA_MESA_50CAL_LEAD", 71},
    {"TA_MSUPERBASS", 71},
    {"TA_MSUPERLEAD", 71},
    {"TA_DUMMY", 94},
    {"TA_AUTOWAH", 100},
    {"TA_REVPLATE", 125},
    {"TA_REVROOM", 126},
    {"TA_REVHALL", 127},
    {"TA_REVINVERSE", 128},
    {"TA_REVSPRING", 129},
    {"TA_ECHOTAPE", 131},
    {"TA_ECHOFILTER", 133},
    {"TA_OUTPUT", 144},
    {"TA_OCTAVER2", 145},
    {"TA_SVT_CL", 157},
    {"TA_LESLIE", 158},
    {"TA_LESLIE2", 159},
    {"TA_BRANTWICK_LPFHPF", 180},
    {"TA_BRANTWICK_COMPR", 182},
    {"TA_BRANTWICK_SALTMERE", 183},
    {"TA_BIT_CRUSH", 184},
    {"TA_BRANTWICK_EQ2", 185},
    {"TA_TRANSIENT_DESIGNER", 186},
    {"TA_FREQ_GATE", 187},
    {"TA_BRANTWICK_LIMITER", 188},
    {"TA_BRANTWICK_TAPESIM", 189},
    {"TA_CENTAUR", 196},
    {"TA_CEB3", 197},
    {"TA_SAMPLE_PICKER", 202},
    {"TA_GUITAR_AMP", 280},
    {"TA_BASS8X10", 282},
    {"TA_DEESSER", 283},
    {"TA_BASS1x15", 284},
    {"TA_BWSPACER", 285},
    {"TA_MULTIBANDCOMPR", 286},
    {"TA_MASTERLIMITER", 287},
    {"TA_BWEXCITER", 288},
    {"TA_BWFILTER", 289},
    {"TA_CABIR", 290},
    {"TA_ADASTD1", 291},
    {"TA_TCPRE", 292},
    {"TA_AMSRMX16ECHO", 294},
    {"TA_AMSRMX16NONLIN", 295},
    {"TA_DBX180A", 296},
    {"TA_DOLBY361", 297},
    {"TA_DOLBY361MOD", 297},
    {"TA_LA2A", 298},
    {"TA_DBX160", 299},
    {"TA_BRANTWICK_LPFHPF_MS", 310},
    {"TA_BRANTWICK_COMPRMS", 311},
    {"TA_BRANTWICK_LIMITERMS", 312},
    {"TA_MULTIBANDCOMPRTHRESHOLD", 313},
    {"TA_MASTERLIMITERTHRESHOLD", 314},
    {"TA_SRSWOW", 315},
    {"TA_BRANTWICK_EQ2_MS", 316},
    {"TA_BW_MATCHINGEQ", 317},
    {"TA_POG2", 318},
    {"TA_REVIR", 319},
    {"TA_LIMITER143", 320},
    {"TA_LABSERIES5CLEAN", 321},
    {"TA_LABSERIES5DIST", 322},
    {"TA_TWEED_DELUXE", 323},
    {"TA_SAMPLE_PLAYER", 326},
    {"TA_DIMENSIOND", 327},
    {"TA_SOLINA_MOD", 328},
    {"TA_CULTURE_VULTURE", 329},
    {"TA_BIT_CRUSH2", 330},
    {"TA_EQ84", 332},
    {"TA_SLKSCOMPRESSOR", 333},
    {"TA_BASSAMP1", 335},
    {"TA_BASSAMP2", 336},
    {"TA_BASSAMP3", 337},
    {"TA_FAIRCHILD670", 404},
    {"TA_1176", 406},
    {"TA_ECHOSON", 412},
    {"TA_ALPHAOMEGA", 506},
    {"TA_T21BASSDRIVE", 511},
    {"TA_MASTER", kGlobalEffectId},
    {"TA_GLOBAL", kGlobalEffectId},
};

// Must stay strictly increasing: isCreatableEffectId and the engine factory's creatorSlot both
// search it by halves, and an id out of order could be missed.
constexpr int32_t kCreatableIds[] = {
    0,   4,   6,   9,   16,  23,  32,  40,  53,  60,  71,  94,  100, 125, 126, 127, 128, 129,
    131, 133, 144, 145, 157, 158, 159, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 196,
    197, 202, 280, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 294, 295, 296, 297,
    298, 299, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319, 320, 321, 322, 323, 326, 327,
    328, 329, 330, 331, 332, 333, 335, 336, 337, 402, 403, 404, 405, 406, 412, 506, 511,
};

// The counts agree: 84 of the 89 creatable ids have a key, 71 adds three more rows, 297 one more
// and the global id two, which makes 90.
static_assert(std::size(kKeys) == 90);
// EngineFactory.cpp sizes its creator slots with its own constant of 89 and indexes them by
// position in this list, so both numbers must change together.
static_assert(std::size(kCreatableIds) == 89);

}  // namespace

std::span<const EffectTypeKey> effectTypeKeys()
{
    return kKeys;
}

std::span<const int32_t> creatableEffectIds()
{
    return kCreatableIds;
}

int32_t effectIdForKey(std::string_view key)
{
    for (const EffectTypeKey& row : kKeys) {
        // Compares length and characters, so the view needs no terminator and a mere prefix such
        // as TA_DOLBY does not match.
        if (key == row.key)
            return row.effectId;
    }
    return kNoEffectId;
}

// The text returned is a string literal; the caller must not free it.
const char* effectKeyForId(int32_t effectId)
{
    for (const EffectTypeKey& row : kKeys) {
        if (row.effectId == effectId)
            return row.key;
    }
    return nullptr;
}

bool isCreatableEffectId(int32_t effectId)
{
    // 181 is found although it has no key; kNoEffectId and kGlobalEffectId are not.
    return std::binary_search(std::begin(kCreatableIds), std::end(kCreatableIds), effectId);
}
