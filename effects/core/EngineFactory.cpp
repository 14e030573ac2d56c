#include "effects/core/EngineFactory.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "effects/core/DummyEngine.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/core/EngineParamTables.h"
#include "foundation/Log.h"
#include "effects/core/SamplePickerEngine.h"

namespace {

constexpr size_t kCreatableCount = 89;

// One slot per creatable id, in the order of creatableEffectIds(). Atomic so
// that a registration never tears a pointer that another thread reads;
// registrations themselves are serialised by registrationMutex.
std::atomic<EngineCreateFunction> registeredCreators[kCreatableCount];
std::mutex registrationMutex;

// The table an engine reports for itself, where it differs from the one that
// findParamSpecs knows by id.
struct OwnTable
{
    const EngineParamSpec* rows;
    int32_t count;
};

constexpr int32_t kOwnTableIds[] = {0, 4, 6, 9, 280};
std::atomic<const OwnTable*> ownTables[std::size(kOwnTableIds)];
// Every table recorded stays reachable here until the process ends: a reader
// on another thread may still hold an older one.
std::vector<std::unique_ptr<OwnTable>> ownTableStore;

int creatorSlot(int32_t effectId)
{
    const std::span<const int32_t> ids = creatableEffectIds();
    const auto found = std::lower_bound(ids.begin(), ids.end(), effectId);
    if (found == ids.end() || *found != effectId)
        return -1;
    return static_cast<int>(found - ids.begin());
}

int ownTableSlot(int32_t effectId)
{
    for (size_t i = 0; i < std::size(kOwnTableIds); ++i) {
        if (kOwnTableIds[i] == effectId)
            return static_cast<int>(i);
    }
    return -1;
}

EffectEngine* createBuiltIn(int32_t effectId)
{
    if (effectId == kDummyEffectId)
        return new DummyEngine;
    if (effectId == kSamplePickerEffectId)
        return new SamplePickerEngine;
    return nullptr;
}

// Asks one engine of the id for the table it reports and keeps it for the
// conversions (tables are constant data of the engine classes, so the rows
// outlive the engine).
void recordOwnTable(int32_t effectId, EngineCreateFunction create)
{
    const int slot = ownTableSlot(effectId);
    if (slot < 0)
        return;
    std::unique_ptr<EffectEngine> engine(create(effectId));
    if (!engine)
        return;
    EngineInfo info;
    const EngineParamSpec* rows = engine->getParamInfo(info);
    if (rows == nullptr || info.paramCount < 1)
        return;
    ownTableStore.push_back(std::make_unique<OwnTable>(OwnTable{rows, info.paramCount}));
    ownTables[slot].store(ownTableStore.back().get(), std::memory_order_release);
}

const EngineParamSpec* conversionRow(int32_t effectId, int32_t index)
{
    const int slot = ownTableSlot(effectId);
    if (slot >= 0) {
        if (const OwnTable* own = ownTables[slot].load(std::memory_order_acquire))
            return paramRowAt(own->rows, own->count, index);
    }
    return paramRowAt(findParamSpecs(effectId), engineParamRowCount(effectId), index);
}

}  // namespace

int32_t registerEngineCreators(std::span<const EngineCreator> creators)
{
    std::lock_guard lock(registrationMutex);
    int32_t taken = 0;
    for (const EngineCreator& creator : creators) {
        const int slot = creatorSlot(creator.effectId);
        if (slot < 0 || creator.create == nullptr) {
            logError("registerEngineCreators: effect id %d is no engine type; creator refused\n",
                     creator.effectId);
            continue;
        }
        registeredCreators[slot].store(creator.create, std::memory_order_release);
        recordOwnTable(creator.effectId, creator.create);
        ++taken;
    }
    return taken;
}

void clearEngineCreators()
{
    std::lock_guard lock(registrationMutex);
    for (auto& creator : registeredCreators)
        creator.store(nullptr, std::memory_order_release);
    for (auto& table : ownTables)
        table.store(nullptr, std::memory_order_release);
}

bool hasEngine(int32_t effectId)
{
    const int slot = creatorSlot(effectId);
    if (slot < 0)
        return false;
    return registeredCreators[slot].load(std::memory_order_acquire) != nullptr
           || effectId == kDummyEffectId || effectId == kSamplePickerEffectId;
}

EffectEngine* createEngine(int32_t effectId)
{
    const int slot = creatorSlot(effectId);
    if (slot < 0)
        return nullptr;
    try {
        if (EngineCreateFunction create = registeredCreators[slot].load(std::memory_order_acquire))
            return create(effectId);
        if (EffectEngine* builtIn = createBuiltIn(effectId))
            return builtIn;
        logDebug("createEngine: no engine for effect id %d in this build; a pass-through stands in\n",
                 effectId);
        return new DummyEngine;
    } catch (const std::bad_alloc&) {
        logError("createEngine: out of memory for effect id %d\n", effectId);
        return nullptr;
    }
}

float normalizeEngineValue(int32_t effectId, int32_t index, float value)
{
    const EngineParamSpec* row = conversionRow(effectId, index);
    if (row == nullptr)
        return dsp::kParamOffValue;
    return row->normalize(value);
}

float denormalizeEngineValue(int32_t effectId, int32_t index, float position)
{
    const EngineParamSpec* row = conversionRow(effectId, index);
    if (row == nullptr)
        return dsp::kParamOffValue;
    return row->denormalize(position);
}
