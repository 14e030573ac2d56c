// The drums page's kit pieces as the editor handles them: the building of
// their views beside the kit layout's pads (held in KitPieceViews), what a
// click on a piece does (an audition
// through the instrument's queue, the selection, the properties request),
// the instrument menu's selection rules and the articulation menu.
//
// Pieces are numbered as the kit shows them: kit positions 0 to n - 1, then
// the three percussion pieces n to n + 2 when the instrument has them.
//
// Selection, for the block editing of the song blocks: every piece view keeps
// its own selected flag; setPieceSelection(view, additive) changes it,
// selectedPieces() lists the selected pieces in piece order and
// firstSelectedPieceIndex() answers the first (-1 when none).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CPoint.h"
#include "gui/editor/kit/LeadingInstrumentSign.h"
#include "gui/editor/kit/PadListener.h"
#include "gui/editor/kit/PiecePropertyView.h"
#include "gui/editor/main/KitPieceIds.h"

namespace VSTGUI {
class CViewContainer;
}
class BitmapCache;
class CIdMenu;
class KitNoteListener;
class KitPieceCatalogue;
class BlockEditing;
class EditorBase35;
class EditorChangers;
class EditorTransport;
class KitLayout;
class KitPositionQueries;
struct KitPieceViews;
class Zod2Idiz;
struct EditorCrossThread;
struct EditorImages;
struct MainPageViews;
struct EditorSession;
class MidiEditPopUp;
class Pad;
class PadView;
struct PadEntry;
struct SongAreaViews;
class Drum;
class DrumBlockQuery;

// The tags (commands) of the drums page's own controls come from KitPieceIds.
class KitPieces : public PadListener, public SignHost, public PiecePropertyHost, public KitPieceIds
{
public:
    static constexpr int32_t kPercussionPieces = 3;
    // The instrument menu's entries beside the pieces.
    static constexpr int32_t kAllPlaying = 1000;
    static constexpr int32_t kAllToms = 1001;
    static constexpr int32_t kAllCymbals = 1002;
    static constexpr const char* kMultipleText = "Multiple";
    // The block editing fields' text: dark on their amber picture, inset from its edge.
    static constexpr VSTGUI::CColor kFieldTextColour = VSTGUI::MakeCColor(21, 23, 26);
    static constexpr int32_t kFieldTextInset = 8;
    static constexpr const char* kOriginalPlay = "Original Play";
    static constexpr const char* kMultipleSelected = "Multiple Selected";
    // The block MIDI menu a right click on a piece opens, by entry position.
    static constexpr int32_t kPieceMenuCut = 0, kPieceMenuCopy = 1, kPieceMenuRemove = 3, kPieceMenuQuantize = 5;
    // Mouse button states as the kit reports them.
    static constexpr int32_t kLeftButton = 2;
    static constexpr int32_t kRightButton = 8;
    static constexpr int32_t kShift = 0x10;
    static constexpr int32_t kControl = 0x20;
    static constexpr int32_t kMacControl = 0x80;
    static constexpr int32_t kDoubleClick = 0x400;
    // Where the views stand (px).
    static constexpr int32_t kHihatSliderLeft = 68;    // left of the hi-hat pad
    static constexpr int32_t kHihatSliderTop = 41;     // below the hi-hat pad's top
    static constexpr int32_t kHihatSliderRange = 57;   // the handle's travel
    static constexpr int32_t kClosedHihatBelow = 24;   // below the open button
    static constexpr int32_t kPercussionLeft = 814;
    static constexpr int32_t kPercussionTop = 22;
    static constexpr int32_t kSwitchInset = 3;
    static constexpr int32_t kChooserBottomCut = 14;
    static constexpr int32_t kPercussionIconX = 4;
    static constexpr int32_t kPercussionIconY = 40;

