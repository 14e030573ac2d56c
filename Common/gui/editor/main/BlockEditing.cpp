/*
 * Runs the mode in which the hits of the selected song blocks are edited piece by piece, with a
 * panel over the kit, a popup beside it and signs on the pieces. openBlockEditing puts the
 * window's pages away and brings the panel up; resetBlockEditing undoes those steps, and both
 * write the mode flag that isBlockEditing reads. Menu choices arrive in command by tag and go on
 * to the track view, mostly after the changer threads have been stopped, because those work on the
 * same blocks. The idle pass opens a scheduled popup and keeps the header, live pictures and popup
 * in step with playback. Views are borrowed pointers: buildViews and makePopup set them, and
 * forgetViews must drop them before they go stale.
 */
#include "gui/editor/main/BlockEditing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/editor/PreviewControl.h"
#include "gui/song/BlockMenuState.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/widgets/ControlWithDisable.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/MenuChoice.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorPercussionSource.h"
#include "gui/song/InstrumentMidiEdits.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/kit/LeadingInstrumentSign.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/MidiDrumContainer.h"
#include "gui/song/MidiDrumRect.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/widgets/CPict.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/main/SongArea.h"
#include "sampler/PadView.h"
#include "gui/editor/main/RhythmEngineLink.h"
#include "kit/PadEntry.h"
#include "gui/editor/popups/SmallEditorViews.h"
#include "midi/SongMidiTrack.h"
#include "gui/song/SongViewContainer.h"
#include "plugin/ArticulationPads.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/KitPositionQueries.h"
#include "plugin/MidiFolderPaths.h"

using namespace VSTGUI;

namespace {

// First argument of addUndoStep for paste, quantize, merge and remove; the note changes in
// applyArticulationChoice use selectors of their own.
constexpr uint32_t kWholeTrack = 0;

// The piece's articulation d as the kit plays it: the notes of its chain of
// layers (the pad, the pad it stands for, its sound source) and the note of
// the kit position it belongs to.
void articulationNotes(const KitPositionQueries& kit, int32_t piece, int32_t d, std::vector<int32_t>& chain,
                       int32_t& positionNote)
{
    // Both results are reset first, so the early return below leaves an empty chain and 0, which
    // articulationNote turns into 0 for "no note".
    chain.clear();
    positionNote = 0;
    const std::vector<PadEntry>* entries = kit.kitPositionArticulations(piece);
    // The sign of d is tested before the cast: as a size_t, -1 would become a huge index.
    if (!entries || d < 0 || size_t(d) >= entries->size())
        return;
    PadView* pad = (*entries)[size_t(d)].view;
    // The limit of 8 layers ends the walk even if aliases lead back to a pad already visited. A
    // pad with key 40 standing for one with key 38 gives the chain 40, 38.
    for (const PadView* layer = pad; layer && chain.size() < 8; layer = layer->aliasView())
        chain.push_back(layer->key());
    // The sound source goes last, so that its note counts when none of the layers before it has a
    // usable one.
    if (pad)
        if (const PadView* source = pad->soundSourceView())
            chain.push_back(source->key());
    // A pad without a kit position of its own (negative) falls back to the piece that was asked
    // for.
    const int32_t home = pad && pad->kitPosition() >= 0 ? pad->kitPosition() : piece;
    if (const std::vector<PadEntry>* owner = kit.kitPositionArticulations(home))
        for (const PadEntry& entry : *owner)
            if (entry.view && entry.view->key() > 0) {
                // The first pad with a positive key speaks for the whole position; keys of 0 or
                // less are passed over.
                positionNote = entry.view->key();
                break;
            }
}

}  // namespace

// Keeps a reference to the window, which must therefore outlive this object. A percussion source
// is installed at once, so that the variations exist before a view asks for them.
BlockEditing::BlockEditing(Mrv2MainEditor& owner) : editor(owner)
{
    setPercussionSource(std::make_unique<EditorPercussionSource>());
}

// Defined here and not inline, since destroying the unique_ptr members needs the complete types
// they hold.
BlockEditing::~BlockEditing() = default;

// --- the window --------------------------------------------------------------------------------

MidiEditPopUp* BlockEditing::makePopup(const CRect& rect, SkinImageSource* images, CBitmap* background)
{
    // The popup gets this object as its host and calls back into it, while the pointer kept here
    // is a borrowed one that forgetViews clears.
    editPopup = new MidiEditPopUp(rect, images, background, this);
    // Across, the mouse area is the fixed span between the two constants whatever the width of
    // rect; down, it follows rect.
    editPopup->setMouseableArea(CRect(kPopupMouseLeft, rect.top, kPopupMouseRight, rect.bottom));
    return editPopup;
}

// Needs the kit's piece views to exist already, because it hands their pointers to the panel.
// Without a frame the articulation popup and the live pictures are not made, which is why their
// users test for null.
void BlockEditing::buildViews(BitmapCache& images)
{
    KitPieces& kit = editor.kitPieces();
    CViewContainer* page = editor.getPageView(Mrv2MainEditor::kDrumsPage);
    playStyle = std::make_unique<PlayStylePanel>(kit.pieceViews().drumChooser, page, nullptr,
                                                 kit.pieceViews().popupDrumsBackground);
    // The panel receives the pads and the percussion switches in one list. showMidiEditPanel
    // treats the same two groups when it opens and closes, so a new kind of piece view has to be
    // added in both places.
    std::vector<CView*> moved = pieceViews();
    for (HitCOnOffButton* box : kit.pieceViews().percussionSwitches)
        moved.push_back(static_cast<CView*>(box));
    playStyle->setPieceViews(std::move(moved));
    articulationMenu = kit.pieceViews().articulationMenu;
    if (editor.getFrame()) {
        // Starts hidden with a provisional rectangle; placeInstrumentPopup moves it next to a sign
        // before showing it.
        articulationPopup = new ArticulationPopup(CRect(0, 0, 10, 10), editor.getFrame(),
                                                  images.get(ArticulationPopup::kBackgroundImage), this);
        articulationPopup->setVisible(false);
        editor.getFrame()->addView(articulationPopup);
        // Each pair couples the address of a member with its image name, so one loop fills three
        // members. The pictures take no mouse input, which leaves clicks to the panel and signs
        // beneath them. The kit's picture is added first and so lies under those of the signs.
        for (auto [picture, name] : {std::pair {&specialKitPicture, kLiveKitImage},
                                     std::pair {&specialLeadingSign, kLiveLeadingImage},
                                     std::pair {&specialAccentSign, kLiveAccentImage}}) {
            CBitmap* image = images.get(name);
            *picture = new CPict(CRect(0, 0, image->getWidth(), image->getHeight()), image);
            (*picture)->setMouseEnabled(false);
            (*picture)->setVisible(false);
            editor.getFrame()->addView(*picture);
        }
    }
    // New views start closed. The -1 means that no playing header is up, so the first playing
    // block makes updatePlayingHeader set one.
    playStyleOpen = false;
    headerImage = -1;
}

// Clears the borrowed pointers without deleting the views; the play style panel is owned here and
// is destroyed. The later calls that test these pointers then do nothing instead of reaching into
// views that are gone.
void BlockEditing::forgetViews()
{
    editPopup = nullptr;
    articulationPopup = nullptr;
    articulationMenu = nullptr;
    specialKitPicture = specialLeadingSign = specialAccentSign = nullptr;
    playStyle.reset();
    playStyleOpen = false;
    headerImage = -1;
}

// Null while the song area has no song view, so callers test the result before using it.
MRV2SongMidiTrackView* BlockEditing::trackView() const
{
    return editor.getSongArea().songView ? editor.getSongArea().songView->songView() : nullptr;
}

bool BlockEditing::databaseAvailable() const
{
    return editor.getDatabase() && editor.getDatabase()->isDatabaseAvailable();
}

// Looks at the kit layout alone: percussion views do not count. The edit popup is shown only if
// this holds.
bool BlockEditing::hasPieceViews() const
{
    return editor.getKitLayout() && !editor.getKitLayout()->pads().empty();
}

// Lists the layout's pads first and the percussion views after them. Null entries are left out, so
// callers can use the elements without a test.
std::vector<CView*> BlockEditing::pieceViews() const
{
    std::vector<CView*> views;
    if (editor.getKitLayout())
        for (CDrumPad* pad : editor.getKitLayout()->pads())
            if (pad)
                views.push_back(pad);
    for (CDrumPad* pad : editor.kitPieces().pieceViews().percussionViews)
        if (pad)
            views.push_back(pad);
    return views;
}

// The view's own flag decides when there is a view, and the listener's flag stands in without one.
// Both setMode lambdas write the two together so that the answer does not depend on whether the
// view exists.
bool BlockEditing::isBlockEditing() const
{
    MRV2SongMidiTrackView* view = trackView();
    return view ? view->isMidiEditMode() : editor.songBlockListener().blockEditing;
}

