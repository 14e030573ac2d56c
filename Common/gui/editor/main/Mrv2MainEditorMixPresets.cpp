// The mixer page's mix presets and the strips' second inputs. The page's
// mix preset menu lists the mixer's own presets (the library's mixes and
// those saved by the user); its previous and next buttons step it, and a
// step loads like a choice in the menu: muted, with processing suspended.
// A strip's second-input bypass leaves out its microphones' bleed; it is
// changed under the instrument's front lock, since the audio thread reads it
// block by block.
#include "Mrv2MainEditor.h"

#include "Buttons.h"
#include "CMixPresetMenu.h"
#include "CMixer.h"
#include "CViewContainer.h"
#include "EditorViewSupport.h"
#include "InstrumentPresetLoad.h"
#include "Log.h"
#include "MixChannel.h"
#include "Mixer.h"
#include "Zod2Idiz.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kMixPresetMenuWidth = 170;

}  // namespace

void Mrv2MainEditor::buildMixPresetViews(BitmapCache& cache)
{
    CViewContainer* page = pages[kMixerPage];
    if (!page || !instrument)
        return;
    // Above the strips' window, at the page's left; the mixer menu is at its right.
    CBitmap* previousImage = cache.getById(178);
    CBitmap* nextImage = cache.getById(177);
    const CRect previousRect = stateRect(previousImage, 14, 3, 2);
    auto* previous = new CDelKickButton(previousRect, this, kTagPreviousMixPreset, previousImage);
    setViewTooltip(previous, "Select the previous mix preset");
    page->addView(previous);
    mixPresetViews[0] = previous;

    if (!mixMenuLoad)
        mixMenuLoad = std::make_unique<InstrumentPresetLoad>(*instrument);
    const int menuLeft = int(previousRect.right) + 4;
    // A load reports as command 31: the mix was changed by a preset menu.
    auto* menu = new CMixPresetMenuSuspending(this, CRect(menuLeft, 2, menuLeft + kMixPresetMenuWidth, 18), this,
                                              kTagMixPresetChanged, nullptr, instrument->getMixer(),
                                              mixMenuLoad.get(), CMixPresetMenuBase::kShowsText);
    menu->setFont(getNamedFont("Arial", 11));
    menu->setFontColor(MakeCColor(255, 255, 255, 255));
    menu->selectCurrent();
    setViewTooltip(menu, "Mix Preset Menu");
    page->addView(menu);
    mixPresetMenu = menu;
    mixPresetViews[1] = menu;

    auto* next = new CDelKickButton(stateRect(nextImage, menuLeft + kMixPresetMenuWidth + 4, 3, 2), this,
                                    kTagNextMixPreset, nextImage);
    setViewTooltip(next, "Select the next mix preset");
    page->addView(next);
    mixPresetViews[2] = next;
}

void Mrv2MainEditor::raiseMixPresetViews()
{
    // Over the strips' page, which spans the whole mixer page.
    for (CView* view : mixPresetViews)
        if (view)
            bringViewToFront(view);
}

bool Mrv2MainEditor::stepMixPreset(int32_t direction)
{
    auto* menu = dynamic_cast<CMixPresetMenuBase*>(mixPresetMenu);
    return menu && menu->stepPreset(direction) != 0;
}

bool Mrv2MainEditor::setSecondInputBypass(int32_t strip, float value)
{
    if (!mixerView || !instrument || strip < 0 || strip >= mixerView->stripCount())
        return false;
    const MixerStrip& s = mixerView->strips()[size_t(strip)];
    auto* main = dynamic_cast<MixChannel*>(s.leftMic);
    if (!main)
        return false;   // a bus strip has no microphones
    auto* pair = dynamic_cast<MixChannel*>(s.rightMic);
    const int bypass = value == 0.0f ? 1 : 0;
    // The mic's pre-fader step reads the flag in every block.
    const bool held = instrument->lockFront();
    if (held) {
        main->noBleed = bypass;
        if (pair)
            pair->noBleed = bypass;
    } else {
        logError("The second inputs were not changed: the audio thread did not leave its block\n");
    }
    instrument->unlockFront();
    return held;
}
