// The doors of Marovia.so: VSTPluginMain for VST 2.4 hosts, and the legacy
// entry exported as both `main` and `MAIN`, which also marks the host as a
// legacy host for the process (idle calls may then come from the host).
#include "platform/vst2/AEffect.h"
#include "platform/vst2/AudioEffect.h"
#include "plugin/Gorvik.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Mrv2Editor.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/StereoOutputs.h"
#include "VST/StereoOutputsQuestion.h"
#include "VST/WindowEditor.h"

namespace {

AEffect* enterInstrument(audioMasterCallback host)
{
    // A host that gives no version is refused; any other version is taken.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    setEditorFactory(&createWindowEditor);
    StereoOutputs::setStereoOutputsQuestion(&askStereoOutputsInWindow);
    AudioEffect* effect = createInstrument(host);
    return effect ? effect->getAeffect() : nullptr;
}

}  // namespace

extern "C" VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    return enterInstrument(host);
}

// One function under the two legacy names.
extern "C" VST_EXPORT AEffect* legacyMain(audioMasterCallback host) asm("main");
extern "C" VST_EXPORT AEffect* legacyMAIN(audioMasterCallback host) asm("MAIN") __attribute__((alias("main")));

AEffect* legacyMain(audioMasterCallback host)
{
    // Set before the host is asked: it stays set even when the host is refused.
    gLegacyHostFlag.store(1, std::memory_order_release);
    return enterInstrument(host);
}
