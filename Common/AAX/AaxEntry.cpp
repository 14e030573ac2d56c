// The doors of a bundle's library: the load and unload hooks that run the
// module entry, and the registration entry the host looks up by name. Built
// into each bundle (not into the wrapper library) so that every bundle has
// its own.
#include "platform/aax/AAX.h"
#include "AAX/AaxModule.h"
#include "AAX/DODUDE_Desc.h"

#include <dlfcn.h>
#include <type_traits>

namespace {

__attribute__((constructor)) void attachModule()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&attachModule), &info) != 0)
        DllMain(info.dli_fbase, kDllProcessAttach, nullptr);
}

__attribute__((destructor)) void detachModule()
{
    DllMain(nullptr, kDllProcessDetach, nullptr);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AAX_Result aaxRegisterEffects(AAX_ICollection* collection)
{
    return describeEffects(collection);
}

static_assert(std::is_same_v<decltype(&aaxRegisterEffects), AAX_RegisterEffectsProc>);
