// The instrument's answers to the AAX wrapper: its package and variant names,
// its AAX product id and its instrument switch. The factory is createInstrument.
#include "AAX/AaxProduct.h"
#include "platform/vst2/AEffect.h"

const char* getAaxPackageNames()
{
    return "Marovia Sampler\nMarovia\nMRV";
}

uint32_t getAaxProductId()
{
    return static_cast<uint32_t>(vstFourCC("GvkE"));
}

const char* getAaxStereoNames()
{
    return "Marovia\nMRV";
}

// No mono, mixdown or mono-to-stereo variant: the host sees one stereo instrument.
const char* getAaxMonoNames()
{
    return nullptr;
}

const char* getAaxMixdownNames()
{
    return nullptr;
}

const char* getAaxMonoStereoNames()
{
    return nullptr;
}

bool isAaxInstrument()
{
    return true;
}