    // What the pieces reach besides their own views. Block editing, the
    // changers and the transport are made after the pieces (the changers
    // with them), and the kit layout at every opening, so the pieces hold the
    // editor's owners of those.
    struct Window
    {
        EditorBase35& songEditor;        // the frame, the built flag, tooltips, the clock, note recording
        Zod2Idiz* const& instrument;     // the editor's: null once it shut down
        KitPositionQueries* const& kitPositions;  // the instrument's, the same
        EditorSession& session;          // the library browser, the audition flag
        MainPageViews& pageViews;        // the drums page
        EditorImages& images;
        EditorCrossThread& crossThread;  // whether the tap recorder runs
        SongAreaViews& songArea;         // the song view to redraw, the track view's selection
        CIdMenu* const& midiEditMenu;    // the song area's, which a block's piece opens
        const std::unique_ptr<KitLayout>& kitLayout;
        const std::unique_ptr<BlockEditing>& blockEdits;
        const std::unique_ptr<EditorChangers>& changers;
        const std::unique_ptr<EditorTransport>& transport;   // the pad hits a click shows
        std::function<void(const char*)> showAlert;
        std::function<std::string()> soundLibraryFolder;     // a derived editor may answer it
    };

    // The views are the ones the pieces build at every opening.
    KitPieces(Window window, KitPieceViews& views);
    KitPieces(const KitPieces&) = delete;
    KitPieces& operator=(const KitPieces&) = delete;
    ~KitPieces();

    // --- construction, at every opening ----------------------------------------------------
    // After the kit layout made its pads: hi-hat trigger lists, the hi-hat
    // slider and buttons, and the pads' option icons.
    void wireKitPads(BitmapCache& cache, const VSTGUI::CPoint& sliderOrigin);
    void buildPercussionPads(BitmapCache& cache);
    void buildBlockEditingViews(BitmapCache& cache, const std::string& skinFolder);
    void buildNotLoadedFlashes();
    // The window closes: every view pointer goes (the frame owns the views).
    void forgetViews();
    KitPieceViews& pieceViews() const { return views; }

    // --- the pad views' calls (PadListener) --------------------------------------------------
    VSTGUI::CMouseEventResult padHit(CPad* pad, int32_t articulation, bool contextClick,
                                     const VSTGUI::CPoint& where) override;
    void padReleased(CPad*, int32_t) override {}
    void padSelect(CPad* pad, bool toggle, bool contextClick) override;
    void selectAllPlayedPads() override { selectPlayingPieces(); }
    void padHovered(CPad* pad) override { onPadHovered(pad); }

    // --- clicks and selection ----------------------------------------------------------------
    // A left press plays the piece; a context press opens the block's menu.
    VSTGUI::CMouseEventResult onPadMenu(CPad* view, int32_t articulation, bool menu, const VSTGUI::CPoint& where);
    void onPadPressed(CPad* view, bool additive, bool forced);
    void onPadHovered(CPad* view);
    // The block MIDI menu for a right click on a piece in block editing:
    // what the piece and the selection have no hits for is disabled; the
    // articulation submenu offers the piece's articulations with the one its
    // first hit in the current block plays checked ("Multiple Selected" for
    // several pieces).
    void preparePieceMenu(int32_t piece, CIdMenu& menu);
    // The articulation menu id (index + 1, 0 "Original Play") of the piece's
    // first hit in the current block.
    int32_t articulationOfFirstHit(int32_t piece) const;
    // Plays (or, with a context button state, opens the properties of) a
    // piece; velocity -1 plays a full hit. The hit lights the piece and goes
    // to the editor's note recording (the song track while it records, the
    // tap recorder while it taps).
    void onKitPieceClicked(int32_t piece, int32_t articulation, int32_t buttons, CPad* view, bool flag,
                           int32_t velocity);
    void setPieceSelection(CPad* view, bool additive);
    void selectPlayingPieces();
    void applyInstrumentMenuSelection();
    // Brings the instrument menu to the front of the edit popup, when the popup holds it.
    void raiseInstrumentMenuIn(MidiEditPopUp* popup);
    int32_t pieceOfView(const CPad* view) const;
    std::vector<int32_t> selectedPieces() const;
    int32_t firstSelectedPieceIndex() const;
    // Which pieces play in the current block (block editing); the song side
    // answers it once block editing exists.
    std::function<std::vector<bool>()> playingPieces;

