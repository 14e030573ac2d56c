// The drums page's kit pieces: views beside the layout's pads, clicks,
// selection and the articulation menu (see KitPieces.h).
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/BlockEditing.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CHoverKickButton.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/editor/EditorViewSupport.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/popups/MidiEditPopUp.h"
#include "gui/editor/main/KitPieceCatalogue.h"
#include "gui/widgets/fileselector/MVPFileSelector.h"
#include "kit/MVXName.h"
#include "foundation/Log.h"
#include "rhythmsearch/MidiNow.h"
#include "gui/widgets/CPict.h"
#include "gui/editor/EditorBase.h"
#include "gui/editor/main/EditorChangers.h"
#include "gui/editor/main/EditorCrossThread.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/MainPageViews.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/editor/main/KitPieceViews.h"
#include "midi/DrumBlockQuery.h"
#include "midi/MidiLoop.h"
#include "midi/MidiMessage.h"
#include "sampler/PadView.h"
#include "kit/Position.h"
#include "plugin/PositionProperties.h"
#include "gui/widgets/SmallControls.h"
#include "gui/editor/popups/SmallEditorViews.h"
#include "plugin/XPad.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

// Texts the articulation menu never offers: sequence and trigger helpers.
bool isHiddenArticulation(const std::string& text)
{
    // The texts are compared whole and with their case, so a longer text that merely contains one
    // of these is still offered.
    for (const char* hidden : {"Seq Hard", "Seq Soft", "hatsTrig", "hatsTipTrig", "hatsBellTrig", "Seq Hits"})
        if (text == hidden)
            return true;
    return false;
}