// --- the mode ------------------------------------------------------------------------------------

void BlockEditing::openBlockEditing()
{
    // The order matters: recording refuses the mode before anything changes, the mode is set
    // before the database is tested, and the panel is raised before the popup so that the popup
    // ends up on top.
    MRV2SongMidiTrackView* view = trackView();
    if (editor.songTrack && editor.songTrack->isRecording())
        return;
    // Keeps the two flags that isBlockEditing may read equal; setting one alone would let the
    // answer change when the track view comes or goes.
    auto setMode = [&](bool on) {
        if (view)
            view->setMidiEditMode(on);
        editor.songBlockListener().blockEditing = on;
    };
    setMode(true);
    // The status covers follow the mode; the question of the searchable
    // libraries comes here, at most once.
    editor.askToAddMountsToSearch(true);
    if (!databaseAvailable())
        return;   // the view stays in the mode; the status page explains it

    editor.hideBrowserPage();
    editor.hideSearchPage();
    if (editor.getMixerView())
        editor.hideMixerPage(false);
    editor.hideDrumsPage();
    if (CControl* button = editor.getSongArea().songwrightButton) {
        button->setMouseEnabled(false);
        // songwrightHidden records that the panel was closed by this mode, so resetBlockEditing
        // reopens it in that case and leaves a panel the user had closed alone. The button keeps
        // the value 1 meanwhile.
        if (editor.isSongwrightOpen()) {
            showSongwright(false);
            button->setValue(1.f);
            songwrightHidden = true;
        }
        // Out of reach while blocks are edited, and drawn so.
        if (auto* disabling = dynamic_cast<ControlWithDisable<CHoverOnOffButton>*>(button))
            disabling->setEnabled(false);
        button->invalid();
    }
    // A running preview is stopped only when the active groove source is 0 or 1; with another
    // source it plays on.
    if (PreviewControl(editor.getSongLink() ? editor.getSongLink()->previewPlayer() : nullptr).isPlaying()
        && (editor.getActiveGrooveSource() == 0 || editor.getActiveGrooveSource() == 1)) {
        editor.setPreviewPlaying(0);
        editor.onFileSelectionChanged();
    }
    // The mode has to be on at this point: refreshBlockEditing, called below, returns at once when
    // isBlockEditing is false.
    setMode(true);
    KitPieces& kit = editor.kitPieces();
    // Set before the two calls that follow, because refreshBlockEditing looks up the leading piece
    // only while playStyleOpen is true. A second opening skips this part and just updates the
    // label, the popup and the highlight.
    if (!playStyleOpen) {
        playStyleOpen = true;
        showMidiEditPanel(true);
        refreshBlockEditing(true);
        if (LeadingInstrumentSign* sign = kit.pieceViews().leadingSign) {
            sign->invalid();
            if (!hasPieceViews())
                sign->setVisible(false);
        }
    }
    updateSelectionLabel();
    if (editPopup) {
        // Raised after showMidiEditPanel, which brings the backdrop and the chooser to the front
        // and would otherwise cover the popup. It stays hidden for a kit without pads.
        editPopup->invalid();
        if (editor.getFrame())
            editor.getFrame()->bringToFront(editPopup);
        editPopup->setVisible(hasPieceViews());
        editPopup->invalid();
    }
    if (editPopup && editPopup->isVisible() && view && view->currentBlock()) {
        view->setNoteHighlight(true);
        // Loads the room meter for the block being edited; blockIsSaturated later asks the same
        // meter whether an instrument still has room.
        editor.roomRhythm().loadFor(*view->currentBlock());
        // The qualified name calls the base class version directly and bypasses an override in the
        // derived view.
        if (MidiDrumRect* rect = view->MVSongMidiTrackView::currentBlockRect())
            rect->invalid();
        // The solo follows the popup's solo switch.
        if (editPopup->getSoloButton() && editPopup->getSoloButton()->getValue() > 0.f)
            setSoloSelectedInstruments(true);
    }
    // Recording is out of reach while blocks are edited; resetBlockEditing shows the button again.
    if (CControl* record = editor.getTransportButton(Mrv2MainEditor::kTagRecord)) {
        record->invalid();
        record->setVisible(false);
    }
}

// With false it updates the used pieces and hides the signs. With true it also applies the
// instrument menu's selection, finds the piece of the block's power hand and puts the menu, sign
// and popup on it. Outside the mode, or without a usable database, it does nothing.
void BlockEditing::refreshBlockEditing(bool reselectPieces)
{
    if (!isBlockEditing() || !databaseAvailable())
        return;
    KitPieces& kit = editor.kitPieces();
    // Acts on false alone, when it hides both signs. With true it leaves them as showBlockSign set
    // them, so the call at the end merely hides them for a kit without pads.
    auto showSigns = [&](bool on) {
        for (LeadingInstrumentSign* sign : {kit.pieceViews().leadingSign, kit.pieceViews().accentSign})
            if (sign && !on) {
                sign->invalid();
                sign->setVisible(false);
            }
    };
    if (!reselectPieces) {
        refreshPiecesUsedBySelection();
        showSigns(false);
        return;
    }
    // The selection is applied before the refresh, because the refresh solos the pieces selected
    // at that moment.
    kit.applyInstrumentMenuSelection();
    refreshPiecesUsedBySelection();
    MRV2SongMidiTrackView* view = trackView();
    MidiDrumContainer* block = view ? view->currentBlock() : nullptr;
    // Needs an open panel, a selected block and at least one transform, whose first entry
    // describes the power hand.
    if (playStyleOpen && view && view->firstSelectedBlockIndex() >= 0 && block && !block->transforms.empty()) {
        KitNoteListener& listener = editor.songBlockListener();
        const KitPieceTransform& powerhand = block->transforms.front();
        // The note is sought in three steps: the stored replacement note, then the note found by
        // the label, then the note of the opening hit. An opening note of 0 stands for a block
        // without accents.
        int32_t k = powerhand.replacementNote;
        const int32_t openingNote = block->accents.empty() ? 0 : block->accents.front().note;
        if (k < 1 && editor.getKitPositions()) {
            // The power hand is known by its name: a piece, or a piece and one of its articulations.
            const std::string& name = powerhand.replacementLabel;
            // A label equal to the piece's name gives the note of its first pad; the piece's name,
            // a space and an articulation gives that articulation's key. So "Snare Rim" matches
            // the articulation "Rim" of a piece "Snare". The scan does not stop at a match, so the
            // last one counts.
            for (int32_t piece = 0; piece < listener.instrumentCount(); ++piece) {
                const std::string pieceName = listener.instrumentName(piece);
                if (name == pieceName)
                    k = listener.noteOfPad(piece, 0);
                if (const std::vector<PadEntry>* entries = editor.getKitPositions()->kitPositionArticulations(piece))
                    for (const PadEntry& entry : *entries)
                        if (entry.view && name == pieceName + " " + entry.articulation)
                            k = entry.view->key();
            }
        }
        int32_t piece = k > 0 ? listener.instrumentOfNote(k) : -1;
        // Reached when no note was found or the note belongs to no piece of this kit; the opening
        // hit then decides which piece leads.
        if (piece < 0 && openingNote > 0) {
            k = openingNote;
            piece = listener.instrumentOfNote(k);
        }
        if (piece >= 0) {
            // Stays 0, the first articulation, if no pad of the piece has exactly the key k.
            int32_t articulation = 0;
            if (editor.getKitPositions())
                if (const std::vector<PadEntry>* entries = editor.getKitPositions()->kitPositionArticulations(piece))
                    for (size_t i = 0; i < entries->size(); ++i)
                        if ((*entries)[i].view && (*entries)[i].view->key() == k) {
                            articulation = int32_t(i);
                            break;
                        }
            // Entry 0 of the menu stands for the whole piece, so articulations are shifted by one:
            // the second one, index 1, is entry 3 - 1 = 2.
            kit.buildArticulationMenu(piece, articulation + 1, articulationMenu);
            // If the power hand plays the same note as the opening hit, entry 0 is chosen in place
            // of the articulation just set.
            if (k == openingNote)
                kit.selectArticulationEntry(0, articulationMenu);
            kit.setLeadingPiece(piece);
            kit.showBlockSign(piece, editPopup && editPopup->isVisible(), nullptr);
            // The popup is aimed at the first selected piece, read only now because the calls
            // above may have changed the selection.
            const std::vector<int32_t> pieces = kit.selectedPieces();
            if (!pieces.empty() && editPopup)
                editPopup->setTarget(pieces.front());
        }
    }
    showSigns(hasPieceViews());
}

