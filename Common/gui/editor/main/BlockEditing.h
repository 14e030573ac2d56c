// The "Edit Play Style" mode of the main editor: the selected song blocks
// edited per kit piece. Entering it shows the drum chooser with the piece
// views moved in, the MIDI edit popup and the signs; leaving it puts them
// back. It runs the song-block commands of the track options menu and the
// MIDI edit menu, the instrument popup under the signs, undo and redo that
// keep the editing state, the header of the block being played, and it is
// the MIDI edit popup's and the instrument popup's host. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/editor/main/ChangerListener.h"
#include "gui/editor/popups/ArticulationPopup.h"
#include "gui/editor/popups/MidiEditPopUp.h"
#include "songtrack/PercussionVariations.h"
#include "gui/editor/popups/PlayStylePanel.h"

namespace VSTGUI {
class CControl;
class CView;
}
class BitmapCache;
class CIdMenu;
class CPict;
class LeadingInstrumentSign;
class MRV2SongMidiTrackView;
class MidiDrumContainer;
class Mrv2MainEditor;
class SkinImageSource;
class SongTrack;

class BlockEditing : public MidiEditHost, public ArticulationPopupEditor, public ChangerListener
{
public:
    // Undo names of the commands.
    static constexpr const char* kMergeUndo = "Merge Loop(s)";
    static constexpr const char* kRemoveUndo = "Remove Loop(s)";
    static constexpr const char* kPasteUndo = "Paste Loop(s)";
    static constexpr const char* kQuantizeUndo = "Quantize MIDI";
    static constexpr const char* kAccentNoteUndo = "Change Accent note";
    static constexpr const char* kPowerhandUndo = "Change Powerhand";
    static constexpr int32_t kAccentNoteSelector = 9;
    static constexpr int32_t kPowerhandSelector = 8;
    // Where the editor puts the popup (its size is its background's).
    static constexpr int32_t kPopupTop = 428;
    static constexpr int32_t kPopupMouseLeft = 120;
    static constexpr int32_t kPopupMouseRight = 780;
    // The panel's close button, and its look while an edited block plays.
    static constexpr const char* kCloseImage = "btn_close.png";
    static constexpr const char* kPlayingCloseImage = "btn_close2.png";

    explicit BlockEditing(Mrv2MainEditor& editor);
    ~BlockEditing() override;
    BlockEditing(const BlockEditing&) = delete;
    BlockEditing& operator=(const BlockEditing&) = delete;

    // --- the window -------------------------------------------------------------------------
    // The popup the drums page puts into the frame (it owns nothing).
    MidiEditPopUp* makePopup(const VSTGUI::CRect& rect, SkinImageSource* images, VSTGUI::CBitmap* background);
    // After the drums page built its block-editing views: the panel over
    // the drum chooser and the instrument popup.
    void buildViews(BitmapCache& images);
    void forgetViews();
    MidiEditPopUp* popup() const { return editPopup; }
    PlayStylePanel* panel() const { return playStyle.get(); }
    ArticulationPopup* instrumentPopup() const { return articulationPopup; }

    // --- the mode -----------------------------------------------------------------------------
    void openBlockEditing();
    void refreshBlockEditing(bool reselect);
    void resetBlockEditing();
    bool isBlockEditing() const;
    bool isPlayStyleOpen() const { return playStyleOpen; }
    // The mode is on and its panel covers the drums page.
    bool isOverlayShown() const { return isBlockEditing() && playStyle && playStyle->isOpen(); }

    // --- panel, instrument popup, undo and the playing header ---------------------------------
    void showMidiEditPanel(bool on);
    void placeInstrumentPopup();
    void hideInstrumentPopups() override;
    bool isInstrumentPopupVisible() const;
    void scheduleInstrumentPopup();
    // Answers whether the choice changed the blocks.
    bool applyArticulationChoice(bool recordUndo);
    void undoRedoKeepingEditState(bool undo);
    void updatePlayingHeader();
    int32_t shownHeaderImage() const { return headerImage; }
    // The pictures of the live mode (the block that plays is the edited one):
    // over the kit, and over each sign that is shown.
    static constexpr const char* kLiveKitImage = "quillonSpecial.png";
    static constexpr const char* kLiveLeadingImage = "leading_instrument_sign_quillon_special.png";
    static constexpr const char* kLiveAccentImage = "accent_sign_quillon_special.png";
    CPict* liveKitPicture() const { return specialKitPicture; }
    CPict* liveLeadingSign() const { return specialLeadingSign; }
    CPict* liveAccentSign() const { return specialAccentSign; }
    // The note an articulation plays: the first of its chain of layers that
    // carries one, else the note of the position it refers to; 0 for none.
    static int32_t articulationNote(const std::vector<int32_t>& chainNotes, int32_t positionNote);

