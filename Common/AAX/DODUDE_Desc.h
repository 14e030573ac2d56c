// The description of the product to an AAX host: one effect per output
// variant that the product names, each with its names, category, page table,
// creators and one processing component; then the package's maker and names.
#pragma once

#include "platform/aax/AAX.h"

#include <atomic>
#include <string>

class AAX_CEffectGUI;
class AAX_CEffectParameters;
class AAX_ICollection;

// The maker's reverse-domain prefix of every effect identifier (ends in a point).
inline constexpr const char* kAaxIdentifierPrefix = "com.brantwick.";
inline constexpr const char* kAaxManufacturerName = "Brantwick";
inline constexpr const char* kAaxPageTableResource = "pagetables.xml";
inline constexpr uint32_t kAaxPackageVersion = 1;

// Which context nodes the description described; false at load, set by the
// description and never cleared. The render path reads them before it reads
// a node field, since an undescribed node's field holds private data instead.
extern std::atomic<bool> hasGlobalMidiNode;
extern std::atomic<bool> hasInputMidiNode;
extern std::atomic<bool> hasOutputMidiNode;
extern std::atomic<bool> hasTransportNode;

// Called once by the registration entry, on the host's thread: 0 on success;
// AAX_ERROR_NULL_OBJECT when the collection hands out no descriptor or the
// instrument cannot be made; otherwise the bitwise OR of the variants' failures.
AAX_Result describeEffects(AAX_ICollection* collection);

// The creators registered as procedures 0 and 1.
AAX_CEffectParameters* createEffectParameters();
AAX_CEffectGUI* createEffectGUI();

// The effect identifier: the prefix, the product id's four characters and ".word".
std::string aaxEffectIdentifier(AAX_CTypeID productID, const char* word);