// Leaves the mode by one of three ways. Without a database it hides the popup and backdrop and
// clears the flags; if nothing was open it just shows the current page; otherwise it undoes the
// steps of openBlockEditing. Outside the mode it returns at once, so a repeated call changes
// nothing.
void BlockEditing::resetBlockEditing()
{
    if (!isBlockEditing())
        return;
    MRV2SongMidiTrackView* view = trackView();
    KitPieces& kit = editor.kitPieces();
    auto setMode = [&](bool on) {
        if (view)
            view->setMidiEditMode(on);
        editor.songBlockListener().blockEditing = on;
    };
    // openBlockEditing turns the mode on before it tests the database, so the mode can be on
    // although no panel was opened. The flags still have to be cleared here.
    if (!databaseAvailable()) {
        if (editPopup)
            editPopup->setVisible(false);
        if (CPict* backdrop = kit.pieceViews().popupDrumsBackground)
            backdrop->setVisible(false);
        kit.setBlockEditing(false);
        setMode(false);
        const int32_t page = editor.getCurrentPage();
        editor.askToAddMountsToSearch(page == Mrv2MainEditor::kBrowserPage || page == Mrv2MainEditor::kSearchPage);
        return;
    }
    // From here on isBlockEditing is false, and calls below that test it take their path for
    // outside the mode.
    setMode(false);
    const bool chooserShown = kit.pieceViews().drumChooser && kit.pieceViews().drumChooser->isVisible();
    // None of popup, chooser and panel is up, so there is nothing to put back except the page.
    if (!(editPopup && editPopup->isVisible()) && !chooserShown && !playStyleOpen) {
        editor.showPage(editor.getCurrentPage());
        return;
    }
    if (view)
        view->setNoteHighlight(false);
    if (editPopup) {
        editPopup->invalid();
        editPopup->setVisible(false);
    }
    refreshBlockEditing(false);
    // The flag is cleared together with the panel, so that the next opening builds its contents
    // again.
    if (playStyleOpen) {
        playStyleOpen = false;
        showMidiEditPanel(false);
        if (LeadingInstrumentSign* sign = kit.pieceViews().leadingSign) {
            sign->invalid();
            sign->setVisible(false);
        }
    }
    // Takes the note images from the block's rectangle and has its dots drawn anew, since those
    // images belong to the editing look.
    if (view)
        if (MidiDrumRect* rect = view->MVSongMidiTrackView::currentBlockRect()) {
            rect->setNoteImages(nullptr);
            rect->markDotsDirty();
            rect->invalid();
        }
    if (CControl* button = editor.getSongArea().songwrightButton) {
        // A database that cannot be used keeps it disabled.
        const bool usable = !editor.isSongwrightButtonDisabled();
        // Buttons of another class than this one have no disabled look; for them the mouse switch
        // below is the whole effect.
        if (auto* disabling = dynamic_cast<ControlWithDisable<CHoverOnOffButton>*>(button))
            disabling->setEnabled(usable);
        button->setMouseEnabled(usable);
        // Cleared before the panel returns, so one closing by the mode leads to one reopening.
        if (songwrightHidden) {
            songwrightHidden = false;
            showSongwright(true);
            button->setValue(1.f);
        }
        button->invalid();
    }
    showLivePictures(false);
    // Counterpart of the hiding at the end of openBlockEditing.
    if (CControl* record = editor.getTransportButton(Mrv2MainEditor::kTagRecord)) {
        record->setVisible(true);
        record->invalid();
    }
    // Left while the edited block played: the next opening starts stopped.
    showStoppedHeader();
    hideInstrumentPopups();
    // A null view with false empties the piece selection, so nothing stays marked on the kit page.
    kit.setPieceSelection(nullptr, false);
    // A running change is asked to stop; the idle pass collects it.
    if (editor.amountWorker() && editor.amountWorker()->state() == Thread::kRunning)
        editor.amountWorker()->requestStop();
    if (editor.velocityWorker() && editor.velocityWorker()->state() == Thread::kRunning)
        editor.velocityWorker()->requestStop();
    soloSelectedOn = false;
    if (view)
        view->refreshAllBlocks();
    kit.setBlockEditing(false);
    // Comes last, after the panel is closed and the kit's editing state is off, so that the page
    // is shown with its normal views.
    editor.showPage(editor.getCurrentPage());
}

// Sets the open flag and the panel's visibility together. The button's value and songwrightHidden
// are left to the callers.
void BlockEditing::showSongwright(bool on)
{
    editor.setSongwrightOpenFlag(on);
    if (CViewContainer* panelView = editor.getSongArea().songwrightPanel) {
        panelView->invalid();
        panelView->setVisible(on);
        panelView->invalid();
    }
}

// --- panel and instrument popup -----------------------------------------------------------------

void BlockEditing::showMidiEditPanel(bool on)
{
    // Opens or closes the panel and switches the pads and percussion switches with it. Opening
    // needs a current block and a closed panel, closing needs an open one, so a call that asks for
    // the present state does nothing.
    KitPieces& kit = editor.kitPieces();
    MRV2SongMidiTrackView* view = trackView();
    if (!playStyle)
        return;
    if (on) {
        if (playStyle->isOpen() || !view || !view->currentBlock())
            return;
        // The kit learns of the editing before its views move into the panel.
        kit.setBlockEditing(true);
        playStyle->show(true);
        // The backdrop is raised before the chooser; the other way round it would cover it.
        if (CPict* backdrop = kit.pieceViews().popupDrumsBackground; backdrop && editor.getFrame())
            editor.getFrame()->bringToFront(backdrop);
        if (DrumChooserView* chooser = kit.pieceViews().drumChooser; chooser && editor.getFrame())
            editor.getFrame()->bringToFront(chooser);
        refreshPiecesUsedBySelection();
        // In select mode the pads serve the choice of pieces to edit; the closing branch below
        // switches this off again.
        for (CView* v : pieceViews())
            if (auto* pad = dynamic_cast<CDrumPad*>(v))
                pad->setSelectMode(true);
        for (HitCOnOffButton* box : kit.pieceViews().percussionSwitches)
            static_cast<CView*>(box)->setVisible(true);
        // The chooser can reorder its own children only, hence the isChild test. The leading sign
        // is raised last and so lies over the accent sign where they meet.
        if (DrumChooserView* chooser = kit.pieceViews().drumChooser)
            for (LeadingInstrumentSign* sign : {kit.pieceViews().accentSign, kit.pieceViews().leadingSign})
                if (sign && chooser->isChild(sign))
                    chooser->bringToFront(sign);
        return;
    }
    if (!playStyle->isOpen())
        return;
    // Closes in the reverse sense of the branch above: select mode off and percussion switches
    // hidden, so the kit page gets its pads back in their usual state.
    playStyle->show(false);
    kit.setBlockEditing(false);
    for (CView* v : pieceViews())
        if (auto* pad = dynamic_cast<CDrumPad*>(v))
            pad->setSelectMode(false);
    for (HitCOnOffButton* box : kit.pieceViews().percussionSwitches)
        static_cast<CView*>(box)->setVisible(false);
}

// Negative when no piece is selected; callers test for that before they use it as an index.
int32_t BlockEditing::firstSelectedPiece()
{
    return editor.kitPieces().firstSelectedPieceIndex();
}

// Builds the menu with entry 0, the whole piece, where refreshBlockEditing passes the articulation
// in use plus one.
void BlockEditing::fillArticulationMenu(int32_t piece)
{
    editor.kitPieces().buildArticulationMenu(piece, 0, articulationMenu);
}

