// The effect types: the text keys that presets, the catalog and the XML state
// use, joined to the numeric engine ids that the audio side uses.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The id that a key missing from the table yields: no row has it, so nothing
// is ever created for it.
inline constexpr int32_t kNoEffectId = -1;
// The pass-through engine of TA_DUMMY, the empty slot.
inline constexpr int32_t kDummyEffectId = 94;
// The sample picker, whose signal the rack captures for the host block.
inline constexpr int32_t kSamplePickerEffectId = 202;
// TA_GLOBAL and TA_MASTER: the rack's own global parameters. No engine has
// this id.
inline constexpr int32_t kGlobalEffectId = 10000;

// One key row. Several keys may share an id (the four amplifier models of
// id 71, the two noise reducers of 297, TA_MASTER and TA_GLOBAL).
struct EffectTypeKey
{
    const char* key;  // case-sensitive, unique
    int32_t effectId;
};

// The 90 key rows, in id order.
std::span<const EffectTypeKey> effectTypeKeys();

// The 89 ids for which createEngine makes an engine, in increasing order;
// five of them (181, 331, 402, 403, 405) have no key.
std::span<const int32_t> creatableEffectIds();

// The id of a key, or kNoEffectId for a text that is no key (a preset may
// hold keys of effects that were never shipped).
int32_t effectIdForKey(std::string_view key);

// The first key of an id in table order, or null for an id without a key.
const char* effectKeyForId(int32_t effectId);

// True for the 89 ids that createEngine builds (10000 is not one of them).
bool isCreatableEffectId(int32_t effectId);
