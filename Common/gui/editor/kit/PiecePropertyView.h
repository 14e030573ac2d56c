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
#include <optional>
#include <string>
#include <vector>

#include "gui/editor/kit/ArticulationMapping.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/kit/DrumSources.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/IAnimationTargetListener.h"
#include "gui/widgets/LabelSelector.h"

namespace VSTGUI {
class CBitmap;
class CFrame;
class CControl;
class COnOffButton;
class CScrollView;
class CView;
}
class CIdMenu;
class CHoverKickButtonWithText;
class CHoverOnOffButton;
class BitmapCache;
class CdBKnob;
class CHoverKickButton;
class CPict;
class LSScrollbarDrawer;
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
    virtual void closePieceProperties() = 0;
    virtual void showKitPresetMenu(const VSTGUI::CPoint& where) = 0;
    virtual bool kitMatchesPreset() = 0;
    virtual uint32_t ticks() = 0;
    // The current sound library's folder ("immutablegroups" is looked up there).
    virtual std::string libraryLocation() { return {}; }

    // --- the drum source list: libraries, drums and the preview slot ----------------------
    struct SlotChoice
    {
        int32_t library = -1;   // -1: the piece's own sounds
        int32_t drum = -1;
        int32_t variant = -1;   // of the slot's drum
    };
    virtual std::vector<std::string> libraryNames() { return {}; }
    virtual int32_t percussionLibrary() { return -1; }
    virtual int32_t selectedLibrary() { return -1; }
    virtual int32_t kitPositionCount() { return 0; }
    // The drums a library offers; none when it has no setup.
    virtual std::optional<std::vector<DrumOffer>> libraryDrums(int32_t /*library*/) { return std::nullopt; }
    virtual SlotChoice pieceSlot(int32_t /*piece*/) { return {}; }
    virtual SlotChoice previewSlot() { return {}; }
    // A kit position's own stick or beater variant.
    virtual int32_t positionVariant(int32_t /*piece*/) { return 0; }
    // The drum the piece plays now (its shown text).
    virtual std::string playingDrumText(int32_t /*piece*/) { return {}; }
    // Loads a drum (library -1: the piece's own sounds) into the preview slot.
    virtual bool setPreviewDrum(int32_t /*piece*/, int32_t /*library*/, int32_t /*drum*/) { return false; }
    // The preview slot's drum takes the variant (-1: none) and applies it.
    virtual void setPreviewSlotVariant(int32_t /*variant*/) {}
    virtual void applyPreviewVariant(bool /*changed*/, int32_t /*variant*/, bool /*audition*/) {}
    virtual void assignPieceSource(int32_t /*piece*/, int32_t /*library*/, int32_t /*drum*/, int32_t /*variant*/) {}
    virtual void refreshPieceView(bool /*fromPreview*/) {}

    // --- the articulation mapping panel -----------------------------------------------------
    virtual std::vector<MappingCandidate> mappingCandidates(int32_t /*piece*/) { return {}; }
    // What the active e-drum mapping makes of a note-on; none without one.
    virtual std::optional<TransformedNote> transformNote(int32_t /*note*/) { return std::nullopt; }
    virtual void playArticulation(int32_t /*piece*/, int32_t /*articulation*/, int32_t /*velocity*/) {}

protected:
    ~PiecePropertyHost() = default;
};

