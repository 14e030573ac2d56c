/*
 * Builds the preset builder panel hidden on the frame, adds a hit pad in the window's bottom left
 * corner, and then shows, refreshes or forgets the panel on request. The panel pointer sits in the
 * shared page views and is null when none was built, so later calls test it first and do nothing
 * without it.
 */
#include "gui/editor/main/EditorPresetBuilder.h"

#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorFlags.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/PresetBuilderHost.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "gui/widgets/CHitPad.h"
#include "platform/vstgui/view/CFrame.h"

using namespace VSTGUI;

EditorPresetBuilder::EditorPresetBuilder(Window window) : window(std::move(window)) {}

EditorPresetBuilder::~EditorPresetBuilder() = default;

void EditorPresetBuilder::buildPresetBuilder()
{
    // Cleared before the early return, so an opening that builds no panel can't keep the pointer
    // to an earlier one.
    window.pageViews.presetBuilder = nullptr;
    if (!window.flags.conveniences || !window.instrument || !window.frame)
        return;
    if (!host)
        host = window.makeHost();
    auto* panel =
        new CPresetBuilder(*host, CRect(0, kBuilderTop, window.pageState.windowWidth, kBuilderBottom), window.images);
    panel->setVisible(false);
    window.frame->addView(panel);
    window.pageViews.presetBuilder = panel;
    // The pad is 10 px wide and 100 px high: with a window height of 700 it covers y 600 to 700.
    window.frame->addView(
        new CHitPad(CRect(0, window.windowHeight - 100, 10, window.windowHeight), window.listener, kTagBuilderToggle));
}

void EditorPresetBuilder::togglePresetBuilder()
{
    CPresetBuilder* panel = window.pageViews.presetBuilder;
    if (!panel || !window.frame)
        return;
    // To the front, above every view added after it.
    window.frame->bringToFront(panel);
    // A panel that is visible but faded to alpha 0 counts as hidden, so the toggle shows it.
    panel->setVisible(!(panel->isVisible() && panel->getAlphaValue() > 0.0f));
    window.frame->invalid();
}

void EditorPresetBuilder::refreshPresetBuilder()
{
    if (window.pageViews.presetBuilder && window.flags.conveniences)
        window.pageViews.presetBuilder->refresh();
}

void EditorPresetBuilder::forgetPresetBuilder()
{
    window.pageViews.presetBuilder = nullptr;
    if (host)
        host->forgetViews();
}

CIdMenu* EditorPresetBuilder::getMixPresetMenu() const
{
    return host ? host->mixPresetMenu() : nullptr;
}

bool EditorPresetBuilder::stepMixPreset(int32_t direction)
{
    // The cast of a null menu gives null, so a missing host ends as false.
    auto* menu = dynamic_cast<CMixPresetMenuBase*>(getMixPresetMenu());
    return menu && menu->stepPreset(direction) != 0;
}