// Opens the articulation popup beside a sign, with the name of the note that the sign stands for.
// The idle pass calls it once the scheduled time has come; without a selected piece or a sign it
// leaves the popup alone.
void BlockEditing::placeInstrumentPopup()
{
    const int32_t piece = firstSelectedPiece();
    if (piece < 0 || !articulationPopup || !playStyle)
        return;
    // Filled before the popup, since getArticulationNames and applyArticulationChoice take their
    // titles from this menu.
    fillArticulationMenu(piece);
    KitPieces& kit = editor.kitPieces();
    LeadingInstrumentSign* accent = kit.pieceViews().accentSign;
    // A visible accent sign takes precedence over the leading sign, so the popup then edits the
    // opening hit.
    LeadingInstrumentSign* sign = accent && accent->isVisible() ? accent : kit.pieceViews().leadingSign;
    if (!sign)
        return;
    // Remembered for applyArticulationChoice, which still changes the accent note if the accent
    // sign has been hidden by then.
    accentMode = sign == accent;
    CRect signRect = sign->getViewSize();
    // The sign's rectangle is in its container's coordinates while the popup lies directly in the
    // frame. The corner is therefore converted and the rectangle moved there with its size kept.
    CPoint topLeft = signRect.getTopLeft();
    sign->localToFrame(topLeft);
    signRect.moveTo(topLeft);
    // Without a frame the nominal window width is used for the placement.
    const int32_t frameWidth =
        editor.getFrame() ? int32_t(editor.getFrame()->getWidth()) : Mrv2MainEditor::kWindowWidth;
    const CRect placed =
        PlayStylePanel::placeInstrumentPopup(signRect, articulationPopup->getViewSize(), accentMode, frameWidth);
    MRV2SongMidiTrackView* view = trackView();
    MidiDrumContainer* block = view ? view->currentBlock() : nullptr;
    int32_t note = 0;
    // The accent's note is read only while accents are switched on; a block without accents or
    // transforms leaves the note at 0.
    if (accentMode)
        note = block && !block->accents.empty() && block->accentsOn ? block->accents.front().note : 0;
    else
        note = block && !block->transforms.empty() ? block->transforms.front().replacementNote : 0;
    // Kept as a member because applyArticulationChoice looks this text up among the menu titles.
    instrumentText = editor.songBlockListener().noteDisplayName(note, false, false);
    // View size and mouse area are separate settings in VSTGUI; moving one alone would leave the
    // clicks at the old place.
    articulationPopup->setViewSize(placed);
    articulationPopup->setMouseableArea(placed);
    articulationPopup->fill(instrumentText);
    articulationPopup->setVisible(true);
    // isInstrumentPopupVisible treats an alpha of 0 as hidden, so a popup that was faded out must
    // become opaque again.
    articulationPopup->setAlphaValue(1.f);
    if (editor.getFrame())
        editor.getFrame()->bringToFront(articulationPopup);
    articulationPopup->invalid();
    // Drops the pending request, since the popup is open now.
    playStyle->cancelInstrumentPopup();
    sign->setMenuButtonState(true);
}

// Closes the popup and the articulation menu and releases the menu buttons of both signs. The
// parts are independent, and a missing view skips just its own.
void BlockEditing::hideInstrumentPopups()
{
    if (articulationPopup) {
        articulationPopup->setVisible(false);
        if (editor.getFrame())
            editor.getFrame()->invalid();
    }
    if (articulationMenu)
        KitPieces::hideArticulationMenu(*articulationMenu);
    // A request still waiting is dropped too, or a later idle pass would open the popup that was
    // just closed.
    if (playStyle)
        playStyle->cancelInstrumentPopup();
    KitPieces& kit = editor.kitPieces();
    for (LeadingInstrumentSign* sign : {kit.pieceViews().leadingSign, kit.pieceViews().accentSign})
        if (sign)
            sign->setMenuButtonState(false);
}

// A popup with alpha 0 still counts as visible for VSTGUI, so the alpha is tested as well.
bool BlockEditing::isInstrumentPopupVisible() const
{
    return articulationPopup && articulationPopup->isVisible() && articulationPopup->getAlphaValue() > 0.f;
}

// The delay starts at the window's clock, so the time given to idle must come from the same clock.
void BlockEditing::scheduleInstrumentPopup()
{
    if (playStyle)
        playStyle->scheduleInstrumentPopup(editor.clock());
}

// The first positive note of the chain wins, then the position's note, then 0. The chain 0, 42, 38
// gives 42; an empty chain with position note 36 gives 36.
int32_t BlockEditing::articulationNote(const std::vector<int32_t>& chainNotes, int32_t positionNote)
{
    for (int32_t note : chainNotes)
        if (note > 0)
            return note;
    return positionNote > 0 ? positionNote : 0;
}

// Turns the title in instrumentText into a menu id, that into an articulation and that into a
// note, which it writes to the selected blocks. An unknown title, no selected piece or no playable
// note returns false before a block is touched.
bool BlockEditing::applyArticulationChoice(bool recordUndo)
{
    if (!articulationMenu)
        return false;
    const int32_t b = KitPieces::articulationIdOfTitle(*articulationMenu, instrumentText);
    if (b < 0)
        return false;
    const int32_t piece = firstSelectedPiece();
    const KitPositionQueries* positions = editor.getKitPositions();
    if (piece < 0 || !positions)
        return false;
    // Id 0 is the whole piece and id n is articulation n - 1: with three articulations, id 2 gives
    // index 1 and id 0 stays 0. If id - 1 lies beyond the list, d stays out of range, no note is
    // found and the call ends with false.
    int32_t d = b;
    const std::vector<PadEntry>* entries = positions->kitPositionArticulations(piece);
    if (b > 0 && piece < editor.songBlockListener().instrumentCount())
        d = entries && size_t(b - 1) < entries->size() ? b - 1 : b;
    std::vector<int32_t> chain;
    int32_t positionNote = 0;
    articulationNotes(*positions, piece, d, chain, positionNote);
    const int32_t note = articulationNote(chain, positionNote);
    if (note <= 0)
        return false;
    KitPieces& kit = editor.kitPieces();
    // Replaces the selection with this one piece.
    kit.setPieceSelection(kit.pieceViews().getPieceView(piece), false);
    MRV2SongMidiTrackView* view = trackView();
    if (!view)
        return false;
    stopAndWaitForChangers();
    LeadingInstrumentSign* accent = kit.pieceViews().accentSign;
    // The accent is meant if its sign is showing or if the popup was opened for it; otherwise the
    // choice changes the power hand.
    if ((accent && accent->isVisible()) || accentMode) {
        // The undo step is taken before the change, so that it holds the blocks as they were.
        if (recordUndo)
            view->recordUndoForSelectedBlocks(kAccentNoteSelector, kAccentNoteUndo);
        view->setAccentNoteOfSelection(note);
    } else {
        if (recordUndo)
            view->recordUndoForSelectedBlocks(kPowerhandSelector, kPowerhandUndo);
        // The entry's name goes along as a label; refreshBlockEditing can find the power hand by
        // such a label when no note is stored. It is empty if the piece has no entry d.
        const std::string name =
            entries && size_t(d) < entries->size() ? (*entries)[size_t(d)].articulation : "";
        view->replaceNoteInSelection(note, d, b == 0, name);
    }
    if (LeadingInstrumentSign* leading = kit.pieceViews().leadingSign; leading && leading->getMenuButtonState() == 0)
        leading->setMenuButtonState(false);
    return true;
}

// Steps the track's history and then restores the editing view around the result: panel, signs and
// selected pieces. If no current block is left, or the popup is hidden, the mode is closed
// instead.
void BlockEditing::undoRedoKeepingEditState(bool undo)
{
    editor.stopChangerThreads();
    SongMidiTrack* song = editor.songTrack;
    // A nonzero edit depth means that an edit is still open; stepping the history in the middle of
    // it is refused.
    if (!song || song->editDepthNow() != 0)
        return;
    KitPieces& kit = editor.kitPieces();
    // Saved before the step, because rebuilding the views may change the selection; reselect
    // brings it back at the end.
    const std::vector<int32_t> pieces = kit.selectedPieces();
    if (undo)
        song->undo();
    else
        song->redo();
    editor.markUndoStateChanged();
    MRV2SongMidiTrackView* view = trackView();
    if (view) {
        // The step may add, remove or change blocks, so their views are made anew. The current
        // block is fetched after this and not carried over from before.
        view->createBlockViews(-1, false);
        view->refreshAllBlocks();
    }
    MidiDrumContainer* block = view ? view->currentBlock() : nullptr;
    if (block && editPopup && editPopup->isVisible()) {
        showMidiEditPanel(true);
        // The panel, if it was opened again just above, was raised over the popup, which therefore
        // has to come forward.
        if (editor.getFrame())
            editor.getFrame()->bringToFront(editPopup);
        kit.raiseInstrumentMenuIn(editPopup);
        // The step may have moved the opening hit to another piece (or taken it away).
        kit.placeAccentSign(true);
        if (LeadingInstrumentSign* accent = kit.pieceViews().accentSign;
            accent && kit.pieceViews().drumChooser && kit.pieceViews().drumChooser->isChild(accent))
            kit.pieceViews().drumChooser->bringToFront(accent);
        if (!block->transforms.empty())
            kit.showBlockSign(editor.songBlockListener().instrumentOfNote(block->transforms.front().replacementNote),
                              false, kit.pieceViews().leadingSign);
        view->refreshAllBlocks();
        reselect(pieces);
        // The highlight is switched on here only when neither sign is showing in the open panel.
        const bool signShown = (kit.pieceViews().leadingSign && kit.pieceViews().leadingSign->isVisible())
                               || (kit.pieceViews().accentSign && kit.pieceViews().accentSign->isVisible());
        if (playStyle && playStyle->isOpen() && !signShown)
            view->setNoteHighlight(true);
        return;
    }
    resetBlockEditing();
}

// The first piece replaces the selection and the later ones are added: for 3 and 5, piece 3 is
// selected alone and 5 joins it. While editing, a piece without a view leads to selecting the
// pieces that play.
void BlockEditing::reselect(const std::vector<int32_t>& pieces)
{
    KitPieces& kit = editor.kitPieces();
    for (size_t i = 0; i < pieces.size(); ++i) {
        CDrumPad* view = kit.pieceViews().getPieceView(pieces[i]);
        if (!view && isBlockEditing()) {
            kit.selectPlayingPieces();
            continue;
        }
        if (view)
            kit.setPieceSelection(view, i > 0);
    }
}