    // --- block editing's instrument menu ------------------------------------------------------
    static constexpr int32_t kPlayedIcon = 302;   // the green marker of a played piece
    // The menu for the current block: empty without a block (none) or
    // without a playing loop (an empty list); else the three groups, a
    // separator and every piece, played ones with the marker. Check marks
    // and the current entry stay by position.
    void updateSelectionLabel(const std::optional<std::vector<bool>>& played);
    // Pieces the selected blocks do not play are dimmed (percussion switches
    // follow); refused (false) while the amount thread runs.
    bool refreshPiecesUsedBySelection(const std::vector<bool>& played);
    bool isPieceDimmed(int32_t piece) const;
    // No block selected: every piece shows undimmed.
    void undimPieces();
    const std::vector<int32_t>& menuIcons() const { return iconEntries; }
    // The piece's entry becomes the current one (the check marks stay).
    void showInstrumentEntry(int32_t piece);
    // Clears the check marks and marks the piece's entry alone: checked, or
    // with makeCurrent made the current entry and redrawn. The menu then shows
    // the entry's own title.
    void checkInstrumentEntryAlone(int32_t piece, bool makeCurrent);

    // --- articulation menu, hi-hat levels and pictures ----------------------------------------------
    void buildArticulationMenu(int32_t piece, int32_t id, CIdMenu* menu);
    void selectArticulationEntry(int32_t id, CIdMenu* menu);
    // The id of the articulation menu's first entry with that title; -1 when none has it.
    static int32_t articulationIdOfTitle(const CIdMenu& menu, const std::string& title);
    // The titles of the articulation menu's entries, separators left out.
    static std::vector<std::string> articulationTitles(const CIdMenu& menu);
    static void hideArticulationMenu(CIdMenu& menu);
    void refreshHihatLevels();
    void refreshPadImages(int32_t piece);
    void setupPadView(int32_t piece);
    // The level a hi-hat pad shows for member s of n: the first member 1,
    // the last 0; a group of one member (or none) shows 1.
    static float hihatLevel(int32_t selected, int32_t members);
    // The picture (without ".png") of a percussion drum without its own: by
    // its shown name, else the k-th percussion view's default.
    static std::string percussionPicture(const std::string& shownName, int32_t k);
    // A full hit: the velocity that plays an articulation's top layer at its
    // recorded level.
    static constexpr int32_t kFullHit = 127;
    // The velocity a click plays: the given one (1 to 127), else a full hit.
    static int32_t clickVelocity(int32_t velocity);