std::string lowerCase(std::string text)
{
    // The cast parameter matters: std::tolower is undefined for negative values, which a plain
    // char gives for bytes above 127 on platforms where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

// Inside the initialisers "window" and "views" are the parameters, which hide the members. The
// window bundle is moved in, so the constructor body must use the member. The catalogue starts
// empty and is filled at the first checkKitPieces.
KitPieces::KitPieces(Window window, KitPieceViews& views)
    : window(std::move(window)), views(views), catalogue(std::make_unique<KitPieceCatalogue>())
{}

// The catalogue and the kit listener are held by unique pointers, whose deletion needs the
// complete classes that this source includes.
KitPieces::~KitPieces() = default;

CViewContainer* KitPieces::drumsPage() const
{
    return window.pageViews.pages[EditorIds::kDrumsPage];
}

// An acquire load of a flag shared between threads. While it is set, presses play instead of
// opening the properties, and the hi-hat follows its open and closed buttons.
bool KitPieces::tapRecorderRuns() const
{
    return window.crossThread.tapRecorderActive.load(std::memory_order_acquire);
}

// --- the kit-piece catalogue ---------------------------------------------------------------------

void KitPieces::loadKitPieceCatalogue()
{
    // The library list is read once; after a load, further calls return here and do not look at
    // the instrument's libraries again.
    if (catalogue->isLoaded())
        return;
    std::vector<KitPieceCatalogue::Library> libraries;
    if (Zod2Idiz* instrument = window.instrument)
        for (size_t i = 0; i < instrument->libraryList().size(); ++i)
            if (const MVXName* library = instrument->libraryAt(int32_t(i)))
                libraries.push_back({library->name, library->pathName});
    catalogue->load(libraries);
}

// Tests whether the current library fits the kit and tells the song track and the library browser
// its piece vendor. True means that the library fits and the song editor is built. False covers
// several cases: no library, no catalogue, a library that does not fit, or an editor not built
// yet, where the track has its vendor already but the browser does not.
bool KitPieces::checkKitPieces()
{
    Zod2Idiz* instrument = window.instrument;
    if (!instrument || instrument->currentLibrary < 0)
        return false;
    const MVXName* library = instrument->libraryAt(instrument->currentLibrary);
    if (!library)
        return false;
    loadKitPieceCatalogue();
    // The check asks for notes through the lambda, which answers with the piece index that holds
    // the note, or -1 when no drum plays it.
    const KitPieceCatalogue::Check result =
        catalogue->check(library->name, [this](int note) { return kitIndexOfNote(note); });
    if (result.noCatalogue)
        return false;
    auto* track = dynamic_cast<DrumSongTrack*>(instrument->songTrack.get());
    if (!result.fits) {
        // The text is only stored here, because the check can run before the editor is built.
        // serveLibraryPrompt shows it later, and a second mismatch before that replaces the first
        // text.
        libraryPrompt = kLibraryPromptStart + library->name + kLibraryPromptEnd;
        if (track)
            track->setPieceVendor(nullptr);
        return false;
    }
    if (track)
        track->setPieceVendor(result.vendor);
    if (!window.songEditor.isBuilt())
        return false;
    if (auto* browser = dynamic_cast<MVPFileSelector*>(window.session.libraryBrowser))
        browser->setPieceVendor(result.vendor);
    return true;
}

void KitPieces::serveLibraryPrompt()
{
    if (libraryPrompt.empty() || !window.songEditor.isBuilt())
        return;
    // A moved-from string has no defined content, so the explicit clear is what makes the empty
    // test above work next time. It comes before the alert, so a call made while the alert is open
    // finds nothing left to show.
    const std::string text = std::move(libraryPrompt);
    libraryPrompt.clear();
    window.showAlert(text.c_str());
}

// --- piece records ----------------------------------------------------------------------------

int32_t KitPieces::positionCount() const
{
    // Zero without an instrument, which makes the loops over positions and pieces end at once
    // instead of needing their own null test.
    return window.instrument ? window.instrument->positionCount() : 0;
}

bool KitPieces::hasPercussion() const
{
    return window.instrument && window.instrument->percussionLibraryIndex() >= 0;
}

int32_t KitPieces::pieceTotal() const
{
    // With 12 positions and a percussion library the pieces are 0 to 14; without one they end at
    // 11.
    return positionCount() + (hasPercussion() ? kPercussionPieces : 0);
}

// Gives the position's own drum, even while a drum of another library sounds in its place;
// currentRecord gives the one that sounds. The two methods call each other but cannot loop: this
// one passes on pieces at or above the position count, the other passes back pieces below it.
KitPieces::Record KitPieces::ownRecord(int32_t piece) const
{
    Record record;
    Zod2Idiz* instrument = window.instrument;
    if (!instrument || piece < 0)
        return record;
    if (piece < positionCount()) {
        const Position* position = instrument->positionAt(piece);
        if (!position)
            return record;
        record.exists = true;
        record.name = position->shownText();
        record.drum = position->chosen();
        // The record points into the position's own entries and does not copy them. Use it within
        // the call that made it: choosePositionDrum changes these entries.
        for (const PadEntry& entry : position->padEntries)
            record.articulations.push_back(&entry);
        return record;
    }
    return currentRecord(piece);
}

// Gives what a press on the piece sounds. A position counts as alternate when it uses its XPad and
// that has a first drum; otherwise its own record is returned. Indices into an alternate record's
// articulations do not match those of the own record, so each index must stay with the record it
// came from.
KitPieces::Record KitPieces::currentRecord(int32_t piece) const
{
    Zod2Idiz* instrument = window.instrument;
    const int32_t positions = positionCount();
    if (!instrument || piece < 0)
        return {};
    if (piece < positions) {
        const XPad* slot = instrument->positionUsesXPad(piece) ? instrument->xpadAt(piece) : nullptr;
        if (!slot || !slot->firstDrum())
            return ownRecord(piece);
        Record record;
        record.exists = record.alternate = true;
        record.drum = slot->firstDrum();
        record.name = record.drum->shownText();
        record.articulations = record.drum->articulations();
        return record;
    }
    // Percussion pieces exist while a percussion library is set, and a number past the last of
    // them gives an empty record.
    if (!hasPercussion() || piece >= positions + kPercussionPieces)
        return {};
    // Percussion piece n plays on key n + 1.
    int32_t pad = -1, position = -1;
    // With 10 positions, piece 11 asks for key 11 - 10 + 1 = 2. The lookup demands the two output
    // variables, but the drum alone is used here.
    const Drum* drum = instrument->findPositionForKey(piece - positions + 1, &pad, &position);
    if (!drum)
        return {};
    Record record;
    record.exists = true;
    record.drum = drum;
    record.name = drum->shownText();
    record.articulations = drum->articulations();
    return record;
}

// Returns -1 both without an instrument and when no drum answers to the note, so a caller can
// compare the result with a piece number directly.
int32_t KitPieces::kitIndexOfNote(int32_t note) const
{
    int32_t pad = -1, position = -1;
    if (!window.instrument || !window.instrument->findPositionForKey(note, &pad, &position))
        return -1;
    return position;
}

// An exact, case-sensitive search in which the first match wins. The index returned is valid for
// this record alone.
int32_t KitPieces::findArticulation(const Record& record, const char* name)
{
    for (size_t i = 0; i < record.articulations.size(); ++i)
        if (record.articulations[i] && record.articulations[i]->articulation == name)
            return int32_t(i);
    return -1;
}

// The piece number is carried in the pad's tag, as CPad::tagFor packs it when the percussion pads
// are built. No pad gives -1, which getPieceView and onKitPieceClicked both accept as no piece.
int32_t KitPieces::pieceOfView(const CPad* view) const
{
    return view ? CPad::positionOf(view->getTag()) : -1;
}

// --- construction ------------------------------------------------------------------------------

float KitPieces::hihatLevel(int32_t selected, int32_t members)
{
    // A single member has no second level to fall to: it shows fully open.
    if (members < 2)
        return 1.f;
    // Member 0 is the most open one. With 5 members, selected 0 gives 4/4 = 1, selected 2 gives
    // 2/4 = 0.5 and selected 4 gives 0. A selection outside the group is held to 0 to 1 by the
    // clamp.
    const float level = float(members - selected - 1) / float(members - 1);
    return std::clamp(level, 0.f, 1.f);
}

// A velocity of -1 stands for none given and plays a full hit. Everything else is held to 1 to
// 127, so 0 becomes 1 and cannot be mistaken for the velocity 0 that is queued after each hit.
int32_t KitPieces::clickVelocity(int32_t velocity)
{
    return velocity == -1 ? kFullHit : std::clamp(velocity, 1, 127);
}

// Sets up the pads that have at least two hit images: their trigger lists, the opening shown and
// the pad pictures, and beside the first suitable one the hi-hat slider. It needs the layout's
// pads, and it must run before refreshHihatLevels has an effect, since that method skips pads
// without triggers.
void KitPieces::wireKitPads(BitmapCache& cache, const CPoint& sliderOrigin)
{
    if (!window.kitLayout)
        return;
    const auto& pads = window.kitLayout->pads();
    for (size_t i = 0; i < pads.size(); ++i) {
        CDrumPad* view = pads[i];
        if (!view || view->hitImageCount() < 2)
            continue;
        const int32_t piece = int32_t(i);
        const Record sounding = currentRecord(piece);
        const Record own = ownRecord(piece);
        const bool alt = sounding.alternate;
        // Both lists are emptied first, the own drum's (false) and the alternate drum's (true).
        // Otherwise a second run would add the same triggers again or leave indices of an earlier
        // drum.
        view->clearTriggers(false);
        view->clearTriggers(true);
        for (const char* trigger : {"hatsTrig", "hatsTipTrig"}) {
            // With an alternate drum the two lists hold indices into two different records: the
            // true list into the sounding one, the false list into the own one. Without it both
            // records are the same and the false list is enough. The order of the names counts
            // too, because later code reads trigger 0.
            if (alt) {
                if (const int32_t a = findArticulation(sounding, trigger); a >= 0)
                    view->addTrigger(a, true);
                if (const int32_t a = findArticulation(own, trigger); a >= 0)
                    view->addTrigger(a, false);
            } else if (const int32_t a = findArticulation(sounding, trigger); a >= 0) {
                view->addTrigger(a, false);
            }
        }
        const int32_t control = findArticulation(sounding, "hatsCtrl");
        const int32_t first = view->triggerCount(alt) > 0 ? view->triggerAt(0, alt) : -1;
        // One slider serves the page: the first pad with a "hatsCtrl" articulation and a trigger
        // gets it. As the pointer is kept until forgetViews, a second run in the same opening adds
        // no other slider.
        if (!views.hihatSlider && control >= 0 && first >= 0) {
            CBitmap* handle = cache.get("hihat_slider.png");
            CBitmap* back = cache.get("hihat_slider_bg.png");
            const CRect padRect = view->getViewSize();
            // A layout origin of (0, 0) counts as none given.
            const CPoint origin = sliderOrigin.x != 0 || sliderOrigin.y != 0
                                      ? sliderOrigin
                                      : CPoint(padRect.left - kHihatSliderLeft, padRect.top + kHihatSliderTop);
            const CRect rect(origin.x, origin.y, origin.x + back->getWidth(), origin.y + back->getHeight());
            // The tag carries the piece in steps of 2048 and the controller's articulation index
            // in steps of 262144, which is 2048 * 128. Piece 2 with control 5 adds 4096 + 1310720
            // = 1314816 to the base tag, and a piece number of 128 or more would run into the
            // control's part.
            views.hihatSlider =
                new CHihatSlider(rect, &window.songEditor, kTagHihatSlider + piece * 2048 + control * 262144, 0,
                                 kHihatSliderRange, handle, back);
            views.hihatSlider->padIndex = piece;
            views.hihatSlider->controllerIndex = control;
            views.hihatSlider->setVisible(false);
            drumsPage()->addView(views.hihatSlider);
            // The buttons are made when notes 61 and 25 both belong to this piece. On other kits
            // the slider exists without them, so code that uses the button pointers has to test
            // them, as onPadMenu does.
            if (kitIndexOfNote(61) == piece && kitIndexOfNote(25) == piece) {
                hihatDistribution = 0.f;
                int32_t s = 0, n = 0;
                const PadView* pad = sounding.articulations[size_t(first)]->view;
                // The middle of the selected member's share of the range: member 1 of 4 gives 1.5
                // / 4 = 0.375. A pad without such a group leaves the value at 0.
                if (pad && pad->distributionChoice(&s, &n) && n > 0)
                    hihatDistribution = (float(s) + 0.5f) / float(n);
                CBitmap* open = cache.get("btn_open_hihat.png");
                CBitmap* closed = cache.get("btn_close_hihat.png");
                // The picture holds two states one above the other, so the button is half as high
                // as the bitmap. The closed button below is sized in the same way.
                const CRect openRect(rect.left, rect.top, rect.left + open->getWidth(),
                                     rect.top + open->getHeight() / 2);
                views.openHihatButton = new COnOffButton(openRect, &window.songEditor, kTagOpenHihat, open);
                views.openHihatButton->setVisible(false);
                drumsPage()->addView(views.openHihatButton);
                CRect closedRect(0, 0, closed->getWidth(), closed->getHeight() / 2);
                closedRect.offset(rect.left, rect.top + kClosedHihatBelow);
                views.closedHihatButton = new COnOffButton(closedRect, &window.songEditor, kTagClosedHihat, closed);
                // Closed is the starting state. It decides which trigger a tapped hi-hat plays, as
                // onPadMenu reads this value.
                views.closedHihatButton->setValue(1.f);
                views.closedHihatButton->setVisible(false);
                drumsPage()->addView(views.closedHihatButton);
            }
        }
        if (first >= 0 && size_t(first) < sounding.articulations.size()) {
            int32_t s = 0, n = 0;
            const PadView* pad = sounding.articulations[size_t(first)]->view;
            if (pad)
                pad->distributionChoice(&s, &n);
            // When the pad has no view both numbers stay 0, and hihatLevel then gives 1, the fully
            // open picture.
            view->setPosition(hihatLevel(s, n));
        }
        refreshPadImages(piece);
    }
}

// Builds a pad and an on/off switch for each percussion piece. The lists are emptied even when
// nothing is built, so getPieceView then gives null for these pieces. Run it before
// buildNotLoadedFlashes, which takes the pads from the list made here.
void KitPieces::buildPercussionPads(BitmapCache& cache)
{
    views.percussionViews.clear();
    views.percussionSwitches.clear();
    if (!hasPercussion() || !drumsPage())
        return;
    CViewContainer* page = drumsPage();
    const int32_t positions = positionCount();
    int32_t top = kPercussionTop;
    for (int32_t n = 0; n < kPercussionPieces; ++n) {
        const std::string stem = "perc_" + std::to_string(n + 1);
        CBitmap* base = cache.get((stem + ".png").c_str());
        CBitmap* selected = cache.get((stem + "-selected.png").c_str());
        CBitmap* hilite = cache.get((stem + "-hilite.png").c_str());
        CBitmap* unloaded = cache.get((stem + "-unloaded.png").c_str());
        CBitmap* inactive = cache.get((stem + "-inactive.png").c_str());
        const CRect rect(kPercussionLeft, top, kPercussionLeft + base->getWidth(), top + base->getHeight());
        // The pads stack without gaps: one that starts at 100 and is 60 high puts the next at 160,
        // so the heights may differ from picture to picture.
        top = int32_t(rect.bottom);
        // The tag holds the piece number after the kit positions, which is what pieceOfView reads
        // back when the pad reports a press.
        auto* pad = new CDrumPad(rect, this, &window.images.bitmapCache, window.songEditor.getFrame(),
                                 CPad::tagFor(positions + n), nullptr);
        pad->setImages(hilite, selected, editorviews::hasWidth(unloaded) ? unloaded : nullptr);
        pad->setStillImage(base, 500);
        pad->setInactiveImage(inactive, 0);
        pad->setPropertiesButton(window.images.drumOptionImage, CPoint(kPercussionIconX, kPercussionIconY));
        pad->createViews();
        pad->setAutosizeFlags(4);
        page->addView(pad);
        views.percussionViews.push_back(pad);
        // The pad must be in percussionViews by now, because setupPadView finds it there by its
        // number. It replaces the general pictures set above by those of the drum that is loaded.
        setupPadView(positions + n);

        CBitmap* check = cache.get("checkbox_percussion.png");
        CRect switchRect(0, 0, check->getWidth(), check->getHeight() / 2);
        switchRect.offset(rect.left - kSwitchInset, rect.top - kSwitchInset);
        // The switch number sits in the tag in steps of 2048, the same step that the slider uses
        // for its piece. The switch is added to the page after its pad, so it is drawn over the
        // pad where the two overlap.
        auto* onOff = new HitCOnOffButton(switchRect, &window.songEditor, kTagPercussionSwitch + n * 2048, check);
        onOff->setVisible(false);
        page->addView(onOff);
        window.songEditor.setViewTooltip(onOff, "Turn On/Off Percussion");
        views.percussionSwitches.push_back(onOff);
        refreshPadImages(positions + n);
    }
}

// Builds the panels of block editing straight on the frame, hidden: the background, the drum
// chooser with its two signs and close button, the accent menu, and the edit popup with its two
// menus. The order of the addView calls is the drawing order, later views on top. The block
// editing object must exist by now, as it makes the popup.
void KitPieces::buildBlockEditingViews(BitmapCache& cache, const std::string& skinFolder)
{
    CFrame* frame = window.songEditor.getFrame();
    CBitmap* image = skinFolder.empty() ? nullptr : cache.get("midi_edit_popup_drums_bg.png", skinFolder.c_str());
    CRect rect;
    // The background's size comes from one of three sources: the skin's own picture, a notice
    // picture when the layout has no pads, or the drums page's size without a picture. The chooser
    // takes its size from the same rectangle.
    if (editorviews::hasWidth(image)) {
        rect = CRect(0, 0, image->getWidth(), image->getHeight());
    } else if (!window.kitLayout || window.kitLayout->padCount() == 0) {
        image = cache.get("dialog_not_implemented.png");
        rect = CRect(0, 0, image->getWidth(), image->getHeight());
    } else {
        image = nullptr;
        CViewContainer* page = drumsPage();
        rect = page ? CRect(0, 0, page->getWidth(), page->getHeight()) : CRect();
    }
    views.popupDrumsBackground = new CPict(rect, image);
    views.popupDrumsBackground->setTransparency(false);
    views.popupDrumsBackground->setVisible(false);
    views.popupDrumsBackground->setAutosizeFlags(192);
    frame->addView(views.popupDrumsBackground);

    CRect chooserRect = rect;
    // The chooser is shorter than the background by this strip; its left, top and width are the
    // same.
    chooserRect.bottom -= kChooserBottomCut;
    views.drumChooser = new DrumChooserView(chooserRect, frame, &window.songEditor, nullptr);
    views.drumChooser->setTransparency(true);
    views.drumChooser->setVisible(false);
    views.drumChooser->setAutosizeFlags(192);
    CBitmap* chooserBack = cache.getById(330);
    views.drumChooser->addView(new CPict(CRect(0, 0, chooserBack->getWidth(), chooserBack->getHeight()), chooserBack));
    frame->addView(views.drumChooser);

    // The signs live in the chooser; the power-hand sign waits hidden.
    CBitmap* menuImage = cache.get("menu_button_powerhand.png");
    CBitmap* leadingImage = cache.get("leading_instrument_sign.png");
    views.leadingSign = new LeadingInstrumentSign(
        CRect(26, 568, 26 + leadingImage->getWidth(), 568 + leadingImage->getHeight()), views.drumChooser, leadingImage,
        nullptr, cache.get("leading_instrument_sign_move_me.png"), this, CPoint(101, 4), false, menuImage, nullptr);
    views.leadingSign->setAnchor(CPoint(kLeadingAnchorX, kLeadingAnchorY));
    views.leadingSign->setVisible(false);
    views.drumChooser->addView(views.leadingSign);
    window.songEditor.setViewTooltip(views.leadingSign->imageControl(), "Drag to change Power Hand");
    CBitmap* accentImage = cache.get("accent_sign.png");
    views.accentSign = new LeadingInstrumentSign(
        CRect(26, 568, 26 + accentImage->getWidth(), 568 + accentImage->getHeight()), views.drumChooser, accentImage,
        cache.get("accent_sign_disabled.png"), cache.get("accent_sign_move_me.png"), this, CPoint(123, 23), true,
        menuImage, cache.get("opening_hit_power_button.png"));
    views.accentSign->setAnchor(CPoint(kAccentAnchorX, kAccentAnchorY));
    views.drumChooser->addView(views.accentSign);
    window.songEditor.setViewTooltip(views.accentSign->imageControl(), "Drag to change Opening Hit");
    window.songEditor.setViewTooltip(views.accentSign->openingHitButton(), "Turn Opening Hit on/off");

    CBitmap* close = cache.get("btn_close.png");
    // The close picture holds three states one above the other. Both the button's rectangle and
    // its step from state to state are a third of the bitmap's height, and the two must agree or
    // parts of two states show at once.
    views.closePlayStyleButton =
        new CHoverKickButton(CRect(859, 18, 859 + close->getWidth(), 18 + close->getHeight() / 3), &window.songEditor,
                             kTagClosePlayStyle, int32_t(close->getHeight() / 3), close);
    views.drumChooser->addView(views.closePlayStyleButton);
    window.songEditor.setViewTooltip(views.closePlayStyleButton, "Close Edit Play Style");

    views.accentNoteMenu =
        new CIdMenu(CRect(10, 20, 80, 30), &window.songEditor, kTagAccentNoteMenu, nullptr, nullptr, 1024);
    views.accentNoteMenu->setVisible(false);
    frame->addView(views.accentNoteMenu);

    CBitmap* popupBack = cache.get("midi_edit_popup_bg.png");
    views.midiEditPopup =
        (*window.blockEdits)
            .makePopup(CRect(0, 428, popupBack->getWidth(), 428 + popupBack->getHeight()), &cache, popupBack);
    views.midiEditPopup->setVisible(false);
    views.midiEditPopup->setAutosizeFlags(192);
    frame->addView(views.midiEditPopup);
    CBitmap* dropOff = cache.get("selected_drums_dropdown_off.png");
    CBitmap* dropOn = cache.get("selected_drums_dropdown_on.png");
    // The position is relative to the popup, since the menu becomes its child below.
    // raiseInstrumentMenuIn depends on that parent as well.
    views.instrumentMenu = new CIdMenu(CRect(194, 22, 194 + dropOff->getWidth(), 22 + dropOff->getHeight()),
                                       &window.songEditor, kTagInstrumentMenu, dropOff, dropOn, 1025);
    views.instrumentMenu->setFont(kNormalFontSmall);
    views.instrumentMenu->setHoriAlign(kLeftText);
    // Dark text on the amber field, clear of its rounded edge.
    views.instrumentMenu->setFontColor(kFieldTextColour);
    views.instrumentMenu->setTextInset(CPoint(kFieldTextInset, 0));
    views.midiEditPopup->addView(views.instrumentMenu);
    window.songEditor.setViewTooltip(views.instrumentMenu, "Select instrument(s) to edit");
    views.articulationMenu = new CIdMenu(CRect(770, 27, 770 + dropOff->getWidth(), 27 + dropOff->getHeight()),
                                         &window.songEditor, kTagArticulationMenu, dropOff, dropOn, 1024);
    views.articulationMenu->setFont(kNormalFontSmall);
    views.articulationMenu->setHoriAlign(kLeftText);
    views.articulationMenu->setFontColor(kFieldTextColour);
    views.articulationMenu->setTextInset(CPoint(kFieldTextInset, 0));
    views.articulationMenu->setVisible(false);
    views.midiEditPopup->addView(views.articulationMenu);
}

// Lays a transparent picture over each pad's properties button. The pads must be in place first,
// both the layout's and the percussion pads. The pictures and their pads go into two lists in
// step, which notLoadedFlashOf searches by pad.
void KitPieces::buildNotLoadedFlashes()
{
    views.notLoadedFlashes.clear();
    views.notLoadedFlashViews.clear();
    CViewContainer* page = drumsPage();
    CBitmap* image = window.images.padNotLoadedImage;
    if (!page || !editorviews::hasWidth(image))
        return;
    // The layout's list can hold null entries for positions without a pad; they are left out here,
    // so the loop below needs no test.
    std::vector<CDrumPad*> pads;
    if (window.kitLayout)
        for (CDrumPad* pad : window.kitLayout->pads())
            if (pad)
                pads.push_back(pad);
    pads.insert(pads.end(), views.percussionViews.begin(), views.percussionViews.end());
    for (CDrumPad* pad : pads) {
        // The properties point is relative to the pad, the flash lies on the page: a pad at (200,
        // 100) with its point at (10, 20) puts the flash at (210, 120).
        const CPoint at = pad->propertiesPoint() + pad->getViewSize().getTopLeft();
        auto* flash = new CPict(CRect(at.x, at.y, at.x + image->getWidth(), at.y + image->getHeight()), image);
        // An alpha of 0 keeps the picture invisible until it is flashed, and with the mouse
        // disabled the press goes to the pad below it.
        flash->setAlphaValue(0.f);
        flash->setMouseEnabled(false);
        page->addView(flash);
        views.notLoadedFlashes.push_back(flash);
        views.notLoadedFlashViews.push_back(pad);
    }
}

void KitPieces::forgetViews()
{
    clearPreviewSlot();   // the window closes: the preview ends
    views.forgetViews();
    signHoldStarted = false;
    // This pointer and the piece number below belong to views that go with the window. If they
    // were kept, closePieceProperties would use a pad of the earlier opening.
    lastPressed = nullptr;
    propertiesPiece = -1;
    blockEditing = false;
}

// --- the pad views' calls -------------------------------------------------------------------------

CMouseEventResult KitPieces::padHit(CPad* pad, int32_t articulation, bool contextClick, const CPoint& where)
{
    return onPadMenu(pad, articulation, contextClick, where);
}

void KitPieces::padSelect(CPad* pad, bool toggle, bool contextClick)
{
    // A context click asks for the properties: a forced press.
    onPadPressed(pad, toggle, contextClick);
}

// A plain press plays the piece. A context press opens the properties outside block editing and
// the block's menu within it. The result tells the frame whether it should still expect the move
// and release of this press.
CMouseEventResult KitPieces::onPadMenu(CPad* view, int32_t articulation, bool menu, const CPoint& where)
{
    const int32_t piece = pieceOfView(view);
    if (!menu) {
        lastPressed = view;
        views.lastPressedPieceView = view;
        // While tapping, the hi-hat's buttons decide the articulation instead of the place that
        // was hit: closed takes "hatsTrig", open takes "hatsTipTrig". If the drum lacks that
        // trigger, the articulation passed in stays.
        if (tapRecorderRuns() && views.hihatSlider && piece == views.hihatSlider->padIndex) {
            const Record record = currentRecord(piece);
            const bool closed = views.closedHihatButton && views.closedHihatButton->getValue() != 0.f;
            const int32_t a = findArticulation(record, closed ? "hatsTrig" : "hatsTipTrig");
            if (a >= 0)
                articulation = a;
        }
        onKitPieceClicked(piece, articulation, kLeftButton, view, false, -1);
        return kMouseEventHandled;
    }
    // The block's context menu belongs to block editing; outside it a
    // context press asks for the piece's properties.
    if (!isBlockEditing()) {
        onKitPieceClicked(piece, articulation, kRightButton, view, false, -1);
        return kMouseEventHandled;
    }
    CIdMenu* blockMenu = window.midiEditMenu;
    if (!blockMenu || !view)
        return kMouseEventHandled;
    preparePieceMenu(piece, *blockMenu);
    // The point comes in the pad's own coordinates, but the menu opens on the frame.
    CPoint at = where;
    view->localToFrame(at);
    // The menu runs modally: the press has ended when it answers.
    popupMenuAt(blockMenu, at);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// Switches the block menu's entries to match what can be done. Cut, Copy and Quantize depend on
// the pressed piece, Remove on the whole selection: with a dimmed piece pressed while another
// selected one plays, Remove alone of these four is enabled.
void KitPieces::preparePieceMenu(int32_t piece, CIdMenu& menu)
{
    const std::vector<int32_t> selected = selectedPieces();
    const bool pieceHits = !isPieceDimmed(piece);
    const bool selectionHits =
        std::any_of(selected.begin(), selected.end(), [this](int32_t p) { return !isPieceDimmed(p); });
    auto enable = [&](int32_t index, bool on) {
        if (CMenuItem* item = menu.getEntry(index))
            item->setEnabled(on);
    };
    enable(kPieceMenuCut, pieceHits);
    enable(kPieceMenuCopy, pieceHits);
    enable(kPieceMenuRemove, selectionHits);
    enable(kPieceMenuQuantize, pieceHits);
    // The submenu's entries are switched one by one, with the same condition as their parent
    // entry; separators are passed over.
    if (CMenuItem* quantize = menu.getEntry(kPieceMenuQuantize))
        if (COptionMenu* grids = quantize->getSubmenu())
            for (int32_t i = 0; i < grids->getNbEntries(); ++i)
                if (CMenuItem* grid = grids->getEntry(i); grid && !grid->isSeparator())
                    grid->setEnabled(pieceHits);
    if (!views.articulationMenu)
        return;
    // With several pieces selected there is no common list of articulations, so the menu shows one
    // disabled line in its place.
    if (selected.size() > 1) {
        views.articulationMenu->removeAllEntry();
        if (CMenuItem* item = views.articulationMenu->addEntry(0, kMultipleSelected))
            item->setEnabled(false);
        views.articulationMenu->setCurrentById(0);
        return;
    }
    const int32_t used = articulationOfFirstHit(piece);
    buildArticulationMenu(piece, used, views.articulationMenu);
    views.articulationMenu->checkEntryById(used, true);
    // When no selected piece plays in the block there is nothing to change, so the entries stay
    // readable but cannot be chosen. The list is built first, since buildArticulationMenu makes
    // new entries.
    for (int32_t i = 0; !selectionHits && i < views.articulationMenu->getNbEntries(); ++i)
        if (CMenuItem* item = views.articulationMenu->getEntry(i))
            item->setEnabled(false);
}

// Finds the menu id of the articulation that the block plays first on this piece. It walks the
// playing loop's events in order and takes the first note-on that belongs to the piece. The result
// 0 is the id of the "original" entry and covers a missing block, loop, position or hit.
int32_t KitPieces::articulationOfFirstHit(int32_t piece) const
{
    const MidiDrumContainer* block = (*window.blockEdits).currentBlock();
    const MidiLoop* loop = block ? queryOf(*block).getPlayingLoop() : nullptr;
    Zod2Idiz* instrument = window.instrument;
    const Position* position = instrument ? instrument->positionAt(piece) : nullptr;
    if (!loop || !position)
        return 0;
    KitNoteListener& listener = songBlockListener();
    for (const MidiMessage& event : loop->events) {
        if (!event.isNoteOn() || listener.instrumentOfNote(event.data1) != piece)
            continue;
        // The menu's ids are the articulations' indices + 1.
        for (size_t i = 0; i < position->padEntries.size(); ++i)
            if (const PadView* pad = position->padEntries[i].view; pad && pad->key() == event.data1)
                return int32_t(i) + 1;
        // The first hit settles it: if no pad entry has its key, later hits are not tried.
        return 0;
    }
    return 0;
}

// Shows the properties button on the pad under the mouse and hides it on the others, except where
// the button's value is set. openPieceProperties sets that value, so the button stays while its
// panel is open. A null pad hides those that are not held.
void KitPieces::onPadHovered(CPad* hovered)
{
    auto show = [&](CDrumPad* view) {
        if (!view)
            return;
        const bool held = view->propertiesButton() && view->propertiesButton()->getValue() != 0.f;
        view->showPropertiesButton(view == hovered || held);
    };
    for (int32_t piece = 0; piece < pieceTotal(); ++piece)
        show(views.getPieceView(piece));
}

// The common way in for presses, tapped hits and playPiece. A right press opens the properties.
// Otherwise it picks the articulation, queues the sound, lights the pad and hands the note to the
// recorder. An articulation of -1 leaves the choice to this method, and a velocity of -1 means a
// full hit.
void KitPieces::onKitPieceClicked(int32_t piece, int32_t articulation, int32_t buttons, CPad* view, bool,
                                  int32_t velocity)
{
    if (piece < 0)
        return;
    // Done before the instrument is read or a note is recorded, and also when the press ends up
    // opening the properties.
    window.changers->stopChangerThreads();
    Zod2Idiz* instrument = window.instrument;
    if (!instrument)
        return;
    // Without the double-click bit the second press of a fast pair counts like the first. The
    // comparisons below are exact, so a right press with some other modifier plays the piece, and
    // so does a right press while the tap recorder runs.
    const int32_t state = buttons & ~kDoubleClick;
    if ((state == kRightButton || state == (kLeftButton | kMacControl)) && !tapRecorderRuns()) {
        if (propertiesPiece == piece && views.propertiesView && views.propertiesView->isVisible())
            return;
        openPieceProperties(piece, view);
        return;
    }

    const Record record = currentRecord(piece);
    const PadEntry* entry = nullptr;
    int32_t triggerValue = -1;
    CDrumPad* pieceView = views.getPieceView(piece);
    // For a hi-hat pad without a given articulation the first trigger is played, from the list
    // that matches the sounding drum. An articulation passed in by the caller skips this.
    if (articulation < 0 && pieceView && pieceView->hitImageCount() > 1) {
        const bool alt = record.alternate;
        const int32_t first = pieceView->triggerCount(alt) > 0 ? pieceView->triggerAt(0, alt) : -1;
        if (first >= 0 && size_t(first) < record.articulations.size())
            entry = record.articulations[size_t(first)];
        // A hi-hat trigger plays the opening shown: its group takes the
        // middle of the selected member's pedal range first.
        int selected = 0, members = 0;
        // Member 1 of 4 gives 1.5 / 4 * 127 = 47.6, cut to 47. When the trigger has no such group
        // the value stays -1.
        if (entry && entry->view && entry->view->distributionChoice(&selected, &members) && members > 0)
            triggerValue = int32_t((double(selected) + 0.5) / double(members) * 127.0);
    }
    // An articulation of -1 becomes 0 here. An index past the end leaves the entry null, and the
    // press then ends below without a sound.
    if (!entry) {
        const size_t index = size_t(std::max(0, articulation));
        if (index < record.articulations.size())
            entry = record.articulations[index];
        // An add-on library plays its first loaded articulation for one whose samples are missing.
        if (entry && piece < positionCount() && !padHasSampleLayers(entry->view) && instrument->currentLibrary >= 0 &&
            instrument->libraryPackKey(instrument->currentLibrary) == "MVX_gorvik") {
            // The entry moves along with the loop and stays at the first one that has sample
            // layers. If none has, the last one remains chosen.
            for (const PadEntry* other : record.articulations) {
                entry = other;
                if (padHasSampleLayers(other->view))
                    break;
            }
        }
    }
    if (!entry || !entry->pad)
        return;
    Pad* pad = entry->pad;
    // Filled in by ownPadOf: the index of the part to light, counted in the position's own
    // articulations.
    int32_t ownIndex = 0;
    const PadView* own = ownPadOf(piece, record, entry, ownIndex);
    // From here to the unlock at the end there must be no return, or the lock would stay held.
    // That is why the missing entry and pad are tested above.
    instrument->lockFront();
    const int32_t played = clickVelocity(velocity);
    window.session.auditionFlag = true;
    // The hit and its velocity 0 are queued one after the other in this order. The opening value
    // goes with the hit alone.
    queueAudition(pad, played, triggerValue);
    queueAudition(pad, 0);
    // The piece lights as a note from the host lights it.
    window.transport->showPadHit(piece, ownIndex, played);
    // The hit as a note: the song track records it while it records, the
    // tap recorder takes it while it taps. Percussion pads 2 and 3 carry
    // their articulation in the velocity while the articulation-pad mode is on.
    const int32_t note = own ? own->key() : 0;
    // Kit positions record the velocity as it was played. For percussion pieces the encoder also
    // gets the articulation's index and may put it into the velocity.
    int32_t recorded = played;
    if (piece >= positionCount())
        recorded = Zod2Idiz::encodePadVelocity(played, ownIndex,
                                               instrument->articulationPadMode >= 0 && (note == 2 || note == 3));
    // A key of 0 means that there is no note, and one above 127 does not fit a MIDI message. Such
    // a pad still sounds and lights up, but nothing is recorded. 0x90 is a note-on on the first
    // channel.
    if (note > 0 && note < 128)
        window.songEditor.recordMidi(0x90, note, recorded, 0, false, false);
    instrument->unlockFront();
}

// Finds the pad view whose key stands for the hit, and the index of the part to light. For the
// position's own drum that is the played entry itself. If nothing matches, the played entry's view
// is returned with index 0.
const PadView* KitPieces::ownPadOf(int32_t piece, const Record& record, const PadEntry* entry,
                                   int32_t& ownIndex) const
{
    ownIndex = 0;
    const auto at = std::find(record.articulations.begin(), record.articulations.end(), entry);
    if (!record.alternate) {
        if (at != record.articulations.end())
            ownIndex = int32_t(at - record.articulations.begin());
        return entry->view;
    }
    // A drum of another library plays for the position's own pads: the
    // note and the lit part are those of the own pad it plays for.
    Zod2Idiz* instrument = window.instrument;
    // The index has to count in the own record, because the pad picture shows the position's own
    // parts and the alternate drum can order its articulations differently.
    const Record ownRecordOf = ownRecord(piece);
    if (instrument)
        for (const PositionPadKey& pair : instrument->listPositionPadKeys(piece, true))
            if (pair.slotPad == entry->pad && pair.own)
                for (size_t i = 0; i < ownRecordOf.articulations.size(); ++i)
                    if (ownRecordOf.articulations[i] && ownRecordOf.articulations[i]->pad == pair.own) {
                        // Both results come from the same pair, so the recorded note and the lit
                        // part agree.
                        ownIndex = int32_t(i);
                        return pair.ownView;
                    }
    return entry->view;
}

void KitPieces::queueAudition(Pad* pad, int32_t velocity, int32_t triggerValue)
{
    // The audio thread plays it at its next block: never into voices from here.
    window.instrument->queuePadAudition(pad, velocity, triggerValue);
    // The observer is optional. It hears of the velocity 0 as well as of the hit, but not of the
    // trigger value.
    if (auditionObserver)
        auditionObserver(pad, velocity);
}

// --- the instrument properties panel -----------------------------------------------------------------

void KitPieces::buildPropertiesView(BitmapCache& cache)
{
    // One panel is built, hidden, and serves the pieces in turn: openPieceProperties fills it anew
    // for each piece.
    views.propertiesView = new PiecePropertyView(window.songEditor.getFrame(), this, &window.songEditor, cache);
    views.propertiesView->setVisible(false);
    window.songEditor.getFrame()->addView(views.propertiesView);
}

// Fills the panel for a piece while it is hidden, places it at the pad and shows it last, so that
// no half-filled state is seen. The piece's properties button is set, which keeps it visible until
// closePieceProperties clears it.
void KitPieces::openPieceProperties(int32_t piece, CPad* clicked)
{
    if (views.propertiesView && views.propertiesView->isVisible() && views.propertiesView->getPieceIndex() == piece)
        return;   // already open for it
    // Kept even when there is no panel to show: closePieceProperties uses it to find the button
    // that it must release.
    propertiesPiece = piece;
    if (!views.propertiesView || !window.songEditor.getFrame())
        return;
    // Called while the panel is still at its old place, so that area is drawn again after the
    // panel moves away.
    views.propertiesView->invalid();
    views.propertiesView->setVisible(false);
    views.propertiesView->setPercussionLayout(piece >= positionCount());
    CPoint at;
    CDrumPad* pieceView = views.getPieceView(piece);
    CViewContainer* page = drumsPage();
    const CPoint pageOrigin = page ? page->getViewSize().getTopLeft() : CPoint();
    if (pieceView) {
        const CRect r = pieceView->getViewSize();
        // The panel points at the middle of the pad: edges at 100 and 180 give 140. Pad rectangles
        // are relative to the page while the panel lies on the frame, hence the page's origin is
        // added.
        at = CPoint(int32_t(r.left + r.right) / 2, r.top + pieceView->propertiesPoint().y + kPropertiesBelow);
        at = at + pageOrigin;
        if (pieceView->propertiesButton()) {
            pieceView->propertiesButton()->setValue(1.f);
            pieceView->propertiesButton()->invalid();
        }
    } else if (clicked) {
        const CRect r = clicked->getViewSize();
        at = CPoint(int32_t(r.left + r.right) / 2, r.bottom) + pageOrigin;
    }
    window.songEditor.getFrame()->bringToFront(views.propertiesView);
    // The panel describes the position's own drum, so the title does not change when an alternate
    // drum sounds.
    const Record record = ownRecord(piece);
    views.propertiesView->setTitle(record.name);
    views.propertiesView->setName(record.name);
    views.propertiesView->setPieceIndex(piece);
    // The middle of both knobs is the neutral setting, used when the piece has no row of its own.
    float volume = 0.5f, pitch = 0.5f;
    if (window.instrument)
        if (const PositionProperties* row = window.instrument->positionRow(piece)) {
            // The volume knob covers -12 to +12 dB: a factor of 1 is 0 dB and gives 0.5, a factor
            // of 2 is about 6 dB and gives about 0.75. The lower bound of 1e-6 keeps the logarithm
            // finite at a factor of 0; its -120 dB is then clamped to 0.
            volume = float((20.0 * std::log10(std::max(1e-6f, row->volumeFactor)) + 12.0) / 24.0);
            // The pitch knob covers an octave to each side: a factor of 2 is 12 semitones and
            // gives 1, a factor of 1 gives 0.5 and a factor of 0.5 gives 0.
            pitch = float(12.0 * std::log2(std::max(1e-6f, row->pitchFactor)) / 24.0 + 0.5);
        }
    views.propertiesView->setKnobs(std::clamp(volume, 0.f, 1.f), std::clamp(pitch, 0.f, 1.f));
    // The drum compatibility rules go by the piece's group name, else its name.
    views.propertiesView->setPieceGroupName(record.drum ? record.drum->groupText() : record.name);
    views.propertiesView->refreshMapping();
    views.propertiesView->moveTo(int32_t(at.x), int32_t(at.y), false);
    // An earlier preview ends; the drum list auditions through the preview slot.
    clearPreviewSlot();
    takePreviewSlot();
    views.propertiesView->loadPieceSource();
    views.propertiesView->setVisible(true);
    views.propertiesView->invalid();
}

void KitPieces::idleUpdate()
{
    serveSignHold();
    views.servePropertiesPanel();
}

// Plays as a left press does. The articulation -1 lets a hi-hat sound at the opening shown, while
// other pieces play their first articulation.
void KitPieces::playPiece(int32_t piece, int32_t velocity)
{
    onKitPieceClicked(piece, -1, kLeftButton, views.getPieceView(piece), false, velocity);
}

void KitPieces::setPieceVolume(int32_t piece, float gain)
{
    if (window.instrument)
        window.instrument->setPositionVolume(piece, gain);
}

void KitPieces::setPiecePitch(int32_t piece, float ratio)
{
    if (window.instrument)
        window.instrument->setPositionPitch(piece, ratio);
}

void KitPieces::showKitPresetMenu(const CPoint& where)
{
    logDebug("Kit preset menu at %d,%d\n", int(where.x), int(where.y));
}

uint32_t KitPieces::ticks()
{
    return window.songEditor.currentTicks();
}

// --- selection ---------------------------------------------------------------------------------------

bool KitPieces::isBlockEditing() const
{
    // The flag alone is not enough: the chooser must also be built and visible. Setting block
    // editing on before the chooser exists therefore leaves this false.
    return blockEditing && views.drumChooser && views.drumChooser->isVisible();
}

void KitPieces::setBlockEditing(bool on)
{
    // The flag and the chooser's visibility change together, because isBlockEditing needs both.
    // The accent sign is placed after the chooser that holds it has been shown or hidden.
    blockEditing = on;
    if (views.drumChooser)
        views.drumChooser->setVisible(on);
    if (views.midiEditPopup)
        views.midiEditPopup->setVisible(on);
    placeAccentSign(on);
}

// The selection is not stored in a list of its own: the pads hold it, and it is gathered here at
// each call. The result is in ascending piece order, which firstSelectedPieceIndex depends on.
std::vector<int32_t> KitPieces::selectedPieces() const
{
    std::vector<int32_t> list;
    for (int32_t piece = 0; piece < pieceTotal(); ++piece)
        if (const CDrumPad* view = views.getPieceView(piece); view && view->isSelected())
            list.push_back(piece);
    return list;
}

int32_t KitPieces::firstSelectedPieceIndex() const
{
    const std::vector<int32_t> list = selectedPieces();
    return list.empty() ? -1 : list.front();
}

int32_t KitPieces::selectedCount() const
{
    return int32_t(selectedPieces().size());
}

void KitPieces::showMultiple()
{
    // Replaces the text of the field without touching its current entry. It does not take the text
    // away again, so callers set the display text to null first and then call this.
    if (views.instrumentMenu && selectedCount() > 1)
        views.instrumentMenu->setDisplayText(kMultipleText);
}

void KitPieces::closePieceProperties()
{
    if (views.propertiesView) {
        views.propertiesView->invalid();
        views.propertiesView->setVisible(false);
    }
    // The pad pressed last and the pad that the panel belongs to can differ, so both buttons are
    // released. A null pointer and piece -1 both end as null in this list.
    for (CDrumPad* drum : {dynamic_cast<CDrumPad*>(lastPressed), views.getPieceView(propertiesPiece)})
        if (drum && drum->propertiesButton()) {
            drum->propertiesButton()->setValue(0.f);
            drum->propertiesButton()->invalid();
        }
    // Reset after the loop, which still needs the number. Outside block editing the selection goes
    // with the panel; within it the selection is what is being edited and stays.
    propertiesPiece = -1;
    if (!isBlockEditing())
        setPieceSelection(nullptr, false);
}

// Decides what a press on a pad selects. Outside block editing a plain press closes the properties
// and a forced one opens them. While tapping, a forced press or one within block editing plays
// instead. Within block editing the press changes the selection, and the instrument menu and the
// edit popup are brought in line with it.
void KitPieces::onPadPressed(CPad* view, bool additive, bool forced)
{
    lastPressed = view;
    views.lastPressedPieceView = view;
    const int32_t piece = pieceOfView(view);
    const bool tapping = tapRecorderRuns();
    if (!forced && !isBlockEditing()) {
        closePieceProperties();
        return;
    }
    if (tapping) {
        onKitPieceClicked(piece, 0, kLeftButton, view, false, -1);
        return;
    }
    if (forced && !isBlockEditing()) {
        // The properties are opened first and the pad is selected afterwards, so the selection
        // marks the piece that the panel shows.
        onKitPieceClicked(piece, 0, kRightButton, view, false, -1);
        setPieceSelection(view, additive);
        return;
    }
    if (!isBlockEditing()) {
        setPieceSelection(view, additive);
        return;
    }
    propertiesPiece = -1;
    auto* drum = dynamic_cast<CDrumPad*>(view);
    // An additive press on a selected pad takes it out, but only while another one stays selected.
    // With two selected, the press leaves one; pressing that one again goes on below and selects
    // it anew, so toggling cannot empty the selection.
    if (drum && drum->isSelected() && additive && selectedCount() > 1) {
        drum->setSelected(false);
        if (views.instrumentMenu) {
            views.instrumentMenu->checkEntryById(piece, false);
            // A selection changed by hand no longer matches one of the group entries, so their
            // ticks go. The same is done below when a pad is added.
            for (int32_t id : {kAllPlaying, kAllToms, kAllCymbals})
                views.instrumentMenu->checkEntryById(id, false);
        }
        if (lastPressed == view) {
            // The pressed pad is not selected any more, so the lowest-numbered pad still selected
            // takes its place as the last pressed one and as the menu's current entry.
            lastPressed = views.getPieceView(firstSelectedPieceIndex());
            if (views.instrumentMenu && lastPressed) {
                views.instrumentMenu->setCurrentById(pieceOfView(lastPressed));
                views.instrumentMenu->setDisplayText(nullptr);
            }
        }
        showMultiple();
        pointEditPopupAt(firstSelectedPieceIndex());
        return;
    }
    // A context press on a pad that is already selected keeps the others selected, so the menu
    // that follows can act on the whole group. On a pad that is not selected it replaces the
    // selection.
    setPieceSelection(view, additive || (drum && drum->isSelected() && forced));
    // The popup's amount and velocity, and the reference a More or Less
    // steps from, are those of the piece just pressed.
    pointEditPopupAt(piece);
    if (views.instrumentMenu) {
        if (!additive)
            views.instrumentMenu->checkOnly(-1);
        views.instrumentMenu->checkEntryById(piece, true);
        views.instrumentMenu->setCurrentById(piece);
        views.instrumentMenu->setDisplayText(nullptr);
        for (int32_t id : {kAllPlaying, kAllToms, kAllCymbals})
            views.instrumentMenu->checkEntryById(id, false);
        showMultiple();
    }
}

// With a pad given it becomes selected, and the others are cleared unless the call is additive.
// Without a pad the call clears the selection, and in block editing the playing pieces are
// selected in its place. No pad together with additive changes nothing.
void KitPieces::setPieceSelection(CPad* view, bool additive)
{
    if (view) {
        if (!additive)
            for (int32_t piece = 0; piece < pieceTotal(); ++piece)
                if (CDrumPad* other = views.getPieceView(piece); other && other != view && other->isSelected())
                    other->setSelected(false);
        view->setSelected(true);
        return;
    }
    if (!additive) {
        for (int32_t piece = 0; piece < pieceTotal(); ++piece)
            if (CDrumPad* other = views.getPieceView(piece); other && other->isSelected())
                other->setSelected(false);
        // This cannot loop: selectPlayingPieces sets the pads directly and does not come back to
        // this method.
        if (isBlockEditing())
            selectPlayingPieces();
    }
}

// Selects the pieces that play in the block, ticks the matching menu entry, and points the edit
// popup at the first of them.
void KitPieces::selectPlayingPieces()
{
    if (!isBlockEditing())
        return;
    if (views.instrumentMenu) {
        views.instrumentMenu->checkOnly(-1);
        views.instrumentMenu->checkEntryById(kAllPlaying, true);
        views.instrumentMenu->setCurrentById(kAllPlaying);  // the field says what is ticked
        views.instrumentMenu->setDisplayText(nullptr);
    }
    // The callback is optional; without it the pads keep their selection. A list shorter than the
    // number of pieces counts the missing ones as not playing.
    if (playingPieces) {
        const std::vector<bool> playing = playingPieces();
        for (int32_t piece = 0; piece < pieceTotal(); ++piece)
            if (CDrumPad* view = views.getPieceView(piece))
                view->setSelected(size_t(piece) < playing.size() && playing[size_t(piece)]);
    }
    markSelectedInMenu(false);
    pointEditPopupAt(firstSelectedPieceIndex());
}

void KitPieces::pointEditPopupAt(int32_t piece)
{
    // Only while the panel shows: setting the target records nothing, but it
    // reads the current block.
    MidiEditPopUp* popup = (*window.blockEdits).popup();
    // Piece -1 comes from an empty selection and leaves the popup's target as it was.
    if (popup && piece >= 0 && isBlockEditing())
        popup->setTarget(piece);
}

// Copies the pads' selection into the menu's ticks. Without "exclusive" ticks are added but not
// removed, so a group entry's tick survives. The loop covers the kit positions, and percussion
// entries keep the ticks they have.
void KitPieces::markSelectedInMenu(bool exclusive)
{
    if (!views.instrumentMenu)
        return;
    for (int32_t piece = 0; piece < positionCount(); ++piece)
        if (CDrumPad* view = views.getPieceView(piece)) {
            if (view->isSelected())
                views.instrumentMenu->checkEntryById(piece, true);
            else if (exclusive)
                views.instrumentMenu->checkEntryById(piece, false);
        }
}

void KitPieces::showInstrumentEntry(int32_t piece)
{
    if (views.instrumentMenu)
        views.instrumentMenu->setCurrentById(piece);
}

// Drops the earlier ticks, then names the piece in one of two ways: as the current entry, which
// the field shows, or by a tick that leaves the current entry alone.
void KitPieces::checkInstrumentEntryAlone(int32_t piece, bool makeCurrent)
{
    if (!views.instrumentMenu)
        return;
    views.instrumentMenu->checkOnly(-1);
    if (makeCurrent)
        views.instrumentMenu->setCurrentById(piece);
    else
        views.instrumentMenu->checkEntryById(piece, true);
    views.instrumentMenu->setDisplayText(nullptr);
    if (makeCurrent)
        views.instrumentMenu->invalid();
}

// The opposite direction to markSelectedInMenu: the menu's current entry and ticks decide which
// pads are selected. Afterwards the ticks are completed from the pads, so a group choice also
// ticks its kit positions.
void KitPieces::applyInstrumentMenuSelection()
{
    window.changers->stopChangerThreads();
    const int32_t id = views.instrumentMenu ? views.instrumentMenu->getCurrentId() : -1;
    if (id == kAllPlaying) {
        selectPlayingPieces();
    } else if (id == kAllToms || id == kAllCymbals) {
        std::vector<CDrumPad*> matches;
        for (int32_t piece = 0; piece < pieceTotal(); ++piece) {
            CDrumPad* view = views.getPieceView(piece);
            const Record record = currentRecord(piece);
            if (!view || record.articulations.empty())
                continue;
            // The kit piece that owns the first articulation's note names the piece.
            std::string name = record.name;
            // The first articulation's key leads to the kit position that plays it, and that
            // position's name is used. If the position is out of range the drum's name serves, and
            // if no drum has the key the record's name stays.
            if (const PadView* pad = record.articulations.front()->view; pad && window.instrument) {
                int32_t index = -1, position = -1;
                if (const Drum* drum = window.instrument->findPositionForKey(pad->key(), &index, &position))
                    name = position >= 0 && position < positionCount() && window.instrument->positionAt(position)
                               ? window.instrument->positionAt(position)->name
                               : drum->name;
            }
            const std::string lower = lowerCase(name);
            // The word must be "toms" in the plural: "Floor Toms" matches, "Tom 1" does not.
            const bool match =
                id == kAllToms ? lower.find("toms") != std::string::npos : isCymbalPieceName(lower);
            if (match)
                matches.push_back(view);
        }
        // The first match is selected on its own, which clears the earlier selection, and the rest
        // are added to it. Without a match the earlier selection stays.
        for (size_t i = 0; i < matches.size(); ++i)
            setPieceSelection(matches[i], i > 0);
    } else if (id < 0) {
        // No current entry clears the selection, which in block editing means going back to the
        // playing pieces.
        setPieceSelection(nullptr, false);
    } else if (views.instrumentMenu) {
        // For a single piece the ticks count, not just the current entry. The ticked pieces are
        // added to the selection, and pads selected before stay selected.
        for (int32_t piece = 0; piece < pieceTotal(); ++piece) {
            const CMenuItem* entry = views.instrumentMenu->entryById(piece);
            if (CDrumPad* view = views.getPieceView(piece); view && entry && entry->isChecked())
                setPieceSelection(view, true);
        }
        views.instrumentMenu->setDisplayText(nullptr);
        showMultiple();
    }
    markSelectedInMenu(false);
}

// --- block editing's instrument menu ------------------------------------------------------------------

void KitPieces::raiseInstrumentMenuIn(MidiEditPopUp* popup)
{
    // The parent is tested because bringToFront reorders a container's own children; the menu has
    // to be one of the popup's.
    if (CIdMenu* menu = views.instrumentMenu; popup && menu && menu->getParentView() == popup)
        popup->bringToFront(menu);
}

// Builds the instrument menu's entries anew and carries over the ticks and the current entry. The
// pieces that play get an icon. Without a list of played pieces the menu is left empty.
void KitPieces::updateSelectionLabel(const std::optional<std::vector<bool>>& played)
{
    CIdMenu* menu = views.instrumentMenu;
    if (!menu)
        return;
    // The ticks are saved by entry index, not by id. This works because the entries are added in a
    // fixed order: three groups, a separator, then the pieces, so index 4 is piece 0. A change of
    // that order between two builds would move the ticks.
    std::vector<bool> checks;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        checks.push_back(menu->getEntry(i) && menu->getEntry(i)->isChecked());
    // Read before the entries are removed, as it is the id to go back to once the new entries
    // exist.
    const int32_t current = menu->getNbEntries() > 0 ? menu->getCurrentId() : -1;
    menu->removeAllEntry();
    iconEntries.clear();
    if (!played || played->empty()) {
        menu->invalid();
        return;
    }
    menu->addEntry(kAllPlaying, "All Playing Drums");
    menu->addEntry(kAllToms, "All Toms");
    menu->addEntry(kAllCymbals, "All Crashes");
    menu->addSeparator();
    CBitmap* icon = window.images.bitmapCache.getById(kPlayedIcon);
    for (int32_t piece = 0; piece < pieceTotal(); ++piece) {
        const Record record = piece < positionCount() ? ownRecord(piece) : currentRecord(piece);
        CMenuItem* item = menu->addEntry(piece, record.name.c_str());
        if (size_t(piece) < played->size() && (*played)[size_t(piece)]) {
            // The piece is noted even when the icon picture is missing, so this list tells which
            // pieces play and not which entries carry a picture.
            iconEntries.push_back(piece);
            if (item && editorviews::hasWidth(icon))
                item->setIcon(icon);
        }
    }
    for (int32_t i = 0; i < menu->getNbEntries() && size_t(i) < checks.size(); ++i)
        if (checks[size_t(i)])
            menu->checkEntry(i, true);
    // Without a current entry, a ticked "All Playing Drums" names the field.
    const int32_t shown = current < 0 && !checks.empty() && checks.front() ? kAllPlaying : current;
    if (shown >= 0)
        menu->setCurrentById(shown);
    const bool group = shown == kAllPlaying || shown == kAllToms || shown == kAllCymbals;
    // The "multiple" text is for two or more pads picked one by one. When a group entry is current
    // its own title says more, and null lets that title show.
    menu->setDisplayText(selectedCount() >= 2 && !group ? kMultipleText : nullptr);
    menu->invalid();
}

bool KitPieces::refreshPiecesUsedBySelection(const std::vector<bool>& played)
{
    // The amount thread reads the selection and rewrites the blocks meanwhile.
    if ((window.changers->amountThread != nullptr))
        return false;
    for (int32_t piece = 0; piece < pieceTotal(); ++piece) {
        // A piece past the end of the list counts as not playing, so its pad is dimmed and its
        // switch turned off.
        const bool plays = size_t(piece) < played.size() && played[size_t(piece)];
        if (CDrumPad* view = views.getPieceView(piece))
            view->setBlackened(!plays);
        // With 10 positions, piece 11 has switch 1. Kit positions give a negative number here and
        // have no switch.
        const int32_t n = piece - positionCount();
        if (n >= 0 && size_t(n) < views.percussionSwitches.size())
            views.percussionSwitches[size_t(n)]->setValue(plays ? 1.f : 0.f);
    }
    updateSelectionLabel(played);
    return true;
}

void KitPieces::undimPieces()
{
    for (int32_t piece = 0; piece < pieceTotal(); ++piece)
        if (CDrumPad* view = views.getPieceView(piece); view && view->isBlackened())
            view->setBlackened(false);
}

bool KitPieces::isPieceDimmed(int32_t piece) const
{
    const CDrumPad* view = views.getPieceView(piece);
    // Dimmed means that the piece has no hit in the block, as refreshPiecesUsedBySelection marks
    // it. A piece without a view counts as not dimmed, so preparePieceMenu treats it as playing.
    return view && view->isBlackened();
}

// --- articulation menu, hi-hat levels and pictures -----------------------------------------------------

void KitPieces::buildArticulationMenu(int32_t piece, int32_t id, CIdMenu* menu)
{
    if (!menu)
        return;
    // The menu holds the "original" entry with id 0, then the playable articulations, then the
    // pedal ones. The other ids are the index in the position's own pad entries plus 1, whichever
    // drum sounds, and articulationOfFirstHit counts in the same way.
    menu->removeAllEntry();
    menu->addEntry(0, kOriginalPlay);
    Zod2Idiz* instrument = window.instrument;
    // Percussion pieces and pieces outside the layout get the "original" entry alone.
    if (instrument && window.kitLayout && piece >= 0 && size_t(piece) < window.kitLayout->pads().size()
        && piece < positionCount()) {
        struct Candidate
        {
            // The pad view that really sounds, which can differ from the own pad whose index is
            // kept in the id.
            const PadView* sounding;
            std::string text;
            int32_t id;
        };
        std::vector<Candidate> candidates;
        const Position* own = instrument->positionAt(piece);
        const Record current = currentRecord(piece);
        // Looks up the menu text by comparing the sounding view's name with the lookup names of
        // the sounding drum's articulations. An empty result drops the candidate.
        auto textOf = [&](const PadView* resolved) -> std::string {
            const std::string name = resolved->name();
            for (const PadEntry* entry : current.articulations)
                if (entry && entry->lookupName() == name)
                    return entry->articulation;
            return {};
        };
        if (current.alternate && own) {
            for (const PositionPadKey& pair : instrument->listPositionPadKeys(piece, true)) {
                // A key of 0 means that no note reaches the pad, so there would be nothing to
                // write into a block.
                if (!pair.slotView || pair.slotView->key() == 0)
                    continue;
                const PadView* resolved = pair.slotView->soundSourceView();
                if (!resolved)
                    continue;
                const std::string text = textOf(resolved);
                // The choice is stored in terms of the own pad that the alternate one plays for.
                // Without such a pad there is no id to give it, and the candidate is dropped.
                const int32_t ownIndex = own->indexOfPad(pair.own);
                if (!text.empty() && ownIndex >= 0)
                    candidates.push_back({resolved, text, ownIndex + 1});
            }
        } else if (own) {
            for (size_t o = 0; o < own->padEntries.size(); ++o) {
                PadView* pad = own->padEntries[o].view;
                if (!pad || pad->key() == 0)
                    continue;
                const PadView* resolved = pad->soundSourceView();
                // An own articulation whose samples are not there is not offered, since choosing
                // it would give no sound.
                if (!padHasSampleLayers(resolved))
                    continue;
                const std::string text = textOf(resolved);
                if (!text.empty())
                    candidates.push_back({resolved, text, int32_t(o) + 1});
            }
        }
        std::vector<std::string> taken;
        std::vector<int32_t> pedals;
        auto isTaken = [&](const std::string& text) {
            return std::find(taken.begin(), taken.end(), text) != taken.end();
        };
        for (const Candidate& c : candidates) {
            // Several pads can lead to the same text; the first one takes the entry.
            if (isTaken(c.text) || isHiddenArticulation(c.text))
                continue;
            if (c.text.find("Pedal") != std::string::npos) {
                // Pedal articulations are put aside as own indices, without the plus 1, and are
                // added after the others.
                pedals.push_back(c.id - 1);
                taken.push_back(c.text);
                continue;
            }
            // "Left" is dropped and "Right" is shown as "Center", so a left and right pair appears
            // as one entry. Keys above 127 cannot be written as a MIDI note.
            if (c.text == "Left" || c.sounding->key() > 127)
                continue;
            menu->addEntry(c.id, c.text == "Right" ? "Center" : c.text.c_str());
            taken.push_back(c.text);
        }
        // The pedal entries take their title from the own pad entry, not from the sounding drum's
        // text that was used to find them.
        for (int32_t index : pedals)
            if (own && size_t(index) < own->padEntries.size())
                menu->addEntry(index + 1, own->padEntries[size_t(index)].articulation.c_str());
    }
    selectArticulationEntry(id, menu);
}

void KitPieces::selectArticulationEntry(int32_t id, CIdMenu* menu)
{
    if (!menu)
        return;
    menu->checkOnly(-1);
    // A piece may lack the articulation asked for. The menu then falls back to id 0, the
    // "original" entry, which buildArticulationMenu puts into every menu it builds.
    if (menu->indexOfId(id) >= 0) {
        const char* title = menu->setCurrentById(id);
        menu->setDisplayText(title);
        menu->invalid();
        return;
    }
    menu->setCurrentById(0);
}

// Returns the entry's id, not its place in the menu, and -1 when no title matches. The title is
// the shown one, so "Center" is found where the articulation itself is called "Right".
int32_t KitPieces::articulationIdOfTitle(const CIdMenu& menu, const std::string& title)
{
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        if (const CMenuItem* item = menu.getEntry(i); item && item->getTitle() == title)
            return menu.getId(i);
    return -1;
}

// Separators are left out, so a place in this list need not be the entry's index in the menu.
std::vector<std::string> KitPieces::articulationTitles(const CIdMenu& menu)
{
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        if (const CMenuItem* item = menu.getEntry(i); item && !item->isSeparator())
            titles.push_back(item->getTitle());
    return titles;
}

void KitPieces::hideArticulationMenu(CIdMenu& menu)
{
    menu.setVisible(false);
}

// Sets the opening picture of the hi-hat pads again from the members now selected. It makes the
// same calculation as wireKitPads but uses the triggers stored there.
void KitPieces::refreshHihatLevels()
{
    if (!window.kitLayout)
        return;
    const auto& pads = window.kitLayout->pads();
    for (size_t i = 0; i < pads.size(); ++i) {
        CDrumPad* view = pads[i];
        if (!view || view->hitImageCount() < 2)
            continue;
        const Record record = currentRecord(int32_t(i));
        const bool alt = record.alternate;
        if (view->triggerCount(alt) == 0)
            continue;
        const int32_t a = view->triggerAt(0, alt);
        // The trigger index was stored when the pads were wired; the drum may have changed since
        // and have fewer articulations.
        if (a < 0 || size_t(a) >= record.articulations.size())
            continue;
        int32_t s = 0, n = 0;
        if (const PadView* pad = record.articulations[size_t(a)]->view)
            pad->distributionChoice(&s, &n);
        // Without a group both numbers are 0, and the pad shows fully open.
        view->setPosition(hihatLevel(s, n));
    }
}

void KitPieces::refreshPadImages(int32_t piece)
{
    CDrumPad* view = views.getPieceView(piece);
    if (!view)
        return;
    const Record record = currentRecord(piece);
    // A piece that does not exist counts as loaded, so that an empty place does not show the
    // not-loaded picture. For the others one articulation with sample layers is enough.
    bool loaded = !record.exists;
    for (const PadEntry* entry : record.articulations)
        loaded = loaded || (entry && padHasSampleLayers(entry->view));
    view->setUnloaded(!loaded);
    CBitmap* icon = loaded ? window.images.drumOptionImage : window.images.drumOptionUnloadedImage;
    // The comparison with the present background avoids a redraw when nothing has changed.
    if (icon && view->propertiesButton() && view->propertiesButton()->getBackground() != icon) {
        view->propertiesButton()->setBackground(icon);
        view->propertiesButton()->invalid();
    }
}

// A shown name such as "Cowbell 2" gives "perc_cowbell". A name without one of the three words
// gives the numbered picture, with k counting from 1.
std::string KitPieces::percussionPicture(const std::string& shownName, int32_t k)
{
    for (const char* kind : {"Snaps", "Cowbell", "Maracas"})
        if (shownName.find(kind) != std::string::npos)
            return "perc_" + lowerCase(kind);
    return "perc_" + std::to_string(k);
}

// Gives a percussion pad the pictures of its drum. Kit positions and pads not built yet are left
// alone, so the pad must be in percussionViews before this is called.
void KitPieces::setupPadView(int32_t piece)
{
    const int32_t positions = positionCount();
    const int32_t n = piece - positions;
    if (n < 0 || size_t(n) >= views.percussionViews.size())
        return;
    const Record record = currentRecord(piece);
    if (!record.drum)
        return;
    BitmapCache& cache = window.images.bitmapCache;
    // The drum's own picture is looked for first, under the record's name, a dash, and the drum's
    // id, or its name when it has no id.
    const std::string base = record.name + "-" + (record.drum->id ? *record.drum->id : record.drum->name);
    CBitmap* normal = cache.get((base + ".png").c_str());
    std::string stem = base;
    if (!editorviews::hasWidth(normal)) {
        // When the drum has no picture of its own the whole stem changes, so the hilite, inactive
        // and unloaded pictures come from the same set as the normal one.
        stem = percussionPicture(record.drum->shownText(), n + 1);
        normal = cache.get((stem + ".png").c_str());
    }
    CDrumPad* view = views.percussionViews[size_t(n)];
    view->replaceImages(cache.get((stem + "-hilite.png").c_str()), cache.get((stem + "-inactive.png").c_str()),
                        cache.get((stem + "-unloaded.png").c_str()), nullptr, normal);
    pictureStems[size_t(n)] = stem;
}

// --- the kit as song blocks and the drum choice ask it ---------------------------------------------

KitNoteListener& KitPieces::songBlockListener() const
{
    // Made at the first request and then kept, so the reference returned stays valid as long as
    // this object lives.
    if (!kitListener)
        kitListener = std::make_unique<KitNoteListener>(window.kitPositions);
    return *kitListener;
}

// Switches a kit position to another of its drums and asks for the samples that the new one needs.
// A position that does not exist, or a choice outside its list of drums, changes nothing and
// returns false.
bool KitPieces::choosePositionDrum(int32_t position, int32_t choice)
{
    // The kit is the instrument's; the editor is the one that switches its drums.
    Zod2Idiz* instrument = window.instrument;
    auto* row = instrument ? const_cast<Position*>(instrument->positionAt(position)) : nullptr;
    if (!row || choice < 0 || choice >= int32_t(row->drums.size())) {
        logError("No drum %d at kit position %d\n", int(choice), int(position));
        return false;
    }
    row->chosenDrum = choice;
    // The audio thread plays the position's pad entries: they change while it waits.
    if (instrument->lockFront())
        row->applyDrumChoice(row->layerLimit);
    else
        logError("The drum was not changed: the audio thread did not leave its block\n");
    instrument->unlockFront();
    const int32_t library = instrument->currentLibrary;
    // The order of the tests matters: the index is checked before libraryAt's result is
    // dereferenced.
    const bool usable = library >= 0 && library < instrument->libraryCount() &&
                        instrument->libraryUsable(*instrument->libraryAt(library));
    // With an unusable library, or while the instrument is still being built, no sample layers are
    // asked for here.
    if (!usable || instrument->constructionInProgress())
        return true;
    // A count above 0 means that there is something to load. A running instrument is woken for it;
    // one that is not running gets a reload request instead.
    if (Zod2Idiz::requestAllLayers(row->padEntries) > 0) {
        if (instrument->running())
            instrument->wake();
        else
            instrument->requestReload();
    }
    return true;
}