// Runs with the idle pass, so it compares with headerImage and touches the header only when
// something changed.
void BlockEditing::updatePlayingHeader()
{
    MRV2SongMidiTrackView* view = trackView();
    SongMidiTrack* song = editor.songTrack;
    KitPieces& kit = editor.kitPieces();
    DrumChooserView* chooser = kit.pieceViews().drumChooser;
    MidiContainer* playing = song ? song->findContainerAt(song->getPlayHeadPosition()) : nullptr;
    // A stop asked for counts as stopped (the audio thread ends the pass later).
    const bool songPlays = song && song->isPlaying() && !song->isStopPending();
    // The live look needs playback running inside a selected block, a kit with pads and a track
    // view. Stopping, or moving on to a block that is not selected, ends it.
    const bool editedAndPlaying = playing && playing->isSelected() && hasPieceViews() && songPlays && view;
    if (editedAndPlaying) {
        const int32_t image = PlayStylePanel::headerImageOfPart(playing->type);
        // The comparison avoids setting the same picture on each pass. A negative image, for a
        // part without a header, keeps the present one.
        if (image >= 0 && image != headerImage && chooser && chooser->getNbViews() > 0) {
            // The chooser's first view is its header picture.
            if (CView* header = chooser->getView(0)) {
                CBitmap* bitmap = editor.images().getById(image);
                header->setBackground(bitmap);
                header->setVisible(true);
                header->invalid();
            }
            // From now on a value of 0 or more says that a playing header is up, which is what
            // makes the code below restore the stopped one.
            headerImage = image;
            showCloseLook(kPlayingCloseImage);
        }
        showLivePictures(true);
        return;
    }
    if (headerImage >= 0)
        showStoppedHeader();
    showLivePictures(false);
}

// Shows or hides the three live pictures, keeps two of them on their moving signs and the third on
// the chooser. It runs on idle passes, so it raises, moves and redraws only on a change.
void BlockEditing::showLivePictures(bool shown)
{
    KitPieces& kit = editor.kitPieces();
    CFrame* frame = editor.getFrame();
    // Where a view, or the container of the frame that holds it, lies in the
    // frame's order; -1 outside the frame.
    auto orderInFrame = [frame](const CView* view) {
        // Climbs to the direct child of the frame, because the order of two views can be compared
        // only among children of the same parent. A higher index is drawn later and so lies on
        // top.
        while (view && frame && view->getParentView() != frame)
            view = view->getParentView();
        if (view && frame)
            for (int32_t i = 0; i < frame->getNbViews(); ++i)
                if (frame->getView(i) == view)
                    return i;
        return int32_t(-1);
    };
    bool raised = false;
    // With the chooser at order 4 and its picture at 3, the picture is raised. With the picture at
    // 5 and a menu opened since at 6, it stays put and the menu remains on top.
    auto follow = [&](CPict* picture, bool wanted, const CView* over) {
        if (!picture)
            return;
        // Raised when shown, and again once what it lies over was raised
        // above it (the panel shown again); the popups and menus opened
        // since stay over it. One raised, those after it follow, so the
        // signs' pictures stay over the kit's.
        if (wanted && frame &&
            (raised || !picture->isVisible() || orderInFrame(picture) < orderInFrame(over))) {
            frame->bringToFront(picture);
            raised = true;
        }
        if (wanted && over) {
            // Over its sign, wherever the sign stands now.
            CPoint at = over->getViewSize().getTopLeft();
            // The picture is a child of the frame, so the corner is converted from the coordinates
            // of the view's container, if it has one.
            if (CView* parent = over->getParentView())
                static_cast<CViewContainer*>(parent)->localToFrame(at);
            CRect r = picture->getViewSize();
            if (r.getTopLeft() != at) {
                // Invalidated at the old place and again at the new one; without the first call
                // the old image would remain on screen.
                picture->invalid();
                r.moveTo(at);
                picture->setViewSize(r);
                picture->setMouseableArea(r);
                picture->invalid();
            }
        }
        // An unchanged visibility ends here, which spares a redraw on each idle pass.
        if (picture->isVisible() == wanted)
            return;
        picture->invalid();
        picture->setVisible(wanted);
        picture->invalid();
    };
    // A sign counts as shown only when every container it lies in shows too,
    // and not while it is dragged (its picture would lag behind it).
    auto onScreen = [](const LeadingInstrumentSign* sign) {
        if (!sign || sign->isInHand())
            return false;
        for (const CView* view = sign; view; view = view->getParentView())
            if (!view->isVisible())
                return false;
        return true;
    };
    const LeadingInstrumentSign* leading = kit.pieceViews().leadingSign;
    const LeadingInstrumentSign* accent = kit.pieceViews().accentSign;
    // The kit's picture goes first: once it has been raised, the signs' pictures are raised after
    // it and stay above it.
    follow(specialKitPicture, shown, kit.pieceViews().drumChooser);
    follow(specialLeadingSign, shown && onScreen(leading), leading);
    follow(specialAccentSign, shown && onScreen(accent), accent);
    // A notice open when the block starts playing stays over everything.
    if (raised)
        editor.raiseModalPage();
}

// Puts back the header and close button for a block that is not playing. It can be called when
// they are already up, since the bitmap is compared before it is set.
void BlockEditing::showStoppedHeader()
{
    DrumChooserView* chooser = editor.kitPieces().pieceViews().drumChooser;
    if (chooser && chooser->getNbViews() > 0)
        if (CView* header = chooser->getView(0)) {
            CBitmap* bitmap = editor.images().getById(PlayStylePanel::kBackgroundImage);
            if (header->getBackground() != bitmap) {
                header->setBackground(bitmap);
                header->invalid();
            }
        }
    // No playing header is up any more, so the next playing block sets its picture even if it is
    // the same part as before.
    headerImage = -1;
    showCloseLook(kCloseImage);
}

// The close button takes the look that goes with the header shown.
void BlockEditing::showCloseLook(const char* image)
{
    // Bitmaps are compared by pointer, so a button that already has this look is not redrawn. A
    // missing button or image leaves things as they are.
    CKickButton* close = editor.kitPieces().pieceViews().closePlayStyleButton;
    CBitmap* bitmap = editor.images().get(image);
    if (!close || !bitmap || close->getBackground() == bitmap)
        return;
    close->setBackground(bitmap);
    close->invalid();
}

// --- commands --------------------------------------------------------------------------------------

void BlockEditing::stopAndWaitForChangers()
{
    // The changers edit copies; they are stopped and joined before the track changes.
    editor.stopChangerThreads();
}

