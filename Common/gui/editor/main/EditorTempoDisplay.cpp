/*
 * Keeps the tempo field, the slider and the follow-host button in step with the song's tempo, and
 * handles clicks on the tempo controls. A fixed song tempo of 0 means that the song follows the
 * host, and most decisions here rest on that. updateTempoDisplay remembers the values last shown
 * and skips redrawing when neither has changed, so it can be called often; changeTempoBy ends with
 * it to show its result.
 */
#include "gui/editor/main/EditorTempoDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/widgets/DrumTimingFunctions.h"
#include "midi/MidiProvider.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "plugin/InstrumentSongLink.h"
#include "rhythmsearch/Knockseek.h"

using namespace VSTGUI;

EditorTempoDisplay::EditorTempoDisplay(Window window) : window(std::move(window)) {}

// Without a song link the answer is false, the same as inside a plug-in host.
bool EditorTempoDisplay::standalone() const
{
    return window.songLink && window.songLink->standaloneHost();
}

// Whole mode rounds, so 120.5 gives "121". Otherwise dots mark a cut-off fraction: 120.5 gives
// "120...".
std::string EditorTempoDisplay::tempoText(double tempo, bool whole)
{
    char text[48];
    if (whole) {
        std::snprintf(text, sizeof(text), "%i", int(tempo + 0.5));
        return text;
    }
    std::snprintf(text, sizeof(text), "%.2f", tempo);
    const std::string fixed = text;
    // The test is made on the rounded text, so 119.996, which prints as "120.00", shows as "120"
    // and not as "119...".
    if (fixed.size() >= 3 && fixed.find(".00") != std::string::npos)
        std::snprintf(text, sizeof(text), "%i", int(tempo + 0.5));
    else
        std::snprintf(text, sizeof(text), "%i...", int(tempo));
    return text;
}

void EditorTempoDisplay::updateTempoDisplay(bool force, bool whole)
{
    if (!window.built() || !window.tempoField || !window.songLink)
        return;
    // The song's tempo in force: its own, or the host's while it follows the
    // host (a fixed tempo of 0); the tap recorder's while a take runs.
    const double fixedTempo = window.songLink->fixedSongTempo();
    double tempo = window.songLink->sequencerTempo();
    if (const Knockseek* recorder = window.tapRecorder(); recorder && recorder->isTapping())
        tempo = double(recorder->tempo.load(std::memory_order_relaxed));
    // The fixed tempo is compared too: switching between own and host tempo at the same speed
    // leaves the number alone but must still turn the follow-host button.
    if (tempo == window.shownTempo && fixedTempo == window.shownFixedTempo && !force)
        return;
    window.tempoField->setText(tempoText(tempo, whole).c_str());
    window.tempoField->invalid();
    window.shownTempo = tempo;
    window.shownFixedTempo = fixedTempo;
    if (window.tempoSlider) {
        // The slider runs from 0 to 1 as a share of kMaxTempo; a faster tempo is held at 1.
        window.tempoSlider->setValue(float(std::min(tempo, MVSongEditor::kMaxTempo) / MVSongEditor::kMaxTempo));
        window.tempoSlider->invalid();
    }
    if (window.topBar.followHostButton) {
        window.topBar.followHostButton->setValue(fixedTempo == 0.0 ? 1.f : 0.f);
        window.topBar.followHostButton->invalid();
    }
}

void EditorTempoDisplay::changeTempoBy(int32_t tag, double delta)
{
    if (tag != kTempoButtonTag || !window.songLink)
        return;
    MidiProviderBase& sequencer = window.songLink->sequencer();
    const double songTempo = sequencer.getFixedTempo();
    double tempo = songTempo;
    if (songTempo == 0.0) {
        if (!standalone())
            return;  // the song follows the plug-in host's tempo
        tempo = sequencer.currentTempo();
    }
    // The fraction is dropped after the step: 120.7 plus 1 gives 121, and 120.7 minus 1 gives 119.
    // The result stays between 1 and kMaxTempo, so it can never become 0, which would mean
    // following the host.
    const double changed = std::clamp(std::trunc(tempo + delta), 1.0, MVSongEditor::kMaxTempo);
    if (standalone())
        window.songLink->sendToStandalone("temp", nullptr, float(changed));
    // A song that follows keeps its 0; in that case the new tempo goes to the standalone host
    // alone.
    if (songTempo != 0.0)
        sequencer.setFixedTempo(changed);
    updateTempoDisplay(false, false);
}

void EditorTempoDisplay::tempoControlClicked(int32_t tag, int32_t kind)
{
    if (tag != kTempoButtonTag || !window.built() || !window.songLink || !window.tempoField)
        return;
    const double songTempo = window.songLink->fixedSongTempo();
    if (songTempo == 0.0 && !standalone() && !window.songLink->songStartsAt120()) {
        // The plug-in host sets the tempo: show the user where that is decided.
        if (COnOffButton* follow = window.topBar.followHostButton) {
            // Starts at 0 so that the animation to 1 is visible; the button ends lit, as fits a
            // song that follows the host.
            follow->setValue(0.f);
            follow->invalid();
            window.frame->getAnimator()->addAnimation(follow, "Show Velocity Animation", new ControlValueAnimation(1.f),
                                                      new BlinkTimingFunction(kFollowHostBlinkMs));
        }
        return;
    }
    if (kind == 2) {
        // Typing starts from the exact value instead of the shortened display: 120.5 is offered as
        // "120.50", while 120 loses its zeros and is offered as "120".
        const double tempo = window.songLink->sequencerTempo();
        char text[48];
        std::snprintf(text, sizeof(text), "%.2f", tempo);
        const char* point = std::strchr(text, '.');
        if (point && std::strspn(point + 1, "0") == std::strlen(point + 1))
            std::snprintf(text, sizeof(text), "%i", int(tempo + 0.5));
        window.tempoField->setText(text);
        window.frame->setFocusView(window.tempoField);
        window.tempoField->invalid();
        return;
    }
    if (kind == 1) {
        for (CView* view :
             {static_cast<CView*>(window.tempoSlider), static_cast<CView*>(window.topBar.tapTempoButton)}) {
            if (!view)
                continue;
            view->setVisible(true);
            window.frame->bringToFront(view);
            view->invalid();
        }
    }
}