    // --- commands --------------------------------------------------------------------------------
    // The song-block group of the dispatcher (73, 74, 96-105, 122, 123, 125).
    void command(VSTGUI::CControl* control, int32_t command);
    void copySelectedInstrumentsMidi();
    void pasteSelectedInstrumentsMidi(int32_t pieceFilter);

    // --- the idle pass ---------------------------------------------------------------------------
    void idle(uint32_t now);
    // The variations the amount change uses (the editor's list).
    PercussionVariations* percussionVariations() { return variations.get(); }
    // The window's source (the user groove database) unless another one is set.
    void setPercussionSource(std::unique_ptr<PercussionSource> source);

    // --- MidiEditHost ----------------------------------------------------------------------------
    bool amountChangeRunning() override;
    bool amountChangeWaiting() override;
    bool velocityChangeRunning() override;
    bool velocityChangeWaiting() override;
    void abortAmountChange() override;
    void startAmountChange(double amount, int32_t piece, int32_t reset) override;
    void startVelocityChange(double scale) override;
    std::vector<int32_t> selectedPieces() override;
    int32_t pieceViewCount() override;
    int32_t countHitsOfSelectedPieces(bool includeAccent) override;
    int32_t changerHitCount() override;
    SongTrack* songTrack() override;
    MidiDrumContainer* currentBlock() override;
    void captureDragAmounts() override;
    void loadKnockseekWeightsFor(const MidiDrumContainer& block) override;
    void removeMidiOfSelectedPieces() override;
    void leaveBlockEditing() override { resetBlockEditing(); }
    void stopChangerThreads() override;
    void setSoloSelectedInstruments(bool on) override;
    void refreshPiecesUsedBySelection() override;
    void refreshNoteHighlight() override;
    bool blockIsSaturated(MidiDrumContainer& block, int32_t instrument) override;
    bool removeAccentsOfSelectedPieces() override;
    void switchAccentsOff() override;
    std::string percussionVariationText() override;
    void showTooltip(VSTGUI::CView* view, const std::string& text) override;
    void showTooltipNumber(VSTGUI::CView* view, int32_t number) override;

    // --- ChangerListener: the popup settles on a collected change and shows the amount it had
    // on a refused one; the prepared variations are the editor's list after the window's own
    // source took the database and folders as they are now ---
    PercussionVariations* preparedPercussionVariations() override;
    void amountCollected(int32_t result, bool signRefresh, int32_t focusedPiece) override;
    void amountRefused() override;
    void velocityCollected() override;

    // --- ArticulationPopupEditor -----------------------------------------------------------------
    std::vector<std::string> getArticulationNames() override;
    void applyArticulationChoice(const std::string& name, bool commit) override;
    void setPieceSelection() override;
    void showBlockSign() override;
    void updateSelectionLabel() override;
    void selectInstrumentMenuEntry() override;
    void clearPendingSigns() override;

    bool soloSelected() const { return soloSelectedOn; }
    const std::string& popupText() const { return instrumentText; }
    void setPopupText(std::string text) { instrumentText = std::move(text); }

private:
    MRV2SongMidiTrackView* trackView() const;
    bool databaseAvailable() const;
    bool hasPieceViews() const;
    std::vector<VSTGUI::CView*> pieceViews() const;
    void reselect(const std::vector<int32_t>& pieces);
    void showSongwright(bool on);
    // The header picture and close button as they are while nothing edited plays.
    void showStoppedHeader();
    void showCloseLook(const char* image);
    // The three live pictures shown or hidden; a sign's over its sign.
    void showLivePictures(bool shown);
    void blockMenuCommand(int32_t id);
    void trackOptionsPressed(VSTGUI::CControl* control);
    void updateBlockMenu();
    void articulationCommand(int32_t id);
    void accentNoteCommand(int32_t id);
    void midiEditMenuCommand(int32_t id);
    void fillArticulationMenu(int32_t piece);
    int32_t firstSelectedPiece();
    // Waits until no changer runs (it is asked to stop first).
    void stopAndWaitForChangers();

    Mrv2MainEditor& editor;
    MidiEditPopUp* editPopup = nullptr;             // the frame's
    ArticulationPopup* articulationPopup = nullptr; // the frame's
    CIdMenu* articulationMenu = nullptr;            // the instrument popup's menu (the frame's)
    CPict* specialKitPicture = nullptr;             // the frame's
    CPict* specialLeadingSign = nullptr;            // the frame's
    CPict* specialAccentSign = nullptr;             // the frame's
    std::unique_ptr<PlayStylePanel> playStyle;
    std::unique_ptr<PercussionSource> percussionSource;
    class EditorPercussionSource* windowSource = nullptr;   // percussionSource when it is the window's
    std::unique_ptr<PercussionVariations> variations;
    std::string instrumentText;   // the instrument popup's current text
    bool playStyleOpen = false;
    bool soloSelectedOn = false;
    bool accentMode = false;
    int32_t headerImage = -1;
    bool songwrightHidden = false;   // the mode closed the Songwright panel
};