// Carries out a menu or button command chosen by its tag. Cases that change blocks stop the
// changers first, then record or make the change, then refresh the editing view. A control without
// a chosen menu entry gives kNoMenuId.
void BlockEditing::command(CControl* control, int32_t commandTag)
{
    MRV2SongMidiTrackView* view = trackView();
    const int32_t id = chosenMenuId(control).value_or(kNoMenuId);
    // Null without a view or if the track is of another class; paste and quantize then do nothing.
    auto* track = view ? dynamic_cast<MRV2SongMidiTrack*>(view->drumTrack()) : nullptr;
    switch (commandTag) {
    case SongArea::kTagTrackMenuButton:
        // The button also reports its return to 0, which must not open the menu a second time.
        if (control && control->getValue() != 0.f)
            trackOptionsPressed(control);
        return;
    case SongArea::kTagBlockMenu:
        blockMenuCommand(id);
        editor.resetReportingControl(control);
        return;
    case SongArea::kTagBlockPaste:
        if (!track || !view)
            return;
        stopAndWaitForChangers();
        track->addUndoStep(kWholeTrack, false, kPasteUndo);
        // The entry for everything becomes -1, meaning no filter; another id is passed on as the
        // filter. pasteSelectedInstrumentsMidi takes the same convention.
        track->pasteClipboard(view->currentPlayHead(), 1, id == SongArea::kPasteAll ? -1 : id, -1.0);
        view->createBlockViews(-1, true);
        view->refreshAllBlocks();
        return;
    case SongArea::kTagRemoveNotes:
        if (!view || id == kNoMenuId)
            return;
        stopAndWaitForChangers();
        view->removeKitPieceFromSelection(id);
        if (isBlockEditing())
            refreshBlockEditing(true);
        return;
    case SongArea::kTagSongPart:
        if (view && id >= 0 && id < MRV2SongMidiTrackView::kPartTypes) {
            stopAndWaitForChangers();
            view->setPartTypeOfSelection(id);
        }
        return;
    case SongArea::kTagQuantize: {
        if (!view || !track)
            return;
        stopAndWaitForChangers();
        track->addUndoStep(kWholeTrack, false, kQuantizeUndo);
        // Saved because refreshBlockEditing applies the selection of the instrument menu. The
        // first reselect lets the refresh see the right pieces, and the second restores them after
        // it.
        const std::vector<int32_t> saved = selectedPieces();
        view->quantizeSelection(MRV2SongMidiTrackView::quantizeGrid(id), false);
        if (isBlockEditing())
            reselect(saved);
        refreshBlockEditing(true);
        if (isBlockEditing())
            reselect(saved);
        return;
    }
    case SongArea::kTagChangeTempo: {
        if (!view)
            return;
        stopAndWaitForChangers();
        // A factor of 0 or less marks an id that stands for no tempo change, and the blocks are
        // left alone.
        const double factor = MRV2SongMidiTrackView::tempoFactor(id);
        if (factor > 0.0)
            view->changeTempoOfSelection(factor);
        return;
    }
    case SongArea::kTagFind:
        if (MidiDrumContainer* block = view ? view->currentBlock() : nullptr; block && id >= 0 && id <= 2)
            editor.searchFromBlock(id, *block);
        return;
    case KitPieces::kTagInstrumentMenu: {
        // The entry is marked first, because applyInstrumentMenuSelection reads the choice from
        // the menu.
        selectOnlyMenuEntryById(control, id);
        editor.stopChangerThreads();
        // The solo is lifted for the old selection and, if the popup's switch is on, set again for
        // the new one. An empty selection is not soloed.
        setSoloSelectedInstruments(false);
        editor.kitPieces().applyInstrumentMenuSelection();
        if (editPopup && editPopup->getSoloButton() && editPopup->getSoloButton()->getValue() > 0.f &&
            !selectedPieces().empty())
            setSoloSelectedInstruments(true);
        return;
    }
    case KitPieces::kTagClosePlayStyle: resetBlockEditing(); return;
    case KitPieces::kTagArticulationMenu: articulationCommand(id); return;
    case KitPieces::kTagAccentNoteMenu: accentNoteCommand(id); return;
    case SongArea::kTagMidiEditMenu: midiEditMenuCommand(id); return;
    case SongArea::kTagNotePaste: {
        // Taken before the paste, since the refreshes after it can replace the selection.
        const std::vector<int32_t> saved = selectedPieces();
        pasteSelectedInstrumentsMidi(id == SongArea::kPasteAll ? -1 : id);
        refreshBlockEditing(true);
        refreshPiecesUsedBySelection();
        reselect(saved);
        return;
    }
    case SongArea::kTagNoteQuantize: {
        if (!view || !track)
            return;
        stopAndWaitForChangers();
        track->addUndoStep(kWholeTrack, false, kQuantizeUndo);
        const std::vector<int32_t> saved = selectedPieces();
        // The solo is off during the change and returns after reselect, so that it covers the
        // restored pieces and not those the refresh had chosen.
        setSoloSelectedInstruments(false);
        view->quantizeSelection(MRV2SongMidiTrackView::quantizeGrid(id), true);
        refreshBlockEditing(true);
        reselect(saved);
        if (editPopup && editPopup->getSoloButton() && editPopup->getSoloButton()->getValue() > 0.f)
            setSoloSelectedInstruments(true);
        updateSelectionLabel();
        return;
    }
    default: return;
    }
}

void BlockEditing::trackOptionsPressed(CControl* control)
{
    // The solo is a setting on the selected blocks themselves, so it is lifted while
    // updateBlockMenu reads those blocks and put back before the menu opens.
    setSoloSelectedInstruments(false);
    updateBlockMenu();
    if (editPopup && editPopup->getSoloButton() && editPopup->getSoloButton()->getValue() > 0.f && isBlockEditing())
        setSoloSelectedInstruments(true);
    editor.getSongArea().popUpBlockMenu();
    editor.resetReportingControl(control);
}

// Collects what the block menu's entries depend on and hands it over in one State. Without a track
// view, the selection fields keep their defaults; without a menu there is nothing to do.
void BlockEditing::updateBlockMenu()
{
    const blockmenu::Menus menus = editor.getSongArea().blockMenus();
    if (!menus.block)
        return;
    MRV2SongMidiTrackView* view = trackView();
    blockmenu::State state;
    if (view) {
        state.selected = view->selectedBlocks();
        state.current = view->currentBlock();
        state.commonPartType = view->commonPartTypeOfSelection();
    }
    state.databaseAvailable = databaseAvailable();
    state.userMidiUsable = editor.databaseWritable();
    SongMidiTrack* song = editor.songTrack;
    state.recording = song && song->isRecording();
    state.trackHasBlocks = song && song->containerCount() > 0;
    // Without a song the grid falls back to 16 and the numbering to 1.
    state.gridResolution = song ? song->gridResolution : 16;
    state.startNumber = song ? song->startNumber : 1;
    state.currentGrooveExists = state.current && editor.hasBrowserPath(*state.current);
    state.vendor = view && view->drumTrack() ? view->drumTrack()->getPieceMapping() : nullptr;
    if (state.current) {
        state.muteIcon = editor.images().get("icon_mute.png");
        state.unmuteIcon = editor.images().get("icon_unmute.png");
    }
    blockmenu::updateBlockMenu(menus, state);
}

// Runs an entry of the block menu. Track and view are tested once here, so the cases can use both
// freely.
void BlockEditing::blockMenuCommand(int32_t id)
{
    MRV2SongMidiTrackView* view = trackView();
    DrumSongTrack* track = view ? view->drumTrack() : nullptr;
    if (!view || !track)
        return;
    switch (id) {
    case blockmenu::kCopy: view->copySelectedBlocks(); break;
    case blockmenu::kMerge:
        track->addUndoStep(kWholeTrack, false, kMergeUndo);
        view->mergeSelection();
        break;
    case blockmenu::kRemove:
        // The undo step comes before the deletion, and the changers are joined before it, so that
        // no thread works on a block that is going away.
        track->addUndoStep(kWholeTrack, false, kRemoveUndo);
        stopAndWaitForChangers();
        view->deleteSelectedBlocks();
        refreshBlockEditing(false);
        // The edited blocks are gone, so the mode ends with them; outside the mode this call
        // returns at once.
        resetBlockEditing();
        view->invalid();
        break;
    case blockmenu::kMute:
        if (MidiDrumContainer* block = view->currentBlock()) {
            track->toggleMuteOfSelectedBlocks(track->indexOf(block));
            view->updateBlockImages();
        }
        break;
    case blockmenu::kSelectAll: view->selectAllBlocks(); break;
    case blockmenu::kSetLoopArea: view->loopSelection(); break;
    // Without a current block there is nothing to edit and the mode is not opened.
    case blockmenu::kEditPlayStyle:
        if (view->currentBlock())
            openBlockEditing();
        break;
    case blockmenu::kUseWithSongwright:
        if (MidiDrumContainer* block = view->currentBlock())
            editor.useWithSongwright(*block);
        break;
    case blockmenu::kAddToUserMidi:
        if (MidiDrumContainer* block = view->currentBlock()) {
            // Several selected blocks are written together; the mode ends with the call.
            const bool several = view->countSelectedBlocks() > 1;
            editor.addToUserMidi(*block, editor.browserPathForFile(block->browserPathParts.join('/')), several);
        }
        break;
    default: break;
    }
}

// Entry 0 stands for the whole piece, and entry t for articulation t - 1, so 3 asks for pad 2. If
// the popup is aimed at the first selected piece, the power hand's note is replaced; otherwise the
// articulation of that piece's hits is changed.
void BlockEditing::articulationCommand(int32_t t)
{
    MRV2SongMidiTrackView* view = trackView();
    KitNoteListener& listener = editor.songBlockListener();
    const int32_t first = firstSelectedPiece();
    // Without a popup the two are equal, and the command goes to the power hand.
    const int32_t shown = editPopup ? editPopup->getTarget() : first;
    if (!view || first < 0)
        return;
    stopAndWaitForChangers();
    if (shown == first) {
        const int32_t note = t > 0 ? listener.noteOfPad(first, t - 1) : listener.noteOfPad(first, 0);
        const bool wholePiece = t == 0;
        std::string name;
        if (editor.getKitPositions() && t > 0)
            if (const std::vector<PadEntry>* entries = editor.getKitPositions()->kitPositionArticulations(first);
                entries && size_t(t - 1) < entries->size())
                name = (*entries)[size_t(t - 1)].articulation;
        // A note of 0 or less means that the piece has no such pad, and the blocks stay unchanged.
        if (note > 0)
            view->replaceNoteInSelection(note, t, wholePiece, name);
        return;
    }
    // Entry 0 is passed as -1, that is, no particular articulation.
    view->changeArticulationOfSelection(first, t > 0 ? listener.noteOfPad(first, t - 1) : -1);
}