class PiecePropertyView : public VSTGUI::CViewContainer,
                          public VSTGUI::CControlListener,
                          public LSListener,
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
        kTagKeyNames = 7,
        kTagLibraryMenu = 8,
        kTagClose = 10,
        kTagKitPreset = 11,
    };
    // The drawn area inside the background (the rest is shadow), px.
    static constexpr int32_t kMarginLeft = 0, kMarginTop = 2, kMarginRight = 16, kMarginBottom = 14;
    // The mapping panel's drawn area inside its image.
    static constexpr int32_t kPanelMarginLeft = 4, kPanelMarginTop = 2, kPanelMarginRight = 4, kPanelMarginBottom = 5;
    static constexpr int32_t kFrameInset = 5;        // px kept from the frame's sides
    static constexpr uint32_t kMoveTime = 300;       // ms
    static constexpr uint32_t kNoteFlashTime = 500;  // ms
    static constexpr uint32_t kKitCheckPeriod = 1000;   // ms
    static constexpr int32_t kTitleSplitScan = 26;   // the last index a title split looks at
    static constexpr size_t kTitleOneLine = 28;      // shorter titles stay on one line
    static constexpr const char* kPreviewPadTooltip = "Preview Pad";
    static constexpr const char* kMoveAnimation = "Move instrument properties";
    static constexpr const char* kFadeAnimation = "Preview FadeOut";
    static constexpr const char* kNoteFlashAnimation = "Note flash";
    static constexpr const char* kShowMappingAnimation = "Show articulations";
    static constexpr const char* kHideMappingAnimation = "Hide articulations";
    static constexpr const char* kRowFlashAnimation = "FadeOut";
    static constexpr uint32_t kRowFlashTime = 700;      // ms
    static constexpr int32_t kRowHeight = 17;           // px of a drum list and mapping row
    static constexpr int32_t kRowTag = 35;              // mapping rows: articulation x 2048 + 35
    static constexpr int32_t kPanelHiddenInset = 21;    // px of the note-info image under the mask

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
    // The caption under the volume (kTagVolume) or pitch knob.
    Label* getKnobCaption(int32_t tag) const { return tag == kTagVolume ? volumeCaption : tag == kTagPitch ? pitchCaption : nullptr; }
    int32_t getIncomingNote() const { return incoming; }
    VSTGUI::COnOffButton* getKitPresetButton() const { return kitPresetButton; }
    VSTGUI::CBitmap* getBackgroundImage() const { return getBackground(); }

    // --- the drum source list (PiecePropertySources.cpp) --------------------------------------
    void setPieceGroupName(std::string name) { pieceGroupName = std::move(name); }
    void loadPieceSource();
    void rebuildDrumList();
    void refreshLibraryMenu();
    void stepDrum(int32_t delta);
    void commitChoice();
    bool isCompatibleDrum(const std::string& candidate) const { return groups.isCompatible(pieceGroupName, candidate); }
    void libraryChanged();
    // LSListener: a row chosen, and clicks on it.
    void entrySelected(LSEntry* entry) override;
    void clicked(int32_t count) override;
    void entryClickedAgain(LSEntry* entry) override;
    const std::vector<DrumRow>& drumRows() const { return rows; }
    LabelSelector* getDrumList() const { return drumList.get(); }
    CIdMenu* getLibraryMenu() const { return libraryMenu.idMenu(); }
    PieceGroups& pieceGroups() { return groups; }

    // --- the articulation mapping panel (PiecePropertyMapping.cpp) ------------------------------
    void showMapping(bool show, bool animate);
    void refreshMapping();
    void flashArticulationRow(int32_t articulation);
    // True when only the result label is shown.
    bool updateMidiInText();
    bool isMappingShown() const { return mappingShown; }
    bool keyNumbersShown() const;
    const std::vector<std::string>& mappingRowTexts() const { return rowTexts; }
    VSTGUI::CViewContainer* getMappingPanel() const { return mappingPanel; }
    VSTGUI::CScrollView* getMappingScroll() const { return mappingScroll; }
    CPict* getGlow(bool up) const { return up ? glowUp : glowDown; }
    VSTGUI::CView* getHighlight() const { return highlight; }
    Label* getMidiInCaption() const { return midiInCaption; }
    Label* getMidiInResult() const { return midiInResult; }
    Label* getMidiInValue() const { return midiInValue; }
    const std::vector<CHoverKickButtonWithText*>& getRowNameButtons() const { return nameButtons; }

    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void animationFinished(VSTGUI::CView* view, const char* name, bool wasCanceled) override;

    CLASS_METHODS_NOCOPY(PiecePropertyView, CViewContainer)