    // --- the leading-instrument and accent signs --------------------------------------------
    static constexpr int32_t kLeadingAnchorX = 63, kLeadingAnchorY = 52;
    static constexpr int32_t kAccentAnchorX = 74, kAccentAnchorY = 1;
    static constexpr int32_t kLeadingAbove = 10;     // px above a piece without sign places
    static constexpr int32_t kAccentBelow = 45;      // px below its top
    static constexpr int32_t kAccentSecondRow = 35;  // px below the first sign place
    static constexpr uint32_t kSignMoveTime = 100;   // ms
    static constexpr int32_t kUndoPowerHand = 8;
    static constexpr int32_t kUndoOpeningHit = 9;
    static constexpr const char* kPowerHandUndo = "Change Powerhand";
    static constexpr const char* kOpeningHitUndo = "Change Opening Hit Note";
    // Where a sign of the given size and anchor stands over a piece view.
    // The half width is taken off twice: the whole width for an even width.
    static VSTGUI::CRect signRect(const VSTGUI::CRect& piece, const VSTGUI::CRect& sign, const VSTGUI::CPoint& anchor,
                                  bool accent, bool hasFirst, const VSTGUI::CPoint& first, bool hasSecond,
                                  const VSTGUI::CPoint& second);
    void showBlockSign(int32_t piece, bool animate, LeadingInstrumentSign* sign);
    // The kit piece hit at the point, else the one whose centre is nearest
    // (the first of equally near ones); -1 without piece views.
    int32_t findPieceAt(const VSTGUI::CPoint& where) const;
    // Where the kit's pieces stand in the drum chooser, whose coordinates the signs use.
    VSTGUI::CPoint kitOrigin() const;
    int32_t getLeadingPiece() const { return leadingPiece; }
    int32_t getAccentPiece() const { return accentPiece; }
    void setLeadingPiece(int32_t piece) { leadingPiece = piece; }
    void setAccentPiece(int32_t piece) { accentPiece = piece; }
    bool isSignHeld() const { return signHoldStarted; }
    static constexpr uint32_t kSignHoldTime = 500;   // ms a held sign waits before the popup opens
    // The accent sign for the current block (KitPieceAccent.cpp): over the
    // piece of its opening hit, else over the crash; it glides while the
    // Edit Play Style panel is shown and jumps otherwise.
    void placeAccentSign(bool show);
    // The accent's piece for a block, its articulation and whether the opening hit is on.
    int32_t accentInstrumentOf(const DrumBlockQuery* block, int32_t& articulation, bool& openingHit) const;
    // The periodic update: a sign held long enough opens the instrument popup.
    void serveSignHold();
    int32_t getPopupPiece() const { return popupPiece; }
    // SignHost.
    void onBlockSignPressed(LeadingInstrumentSign* sign, const VSTGUI::CPoint& where) override;
    void onBlockSignDragged(LeadingInstrumentSign* sign, const VSTGUI::CPoint& where) override;
    void onBlockSignDropped(LeadingInstrumentSign* sign, const VSTGUI::CPoint& where) override;
    void onBlockSignClicked(LeadingInstrumentSign* sign) override;
    bool isInstrumentPopupVisible() const override;
    void hideInstrumentPopups() override;
    void startSignHold() override;
    void onSignMenuButton(LeadingInstrumentSign* sign, bool pressed) override;
    void onSignOpeningHit(LeadingInstrumentSign* sign, bool on) override;

    // --- the instrument properties panel ----------------------------------------------------------
    static constexpr int32_t kPropertiesBelow = 19;   // px below a piece's property point
    void buildPropertiesView(BitmapCache& cache);
    // The periodic update: the held sign and the properties panel.
    void idleUpdate();
    // PiecePropertyHost.
    void playPiece(int32_t piece, int32_t velocity) override;
    void setPieceVolume(int32_t piece, float gain) override;
    void setPiecePitch(int32_t piece, float ratio) override;
    void showKitPresetMenu(const VSTGUI::CPoint& where) override;
    bool kitMatchesPreset() override { return true; }
    uint32_t ticks() override;
    // The drum sources and the mapping panel (KitPieceSources.cpp).
    std::string libraryLocation() override;
    std::vector<std::string> libraryNames() override;
    int32_t percussionLibrary() override;
    int32_t selectedLibrary() override;
    int32_t kitPositionCount() override { return positionCount(); }
    std::optional<std::vector<DrumOffer>> libraryDrums(int32_t library) override;
    SlotChoice pieceSlot(int32_t piece) override;
    SlotChoice previewSlot() override;
    int32_t positionVariant(int32_t piece) override;
    std::string playingDrumText(int32_t piece) override;
    bool setPreviewDrum(int32_t piece, int32_t library, int32_t drum) override;
    void setPreviewSlotVariant(int32_t variant) override;
    // The preview slot's drum plays the variant (its layer for the velocity
    // loaded), the panel commits it, and with audition the piece sounds.
    void applyPreviewVariant(bool changed, int32_t variant, bool audition) override;
    void assignPieceSource(int32_t piece, int32_t library, int32_t drum, int32_t variant) override;
    void refreshPieceView(bool fromPreview) override;
    std::vector<MappingCandidate> mappingCandidates(int32_t piece) override;
    std::optional<TransformedNote> transformNote(int32_t note) override;
    void playArticulation(int32_t piece, int32_t articulation, int32_t velocity) override;
    // The preview slot: taken when the panel opens for a piece, ended at the next opening.
    void takePreviewSlot();
    void clearPreviewSlot();
    bool isPreviewSlotTaken() const { return previewSlotTaken; }