// Changes the first accent of the current block, not of the whole selection, and only while its
// accents are on. The id is used directly as the pad's number, without the shift by one of
// articulationCommand.
void BlockEditing::accentNoteCommand(int32_t id)
{
    MRV2SongMidiTrackView* view = trackView();
    MidiDrumContainer* block = view ? view->currentBlock() : nullptr;
    if (!block || !block->accentsOn || block->accents.empty())
        return;
    stopAndWaitForChangers();
    KitNoteListener& listener = editor.songBlockListener();
    const int32_t piece = listener.instrumentOfNote(block->accents.front().note);
    const int32_t note = piece >= 0 ? listener.noteOfPad(piece, id) : -1;
    if (note > 0) {
        block->setAccentNote(0, note);
        // Built again after the new note is in, so that the loop is made with it.
        block->rebuildLoop();
    }
}

// Entry 0 copies, 1 pastes, 2 removes and 3 cuts. The cut has to copy first, since the removal
// takes away the very notes to be copied.
void BlockEditing::midiEditMenuCommand(int32_t id)
{
    switch (id) {
    case 0: copySelectedInstrumentsMidi(); break;
    case 1:
        pasteSelectedInstrumentsMidi(-1);
        refreshBlockEditing(true);
        refreshPiecesUsedBySelection();
        break;
    case 2: removeMidiOfSelectedPieces(); break;
    case 3:
        copySelectedInstrumentsMidi();
        removeMidiOfSelectedPieces();
        break;
    default: break;
    }
}

namespace {

// Turns a list of pieces into one flag per instrument. With five instruments, the pieces 1, 3 and
// 7 give false, true, false, true, false: the 7 lies outside and is dropped.
instrumentmidi::Selection pieceSelectionOf(KitNoteListener& listener, const std::vector<int32_t>& pieces,
                                           int32_t drumViews)
{
    instrumentmidi::Selection selection;
    selection.selected.assign(size_t(std::max(listener.instrumentCount(), 0)), false);
    for (int32_t p : pieces)
        if (p >= 0 && size_t(p) < selection.selected.size())
            selection.selected[size_t(p)] = true;
    // The number of kit positions; indexes from here on belong to percussion, as the switch lookup
    // in removeMidiOfSelectedPieces shows.
    selection.drumViews = drumViews;
    // The instrument's pad velocity codes (articulation x 21 + step).
    selection.decodeVelocity = [](int32_t code) { return ArticulationPads::decodePadVelocity(code, true, nullptr); };
    selection.encodeFirstArticulation = [](int32_t velocity) {
        return ArticulationPads::encodePadVelocity(velocity, 0, true);
    };
    return selection;
}

}  // namespace

void BlockEditing::copySelectedInstrumentsMidi()
{
    MRV2SongMidiTrackView* view = trackView();
    DrumSongTrack* track = view ? view->drumTrack() : nullptr;
    if (!view || !track)
        return;
    instrumentmidi::copySelectedInstrumentsMidi(
        *view, *track, pieceSelectionOf(editor.songBlockListener(), selectedPieces(), pieceViewCount()));
}

// A filter of -1 pastes without restriction to a piece. The solo is lifted before the paste and
// set again afterwards if the popup's switch is on, so that it also covers the blocks as pasted.
void BlockEditing::pasteSelectedInstrumentsMidi(int32_t pieceFilter)
{
    MRV2SongMidiTrackView* view = trackView();
    DrumSongTrack* track = view ? view->drumTrack() : nullptr;
    if (!view || !track)
        return;
    stopAndWaitForChangers();
    setSoloSelectedInstruments(false);
    instrumentmidi::pasteSelectedInstrumentsMidi(
        *view, *track, pieceSelectionOf(editor.songBlockListener(), selectedPieces(), pieceViewCount()), pieceFilter);
    if (editPopup && editPopup->getSoloButton() && editPopup->getSoloButton()->getValue() > 0.f)
        setSoloSelectedInstruments(true);
}

// instrumentmidi decides what is removed and in which order; the three steps given to it do the
// parts that need views and the amount changer. They capture locals by reference and so must not
// be kept beyond the call.
void BlockEditing::removeMidiOfSelectedPieces()
{
    SongMidiTrack* song = editor.songTrack;
    if (!song)
        return;
    KitPieces& kit = editor.kitPieces();
    const std::vector<int32_t> pieces = selectedPieces();
    // The blocks change on this thread too: no change may run meanwhile.
    editor.stopChangerThreads();
    instrumentmidi::RemoveSteps steps;
    steps.switchPercussionOff = [&](int32_t piece) {
        kit.setPieceSelection(kit.pieceViews().getPieceView(piece), false);
        // The removal is an amount change to 0.0 run directly on this thread, with a context
        // narrowed to the one piece so that other selected pieces keep their hits.
        BlockAmountChanger::Context context = editor.amountChangerContext();
        context.selectedPieces = {piece};
        BlockAmountChanger changer(context);
        MRV2SongMidiTrackView* view = trackView();
        if (view)
            changer.computeAmountChange(view->selectedBlocks(), 0.0, piece, 0);
        if (CDrumPad* pad = kit.pieceViews().getPieceView(piece)) {
            pad->setSelected(false);
            pad->setBlackened(true);
        }
        // Percussion pieces are numbered after the kit positions: with 12 positions, piece 14 has
        // switch 2. Piece 5 gives -7 and has no switch.
        const int32_t n = piece - kit.positionCount();
        if (n >= 0 && size_t(n) < kit.pieceViews().percussionSwitches.size())
            static_cast<CControl*>(kit.pieceViews().percussionSwitches[size_t(n)])->setValue(0.f);
    };
    // The first drum replaces the selection and the others join it, so that the popup clears the
    // amount with exactly these drums selected.
    steps.clearDrums = [&](const std::vector<int32_t>& drums) {
        for (size_t i = 0; i < drums.size(); ++i)
            kit.setPieceSelection(kit.pieceViews().getPieceView(drums[i]), i > 0);
        if (editPopup)
            editPopup->clearAmount();
    };
    // Adds to the selection instead of replacing it, so repeated calls build up the former one;
    // the popup ends up aimed at the piece handled last.
    steps.reselect = [&](int32_t piece) {
        if (CDrumPad* pad = kit.pieceViews().getPieceView(piece))
            kit.setPieceSelection(pad, true);
        else if (isBlockEditing())
            kit.selectPlayingPieces();
        if (editPopup)
            editPopup->setTarget(piece);
    };
    instrumentmidi::removeMidiOfSelectedPieces(*song, pieces, pieceViewCount(), steps);
}

// --- the idle pass ---------------------------------------------------------------------------------

void BlockEditing::idle(uint32_t now)
{
    // Tested before the mode, so a scheduled popup does not depend on it. The rest of the pass
    // concerns the editing view alone.
    if (playStyle && playStyle->instrumentPopupDue(now, isInstrumentPopupVisible()))
        placeInstrumentPopup();
    if (!isBlockEditing())
        return;
    updatePlayingHeader();
    // An amount change still being calculated (not yet done): the popup follows.
    if (editPopup && editPopup->isVisible() && editor.amountChangeRunning() &&
        !editor.amountDone.load(std::memory_order_acquire))
        editPopup->refreshWhileCalculating();
}

// Hands a finished result to the popup. The sign is refreshed only on request and for a valid
// piece, since -1 means that none has the focus.
void BlockEditing::amountCollected(int32_t result, bool signRefresh, int32_t focusedPiece)
{
    if (editPopup)
        editPopup->stepAmount(result);
    if (signRefresh && focusedPiece >= 0)
        editor.kitPieces().showBlockSign(focusedPiece, false, nullptr);
}

void BlockEditing::amountRefused()
{
    if (editPopup)
        editPopup->amountRefused();
}

void BlockEditing::velocityCollected()
{
    if (editPopup)
        editPopup->checkVelocity();
}

void BlockEditing::setPercussionSource(std::unique_ptr<PercussionSource> source)
{
    // Taken before the move, after which source is empty. It is null for another kind of source,
    // and preparedPercussionVariations then skips the preparation.
    windowSource = dynamic_cast<EditorPercussionSource*>(source.get());
    percussionSource = std::move(source);
    // The variations work on the source they are built with, so a new source needs a new object.
    variations = percussionSource ? std::make_unique<PercussionVariations>(*percussionSource) : nullptr;
}

// Gives the window's source its current database connection and folders on each call, because both
// may have changed since the last one. The result is null if no source is set.
PercussionVariations* BlockEditing::preparedPercussionVariations()
{
    if (windowSource) {
        EditorDatabase* database = editor.getDatabase();
        // The provider's reader writes the cached ids until the database is available.
        SQLMidiConnection* user = database && database->isDatabaseAvailable() ? database->userConnection() : nullptr;
        MidiFolders midi;
        if (MidiFolderPaths* paths = editor.getMidiPaths())
            midi = paths->midiFolders();
        windowSource->prepare(user, std::move(midi), editor.folders);
    }
    return variations.get();
}

