// The panel at the bottom of the song editor that edits the selected kit
// pieces' hits in the selected blocks: the velocity knob, the More/Less
// amount knob with its less and more buttons and menu ("Reset Amount
// Value", "Remove MIDI"), the hit count and the solo of the selected pieces.
// For a percussion piece the amount knob steps through its variations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/widgets/AlphaHitControl.h"
#include "gui/widgets/ContextMenu.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"

namespace VSTGUI {
class CKickButton;
class COnOffButton;
class CAnimKnob;
}
class SkinImageSource;
class CIdMenu;
class MidiDrumContainer;
class RepeatingAnimKnob;
class SongTrack;

// What the panel asks of the editor (the GUI thread only).
class MidiEditHost
{
public:
    virtual ~MidiEditHost() = default;
    virtual bool amountChangeRunning() = 0;
    // A finished change still waits for the idle pass to collect it.
    virtual bool amountChangeWaiting() = 0;
    virtual bool velocityChangeRunning() = 0;
    virtual bool velocityChangeWaiting() = 0;
    // Asks a running amount change to stop and waits (bounded) for its end.
    virtual void abortAmountChange() = 0;
    virtual void startAmountChange(double amount, int32_t piece, int32_t reset) = 0;
    virtual void startVelocityChange(double scale) = 0;
    virtual std::vector<int32_t> selectedPieces() = 0;
    virtual int32_t pieceViewCount() = 0;
    virtual int32_t countHitsOfSelectedPieces(bool includeAccent) = 0;
    // Hits after the last change, as the amount thread counted them.
    virtual int32_t changerHitCount() = 0;
    virtual SongTrack* songTrack() = 0;
    virtual MidiDrumContainer* currentBlock() = 0;
    virtual void captureDragAmounts() = 0;
    // The More/Less rhythm network for the block's groove, read ahead of the
    // first change (its meter, or the Latin set for a Latin kit).
    virtual void loadKnockseekWeightsFor(const MidiDrumContainer& block) = 0;
    virtual void removeMidiOfSelectedPieces() = 0;
    virtual void leaveBlockEditing() = 0;
    virtual void stopChangerThreads() = 0;
    virtual void setSoloSelectedInstruments(bool on) = 0;
    virtual void refreshPiecesUsedBySelection() = 0;
    virtual void refreshNoteHighlight() = 0;
    // The block takes no more hits of the instrument.
    virtual bool blockIsSaturated(MidiDrumContainer& block, int32_t instrument) = 0;
    virtual bool removeAccentsOfSelectedPieces() = 0;
    virtual void switchAccentsOff() = 0;
    // The chosen percussion variation's name.
    virtual std::string percussionVariationText() = 0;
    virtual void showTooltip(VSTGUI::CView* view, const std::string& text) = 0;
    virtual void showTooltipNumber(VSTGUI::CView* view, int32_t number) = 0;
};

class MidiEditPopUp : public AlphaHitControl<VSTGUI::CViewContainer>, public VSTGUI::CControlListener
{
public:
    enum Tag : int32_t
    {
        kTagLeave = 10,
        kTagAmountKnob = 12,
        kTagLess = 13,
        kTagMore = 14,
        kTagMenuButton = 15,
        kTagAmountMenu = 16,
        kTagVelocityKnob = 17,
        kTagSolo = 19,
    };
    static constexpr int32_t kAlphaThreshold = 20;
    static constexpr int32_t kAmountTurns = 100;
    static constexpr double kStep = 0.001;        // one amount step
    static constexpr double kMargin = 0.0004;     // limits stay this far from their amounts
    static constexpr int32_t kHitTextLimit = 99999;
    static constexpr const char* kCalculating = "         Calculating...         ";
    static constexpr const char* kAmountUndo = "Amount";
    static constexpr const char* kVelocityUndo = "Velocity";

    MidiEditPopUp(const VSTGUI::CRect& rect, SkinImageSource* images, VSTGUI::CBitmap* background, MidiEditHost* host);
    ~MidiEditPopUp() override;

    void valueChanged(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    void setTarget(int32_t index);
    void stepAmount(int32_t overshoot);
    void fixAmountMaximum();
    void fixAmountMinimum();
    void showAmountText();
    void showCalculating();
    bool isAmountDragging() const;
    void checkVelocity();
    void clearAmount();
    // The change was refused before it started: the knob goes back to where the panel last settled.
    void amountRefused();
    bool hasPercussionSelection();
    void amountChanged(bool reset);
    void velocityChanged();
    void updateAmountButtons(bool last);
    // While an amount change is being calculated: the popup says so and its
    // More/Less buttons follow the knob, which may have moved on meanwhile.
    void refreshWhileCalculating();
    void setHitCount(int32_t hits);

    static double snap(double x);
    // The velocity knob's tooltip number: -127 at the left end, 127 at the right.
    static int32_t velocityNumber(double knobValue);

    int32_t getTarget() const { return target; }
    const std::string& getHitText() const { return hitText; }
    double getLastAmount() const { return lastAmount; }
    double getPendingAmount() const { return pendingAmount; }
    // The amount shown when the target was set: the change steps from it as
    // the blocks' drag amounts do, both taken together.
    double getReferenceAmount() const { return referenceAmount; }
    double getAmountMinimum() const { return amountMin; }
    double getAmountMaximum() const { return amountMax; }
    RepeatingAnimKnob* getAmountKnob() const { return amountKnob; }
    VSTGUI::CAnimKnob* getVelocityKnob() const { return velocityKnob; }
    VSTGUI::CKickButton* getLessButton() const { return lessButton; }
    VSTGUI::CKickButton* getMoreButton() const { return moreButton; }
    VSTGUI::COnOffButton* getMenuButton() const { return menuButton; }
    VSTGUI::COnOffButton* getSoloButton() const { return soloButton; }
    CIdMenu* getAmountMenu() const { return amountMenu.idMenu(); }
    bool isCalculatingShown() const { return calculatingShown; }

    CLASS_METHODS_NOCOPY(MidiEditPopUp, CViewContainer)

private:
    void setLimits(double minimum, double maximum);
    void showKnobAmount(double amount);
    void recordUndoOnce(const char* name);
    // The next edit opens an undo step of its own (the newest one keeps its
    // changes under a name no later edit continues).
    void closeUndoSeries();

    MidiEditHost* host;
    RepeatingAnimKnob* amountKnob = nullptr;
    VSTGUI::CAnimKnob* velocityKnob = nullptr;
    VSTGUI::CKickButton* lessButton = nullptr;
    VSTGUI::CKickButton* moreButton = nullptr;
    VSTGUI::COnOffButton* menuButton = nullptr;
    VSTGUI::COnOffButton* soloButton = nullptr;
    ContextMenu amountMenu;
    std::string hitText;
    int32_t target = -1;
    double lastAmount = 0.0;      // L: where the panel last settled
    double pendingAmount = 0.5;   // P: handed to the last change
    double referenceAmount = 0.5;   // c: the shown amount when the target was set
    double lastVelocity = -1.0;
    double amountMin = 0.0;
    double amountMax = 1.0;
    bool calculatingShown = false;
};
