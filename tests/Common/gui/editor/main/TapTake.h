// What the tapped-rhythm tests of the main editor share: the host's render
// of one tapped bar and the tap panel's buttons pressed through the window's
// dispatcher.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "tools/testhost/TestHost.h"

namespace taptake {

// Two seconds at 44.1 kHz and 120 beats per minute from beat 0, in blocks of
// 256 frames: note-ons of velocity 100 on beats 0.5 (36), 1.5 (38), 2.5 (36)
// and 3.25 (38), each released 2000 frames later.
inline testhost::RenderPlan tappedBarPlan()
{
    testhost::RenderPlan plan;
    plan.frames = 44100 * 2;
    plan.blockSizes = {256};
    testhost::TransportChange play;
    play.playing = true;
    play.tempo = 120.0;
    play.position = 0.0;
    plan.transport.push_back(play);
    for (const auto& [beat, note] : {std::pair {0.5, 36}, {1.5, 38}, {2.5, 36}, {3.25, 38}}) {
        const int64_t frame = int64_t(beat * 22050.0);
        plan.midi.push_back({frame, {0x90, uint8_t(note), 100}});
        plan.midi.push_back({frame + 2000, {0x80, uint8_t(note), 0}});
    }
    return plan;
}

// Presses one of the tap panel's buttons (its command tag) as the window's
// dispatcher gets it (modal notices closed first); false when the panel has
// none.
inline bool pressKnockseekButton(Mrv2MainEditor& editor, int32_t tag)
{
    VSTGUI::CKickButton* pressed = nullptr;
    VSTGUI::CViewContainer* overlay = editor.getKnockseekPanel()->getPanel();
    for (int i = 0; i < overlay->getNbViews(); ++i)
        if (auto* button = dynamic_cast<VSTGUI::CKickButton*>(overlay->getView(i)); button && button->getTag() == tag)
            pressed = button;
    if (pressed == nullptr)
        return false;
    while (editor.getModalPage())
        editor.closeModalPage();   // a notice of the kit's first opening
    pressed->setValue(1.f);
    editor.valueChanged(pressed);
    return true;
}

// "Stop Knockseek".
inline bool pressStopKnockseek(Mrv2MainEditor& editor)
{
    return pressKnockseekButton(editor, KnockseekPanel::kTagStop);
}

}  // namespace taptake