// --- MidiEditHost ----------------------------------------------------------------------------------

bool BlockEditing::amountChangeRunning()
{
    return editor.amountWorker() && editor.amountWorker()->state() == Thread::kRunning;
}

bool BlockEditing::amountChangeWaiting()
{
    // Not the opposite of amountChangeRunning: without a worker both are false. The velocity pair
    // below follows the same rule.
    return editor.amountWorker() && editor.amountWorker()->state() != Thread::kRunning;
}

bool BlockEditing::velocityChangeRunning()
{
    return editor.velocityWorker() && editor.velocityWorker()->state() == Thread::kRunning;
}

bool BlockEditing::velocityChangeWaiting()
{
    return editor.velocityWorker() && editor.velocityWorker()->state() != Thread::kRunning;
}

void BlockEditing::abortAmountChange()
{
    // The worker polls its stop request before each block and hit; joining is the bounded wait.
    if (editor.amountWorker()) {
        // The request must precede the join, or this thread would wait for the entire calculation.
        editor.amountWorker()->requestStop();
        editor.amountWorker()->join();
    }
}

void BlockEditing::startAmountChange(double amount, int32_t piece, int32_t reset)
{
    // The reference amount is set before the start, so that the change begins with the popup's
    // present value.
    if (editPopup)
        editor.setAmountReference(editPopup->getReferenceAmount());
    editor.startAmountChange(amount, piece, reset != 0);
}

void BlockEditing::startVelocityChange(double scale)
{
    editor.startVelocityChange(scale);
}

std::vector<int32_t> BlockEditing::selectedPieces()
{
    return editor.kitPieces().selectedPieces();
}

// Counts the kit's positions without the percussion pieces that are numbered after them.
int32_t BlockEditing::pieceViewCount()
{
    return editor.kitPieces().positionCount();
}

int32_t BlockEditing::countHitsOfSelectedPieces(bool includeAccent)
{
    MRV2SongMidiTrackView* view = trackView();
    return view ? view->countHitsOfSelectedPieces(includeAccent) : 0;
}

int32_t BlockEditing::changerHitCount()
{
    return editor.changerHitCount();
}

SongTrack* BlockEditing::songTrack()
{
    return editor.songTrack;
}

MidiDrumContainer* BlockEditing::currentBlock()
{
    MRV2SongMidiTrackView* view = trackView();
    return view ? view->currentBlock() : nullptr;
}

// Takes a snapshot of the intensities of each selected block before a drag. Entry i belongs to
// instrument i, and an earlier snapshot is cleared first so that the indexes stay aligned.
void BlockEditing::captureDragAmounts()
{
    MRV2SongMidiTrackView* view = trackView();
    if (!view)
        return;
    const int32_t n = editor.songBlockListener().instrumentCount();
    for (MidiDrumContainer* block : view->selectedBlocks()) {
        block->dragAmounts.clear();
        for (int32_t i = 0; i < n; ++i)
            block->dragAmounts.push_back(MidiDrumContainer::roundToThousandth(block->getIntensity(i)));
    }
}

void BlockEditing::stopChangerThreads()
{
    editor.stopChangerThreads();
}

// An empty list lifts the restriction, so passing false makes the blocks play all their pieces
// again. With true and nothing selected the list is empty as well.
void BlockEditing::setSoloSelectedInstruments(bool on)
{
    soloSelectedOn = on;
    if (MRV2SongMidiTrackView* view = trackView())
        view->applyPieceSettingToSelection(on ? selectedPieces() : std::vector<int>());
}

// Updates the kit's marks for the pieces that the selection plays, and with them the solo. It
// gives up while an amount change runs, so a caller cannot rely on the marks being fresh then.
void BlockEditing::refreshPiecesUsedBySelection()
{
    // The amount thread reads the selection and rewrites the selected blocks.
    if (amountChangeRunning())
        return;
    editor.refreshPiecesUsedBySelection();
    // The list of pieces becomes one flag per instrument; numbers outside the kit are ignored and
    // a negative count gives an empty list.
    std::vector<bool> played(size_t(std::max(editor.songBlockListener().instrumentCount(), 0)), false);
    for (int p : editor.getPiecesInSelection())
        if (p >= 0 && size_t(p) < played.size())
            played[size_t(p)] = true;
    editor.kitPieces().refreshPiecesUsedBySelection(played);
    // The solo follows the selection: a block that left it plays everything
    // again, a block that joined it plays only the selected pieces.
    const bool solo = isBlockEditing() && editPopup && editPopup->getSoloButton() &&
                      editPopup->getSoloButton()->getValue() > 0.f;
    // The popup's switch decides, not the former value, so the flag is corrected here if the two
    // had drifted apart.
    soloSelectedOn = solo;
    if (MRV2SongMidiTrackView* view = trackView())
        view->soloPiecesOfSelection(solo ? selectedPieces() : std::vector<int>());
}

// The highlight is tied to the mode: on while blocks are edited, off otherwise.
void BlockEditing::refreshNoteHighlight()
{
    if (MRV2SongMidiTrackView* view = trackView())
        view->setNoteHighlight(isBlockEditing());
}

void BlockEditing::loadKnockseekWeightsFor(const MidiDrumContainer& block)
{
    editor.loadKnockseekWeightsFor(block);
}

bool BlockEditing::blockIsSaturated(MidiDrumContainer& block, int32_t instrument)
{
    // The rhythm engine's room test (without a network for the meter: room).
    return editor.roomRhythm().isFull(block, instrument);
}

bool BlockEditing::removeAccentsOfSelectedPieces()
{
    MRV2SongMidiTrackView* view = trackView();
    return view && view->removeAccentsOfSelectedPieces();
}

// Changes the look of the accent sign alone; the accents in the blocks are not touched here.
void BlockEditing::switchAccentsOff()
{
    if (LeadingInstrumentSign* sign = editor.kitPieces().pieceViews().accentSign) {
        sign->setOpeningHit(false);
        sign->invalid();
    }
}

// Empty while an amount change is running, so the label is not read during the calculation, and
// also empty without variations.
std::string BlockEditing::percussionVariationText()
{
    return variations && !amountChangeRunning() ? variations->label() : std::string();
}

void BlockEditing::showTooltip(CView* view, const std::string& text)
{
    editor.showTooltipAtView(view, text.c_str(), nullptr);
}

void BlockEditing::showTooltipNumber(CView* view, int32_t number)
{
    editor.showTooltipAtView(view, std::to_string(number).c_str(), nullptr);
}

// --- ArticulationPopupEditor -----------------------------------------------------------------------

std::vector<std::string> BlockEditing::getArticulationNames()
{
    // Reflects the menu as it was last filled, so fillArticulationMenu has to run for the current
    // piece first.
    return articulationMenu ? KitPieces::articulationTitles(*articulationMenu) : std::vector<std::string>();
}

// Stores the name for the other overload, which finds the articulation by this text. With commit
// false the note is changed without an undo step, which suits trying out entries before one is
// settled on.
void BlockEditing::applyArticulationChoice(const std::string& name, bool commit)
{
    instrumentText = name;
    applyArticulationChoice(commit);
}

// Reduces a selection of several pieces to its first one and then brings the highlight in line
// with the mode.
void BlockEditing::setPieceSelection()
{
    KitPieces& kit = editor.kitPieces();
    const int32_t piece = firstSelectedPiece();
    kit.setPieceSelection(kit.pieceViews().getPieceView(piece), false);
    refreshNoteHighlight();
}

void BlockEditing::showBlockSign()
{
    KitPieces& kit = editor.kitPieces();
    kit.showBlockSign(firstSelectedPiece(), false, nullptr);
}

// No current block is passed as nullopt, which differs from a list of false flags: that one stands
// for a block whose selection plays no piece.
void BlockEditing::updateSelectionLabel()
{
    std::vector<bool> played(size_t(std::max(editor.songBlockListener().instrumentCount(), 0)), false);
    for (int p : editor.getPiecesInSelection())
        if (p >= 0 && size_t(p) < played.size())
            played[size_t(p)] = true;
    editor.kitPieces().updateSelectionLabel(currentBlock() ? std::optional<std::vector<bool>>(played) : std::nullopt);
}

// With nothing selected the menu keeps the entry it shows.
void BlockEditing::selectInstrumentMenuEntry()
{
    if (const int32_t piece = firstSelectedPiece(); piece >= 0)
        editor.kitPieces().showInstrumentEntry(piece);
}

// Drops a scheduled opening; a popup that is already open stays, unlike in hideInstrumentPopups.
void BlockEditing::clearPendingSigns()
{
    if (playStyle)
        playStyle->cancelInstrumentPopup();
}
