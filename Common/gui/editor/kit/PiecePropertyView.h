// The floating panel the editor opens next to a kit piece: a preview pad
// whose pressed picture fades with the velocity, volume (±12 dB) and pitch
// (±12 semitones) knobs, previous and next buttons, the kit preset button, a
// two-line title, and the close button. The editor reuses one panel for
// every piece; it places it with moveTo, which keeps it inside the frame.
//
// The last incoming MIDI note comes from the audio thread: it is stored in
// an atomic that the idle work reads, never written into a view there.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "CControlListener.h"
#include "CViewContainer.h"
#include "IAnimationTargetListener.h"

namespace VSTGUI {
class CBitmap;
class CFrame;
class CControl;
class COnOffButton;
}
class BitmapCache;
class CdBKnob;
class CHoverKickButton;
class CPict;
class CPitchKnob;
class CWideHitPad;
class Label;
class ValueTooltip;

// What the panel asks of the editor.
class PiecePropertyHost
{
public:
    // The preview pad plays the piece (no articulation: the editor chooses).
    virtual void playPiece(int32_t piece, int32_t velocity) = 0;
    virtual void setPieceVolume(int32_t piece, float gain) = 0;
    virtual void setPiecePitch(int32_t piece, float ratio) = 0;
    virtual void stepDrum(int32_t piece, int32_t direction) = 0;
    virtual void closePieceProperties() = 0;
    virtual void showKitPresetMenu(const VSTGUI::CPoint& where) = 0;
    virtual bool kitMatchesPreset() = 0;
    virtual uint32_t ticks() = 0;

protected:
    ~PiecePropertyHost() = default;
};

class PiecePropertyView : public VSTGUI::CViewContainer,
                          public VSTGUI::CControlListener,
                          public VSTGUI::Animation::IAnimationTargetListener
{
public:
    enum Tag : int32_t
    {
        kTagPreviewPad = 0,
        kTagPreviousDrum = 1,
        kTagNextDrum = 2,
        kTagVolume = 3,
        kTagPitch = 4,
        kTagMapping = 6,
        kTagClose = 10,
        kTagKitPreset = 11,
    };
    // The drawn area inside the background (the rest is shadow), px.
    static constexpr int32_t kMarginLeft = 0, kMarginTop = 2, kMarginRight = 16, kMarginBottom = 14;
    static constexpr int32_t kFrameInset = 5;        // px kept from the frame's sides
    static constexpr uint32_t kMoveTime = 300;       // ms
    static constexpr uint32_t kNoteFlashTime = 500;  // ms
    static constexpr uint32_t kKitCheckPeriod = 1000;   // ms
    static constexpr int32_t kTitleSplitScan = 26;   // the last index a title split looks at
    static constexpr size_t kTitleOneLine = 28;      // shorter titles stay on one line
    static constexpr const char* kMoveAnimation = "Move instrument properties";
    static constexpr const char* kFadeAnimation = "Preview FadeOut";
    static constexpr const char* kNoteFlashAnimation = "Note flash";

    PiecePropertyView(VSTGUI::CFrame* frame, PiecePropertyHost* host, ValueTooltip* tooltips, BitmapCache& images);
    ~PiecePropertyView() override;
    PiecePropertyView(const PiecePropertyView&) = delete;

    // --- the numbers of the controls ------------------------------------------------------------
    static float volumeGain(float knob);      // 10^((24 v - 12) / 20)
    static float pitchRatio(float knob);      // 2^(24 (v - 0.5) / 12)
    static float previewAlpha(int32_t velocity);
    static uint32_t previewFadeTime(int32_t velocity);   // ms
    // The two title lines of a text.
    static std::pair<std::string, std::string> splitTitle(const std::string& text);

    // --- the editor's calls ---------------------------------------------------------------------
    void setPieceIndex(int32_t piece) { pieceIndex = piece; }
    int32_t getPieceIndex() const { return pieceIndex; }
    void setPercussionLayout(bool percussion);
    bool isPercussionLayout() const { return percussion; }
    void moveTo(int32_t x, int32_t y, bool animate);
    void setTitle(const std::string& text);
    void setName(const std::string& text);
    void setKnobs(float volumeKnob, float pitchKnob);
    // Any thread: the value the next idle pass flashes (note, or 128 + controller).
    void setIncomingNote(int32_t value);
    void idleUpdate();

    // --- what a test looks at ---------------------------------------------------------------------
    int32_t getShownNote() const { return shownNote; }
    const VSTGUI::CRect& getVisibleBox() const { return visibleBox; }
    CPict* getPressedPicture() const { return pressedPicture; }
    Label* getTitleLine(int line) const { return line == 0 ? titleLine1 : titleLine2; }
    Label* getNameLabel() const { return nameLabel; }
    Label* getIncomingLabel() const { return incomingLabel; }
    VSTGUI::COnOffButton* getKitPresetButton() const { return kitPresetButton; }
    VSTGUI::CBitmap* getBackgroundImage() const { return getBackground(); }

    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;
    void valueChanged(VSTGUI::CControl* control) override;
    void animationFinished(VSTGUI::CView* view, const char* name, bool wasCanceled) override;

    CLASS_METHODS_NOCOPY(PiecePropertyView, CViewContainer)

private:
    void placeTitleLine1();

    PiecePropertyHost* host;
    VSTGUI::CFrame* frame;
    int32_t pieceIndex = -1;
    bool percussion = false;
    VSTGUI::CPoint anchor;
    VSTGUI::CRect visibleBox;
    std::atomic<int32_t> incomingNote {-1};
    int32_t shownNote = -1;
    uint32_t lastKitCheck = 0;
    bool kitCheckDone = false;
    VSTGUI::CBitmap* drumBackground = nullptr;
    VSTGUI::CBitmap* percussionBackground = nullptr;
    VSTGUI::CBitmap* kitArrow = nullptr;
    VSTGUI::CBitmap* kitChanged = nullptr;
    Label* nameLabel = nullptr;
    Label* titleLine1 = nullptr;
    Label* titleLine2 = nullptr;
    Label* incomingLabel = nullptr;
    CPict* previewPicture = nullptr;
    CPict* pressedPicture = nullptr;
    CWideHitPad* previewPad = nullptr;
    CHoverKickButton* previousButton = nullptr;
    CHoverKickButton* nextButton = nullptr;
    CHoverKickButton* closeButton = nullptr;
    CdBKnob* volumeKnob = nullptr;
    CPitchKnob* pitchKnob = nullptr;
    VSTGUI::COnOffButton* kitPresetButton = nullptr;
    VSTGUI::COnOffButton* mappingButton = nullptr;
};
