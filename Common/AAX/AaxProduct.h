// What a product gives the AAX wrapper. The product defines these functions
// and the instrument factory (plugin/InstrumentFactory.h; the instrument in
// Common/plugin/Zod2IdizAax.cpp and Zod2Idiz.cpp, small test products in the
// tests) and is linked with the wrapper into one bundle.
#pragma once

#include "plugin/InstrumentFactory.h"

#include <cstdint>

// Name lists: one name per line ("\n"), the long name first. Null (or empty)
// when the product has none for that output variant.
const char* getAaxStereoNames();
const char* getAaxMonoNames();
const char* getAaxMixdownNames();
const char* getAaxMonoStereoNames();
// The package's names, one per line; null to use the instrument's product string.
const char* getAaxPackageNames();
// Four characters, the first in the most significant byte.
uint32_t getAaxProductId();
// Whether the product counts as an instrument when its effect record does not say so.
bool isAaxInstrument();
