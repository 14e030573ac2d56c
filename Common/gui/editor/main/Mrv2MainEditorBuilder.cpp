// The preset builder panel over the window (only with "Conveniences"): the
// panel's view of the instrument and the editor, its construction with the
// hidden hit zone that shows it, and the toggle of command 126.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorImages.h"

#include "mixer/AuxChannel.h"
#include "gui/widgets/Buttons.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "mixer/ChannelMask.h"
#include "mixer/EffectBag.h"
#include "mixer/EffectDSP.h"
#include "gui/editor/presets/InstrumentPresetLoad.h"
#include "sampledata/MicSet.h"
#include "mixer/Mixer.h"
#include "mixer/OutChannel.h"
#include "sampler/Pad.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "gui/editor/main/PresetBuilderHost.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kTagBuilderToggle = 126;
constexpr int32_t kBuilderTop = 50;
constexpr int32_t kBuilderBottom = 568;

}  // namespace

void Mrv2MainEditor::buildPresetBuilder()
{
    pageViews->presetBuilder = nullptr;
    if (!conveniencesOn() || !instrument || !frame)
        return;
    if (!builderHost)
        builderHost = std::make_unique<PresetBuilderHost>(*this, *instrument);
    auto* panel =
        new CPresetBuilder(*builderHost, CRect(0, kBuilderTop, session->windowWidth, kBuilderBottom), sharedImages->bitmapCache);
    panel->setVisible(false);
    frame->addView(panel);
    pageViews->presetBuilder = panel;
    frame->addView(new CHitPad(CRect(0, kWindowHeight - 100, 10, kWindowHeight), this, kTagBuilderToggle));
}

void Mrv2MainEditor::togglePresetBuilder()
{
    if (!pageViews->presetBuilder || !frame)
        return;
    // To the front, above every view added after it.
    frame->bringToFront(pageViews->presetBuilder);
    pageViews->presetBuilder->setVisible(
        !(pageViews->presetBuilder->isVisible() && pageViews->presetBuilder->getAlphaValue() > 0.0f));
    frame->invalid();
}

void Mrv2MainEditor::refreshPresetBuilder()
{
    if (pageViews->presetBuilder && conveniencesOn())
        pageViews->presetBuilder->refresh();
}

void Mrv2MainEditor::forgetPresetBuilder()
{
    pageViews->presetBuilder = nullptr;
    if (builderHost)
        builderHost->forgetViews();
}

const PadFlagsSource* Mrv2MainEditor::padFlags() const
{
    return services->padFlagsSource.get();
}

CIdMenu* Mrv2MainEditor::getMixPresetMenu() const
{
    return builderHost ? builderHost->mixPresetMenu() : nullptr;
}

bool Mrv2MainEditor::stepMixPreset(int32_t direction)
{
    auto* menu = dynamic_cast<CMixPresetMenuBase*>(getMixPresetMenu());
    return menu && menu->stepPreset(direction) != 0;
}
