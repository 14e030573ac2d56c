// The Knockseek tap panel: a window-sized overlay, hit only where its
// background is opaque, in which the user taps a rhythm. It shows the tapped
// pattern in a strip of two bars with a moving play-position marker and
// offers the tap grid, the pattern's playback tempo, clearing one kit piece's
// taps, restart, stop and cancel. The tap recorder belongs to the groove
// database provider; the panel drives it and hands its play loop to the
// groove player only while the player is stopped or by the player's own
// hand-over (SetMidiLoop). GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/widgets/AlphaHitControl.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/ContextMenu.h"
#include "midi/DrumBlockPtr.h"

namespace VSTGUI {
class CAnimKnob;
class CBitmap;
class CControl;
class CControlListener;
class CFrame;
class CKickButton;
class COnOffButton;
class CViewContainer;
}
class BitmapCache;
class CIdMenu;
class CPosView;
class Knockseek;
class MidiDrumContainer;
class MidiDrumContainerListener;
class MidiDrumRect;
class MidiLoop;
class MidiPlayer;
class PieceMapping;
class PieceVendor;

// A container hit only where its background's alpha reaches the threshold.
using CClickThroughContainer = AlphaHitControl<VSTGUI::CViewContainer>;

class KnockseekPanel
{
public:
    static constexpr int32_t kTagPlayback = 56;
    static constexpr int32_t kTagPlaySwitch = 143;
    static constexpr int32_t kTagRestart = 136;
    static constexpr int32_t kTagGrid = 137;
    static constexpr int32_t kTagStop = 138;
    static constexpr int32_t kTagCancel = 139;
    static constexpr int32_t kTagClear = 140;
    static constexpr int32_t kTagClearMenu = 141;
    static constexpr int32_t kTagTempo = 142;
    static constexpr int32_t kTagPosition = 89;
    static constexpr int32_t kAlphaThreshold = 20;
    static constexpr double kStripPixels = 183.0;   // the pattern strip's width
    // The block rectangle draws its end one pixel past its length: the
    // pattern spans one pixel less, so the whole picture fits the strip.
    static constexpr double kStripScalePixels = kStripPixels - 1.0;
    static constexpr double kFirstScale = 15.0;     // pixels per beat until the first restart
    static constexpr float kKnobStep = 0.1f;
    static constexpr int32_t kKnobMouseInset = 14;
    static constexpr int32_t kCloseBoxLeft = 722;   // the close box, inside the box the controls sit in
    static constexpr int32_t kCloseBoxTop = 484;

    // What the panel needs of the editor.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual Knockseek* recorder() = 0;
        virtual MidiPlayer* player() = 0;
        virtual MidiDrumContainerListener* blockListener() = 0;
        // The song's vendor, for the blocks the panel makes ...
        virtual PieceVendor* pieceVendor() = 0;
        // ... and the same vendor as the panel reads its pieces.
        virtual const PieceMapping* pieceMapping() = 0;
        virtual int songNumerator() = 0;
        virtual int songDenominator() = 0;
        virtual void setSongMeter(int numerator, int denominator) = 0;
        virtual void setSongTempo(double bpm) = 0;
        virtual int tapGrid() = 0;
        virtual void setTapGrid(int grid) = 0;
        // The search that a stop starts is not run (the user cancelled).
        virtual void cancelRecording() = 0;
        virtual void setKnockseekPlayback(bool on) = 0;
        virtual void showValueTip(VSTGUI::CControl* control, const std::string& text) = 0;
        // Opens the menu below the control. Tests override it to record the
        // call instead of opening the menu.
        virtual void popUp(const ContextMenu& menu, VSTGUI::CControl* at);
    };

    explicit KnockseekPanel(Host& host);
    ~KnockseekPanel();
    KnockseekPanel(const KnockseekPanel&) = delete;
    KnockseekPanel& operator=(const KnockseekPanel&) = delete;

    // Builds the panel (invisible) and the pattern container anew at every
    // opening of the window; the previous container goes first.
    void build(VSTGUI::CFrame* frame, VSTGUI::CControlListener* listener, BitmapCache& images,
               const std::vector<VSTGUI::CBitmap*>* noteImages);
    // The views went with the window's frame.
    void forgetViews();

    // One of the panel's commands (56, 136-143); false for another tag.
    bool command(VSTGUI::CControl* control, int32_t tag, float value);

    // The recorder's play loop is shown again when it changed; the marker
    // follows the player. Periodic update.
    void refresh();
    // Lays the strip out for the recorder's pattern (opening the panel).
    void layOutForOpening();
    void restart();

    // The frame count of a knob image: height / width, one frame for a
    // missing (0-wide) image.
    static int32_t knobFrames(const VSTGUI::CBitmap* image);
    // The tempo factor (0.5 … 1.5) a knob value stands for, and back.
    static float factorOfKnob(float value) { return value + 0.5f; }
    static std::string factorText(float factor);

    CClickThroughContainer* getPanel() const { return panel; }
    CIdMenu* getGridMenu() const { return gridMenu.idMenu(); }
    CIdMenu* getClearMenu() const { return clearMenu.idMenu(); }
    VSTGUI::CAnimKnob* getTempoKnob() const { return tempoKnob; }
    MidiDrumRect* getTapDisplay() const { return tapDisplay; }
    MidiDrumContainer* getPattern() const { return pattern.get(); }
    CPosView* getPositionView() const { return positionView; }
    VSTGUI::CViewContainer* getLoopContainer() const { return loopContainer; }
    float getTempoFactor() const { return tempoFactor; }
    void setTempoFactor(float factor) { tempoFactor = factor; }
    // The clear menu's entries for the pattern: (id, "Clear <piece>").
    std::vector<std::pair<int32_t, std::string>> clearEntries() const;

private:
    void showPattern(bool resetScale);
    // The pattern container takes copies of the recorder's loops; false
    // without a recorder or a pattern.
    bool copyRecorderLoops();
    // The strip shows `length` beats across its 183 pixels (the last one the end's).
    void fitStrip(double length);
    // The beats the strip shows (the pattern's shown part).
    double patternLength() const;
    void clearChosen(int32_t id);
    void refreshClearMenu();
    void setPlaying(bool on);

    Host& host;
    DrumBlockPtr pattern;   // owned: replaced at every opening
    const MidiLoop* shownPlayLoop = nullptr;       // the recorder's loop the strip copies
    size_t shownEvents = 0;
    float tempoFactor = 1.0f;
    VSTGUI::CBitmap* stripImage = nullptr;         // retained while the views exist

    CClickThroughContainer* panel = nullptr;
    ChoiceMenu gridMenu;
    VSTGUI::CKickButton* restartButton = nullptr;
    VSTGUI::COnOffButton* clearButton = nullptr;
    ContextMenu clearMenu;
    VSTGUI::CKickButton* cancelButton = nullptr;
    VSTGUI::CKickButton* stopButton = nullptr;
    VSTGUI::CViewContainer* loopContainer = nullptr;
    MidiDrumRect* tapDisplay = nullptr;
    CPosView* positionView = nullptr;
    VSTGUI::CAnimKnob* tempoKnob = nullptr;
};
