/*
 * Checks the table that joins effect type keys to numeric ids, and the factory that builds engines
 * from those ids. A second copy of the table, written out here by hand, is compared with the real
 * one row by row, and then the lookups are run in both directions. The later tests separate three
 * kinds of id: creatable with a key, creatable without one, and keyed but not creatable, which is
 * 10000 alone. Adding an effect type means updating the map or the set here as well as the literal
 * counts.
 */
#include "effects/core/EffectTypeTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "effects/core/EngineFactory.h"
#include "effects/core/EffectEngine.h"

namespace {

// The effect types as data: every key with its id.
const std::map<std::string, int32_t> kExpectedKeys = {
    {"tube_screamer", 0}, {"TA_METALPLANET", 4}, {"TA_FUZZRACE", 6}, {"TA_BIGM", 9},
    {"TA_DIST", 16}, {"TA_BRANTWICK_CHORUS", 23}, {"TA_FLANGER", 32}, {"TA_VB2", 40},
    {"TA_PHASE90", 53}, {"TA_TREMOLO", 60}, {"TA_MESA_50CAL_CLEAN", 71},
    {"TA_MESA_50CAL_LEAD", 71}, {"TA_MSUPERBASS", 71}, {"TA_MSUPERLEAD", 71}, {"TA_DUMMY", 94},
    {"TA_AUTOWAH", 100}, {"TA_REVPLATE", 125}, {"TA_REVROOM", 126}, {"TA_REVHALL", 127},
    {"TA_REVINVERSE", 128}, {"TA_REVSPRING", 129}, {"TA_ECHOTAPE", 131}, {"TA_ECHOFILTER", 133},
    {"TA_OUTPUT", 144}, {"TA_OCTAVER2", 145}, {"TA_SVT_CL", 157}, {"TA_LESLIE", 158},
    {"TA_LESLIE2", 159}, {"TA_BRANTWICK_LPFHPF", 180}, {"TA_BRANTWICK_COMPR", 182},
    {"TA_BRANTWICK_SALTMERE", 183}, {"TA_BIT_CRUSH", 184}, {"TA_BRANTWICK_EQ2", 185},
    {"TA_TRANSIENT_DESIGNER", 186}, {"TA_FREQ_GATE", 187}, {"TA_BRANTWICK_LIMITER", 188},
    {"TA_BRANTWICK_TAPESIM", 189}, {"TA_CENTAUR", 196}, {"TA_CEB3", 197},
    {"TA_SAMPLE_PICKER", 202}, {"TA_GUITAR_AMP", 280}, {"TA_BASS8X10", 282}, {"TA_DEESSER", 283},
    {"TA_BASS1x15", 284}, {"TA_BWSPACER", 285}, {"TA_MULTIBANDCOMPR", 286},
    {"TA_MASTERLIMITER", 287}, {"TA_BWEXCITER", 288}, {"TA_BWFILTER", 289}, {"TA_CABIR", 290},
    {"TA_ADASTD1", 291}, {"TA_TCPRE", 292}, {"TA_AMSRMX16ECHO", 294}, {"TA_AMSRMX16NONLIN", 295},
    {"TA_DBX180A", 296}, {"TA_DOLBY361", 297}, {"TA_DOLBY361MOD", 297}, {"TA_LA2A", 298},
    {"TA_DBX160", 299}, {"TA_BRANTWICK_LPFHPF_MS", 310}, {"TA_BRANTWICK_COMPRMS", 311},
    {"TA_BRANTWICK_LIMITERMS", 312}, {"TA_MULTIBANDCOMPRTHRESHOLD", 313},
    {"TA_MASTERLIMITERTHRESHOLD", 314}, {"TA_SRSWOW", 315}, {"TA_BRANTWICK_EQ2_MS", 316},
    {"TA_BW_MATCHINGEQ", 317}, {"TA_POG2", 318}, {"TA_REVIR", 319}, {"TA_LIMITER143", 320},
    {"TA_LABSERIES5CLEAN", 321}, {"TA_LABSERIES5DIST", 322}, {"TA_TWEED_DELUXE", 323},
    {"TA_SAMPLE_PLAYER", 326}, {"TA_DIMENSIOND", 327}, {"TA_SOLINA_MOD", 328},
    {"TA_CULTURE_VULTURE", 329}, {"TA_BIT_CRUSH2", 330}, {"TA_EQ84", 332},
    {"TA_SLKSCOMPRESSOR", 333}, {"TA_BASSAMP1", 335}, {"TA_BASSAMP2", 336}, {"TA_BASSAMP3", 337},
    {"TA_FAIRCHILD670", 404}, {"TA_1176", 406}, {"TA_ECHOSON", 412}, {"TA_ALPHAOMEGA", 506},
    {"TA_T21BASSDRIVE", 511}, {"TA_MASTER", 10000}, {"TA_GLOBAL", 10000},
};

// Ids the factory accepts although no key leads to them, so effectKeyForId answers null for them.
const std::set<int32_t> kIdsWithoutKey = {181, 331, 402, 403, 405};

TEST(EffectTypeTableTest, NinetyKeysJoinedToTheirIds)
{
    ASSERT_EQ(effectTypeKeys().size(), 90u);
    // A key written twice in the map's initializer would be dropped silently, and this count would
    // then fall below 90. With 90 distinct rows, each found in a map of 90, the two key sets must
    // be equal.
    ASSERT_EQ(kExpectedKeys.size(), 90u);
    std::set<std::string> seen;
    for (const EffectTypeKey& row : effectTypeKeys()) {
        EXPECT_TRUE(seen.insert(row.key).second) << "duplicate key " << row.key;
        const auto expected = kExpectedKeys.find(row.key);
        // This has to be an ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(expected, kExpectedKeys.end()) << row.key;
        EXPECT_EQ(row.effectId, expected->second) << row.key;
    }
}

TEST(EffectTypeTableTest, EveryKeyRoundTrips)
{
    for (const EffectTypeKey& row : effectTypeKeys()) {
        const int32_t id = effectIdForKey(row.key);
        EXPECT_EQ(id, row.effectId) << row.key;
        // The key is found again among the keys of its id.
        bool found = false;
        // Several keys may share an id, as the four with 71 do, so the search compares both the id
        // and the key text.
        for (const EffectTypeKey& other : effectTypeKeys())
            found = found || (other.effectId == id && std::string(other.key) == row.key);
        EXPECT_TRUE(found) << row.key;
        // The reverse lookup answers one key per id, which need not be the key of this row. Only
        // the id is therefore expected to survive the trip back.
        const char* first = effectKeyForId(id);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(effectIdForKey(first), id);
    }
    // Of the two keys with id 297, the reverse lookup must settle on this one and not on
    // TA_DOLBY361MOD.
    EXPECT_STREQ(effectKeyForId(297), "TA_DOLBY361");
}

TEST(EffectTypeTableTest, KeysAreExactAndCaseSensitive)
{
    for (const char* text : {"TA_SE5", "TA_GUITAR_CAB", "ta_dummy", "TA_DUMMY ", "", "TA_BASS1X15"})
        EXPECT_EQ(effectIdForKey(text), kNoEffectId) << '"' << text << '"';
    EXPECT_EQ(effectIdForKey("TA_BASS1x15"), 284);
    // The result of a failed key lookup is itself refused as an id, so it can't be mistaken for an
    // effect.
    EXPECT_FALSE(isCreatableEffectId(kNoEffectId));
}

TEST(EffectTypeTableTest, CreatableIdsAndIdsWithoutKey)
{
    const std::span<const int32_t> ids = creatableEffectIds();
    ASSERT_EQ(ids.size(), 89u);
    // Collects distinct ids: 90 keys shrink to 85, since 71 has four keys and 297 and 10000 have
    // two each.
    std::set<int32_t> keyed;
    for (const auto& [key, id] : kExpectedKeys)
        keyed.insert(id);
    std::set<int32_t> withoutKey;
    for (int32_t id : ids) {
        EXPECT_TRUE(isCreatableEffectId(id));
        if (!keyed.count(id)) {
            withoutKey.insert(id);
            EXPECT_EQ(effectKeyForId(id), nullptr) << id;
        }
    }
    EXPECT_EQ(withoutKey, kIdsWithoutKey);
    // Every keyed id but 10000 is creatable: 84 keyed ids + 5 without key.
    EXPECT_EQ(keyed.size(), 85u);
    EXPECT_FALSE(isCreatableEffectId(kGlobalEffectId));
    // 84 is a gap in the numbering, with neither a key nor an engine.
    EXPECT_FALSE(isCreatableEffectId(84));
}

TEST(EffectTypeTableTest, EveryCreatableIdGivesAnEngineAndNothingElseDoes)
{
    for (int32_t id : creatableEffectIds()) {
        // createEngine hands over a raw pointer that the caller owns, so it's wrapped at once.
        // This test registers no creators, yet each creatable id must still give an object.
        std::unique_ptr<EffectEngine> engine(createEngine(id));
        EXPECT_NE(engine, nullptr) << id;
    }
    for (int32_t id : {kGlobalEffectId, kNoEffectId, 84, 130, 512, 100000})
        EXPECT_EQ(createEngine(id), nullptr) << id;
}

}  // namespace