private:
    void placeTitleLine1();
    // The skin images of the drum source list and of the mapping panel,
    // fetched by the constructor with the rest of the panel's skin.
    struct SourceImages
    {
        VSTGUI::CBitmap* menuUp;
        VSTGUI::CBitmap* menuDown;
        VSTGUI::CBitmap* scrollbarBack;
        VSTGUI::CBitmap* scrollbarThumb;
        VSTGUI::CBitmap* selection;
    };
    struct MappingImages
    {
        VSTGUI::CBitmap* scrollbarThumb;
        VSTGUI::CBitmap* keyNames;
        VSTGUI::CBitmap* rowHighlight;
        VSTGUI::CBitmap* glowUp;
        VSTGUI::CBitmap* glowDown;
        VSTGUI::CBitmap* midiInArrow;
    };
    void buildSourceViews(const SourceImages& images);
    void buildMappingPanel(const MappingImages& images);
    void placeMidiInViews();
    void addArticulationRow(const MappingRow& row, int32_t index);
    void applyRow(const DrumRow& row);
    void placeSourceViews(bool percussionLayout);
    int32_t currentRowIndex() const;
    int32_t panelWidthExtra() const { return noteInfoWidth - kPanelHiddenInset; }

    // Drum sources.
    PieceGroups groups;
    std::string pieceGroupName;
    std::vector<DrumRow> rows;
    std::unique_ptr<LSScrollbarDrawer> scrollbarDrawer;   // the drum list's bar
    std::unique_ptr<LabelSelector> drumList;
    VSTGUI::CRect drumListRect;
    ChoiceMenu libraryMenu;
    VSTGUI::CBitmap* selectionImage = nullptr;   // retained
    bool committing = false;
    // Mapping panel.
    bool mappingShown = false;
    int32_t noteInfoWidth = 0;   // of "bg_note_info.png", taken at construction
    VSTGUI::CBitmap* noteInfo = nullptr;
    VSTGUI::CBitmap* noteInfoPercussion = nullptr;
    VSTGUI::CViewContainer* mappingPanel = nullptr;
    VSTGUI::CScrollView* mappingScroll = nullptr;
    std::unique_ptr<LSScrollbarDrawer> mappingScrollDrawer;   // the rows' bar, shown only when they overflow
    CHoverOnOffButton* keyNameButton = nullptr;
    VSTGUI::CView* highlight = nullptr;   // a stretchable bar, flashed behind a mapping row
    CPict* glowUp = nullptr;
    CPict* glowDown = nullptr;
    Label* midiInCaption = nullptr;
    Label* midiInValue = nullptr;
    CPict* midiInArrow = nullptr;
    Label* midiInResult = nullptr;
    std::vector<CHoverKickButtonWithText*> nameButtons;
    std::vector<CHoverKickButtonWithText*> noteButtons;
    std::vector<std::string> rowTexts;

    PiecePropertyHost* host;
    VSTGUI::CFrame* frame;
    int32_t pieceIndex = -1;
    bool percussion = false;
    VSTGUI::CPoint anchor;
    VSTGUI::CRect visibleBox;
    std::atomic<int32_t> incomingNote {-1};   // written by any thread, taken by the idle work
    int32_t incoming = -1;                    // the last incoming value (GUI thread)
    int32_t shownNote = -1;
    uint32_t lastKitCheck = 0;
    bool kitCheckDone = false;
    VSTGUI::CBitmap* drumBackground = nullptr;
    VSTGUI::CBitmap* percussionBackground = nullptr;
    VSTGUI::CBitmap* kitArrow = nullptr;
    VSTGUI::CBitmap* kitChanged = nullptr;
    VSTGUI::CBitmap* drumMask = nullptr;         // retained
    VSTGUI::CBitmap* percussionMask = nullptr;   // retained
    CPict* mask = nullptr;
    Label* nameLabel = nullptr;
    Label* titleLine1 = nullptr;
    Label* titleLine2 = nullptr;
    CPict* previewPicture = nullptr;
    CPict* pressedPicture = nullptr;
    CWideHitPad* previewPad = nullptr;
    CHoverKickButton* previousButton = nullptr;
    CHoverKickButton* nextButton = nullptr;
    CHoverKickButton* closeButton = nullptr;
    CdBKnob* volumeKnob = nullptr;
    CPitchKnob* pitchKnob = nullptr;
    Label* volumeCaption = nullptr;
    Label* pitchCaption = nullptr;
    VSTGUI::COnOffButton* kitPresetButton = nullptr;
    VSTGUI::COnOffButton* mappingButton = nullptr;
};