    // --- the kit-piece catalogue -------------------------------------------------------------
    static constexpr const char* kLibraryPromptStart = "The '";
    static constexpr const char* kLibraryPromptEnd =
        "' sound library is not working correctly, please install the latest update.";
    void loadKitPieceCatalogue();
    // After a library change: the current library's vendor checked against
    // the kit, adapted and handed to the song track; false without a current
    // library, with a vendor note no piece plays, or with the views not built.
    bool checkKitPieces();
    KitPieceCatalogue& getCatalogue() { return *catalogue; }
    // The alert a failed check asks for, shown by the next idle pass.
    const std::string& pendingLibraryPrompt() const { return libraryPrompt; }
    void serveLibraryPrompt();

    // --- state -------------------------------------------------------------------------------
    int32_t positionCount() const;
    bool hasPercussion() const;
    int32_t pieceTotal() const;
    bool isBlockEditing() const;
    void setBlockEditing(bool on);
    int32_t getPropertiesPiece() const { return propertiesPiece; }
    void closePieceProperties() override;
    CPad* getLastPressedView() const { return lastPressed; }
    float getHihatDistribution() const { return hihatDistribution; }
    // Every audition handed to the instrument's queue, also to this observer.
    std::function<void(Pad*, int32_t)> auditionObserver;

    // --- the kit as song blocks and the drum choice ask it ---------------------------------------
    // What song blocks ask about the loaded kit; made at the first question,
    // from a const question too.
    KitNoteListener& songBlockListener() const;
    // The kit position plays the drum of that choice from now on; false, with
    // a log line, for a position or a drum the kit lacks.
    bool choosePositionDrum(int32_t position, int32_t choice);

    // The picture name (without ".png") a percussion piece shows.
    std::string pictureOf(int32_t piece) const
    {
        const int32_t n = piece - positionCount();
        return n >= 0 && n < kPercussionPieces ? pictureStems[size_t(n)] : std::string();
    }

private:
    // What a piece plays now: its articulations, its drum, and whether they
    // come from another library than the position's own.
    struct Record
    {
        std::vector<const PadEntry*> articulations;
        const Drum* drum = nullptr;
        std::string name;
        bool alternate = false;
        bool exists = false;
    };
    Record currentRecord(int32_t piece) const;
    Record ownRecord(int32_t piece) const;
    static int32_t findArticulation(const Record& record, const char* name);
    // The position's own pad that an articulation of the record plays for,
    // with its index among the position's articulations (0 when none).
    const PadView* ownPadOf(int32_t piece, const Record& record, const PadEntry* entry, int32_t& ownIndex) const;
    int32_t kitIndexOfNote(int32_t note) const;
    void queueAudition(Pad* pad, int32_t velocity, int32_t triggerValue = -1);
    void markSelectedInMenu(bool exclusive);
    bool instrumentMenuVisible() const;
    int32_t selectedCount() const;
    void showMultiple();
    // The MIDI edit popup works on this piece from now on (block editing only).
    void pointEditPopupAt(int32_t piece);
    VSTGUI::CViewContainer* drumsPage() const;
    bool tapRecorderRuns() const;

    Window window;
    KitPieceViews& views;
    // The editor's song block listener. First of the members, so that it goes
    // last, as it went right after the pieces when the editor held it.
    mutable std::unique_ptr<KitNoteListener> kitListener;
    CPad* lastPressed = nullptr;
    int32_t propertiesPiece = -1;
    float hihatDistribution = 0.f;
    bool blockEditing = false;
    std::array<std::string, kPercussionPieces> pictureStems;
    std::unique_ptr<KitPieceCatalogue> catalogue;
    int32_t leadingPiece = -1;
    int32_t accentPiece = -1;
    bool signHoldStarted = false;
    std::vector<int32_t> iconEntries;
    void openPieceProperties(int32_t piece, CPad* clicked);   // menu ids that carry the played marker
    uint32_t signHoldTime = 0;
    // Changes the power hand or the opening hit to the piece's first articulation.
    void moveSignTo(LeadingInstrumentSign* sign, int32_t piece);
    LeadingInstrumentSign* signInHand() const;
    std::string libraryPrompt;
    bool previewSlotTaken = false;
    bool instrumentPopupShown = false;
    int32_t popupPiece = -1;
};
