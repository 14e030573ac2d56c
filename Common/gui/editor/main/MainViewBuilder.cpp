// The main window's view tree (MainViewBuilder.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/vstgui/view/CAnimKnob.h"
#include "gui/editor/main/EditorDatabaseViews.h"
#include "gui/editor/main/EditorTopBar.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/MenuEntry.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CSlider.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/view/CVuMeter.h"
#include "gui/widgets/CDelKickButton.h"
#include "gui/widgets/CHoverKickButton.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/presets/InstrumentPresetLoad.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/Label.h"
#include "foundation/Log.h"
#include "plugin/MLParameterBase.h"
#include "gui/widgets/CPict.h"
#include "gui/widgets/DragSymbol.h"
#include "gui/widgets/StretchableRect.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/MainViewBuilder.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorCrossThread.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/EditorViewSupport.h"
#include "foundation/Parse.h"
#include "gui/editor/kit/PadListener.h"
#include "foundation/PathUtil.h"
#include "gui/editor/params/RightClickControls.h"
#include "gui/editor/popups/SmallEditorViews.h"
#include "midi/SongTransport.h"
#include "plugin/Zod2Idiz.h"
#include "kit/MVXName.h"

using namespace VSTGUI;

namespace {

// The instrument's front lock as the kit preset menu takes it.
class InstrumentKitLock : public PresetFrontLock
{
public:
    // Holds a bare reference, so the instrument must outlive this adapter. buildPresetViews makes
    // one for the first opening that has an instrument and keeps it in kitMenuLock for later
    // openings.
    explicit InstrumentKitLock(Zod2Idiz& instrument) : instrument(instrument) {}
    bool lockFront() override { return instrument.lockFront(); }
    void unlockFront() override { instrument.unlockFront(); }

private:
    Zod2Idiz& instrument;
};

using editorviews::stateRect;


// Shared by the library preset menu, the submenus made for its folders and the plain user preset
// menu used without an instrument, so a changed flag affects all three.
constexpr int32_t kMenuStyle = CIdMenu::kSearched | CIdMenu::kIndependent | CIdMenu::kTracked | 1;
// requirementTitle compares a library's needed version with this text, so it has to be raised
// along with the program's own version or libraries get a requirement line they no longer deserve.
constexpr const char* kThisVersion = "2.2.1";
// The frame count given to the loading fade. Its value runs from 0 to 1 over these frames, which
// is why a value of 1 shows the finished state.
constexpr int32_t kLoadingFadeFrames = 10;
// The frame is worked out from elapsed time in updatePlayAnimation, so late or uneven updates skip
// frames and do not slow the animation down.
constexpr uint32_t kPlayFrameTime = 50;        // ms per frame of the play animation

}  // namespace

// Stores references and builds nothing; the views come with buildViews. The editor and the state
// objects passed in must outlive the builder. What belongs to one opening of the window is kept in
// them, while the builder itself holds on to the kit menu's lock and the user preset settings
// between openings.
MainViewBuilder::MainViewBuilder(Mrv2MainEditor& editor, EditorPageViews& views, EditorTopBar& topBar,
                                 EditorImages& images, EditorPageState& pageState, EditorSavedState& savedState,
                                 EditorUpdateState& updateState, EditorCrossThread& crossThread, SongArea& songArea,
                                 EditorDatabaseViews& databaseViews)
    : editor(editor), views(views), topBar(topBar), images(images), pageState(pageState), savedState(savedState),
      updateState(updateState), crossThread(crossThread), songArea(songArea), databaseViews(databaseViews)
{
}

// Defined here, where the included headers make the types behind the smart pointers complete, as
// deleting through a unique_ptr requires.
MainViewBuilder::~MainViewBuilder() = default;

// The current library's own path wins. With currentLibrary negative, or when libraryAt gives null
// for it, the folder of the kit setup is returned instead. Without an instrument the result is
// empty.
std::string MainViewBuilder::soundLibraryFolder() const
{
    if (!editor.instrument)
        return {};
    const MVXName* library = editor.instrument->currentLibrary >= 0
                                 ? editor.instrument->libraryAt(editor.instrument->currentLibrary)
                                 : nullptr;
    return library ? library->pathName : editor.instrument->kitSetup().libraryFolder;
}

// Turns a library's needed version into a menu line, or into an empty string when there is nothing
// to tell; callers test for empty and leave the line out. With 2.2.1 running, a library that asks
// for 2.2.1 gives an empty string, while one that asks for 2.3.0 gives a title ending in 2.3.0.
std::string MainViewBuilder::requirementTitle(const std::optional<std::string>& required)
{
    // The test for a missing requirement comes first because the comparison dereferences the
    // optional.
    if (!required || compareVersions(kThisVersion, *required) >= 0)
        return {};
    return "-TRequires Marovia " + *required;
}

// Builds the whole tree in one pass. The order matters twice. Views added to the frame later lie
// over earlier ones, and later steps read what earlier ones stored: buildKitPads needs the drums
// page from buildBackground, buildPresetViews needs the main menu from buildMainMenu, and
// finishViews needs the browser page. Move a step only after checking both.
void MainViewBuilder::buildViews()
{
    // Without a frame nothing is touched: waiting hits stay queued and windowShown keeps its
    // value.
    if (!editor.frame)
        return;
    updateState.padHitsShown.clear();
    // Hits played while the window was closed are not shown late.
    crossThread.instrumentHits.discard();
    crossThread.padHitRing.discard();
    editor.loadSharedImages();
    // Has to run before buildBackground, which overwrites the content size only for a picture
    // wider than the window and otherwise relies on the defaults set here.
    resetWindowState();
    // Lives until this method returns. The scrollbar drawers and the pad images that are kept from
    // one opening to the next therefore take their pictures from images.bitmapCache.
    BitmapCache cache;   // one reference per image for this opening
    const std::string library = editor.soundLibraryFolder();
    // An empty skin path is the signal to buildBackground that there is no library picture. It is
    // kept empty here, as appending to an empty folder would give a relative path that looks like
    // a real one.
    const std::string skin = library.empty() ? std::string() : appendPathComponent(library, "GraphicsV2");
    buildBackground(cache, skin);
    buildScrollbarDrawers();
    buildBrowserViews(cache);
    editor.buildGroovePanel();
    editor.tagEditor().buildPage(views.pages[Mrv2MainEditor::kBrowserPage]);  // with "Conveniences"
    songArea.buildBackground(editor.songAreaContext());           // under the transport
    buildTransportViews(cache);
    editor.buildKnockseekPanel(cache);
    buildTopBarViews(cache);
    editor.buildQueryPage();   // its tab lies on the top bar
    buildDragSymbols(cache);
    buildVolumeAndLamps(cache);
    buildKitPads(cache);
    buildVersionLabel();
    buildLayoutTools(cache);
    editor.buildSongArea();
    // Fills the menu but does not put it on the frame; buildPresetViews does that next.
    buildMainMenu();
    buildPresetViews(cache);
    finishViews();
    // The views' tooltips show once the pointer rests on them.
    editor.setTooltipsEnabled(true);
    // The thread id is stored before the flag, both with release order. A thread that reads
    // windowShown as true with acquire order is then sure to see the id of this opening and not an
    // older one.
    crossThread.guiThread.store(std::this_thread::get_id(), std::memory_order_release);
    crossThread.windowShown.store(true, std::memory_order_release);
}

// Clears what a former opening left in the shared state. The kit pad list holds plain pointers to
// views of that opening, and buildKitPads appends to it, so old pointers would otherwise stay in
// front of the new ones.
void MainViewBuilder::resetWindowState()
{
    views.contentWidth = Mrv2MainEditor::kWindowWidth;
    views.contentHeight = 665;
    views.backgroundFitsWindow = false;
    views.mainMenuBaseCount = 0;
    views.libraryPresetCount = 0;
    views.kitPads.clear();
    // Minus one means that no tempo has been shown yet. Zero would not do for the fixed tempo,
    // since buildTransportViews reads 0.0 as following the host.
    editor.shownTempo = -1.0;
    editor.shownFixedTempo = -1.0;
}

// Lays out the drums page in one of three ways. Without a skin the page starts at the window's top
// and has no picture. With a picture no wider than the window, the frame alone draws it. With a
// wider one, frame and page both draw a section of it, and the picture's size becomes the content
// size.
void MainViewBuilder::buildBackground(BitmapCache& cache, const std::string& skin)
{
    CBitmap* background = nullptr;
    if (!skin.empty()) {
        background = cache.get("background.png", skin.c_str());
        // A width of 0 is taken to mean that the file was not found. The second spelling matters
        // on file systems that tell upper and lower case apart.
        if (background->getWidth() == 0)
            background = cache.get("Background.png", skin.c_str());
        editor.frame->setBackground(background);
    }
    CViewContainer* drums = nullptr;
    if (skin.empty()) {
        drums = new CViewContainer(CRect(0, 0, Mrv2MainEditor::kWindowWidth, 665));
        views.backgroundFitsWindow = true;
    } else {
        // Starts 25 px lower than the page without a skin but has the same height, 690 - 25 = 665.
        drums = new CViewContainer(CRect(0, 25, Mrv2MainEditor::kWindowWidth, 690));
        // The comparison is strict: a picture exactly as wide as the window counts as fitting and
        // is drawn by the frame alone, without offsets.
        if (background->getWidth() > Mrv2MainEditor::kWindowWidth) {
            // Both show the same part of the larger picture.
            drums->setBackground(background);
            drums->setBackOffset(CPoint(Mrv2MainEditor::kDrumsPageLeft, Mrv2MainEditor::kDrumsPageBackTop));
            editor.frame->setBackOffset(CPoint(Mrv2MainEditor::kDrumsPageLeft, Mrv2MainEditor::kFrameBackTop));
            views.contentWidth = background->getWidth();
            views.contentHeight = background->getHeight();
        } else {
            views.backgroundFitsWindow = true;
        }
    }
    // A page without a picture of its own must be transparent, or it would cover the picture that
    // the frame draws behind it.
    drums->setTransparency(drums->getBackground() == nullptr);
    drums->setAutosizeFlags(192);
    // Pages are made hidden. finishViews calls showPage with the current page once all of them
    // exist.
    drums->setVisible(false);
    editor.frame->addView(drums);
    views.pages[Mrv2MainEditor::kDrumsPage] = drums;
}

// The drawers are kept in images and outlive the window, so a later opening finds them and makes
// no new ones. Their pictures come from images.bitmapCache for the same reason, not from the cache
// of one opening.
void MainViewBuilder::buildScrollbarDrawers()
{
    // Made once per editor; every opening's lists draw with the same ones.
    if (!images.listScrollbarDrawer) {
        auto* list = new LSScrollbarDrawer(images.bitmapCache.get("VertScrollbarBg.png"),
                                           images.bitmapCache.get("VertScrollbar.png"), 4, 4, 0);
        // The library browser's columns and the query grid: no bar with nothing to scroll.
        list->setHiddenWhenAllShown(true);
        images.listScrollbarDrawer = list;
        // Made under the same test as listScrollbarDrawer, so the two are created together. This
        // one is not told to hide when all of the content fits.
        images.scrollbarDrawer =
            new LSScrollbarDrawer(images.bitmapCache.get("browser_scrollbox_vertical.png"),
                                  images.bitmapCache.get("browser_scroll_vertical.png"), 4, 4, 0);
    }
    // Tested on its own, apart from the pair above, so it is made even when the upright drawers
    // already exist.
    if (!images.horizontalScrollbarDrawer) {
        auto* horizontal = new LSScrollbarDrawer(images.bitmapCache.get("HorizScrollbarBg2.png"),
                                                 images.bitmapCache.get("HorizScrollbar.png"), 4, 4, 0);
        // The query grid's sideways bar, like its upright one: none with nothing to scroll.
        horizontal->setHiddenWhenAllShown(true);
        images.horizontalScrollbarDrawer = horizontal;
    }
}

// Makes more than the browser: the search and mixer pages, the frame drawn over the browser, the
// drums background picture and, with conveniences on, the query page. The pages made here are
// stored in views.pages and start hidden.
void MainViewBuilder::buildBrowserViews(BitmapCache& cache)
{
    // The saved state picks the size, and the search page and the frame overlay use the same
    // rectangle, so the three cover the same area in either state.
    const CRect browserRect =
        savedState.browserExpanded ? images.browserRectFull : images.browserRectShort;
    auto* browser = new CViewContainer(browserRect, cache.get("browser_bg.png"));
    browser->setVisible(false);
    editor.frame->addView(browser);
    views.pages[Mrv2MainEditor::kBrowserPage] = browser;
    // The groove browser's lists and the search page (their contents are the browser's).
    // The lists lie in a scroll view: a path deeper than the area's columns
    // widens its content, and a bar along its bottom scrolls them sideways.
    if (!images.browserColumnsScrollbarDrawer) {
        auto* columns = new LSScrollbarDrawer(cache.get("HorizScrollbarBg2.png"), cache.get("HorizScrollbar.png"), 4,
                                              4, 0);
        columns->setHiddenWhenAllShown(true);
        images.browserColumnsScrollbarDrawer = columns;
    }
    CRect lists = images.userFileTreeRect;
    lists.bottom = editor.browserListsBottom(lists.bottom);
    // The content is as wide as the view and shorter by the scrollbar's height. The bar along the
    // bottom thus never hides part of the lists, and there is nothing to scroll sideways until
    // deeper columns widen the content.
    auto* groove = new CScrollView(
        lists, CRect(0, 0, lists.getWidth(), lists.getHeight() - Mrv2MainEditor::kBrowserScrollbarHeight), nullptr,
        CScrollView::kHorizontalScrollbar | CScrollView::kDontDrawFrame, Mrv2MainEditor::kBrowserScrollbarHeight);
    groove->setTransparency(true);
    groove->getScrollContainer()->setTransparency(true);
    if (CScrollbar* bar = groove->getHorizontalScrollbar())
        bar->setDrawer(images.browserColumnsScrollbarDrawer);
    browser->addView(groove);
    views.grooveBrowserView = groove;
    auto* search = new CViewContainer(browserRect);
    search->setTransparency(true);
    search->setVisible(false);
    editor.frame->addView(search);
    views.pages[Mrv2MainEditor::kSearchPage] = search;
    // The frame drawn over the browser stretches its picture to the page,
    // whose height follows the Songwright panel.
    auto* frameOverlay = new StretchableRect(browserRect, cache.get("browser_bg_frame.png"));
    frameOverlay->setMargins(1, 2, 2, 5);
    frameOverlay->setAutosizeFlags(15);
    // The overlay covers the whole page, so it must let the mouse through or nothing beneath it
    // could be clicked.
    frameOverlay->setMouseEnabled(false);
    frameOverlay->setVisible(false);
    // A child of the frame, not of the browser page, so hiding the page does not hide it.
    // views.browserFrame is kept so that it can be switched separately.
    editor.frame->addView(frameOverlay);
    views.browserFrame = frameOverlay;
    // The drums background: a nine-part picture over the whole window that
    // keeps its edges when the window is resized.
    auto* drumsPicture =
        new CNinePartTiledBitmap(CResourceDescription(std::string("drums_bg.png")), {50, 200, 50, 200});
    auto* drumsBackground =
        new CPict(CRect(0, 0, Mrv2MainEditor::kWindowWidth, Mrv2MainEditor::kWindowHeight), drumsPicture);
    // CPict holds its own reference to the picture, so the one from creating it is given up here;
    // without this the picture would never be freed. The top bar's picture is handled the same
    // way.
    drumsPicture->forget();
    drumsBackground->setMouseEnabled(false);
    drumsBackground->setTransparency(false);
    drumsBackground->setAutosizeFlags(15);
    editor.frame->addView(drumsBackground);

    const int pageWidth = int(browserRect.getWidth());
    CBitmap* slide = cache.get("browser_top_slide.png");
    // The last argument of stateRect is the number of looks stacked in the picture, and the
    // rectangle is one look high. This picture has a single look, the options button below has
    // four and the user MIDI toggle six. A wrong count would show several looks at once or part of
    // one.
    views.browserTopSlide = new CPict(stateRect(slide, 452, 1, 1), slide);
    views.browserTopSlide->setAutosizeFlags(4);
    browser->addView(views.browserTopSlide);
    CBitmap* options = cache.get("user_files_settings_btn.png");
    auto* optionsButton =
        new CHoverOnOffButton(stateRect(options, 638, 4, 4), &editor, Mrv2MainEditor::kTagBrowserOptions, options);
    editor.setViewTooltip(optionsButton, "Browser options");
    optionsButton->setAutosizeFlags(4);
    optionsButton->setVisible(false);
    browser->addView(optionsButton);
    views.browserOptionsButton = optionsButton;
    CBitmap* toggle = cache.get("show_hide_user_files_btn.png");
    auto* toggleButton = new COnOffButton(stateRect(toggle, Mrv2MainEditor::kWindowWidth - 219, 4, 6), &editor,
                                          Mrv2MainEditor::kTagUserMidiToggle, toggle);
    editor.setViewTooltip(toggleButton, "Show/hide User MIDI");
    toggleButton->setAutosizeFlags(4);
    browser->addView(toggleButton);
    views.userMidiToggle = toggleButton;
    // The coordinates are those of the browser page. The left edge, 222 px from the window's
    // right, is 3 px left of the toggle at 219. finishViews places the panel again by the same
    // 222, so the two numbers have to change together.
    auto* panel =
        new CViewContainer(CRect(Mrv2MainEditor::kWindowWidth - 222, lists.top + 1, pageWidth - 1, lists.bottom + 6));
    panel->setTransparency(true);
    panel->setAutosizeFlags(10);
    browser->addView(panel);
    views.userMidiPanel = panel;
    editor.buildBrowserPageViews(cache);

    CBitmap* mixerBack = cache.get("mixer_bg.png");
    auto* mixer = new CViewContainer(
        CRect(12, 44, 12 + mixerBack->getWidth(), 44 + mixerBack->getHeight()), mixerBack);
    mixer->setVisible(false);
    editor.frame->addView(mixer);
    views.pages[Mrv2MainEditor::kMixerPage] = mixer;
    // Without conveniences no query page is made and its slot in views.pages is not filled here,
    // so users of that slot must allow for a missing page.
    if (editor.conveniencesOn()) {
        // As wide as the other pages: the drums page's picture must not show beside it.
        auto* query = new CViewContainer(CRect(12, 44, 888, 496));
        query->setTransparency(true);
        query->setVisible(false);
        editor.frame->addView(query);
        views.pages[Mrv2MainEditor::kQueryPage] = query;
    }
}

// Positions are chained: the tempo field is placed from the time signature menu, the slider from
// the field and the tap button from the slider. Moving the menu's rectangle moves them all, but
// not the metronome and follow buttons, which have fixed coordinates.
void MainViewBuilder::buildTransportViews(BitmapCache& cache)
{
    const bool standalone = editor.isStandaloneHost();
    // Time signature menu, its button; the tempo field, its button, slider and tap.
    const CRect menuRect(406, 623, 436, 638);
    std::vector<MenuEntry> signatures;
    // The entry's id is the index of the time signature, so a chosen id can be used directly to
    // look it up.
    for (int32_t id = 0; id < editor.timeSignatureCount(); ++id)
        signatures.push_back({id, editor.timeSignatureTitle(id)});
    editor.timeSignatureMenu = ChoiceMenu::make(menuRect, &editor, Mrv2MainEditor::kTagTimeSignature, signatures,
                                                nullptr, nullptr, CIdMenu::kTracked);
    const ChoiceMenu& signatureMenu = editor.timeSignatureMenu;
    signatureMenu.setFont(getNamedFont("Tahoma", 12, kBoldFace));
    signatureMenu.setFontColor(MakeCColor(163, 163, 163, 255));
    signatureMenu.setHoriAlign(kCenterText);
    signatureMenu.view()->setTransparency(true);
    signatureMenu.view()->setAutosizeFlags(8);
    editor.frame->addView(signatureMenu.view());
    CBitmap* signBorder = cache.get("hoverBorderSmall_sign.png");
    // The button's picture is the border around the menu's text, so it begins 4 px left of the
    // menu and 1 px above it. It is added after the menu and lies on top of it.
    auto* signButton = new CHoverOnOffButton(stateRect(signBorder, int(menuRect.left) - 4, int(menuRect.top) - 1, 4),
                                             &editor, Mrv2MainEditor::kTagTimeSignatureButton, signBorder);
    editor.setViewTooltip(signButton, "Change the time signature of the song track");
    signButton->setAutosizeFlags(8);
    editor.frame->addView(signButton);
    editor.showTimeSignature();

    // With the menu at 406, 623 the field comes to 453, 623 and is 33 px wide (80 - 47) and 15 px
    // high.
    const CRect fieldRect(menuRect.left + 47, menuRect.top, menuRect.left + 80, menuRect.top + 15);
    editor.tempoField = new CTextEdit(fieldRect, &editor, Mrv2MainEditor::kTagTempoField, "");
    editor.tempoField->setFont(getNamedFont("Tahoma", 12, kBoldFace));
    editor.tempoField->setFontColor(MakeCColor(163, 163, 163, 255));
    editor.tempoField->setBackColor(MakeCColor(255, 255, 255, 255));
    editor.tempoField->setHoriAlign(kCenterText);
    editor.tempoField->setTransparency(true);
    // The control's value runs from 0 to 1 over kMaxTempo, so one wheel step of 1 / kMaxTempo is
    // one beat per minute. The slider below uses the same step.
    editor.tempoField->setWheelInc(1.f / float(kMaxTempo));
    editor.tempoField->setAutosizeFlags(8);
    CBitmap* tempoBorder = cache.get("hoverBorderSmall.png");
    const CRect tempoButtonRect = stateRect(tempoBorder, int(fieldRect.left) - 1, int(fieldRect.top) - 1, 2);
    // The field answers the mouse over the whole of the border button, not just over its narrow
    // text rectangle.
    editor.tempoField->setMouseableArea(tempoButtonRect);
    // A fixed tempo of 0.0 means that the song has none of its own and takes the host's. Without
    // an instrument or a sequencer this is false, so the field stays editable.
    const bool followsHost = editor.instrument && editor.instrument->songSequencer &&
                             editor.instrument->songSequencer->getFixedTempo() == 0.0;
    // In a plug-in that follows the host the field only displays the tempo. The standalone program
    // has no host to follow, so there it remains editable.
    if (followsHost && !standalone)
        editor.tempoField->setMouseEnabled(false);
    editor.frame->addView(editor.tempoField);
    auto* tempoButton =
        new CTempoControlButton(tempoButtonRect, &editor, Mrv2MainEditor::kTagTempoButton, tempoBorder, &editor);
    editor.setViewTooltip(tempoButton, "Adjust the tempo of the song track");
    tempoButton->setAutosizeFlags(8);
    editor.frame->addView(tempoButton);

    CBitmap* handle = cache.get("bpm_slider_handle.png");
    CBitmap* track = cache.get("bpm_slider_bg.png");
    CRect sliderRect = fieldRect;
    // From the field at 453, 623 the slider's corner comes to 388, 606. If the track's height then
    // carries it past the window's bottom, the shift below puts its bottom edge at 623 - 2 = 621,
    // just above the field, whatever the height of the track.
    sliderRect.offset(-65, -17);
    sliderRect.setWidth(track->getWidth());
    sliderRect.setHeight(track->getHeight());
    // Where it would pass the window's bottom edge (its scale cut off) and
    // cover the tempo field it sets, the slider opens above the field.
    if (sliderRect.bottom > Mrv2MainEditor::kWindowHeight)
        sliderRect.offset(0, fieldRect.top - 2 - sliderRect.bottom);
    editor.tempoSlider = new CHorizontalSlider(sliderRect, &editor, Mrv2MainEditor::kTagTempoSlider, CPoint(8, 38), 207,
                                               handle, track, CPoint(), kLeft | kHorizontal);
    editor.tempoSlider->setWheelInc(1.f / float(kMaxTempo));
    // The fraction is 120 / 320, so it stands for 120 only while the full scale is 320 beats per
    // minute. A changed kMaxTempo needs a new fraction here.
    editor.tempoSlider->setDefaultValue(0.375f);   // 120 beats per minute
    // Limits the mouse to a strip as high as the handle, 40 px below the slider's top and moved 8
    // px right like the handle itself. The scale drawn above it does not react.
    editor.tempoSlider->setMouseableArea(CRect(sliderRect.left + 8, sliderRect.top + 40, sliderRect.right + 8,
                                               sliderRect.top + 40 + handle->getHeight()));
    editor.tempoSlider->setAutosizeFlags(8);
    editor.tempoSlider->setVisible(false);   // shown by the tempo button
    editor.frame->addView(editor.tempoSlider);
    CBitmap* tap = cache.get("btn_tap_tempo.png");
    // Placed from the slider's final rectangle, so it must come after the shift above or it would
    // stay behind when the slider opens above the field. Like the slider, it starts hidden.
    auto* tapButton = new CMouseDownKickButton(stateRect(tap, int(sliderRect.right) - 63, int(sliderRect.top) + 4, 2),
                                               &editor, Mrv2MainEditor::kTagTapTempo, tap);
    tapButton->setAutosizeFlags(8);
    tapButton->setVisible(false);
    editor.frame->addView(tapButton);
    topBar.tapTempoButton = tapButton;

    // Both branches create a metronome button but read its state from different places: the
    // standalone program is asked through sendToStandalone, while a plug-in uses the instrument's
    // own click. The follow button exists only in the plug-in, so topBar.followHostButton is not
    // set in the standalone branch.
    if (standalone) {
        CBitmap* image = cache.get("btn_metronome.png");
        topBar.metronomeButton =
            new COnOffButton(stateRect(image, 500, 605, 2), &editor, Mrv2MainEditor::kTagMetronome, image);
        uint8_t on = 0;
        topBar.metronomeButton->setValue(editor.instrument->sendToStandalone("metr", &on, 0.f) != 0 ? 1.f : 0.f);
        editor.setViewTooltip(topBar.metronomeButton, "Set Metronome On/Off");
        topBar.metronomeButton->setAutosizeFlags(8);
        editor.frame->addView(topBar.metronomeButton);
    } else {
        CBitmap* image = cache.get("btn_follow_host.png");
        topBar.followHostButton =
            new COnOffButton(stateRect(image, 500, 605, 2), &editor, Mrv2MainEditor::kTagFollowHost, image);
        // Uses the answer found for the tempo field above, so the lit button and the locked field
        // agree when the window opens.
        topBar.followHostButton->setValue(followsHost ? 1.f : 0.f);
        editor.setViewTooltip(topBar.followHostButton, "Follow Host Timeline");
        topBar.followHostButton->setAutosizeFlags(8);
        editor.frame->addView(topBar.followHostButton);
        // The instrument's own click, left of the transport: a plug-in host
        // has no other switch for it.
        CBitmap* metronome = cache.get("btn_metronome.png");
        // The follow button already has the place at 500, 605 that the metronome takes in the
        // standalone program, so here the metronome moves to a position of its own. The kit preset
        // menu ends 6 px left of it.
        topBar.metronomeButton = new COnOffButton(stateRect(metronome, Mrv2MainEditor::kPluginMetronomeLeft, 605, 2),
                                                  &editor, Mrv2MainEditor::kTagMetronome, metronome);
        topBar.metronomeButton->setValue(editor.instrument->isClickEnabled() ? 1.f : 0.f);
        editor.setViewTooltip(topBar.metronomeButton, "Set Metronome On/Off");
        topBar.metronomeButton->setAutosizeFlags(8);
        editor.frame->addView(topBar.metronomeButton);
    }
}

void MainViewBuilder::buildTopBarViews(BitmapCache& cache)
{
    // Page tabs.
    struct Tab
    {
        int32_t tag;
        const char* image;
        int left;
        const char* tooltip;
        int32_t page;
    };
    // The tabs stand 95 px apart: 205, 300, 395, 490. The query page's tab is not in this table;
    // buildViews has it built afterwards by buildQueryPage.
    static constexpr Tab kTabs[] = {
        {Mrv2MainEditor::kTagDrumsTab, "drums_tab.png", 205, "Show the drums", Mrv2MainEditor::kDrumsPage},
        {Mrv2MainEditor::kTagBrowserTab, "browser_tab.png", 300, "Browse MIDI files in folders",
         Mrv2MainEditor::kBrowserPage},
        {Mrv2MainEditor::kTagSearchTab, "search_tab.png", 395, "Search for MIDI", Mrv2MainEditor::kSearchPage},
        {Mrv2MainEditor::kTagMixerTab, "mixer_tab.png", 490, "Show the mixer", Mrv2MainEditor::kMixerPage},
    };
    for (const Tab& row : kTabs) {
        CBitmap* image = cache.get(row.image);
        auto* tab = new COnOffButton(stateRect(image, row.left, 9, 2), &editor, row.tag, image);
        // Lights the drums tab as a starting state. The page that really opens is set by showPage
        // in finishViews.
        tab->setValue(row.page == Mrv2MainEditor::kDrumsPage ? 1.f : 0.f);
        editor.setViewTooltip(tab, row.tooltip);
        tab->setAutosizeFlags(64);
        editor.frame->addView(tab);
        // Stored by page number and not by row, so the rows can be reordered without changing
        // which tab belongs to which page.
        views.pageTabs[size_t(row.page)] = tab;
    }
    CBitmap* memory = cache.get("memory_warning_sign.png");
    topBar.memoryIcon =
        new CHoverKickButton(stateRect(memory, 200, 15, 3), &editor, Mrv2MainEditor::kTagMemoryIcon, memory);
    // The state is remembered outside the window, so a warning that was showing when the window
    // closed is there again when it opens.
    topBar.memoryIcon->setVisible(updateState.memoryIconShown);
    editor.frame->addView(topBar.memoryIcon);

    auto* top = new CNinePartTiledBitmap(CResourceDescription(std::string("top.png")), {300, 0, 300, 0});
    topBar.topBarPicture = new CPict(CRect(12, 0, 888, 46), top);
    top->forget();
    topBar.topBarPicture->setAutosizeFlags(5);
    editor.frame->addView(topBar.topBarPicture);

    // Loading meter, its fade and the cover over both share one rectangle; the
    // song layer's loading update runs them, the kit's load size its full scale.
    editor.computeExpectedMemory(true);
    // The rectangle is as many pixels wide as the meter has segments, so one segment is one pixel
    // of progress.
    const CRect meterRect(611, 11, 611 + Mrv2MainEditor::kLoadingSegments, 41);
    topBar.loadingMeter =
        new CVuMeter(meterRect, cache.getById(152), nullptr, Mrv2MainEditor::kLoadingSegments, kHorizontal);
    // A step of the full scale lets the meter fall to a lower value at once, where a level meter
    // would sink gradually.
    topBar.loadingMeter->setDecreaseStepValue(1.f);
    topBar.loadingMeter->setValue(0.f);
    editor.setViewTooltip(topBar.loadingMeter, "Loading progress of selected sound library");
    topBar.loadingMeter->setAutosizeFlags(4);
    editor.frame->addView(topBar.loadingMeter);
    // Uses the meter's rectangle and is added after it, so the fade lies on top while both are
    // visible.
    topBar.loadingFade =
        new CAnimKnob(meterRect, nullptr, 0, kLoadingFadeFrames, 30, cache.get("loading_bar_big_fade_animation.png"));
    topBar.loadingFade->setMouseEnabled(false);
    topBar.loadingFade->setAutosizeFlags(4);
    editor.frame->addView(topBar.loadingFade);
    // The library was loaded before the window opened: the fade's last frame.
    topBar.loadingMeter->setVisible(false);
    topBar.loadingFade->setValue(1.f);
    topBar.loadingFade->setVisible(true);
    // These are second pointers to views that topBar also names. Code that replaces or clears one
    // of them has to do the same with the other.
    editor.memoryBar = topBar.loadingMeter;
    editor.loadingAnimationView = topBar.loadingFade;
    topBar.loadingMeterCover = new CControlPict(meterRect, &editor, 0, nullptr);
    topBar.loadingMeterCover->setAutosizeFlags(4);
    editor.frame->addView(topBar.loadingMeterCover);
    CBitmap* arrow = cache.get("preset_arrow.png");
    auto* arrowPict = new CPict(stateRect(arrow, 781, 23, 1), arrow);
    // The arrow at 781, 23 lies inside the library preset menu's mouse area (612 to 796, 15 to
    // 40), so it must leave clicks to the menu.
    arrowPict->setMouseEnabled(false);
    editor.frame->addView(arrowPict);
}

// Makes more than the two drag pictures: the notice for an inactive audio engine and the whole
// transport row of loop, stop, play and record are built here too, along with the play animation.
void MainViewBuilder::buildDragSymbols(BitmapCache& cache)
{
    // The audio engine's inactive notice and, in the standalone program, its button.
    CBitmap* inactive = cache.get("audioEngineInactive.png");
    topBar.audioInactiveIcon = new CPict(stateRect(inactive, 666, 605, 1), inactive);
    topBar.audioInactiveIcon->setMouseableArea(topBar.audioInactiveIcon->getViewSize());
    topBar.audioInactiveIcon->setVisible(false);
    editor.frame->addView(topBar.audioInactiveIcon);
    // topBar.audioInactiveButton is set only in the standalone program, so code that shows it has
    // to test the pointer.
    if (editor.isStandaloneHost()) {
        CBitmap* button = cache.get("audioEngineInactiveButt.png");
        auto* kick =
            new CKickButton(stateRect(button, 808, 605, 2), &editor, Mrv2MainEditor::kTagAudioInactive, button);
        kick->setVisible(false);
        editor.frame->addView(kick);
        topBar.audioInactiveButton = kick;
    }
    CBitmap* groove = cache.get("drag_n_drop.png");
    // The position 200, 200 is just a starting point that is never seen at this stage, as the
    // symbol is hidden. It is a child of the frame and not of a page, so it can be shown over all
    // of them.
    views.grooveDragSymbol = new DragSymbol(stateRect(groove, 200, 200, 1), editor.frame, groove);
    views.grooveDragSymbol->setVisible(false);
    editor.frame->addView(views.grooveDragSymbol);
    CBitmap* piece = cache.get("drag_n_drop_kitpiece.png");
    views.kitPieceDragSymbol = new DragSymbol(stateRect(piece, 200, 200, 1), editor.frame, piece);
    views.kitPieceDragSymbol->setVisible(false);
    editor.frame->addView(views.kitPieceDragSymbol);

    // Transport: each button 38 (stop) or 30 (play) px right of the previous
    // button's mouse area, which starts 8 px inside the button.
    CBitmap* loop = cache.get("loop_button.png");
    auto* loopOnOff = new CRCOnOffButton(stateRect(loop, 233, 603, 2), &editor, Mrv2MainEditor::kTagLoop, loop);
    loopOnOff->rightClick = false;
    editor.setViewTooltip(loopOnOff, "Enable/disable looping");
    loopOnOff->setAutosizeFlags(8);
    // Shows the song's present loop state. Without an instrument or a transport the button keeps
    // its initial value.
    if (const SongTransport* song = editor.instrument ? editor.instrument->songTransport() : nullptr)
        loopOnOff->setValue(song->isLoopActive() ? 1.f : 0.f);
    editor.frame->addView(loopOnOff);
    editor.loopButton = loopOnOff;

    // Stop and play: their mouse areas start 8 px inside and end 1 px short.
    auto placeInChain = [&](CControl* button, int left, const char* tooltip) {
        // For the stop button at 271 the mouse area runs from 279 to 320, and for play at 309 from
        // 317 to 358.
        button->setMouseableArea(CRect(left + 8, 603, left + 49, 650));
        editor.setViewTooltip(button, tooltip);
        button->setAutosizeFlags(8);
        editor.frame->addView(button);
        return button;
    };
    CBitmap* stop = cache.get("stop_button.png");
    // The 233 repeats the left edge given to the loop button, so both have to change together.
    // From it stop comes to 271, play to 309, the animation to 315 and record to 347.
    const int stopLeft = 233 + 38;
    topBar.stopButton =
        placeInChain(new CRCKickButton(stateRect(stop, stopLeft, 603, 2), &editor, Mrv2MainEditor::kTagStop, stop),
                     stopLeft, "Stop song and browser playback");
    CBitmap* play = cache.get("play_button.png");
    const int playLeft = stopLeft + 38;
    topBar.playButton =
        placeInChain(new CRCOnOffButton(stateRect(play, playLeft, 603, 2), &editor, Mrv2MainEditor::kTagPlay, play),
                     playLeft, "Start or pause song playback");
    CBitmap* strip = cache.get("play_button_animation.png");
    // The strip holds its frames one below the other, each 32 px high, so the view takes the
    // strip's full width but the height of a single frame.
    const CRect animationRect(playLeft + 6, 609, playLeft + 6 + strip->getWidth(), 609 + 32);
    topBar.playAnimation = new CAnimKnob(animationRect, nullptr, 0, Mrv2MainEditor::kPlayAnimationFrames, 32, strip);
    topBar.playAnimation->setMouseEnabled(false);
    // updatePlayAnimation shows it when the song plays; it also uses this hidden state to
    // recognise a fresh start.
    topBar.playAnimation->setVisible(false);
    topBar.playAnimation->setAutosizeFlags(8);
    editor.frame->addView(topBar.playAnimation);
    // The next periodic update sets the play button from the song.
    views.playAnimationStart = 0;

    CBitmap* record = cache.get("record_button.png");
    const int recordLeft = int(animationRect.left) + 32;
    topBar.recordButton = placeInChain(
        new CRCOnOffButton(stateRect(record, recordLeft, 603, 2), &editor, Mrv2MainEditor::kTagRecord, record),
        recordLeft, "Start/stop recording MIDI");
}

// The volume slider and the two MIDI lamps sit at the right end of the transport row. The output
// lamp must exist before the hint is set at the end, or its tooltip would not be updated.
void MainViewBuilder::buildVolumeAndLamps(BitmapCache& cache)
{
    CBitmap* handle = cache.get("vol_fader_small.png");
    auto* volume = new CRCHorizontalSlider(CRect(705, 621, 810, 636), &editor, Mrv2MainEditor::kTagMasterVolume,
                                           CPoint(0, 0), 105, handle, nullptr, CPoint(), kLeft | kHorizontal);
    // Without the parameter the slider is still built and simply keeps its own defaults.
    if (MLParameterBase* master = editor.findParameter(Mrv2MainEditor::kTagMasterVolume)) {
        volume->setDefaultValue(master->defaultPosition());
        volume->setWheelInc(master->function().stepSize());
        // The parameter holds a plain value while the slider wants 0 to 1, so the parameter's own
        // function converts it. Setting the plain value would put the handle in the wrong place.
        volume->setValue(master->function().toNormalized(master->getValue(ParamIndex {})));
    }
    editor.setViewTooltip(volume, "Volume control");
    volume->setAutosizeFlags(12);
    volume->setTransparency(true);
    editor.frame->addView(volume);
    topBar.volumeSlider = volume;

    CBitmap* lampIn = cache.get("midi_led.png");
    // The lamps have no listener and tag 0: they are on/off buttons used as displays, and a click
    // on one reports to nobody.
    auto* midiInLamp = new COnOffButton(stateRect(lampIn, 852, 615, 2), nullptr, 0, lampIn);
    midiInLamp->setTransparency(true);
    midiInLamp->setAutosizeFlags(12);
    editor.setViewTooltip(midiInLamp, "Indicates MIDI input activity");
    editor.frame->addView(midiInLamp);
    editor.midiActivityLed = midiInLamp;
    CBitmap* lampOut = cache.get("midi_led_out.png");
    topBar.midiOutLamp = new COnOffButton(stateRect(lampOut, 851, 626, 2), nullptr, 0, lampOut);
    topBar.midiOutLamp->setTransparency(true);
    topBar.midiOutLamp->setAutosizeFlags(12);
    editor.frame->addView(topBar.midiOutLamp);
    // The hint follows the instrument's output switch as the window opens.
    editor.setMidiOutputHint(editor.instrument && editor.instrument->isMidiOutEnabled());
}

// Records the state and changes the lamp's tooltip to match. It does not switch the MIDI output
// itself.
void MainViewBuilder::setMidiOutputEnabled(bool on)
{
    views.midiOutputEnabled = on;
    // Before the lamp is built only the flag is stored, so the call is allowed at that stage.
    if (topBar.midiOutLamp)
        editor.setViewTooltip(topBar.midiOutLamp, editor.midiOutputHintText(on));
}

// Collects what the layout needs into a setup, loads the layout and then adds the parts that
// depend on it. The wiring below uses the hi-hat slider position of the loaded layout, so it
// cannot run earlier.
void MainViewBuilder::buildKitPads(BitmapCache& cache)
{
    // The pads' images that outlive the window: loaded once per editor.
    for (auto [image, name] : {std::pair{&images.drumOptionImage, "drum_option.png"},
                               std::pair{&images.padNotLoadedImage, "pad_not_loaded_flash.png"},
                               std::pair{&images.drumOptionUnloadedImage, "drum_option_unloaded.png"}})
        if (!*image) {
            *image = images.bitmapCache.get(name);
            (*image)->remember();
        }
    KitLayout::Setup setup;
    setup.kitFolder = editor.soundLibraryFolder();
    setup.conveniences = editor.conveniencesOn();
    setup.kitPage = views.pages[Mrv2MainEditor::kDrumsPage];
    setup.frame = editor.frame;
    setup.listener = editor.pieces.get();
    // This points to the cache of the current opening, which is gone once buildViews returns, so
    // pictures have to be fetched from it before then.
    setup.images = &cache;
    setup.frameWidth = Mrv2MainEditor::kWindowWidth;
    // Null positions are left out, so an index into setup.positions can be lower than the
    // instrument's own index. With positions 0 and 2 present and 1 null, position 2 becomes row 1.
    if (editor.instrument)
        for (int32_t i = 0; i < editor.instrument->positionCount(); ++i)
            if (const Position* position = editor.instrument->positionAt(i)) {
                KitLayoutPosition row;
                row.name = position->name;
                for (const PadEntry& entry : position->padEntries)
                    row.articulations.push_back(entry.lookupName());
                setup.positions.push_back(std::move(row));
            }
    // Replaces the layout of a former opening, which is destroyed by this assignment. The setup
    // has been moved from and must not be read afterwards.
    editor.kitLayout = std::make_unique<KitLayout>(std::move(setup));
    editor.kitLayout->load();   // without a layout text: the log line, no pads
    // The layout's list can contain empty slots. They are dropped here, so views.kitPads can be
    // walked without null tests, but its indexes need not match the layout's.
    for (CDrumPad* pad : editor.kitLayout->pads())
        if (pad)
            views.kitPads.push_back(pad);
    editor.pieces->wireKitPads(cache, editor.kitLayout->hihatSliderPos());
    editor.pieces->buildPercussionPads(cache);
    const std::string library = editor.soundLibraryFolder();
    // Without a library the folder stays empty, as with the skin in buildViews, so that no path is
    // made up from the subfolder's name alone.
    editor.pieces->buildBlockEditingViews(cache, library.empty() ? std::string()
                                                                 : appendPathComponent(library, KitLayout::kImageFolder));
    editor.pieces->buildNotLoadedFlashes();
    editor.pieces->buildPropertiesView(cache);
    editor.blockEdits->buildViews(cache);
}

// Right-aligns the text by measuring it first. It uses the present window size from pageState and
// not the default constants, so the label also lands in the corner of a resized window.
void MainViewBuilder::buildVersionLabel()
{
    const std::string version = std::string(Mrv2MainEditor::kVersionText) + " (64-bit)";
    const int right = pageState.windowWidth - Mrv2MainEditor::kVersionRightInset;
    // Measured in the label's font (Arial 9) so the text ends at the right edge.
    COffscreenContext measure(1, 1);
    // Must be the same font that the label gets below, or the measured width would not fit the
    // drawn text.
    measure.setFont(kNormalFontVerySmall);
    const int width = measure.getStringWidth(version) + 1;
    auto* label = new MouseOverLabel(CRect(right - width, pageState.windowHeight - 12, right, pageState.windowHeight),
                                     version.c_str(), kRightText, nullptr, nullptr, Mrv2MainEditor::kTagVersion);
    label->setFont(kNormalFontVerySmall);
    label->setTag(Mrv2MainEditor::kTagVersion);
    label->setFontColor(MakeCColor(90, 90, 90, 255));
    label->setHoverColour(MakeCColor(42, 46, 53, 255));   // darker on its light plate under the pointer
    label->setAutosizeFlags(12);
    editor.frame->addView(label);
    topBar.versionLabel = label;
}

// These buttons exist only with conveniences on. No pointer to them is kept here, so they can be
// reached only through their tags or the frame.
void MainViewBuilder::buildLayoutTools(BitmapCache& cache)
{
    if (!editor.conveniencesOn())
        return;
    CBitmap* jam = cache.get("btn_jam.png");
    auto* reload = new CDelKickButton(stateRect(jam, 12, 0, 2), &editor, Mrv2MainEditor::kTagReloadLibrary, jam);
    editor.setViewTooltip(reload, "Reload the library");
    editor.frame->addView(reload);
    // Centred on their points, one look high: left = x - width / 2, top = y - height / 4.
    auto centredOn = [](CBitmap* image, int x, int y) {
        // An image 40 px wide and 60 px high holds two looks of 30 px. Centred on 860, 625 it gets
        // left 860 - 20 = 840 and top 625 - 15 = 610, so the visible look spans 610 to 640 around
        // 625.
        const int width = image ? image->getWidth() : 0;
        const int height = image ? image->getHeight() : 0;
        return stateRect(image, x - width / 2, y - height / 4, 2);
    };
    CBitmap* save = cache.get("record_button.png");
    auto* saveLayout = new CKickButton(centredOn(save, 860, 625), &editor, Mrv2MainEditor::kTagSaveKitLayout, save);
    editor.setViewTooltip(saveLayout, "Save kit layout");
    editor.frame->addView(saveLayout);
    CBitmap* audience = cache.getById(150);
    auto* perspective =
        new COnOffButton(centredOn(audience, 691, 627), &editor, Mrv2MainEditor::kTagAudiencePerspective, audience);
    perspective->setValue(editor.instrument && editor.instrument->reverseStereo ? 1.f : 0.f);
    editor.setViewTooltip(perspective, "Work in audience perspective (stereo reversed) mode");
    editor.frame->addView(perspective);
}

// Entries appear in the order in which they are added. The method uses three ways of owning a
// submenu: hidden submenus are handed to the frame, the host's own one is released after being
// attached, and the menus of the library presets are released later by releaseRegisteredSubmenus.
void MainViewBuilder::buildMainMenu()
{
    CBitmap* button = images.bitmapCache.get("menu_button.png");
    CBitmap* pressed = images.bitmapCache.get("menu_button_down.png");
    topBar.mainMenu =
        new CIdMenu(CRect(839, 15, 894, 34), &editor, Mrv2MainEditor::kTagMainMenu, button, pressed, 3073);
    editor.setViewTooltip(topBar.mainMenu, "Main settings and information");
    topBar.mainMenu->setAutosizeFlags(4);
    if (editor.conveniencesOn()) {
        topBar.mainMenu->addEntry(kMenuLogging, "Logging");
        topBar.mainMenu->checkEntryById(kMenuLogging, debugLogOpen());
        topBar.mainMenu->addEntry(kMenuShowSoundName, "Show Sound Name");
        topBar.mainMenu->checkEntryById(kMenuShowSoundName, views.showSoundName);
    }
    // Counts the entries in front of the fixed part of the menu: two with conveniences on, none
    // without.
    views.mainMenuBaseCount = topBar.mainMenu->getNbEntries();
    topBar.mainMenu->addEntry(kMenuAbout, "About Marovia");

    // One submenu per installed library: its version, what it needed and its help.
    topBar.aboutLibrariesMenu = new COptionMenu(CRect(), &editor, 0);
    if (editor.instrument)
        for (int32_t k = 0; k < editor.instrument->libraryCount(); ++k) {
            const MVXName* library = editor.instrument->libraryAt(k);
            // A missing library is skipped but k keeps counting, so the tag made below still leads
            // to the right library.
            if (!library)
                continue;
            // The library's index is packed into the tag, so one handler can tell which library's
            // submenu an entry was chosen from.
            auto* entry =
                new CIdMenu(CRect(), &editor, makeTag(Mrv2MainEditor::kTagLibraryAbout, k), nullptr, nullptr, 0);
            // A library that states no version is listed as 1.0.0.
            const std::string version = library->versionText.empty() ? "1.0.0" : library->versionText;
            // The id -1 marks lines that stand for no help item. The help entries below use their
            // index in helpItems as id, starting at 0.
            entry->addEntry(-1, ("-TVersion " + version).c_str());
            const std::string needed = requirementTitle(library->requiredVersion("MV"));
            if (!needed.empty())
                entry->addEntry(-1, needed.c_str());
            if (!library->helpItems.empty()) {
                entry->addEntry(-1, "-");
                for (size_t i = 0; i < library->helpItems.size(); ++i)
                    entry->addEntry(int32_t(i), library->helpItems[i].name.c_str());
            }
            // The submenu is added to the frame, which then owns it, and it stays invisible
            // because it is opened only through its parent menu.
            entry->setVisible(false);
            editor.frame->addView(entry);
            topBar.aboutLibrariesMenu->addEntry(entry, library->displayName().c_str());
        }
    topBar.aboutLibrariesMenu->setVisible(false);
    editor.frame->addView(topBar.aboutLibrariesMenu);
    topBar.mainMenu->addSubMenu(-99, topBar.aboutLibrariesMenu, "About Sound Libraries");
    topBar.mainMenu->addEntry(kMenuManual, "Operation Manual");
    topBar.mainMenu->addEntry(kMenuSupport, "Online Support");
    topBar.mainMenu->addSeparator();
    topBar.mainMenu->addEntry(kMenuUpdateCheck, "Check for Updates");
    topBar.mainMenu->addSeparator();
    topBar.mainMenu->addEntry(kMenuLoadProject, "Load Project...");
    topBar.mainMenu->addEntry(kMenuSaveProject, "Save Project...");
    topBar.mainMenu->addEntry(kMenuDefaultProject, "Set as Default Project");
    topBar.mainMenu->addSeparator();
    auto* settings = new CIdMenu(CRect(), &editor, Mrv2MainEditor::kTagSettingsMenu, nullptr, nullptr, 0);
    // Each entry takes the number of ids present so far as its own, so the titles are numbered 0
    // to 4 in this order. Moving or inserting a title changes what the ids after it mean to the
    // handler.
    for (const char* title : {"General...", "MIDI Libraries...", "MIDI Events...", "E-Drums...", "Sound Engine..."})
        settings->addEntry(settings->getNbIds(), title);
    settings->setVisible(false);
    editor.frame->addView(settings);
    topBar.mainMenu->addSubMenu(-99, settings, "Settings");
    if (editor.hostIsSonar()) {
        auto* sonar = new CIdMenu(CRect(), &editor, Mrv2MainEditor::kTagSonarMenu, nullptr, nullptr, 3073);
        sonar->addEntry(0, "Show Number of Outputs Dialog on Startup");
        sonar->checkEntryById(0, views.showOutputsDialog);
        topBar.mainMenu->addSubMenu(-99, sonar, "SONAR Options");
        // This submenu is not given to the frame. addSubMenu keeps its own reference, so the one
        // from creating it is dropped here.
        sonar->forget();
    }
    topBar.mainMenu->addSeparator();
    auto* advanced = new CIdMenu(CRect(), &editor, Mrv2MainEditor::kTagAdvancedMenu, nullptr, nullptr, 2048);
    advanced->addEntry(7, "Restore Factory MIDI Database...");
    advanced->setVisible(false);
    editor.frame->addView(advanced);
    topBar.mainMenu->addSubMenu(-99, advanced, "Advanced");
}

// Builds the preset controls at the top right and the kit preset menu at the bottom left. The user
// preset menu must exist before buildLibraryPresetMenu, which hangs it into its own menu.
void MainViewBuilder::buildPresetViews(BitmapCache& cache)
{
    auto* previous = new CDelKickButton(stateRect(cache.getById(178), 798, 11, 2), &editor,
                                        Mrv2MainEditor::kTagPreviousPreset, cache.getById(178));
    editor.setViewTooltip(previous, "Select the previous preset");
    previous->setAutosizeFlags(4);
    editor.frame->addView(previous);
    auto* next = new CDelKickButton(stateRect(cache.getById(177), 798, 26, 2), &editor, Mrv2MainEditor::kTagNextPreset,
                                    cache.getById(177));
    editor.setViewTooltip(next, "Select the next preset");
    next->setAutosizeFlags(4);
    editor.frame->addView(next);
    // The menu was made and filled in buildMainMenu, which therefore has to run before this
    // method.
    editor.frame->addView(topBar.mainMenu);

    // Kit presets: a developer tool, hidden without Conveniences.
    if (editor.instrument) {
        // It loads under the front lock and reports its changes with its own tag.
        if (!kitMenuLock)
            kitMenuLock = std::make_unique<InstrumentKitLock>(*editor.instrument);
        // In the free corner left of the transport bar and its metronome
        // button, by the preset builder's hit zone: at the top it lay over the
        // page tabs.
        auto* kits = new CMixPresetMenuDrumKit(
            &editor, nullptr, CRect(20, 628, Mrv2MainEditor::kPluginMetronomeLeft - 6, 652), &editor,
            Mrv2MainEditor::kTagKitPresets, nullptr, editor.instrument->kitPresetHolder(), kitMenuLock.get(), -1,
            CMixPresetMenuBase::kShowsText, std::nullopt, "User Kits");
        kits->setFont(getNamedFont("Arial", 11));
        kits->setFontColor(MakeCColor(255, 255, 255, 255));
        kits->setBackColor(MakeCColor(38, 42, 49, 255));   // a raised face of the skin (#262a31)
        // The menu is hidden and not left out, so topBar.kitPresetMenu is set whenever there is an
        // instrument.
        if (!editor.conveniencesOn()) {
            kits->selectCurrent();
            kits->setVisible(false);
        }
        editor.frame->addView(kits);
        topBar.kitPresetMenu = kits;
    }

    topBar.presetLabel = new Label(CRect(619, 12, 788, 27), "", kLeftText);
    topBar.presetLabel->setFont(getNamedFont("Tahoma", 12));
    topBar.presetLabel->setFontColor(MakeCColor(46, 23, 7, 255));
    // A negative index means that no library is current, and the label then starts empty.
    // updateLibraryLabel later chooses between the user preset's name, the library's name and the
    // fallback text.
    if (editor.instrument && editor.instrument->currentLibrary >= 0)
        topBar.presetLabel->setText(editor.instrument->libraryDisplayName(editor.instrument->currentLibrary).c_str());
    editor.frame->addView(topBar.presetLabel);
    if (editor.instrument) {
        // The user's presets with their commands; a choice only selects the
        // preset and reports 41 (the editor loads it), list changes 42, saves 43.
        if (!userPresetSettings)
            userPresetSettings =
                std::make_unique<InstrumentPresetLoad>(editor.instrumentPresetLoad());
        // The rectangle has no size because the menu is not clicked directly: it opens as the
        // "User Presets" submenu of the library preset menu.
        auto* user = new CMixPresetMenuJustCallback(
            &editor, CRect(619, 12, 619, 12), &editor, Mrv2MainEditor::kTagUserPresets, nullptr,
            editor.instrument->userPresetHolder(), userPresetSettings.get(),
            {Mrv2MainEditor::kTagUserPresetList, Mrv2MainEditor::kTagUserPresetSaved, -1}, 0);
        user->selectCurrent();
        topBar.userPresetMenu = user;
    } else {
        // Without an instrument a plain menu takes the place, so that the library preset menu can
        // attach topBar.userPresetMenu without a null test.
        topBar.userPresetMenu = new CIdMenu(CRect(619, 12, 619, 12), &editor, Mrv2MainEditor::kTagUserPresets, nullptr,
                                            nullptr, kMenuStyle);
    }
    buildLibraryPresetMenu();
    editor.frame->addView(topBar.userPresetMenu);

    CBitmap* changed = cache.get("icon_changed_preset.png");
    topBar.presetChangedSign = new CPict(stateRect(changed, 612, 29, 1), changed);
    topBar.presetChangedSign->setVisible(false);
    editor.frame->addView(topBar.presetChangedSign);
}

// Turns the flat list of program names into a menu tree, adds a note for each library that needs a
// newer program and ends with the user presets. Program names use slashes as folders:
// "Rock/Dry/Big Room" becomes the entry "Big Room" in the submenu "Dry" of "Rock".
void MainViewBuilder::buildLibraryPresetMenu()
{
    topBar.libraryPresetMenu =
        new CIdMenu(CRect(612, 25, 781, 40), &editor, Mrv2MainEditor::kTagLibraryPresets, nullptr, nullptr, kMenuStyle);
    // The clickable area is larger than the text: it reaches 10 px higher and 15 px further right,
    // which takes in the arrow picture.
    topBar.libraryPresetMenu->setMouseableArea(CRect(612, 15, 796, 40));
    topBar.libraryPresetMenu->setFont(getNamedFont("Tahoma", 12, kBoldFace));
    topBar.libraryPresetMenu->setFontColor(MakeCColor(46, 23, 7, 255));
    topBar.libraryPresetMenu->setHoriAlign(kLeftText);
    // The preset's name lines up with the kit's name above it (x 619),
    // inside the field's border rather than on it.
    topBar.libraryPresetMenu->setTextInset(CPoint(619 - 612, 0));
    topBar.libraryPresetMenu->setTransparency(true);

    // Program name 0: a six-character marker, then the preset count.
    int32_t count = 0;
    // For a name made of the marker and "128" the count is 128. A missing name, or one with
    // nothing after the six characters, leaves it at 0, and a negative number is raised to 0.
    if (const auto first = editor.libraryProgramName(0); first && first->size() > 6)
        count = std::max(0, parseInt(first->substr(6)));
    // Includes program 0, whose name holds the count: 128 presets give 129, and an empty list
    // gives 1.
    views.libraryPresetCount = count + 1;

    // Remembers the submenu last used at one depth, so that neighbouring programs of the same
    // folder share it.
    struct Level
    {
        std::string name;
        CIdMenu* menu = nullptr;
    };
    std::array<Level, 4> levels {};
    // Programs are counted from 1, and that number is the entry's id. A program without a name is
    // skipped and the others keep their numbers, so an id can be passed on as the program to load.
    for (int32_t k = 1; k <= count; ++k) {
        const std::optional<std::string> name = editor.libraryProgramName(k);
        if (!name)
            continue;
        std::string rest = *name;
        CIdMenu* parent = topBar.libraryPresetMenu;
        // At most four levels are split off. In "a/b/c/d/e/f" the folders are a to d, and "e/f" is
        // left as the entry's text.
        for (size_t level = 0; level < levels.size(); ++level) {
            std::string component;
            // This prefix counts as one folder although it contains a slash.
            // "Base/Kit/Rock#Pop/Dry" gives "Base/Kit" here with "Rock#Pop/Dry" left over, then
            // the folder "Rock/Pop", and finally the entry "Dry".
            if (level == 0 && rest.rfind("Base/Kit/", 0) == 0) {
                component = "Base/Kit";
                rest.erase(0, 9);
            } else {
                const size_t slash = rest.find('/');
                if (slash == std::string::npos)
                    break;   // the rest is the entry
                component = rest.substr(0, slash);
                // A '#' stands for a slash inside a folder's name. It is replaced after the name
                // has been cut off; done earlier, the new slash would split the folder in two.
                std::replace(component.begin(), component.end(), '#', '/');
                rest.erase(0, slash + 1);
            }
            Level& cached = levels[level];
            // Only the last folder of each level is remembered, so programs of one folder must
            // follow each other: A/x, B/y, A/z makes two submenus named A. The deeper levels are
            // cleared when a folder changes, or B/Dry would land in the "Dry" submenu of A.
            if (!cached.menu || cached.name != component) {
                for (size_t deeper = level + 1; deeper < levels.size(); ++deeper)
                    levels[deeper] = Level {};
                cached.name = component;
                cached.menu =
                    new CIdMenu(CRect(), &editor, Mrv2MainEditor::kTagLibraryPresets, nullptr, nullptr, kMenuStyle);
                cached.menu->setParentMenu(parent);
                parent->addSubMenu(-99, cached.menu, component.c_str());
                views.registeredSubmenus.push_back(cached.menu);  // keeps our reference
            }
            parent = cached.menu;
        }
        // A name without a slash leaves parent at the top menu, so the program is listed there
        // directly.
        parent->addEntry(k, rest.c_str());
    }

    if (editor.instrument) {
        bool first = true;
        for (int32_t i = 0; i < editor.instrument->libraryCount(); ++i) {
            // A null library yields an empty requirement and is passed over like one whose
            // requirement is met.
            const MVXName* library = editor.instrument->libraryAt(i);
            const std::string needed = library ? requirementTitle(library->requiredVersion("MV")) : std::string();
            if (needed.empty())
                continue;
            // The separator comes with the first note only, so no stray line appears when no
            // library needs a newer version.
            if (first)
                topBar.libraryPresetMenu->addEntry(CIdMenu::kNoId, "-");
            first = false;
            auto* note = new CIdMenu(CRect(), nullptr, 0, nullptr, nullptr, 0);
            note->addEntry(-1, needed.c_str());
            topBar.libraryPresetMenu->addSubMenu(-99, note, library->displayName().c_str());
            views.registeredSubmenus.push_back(note);
        }
    }
    editor.setViewTooltip(topBar.libraryPresetMenu, "Select Library Preset");
    topBar.libraryPresetMenu->setAutosizeFlags(4);
    editor.frame->addView(topBar.libraryPresetMenu);
    if (editor.instrument) {
        // The result is null when no entry has the instrument's program as its id, and the
        // displayed text is then left alone.
        if (const char* title = topBar.libraryPresetMenu->setCurrentById(editor.instrument->getProgram()))
            topBar.libraryPresetMenu->setDisplayText(title);
    }
    topBar.libraryPresetMenu->invalid();
    topBar.libraryPresetMenu->addEntry(CIdMenu::kNoId, "-");
    // Must come before showUserPresetName below, which ticks the submenu entry created here.
    topBar.libraryPresetMenu->addSubMenu(-99, topBar.userPresetMenu, "User Presets");
    // A chosen user preset names the menu in place of the library preset.
    if (editor.instrument) {
        const MixPresets& users = editor.instrument->userPresetHolder().presets;
        // The selection can be outside the list, for example negative when no user preset is
        // chosen, so it is checked before being used as an index.
        if (users.selected >= 0 && users.selected < users.size())
            showUserPresetName(topBar, users.at(users.selected)->name.c_str());
    }
}

// Ticks the user presets' entry and shows the name, but leaves the ticks of the library presets as
// they are. showUserPresetInMenu clears them first.
void MainViewBuilder::showUserPresetName(EditorTopBar& topBar, const char* name)
{
    if (CIdMenu* menu = topBar.libraryPresetMenu) {
        menu->checkSubMenuEntry(topBar.userPresetMenu, true);
        menu->setDisplayText(name);
    }
}

// Goes back from a user preset to a library program: the tick on the user presets' submenu is
// removed and the program becomes current. The displayed text is not set here.
void MainViewBuilder::selectLibraryProgram(EditorTopBar& topBar, int32_t program)
{
    if (CIdMenu* menu = topBar.libraryPresetMenu) {
        menu->checkSubMenuEntry(topBar.userPresetMenu, false);
        menu->setCurrentById(program);
    }
}

// Clears the former ticks before making the program current. The id -1 belongs to no program,
// since programs are numbered from 1, so checkOnly(-1) leaves none of them ticked.
void MainViewBuilder::stepLibraryProgram(EditorTopBar& topBar, int32_t program)
{
    if (CIdMenu* menu = topBar.libraryPresetMenu) {
        menu->checkOnly(-1);
        menu->setCurrentById(program);
    }
}

// Ticks two entries: the library program and the user presets' submenu. checkOnly has to come
// first because it would remove ticks set before it.
void MainViewBuilder::showUserPresetInMenu(EditorTopBar& topBar, int32_t program, const char* name)
{
    CIdMenu* menu = topBar.libraryPresetMenu;
    if (!menu)
        return;
    menu->checkOnly(-1);
    menu->checkEntryById(program, true);
    // A null name keeps the text that is already displayed.
    if (name)
        menu->setDisplayText(name);
    menu->checkSubMenuEntry(topBar.userPresetMenu, true);
    menu->invalid();
}

// The counterpart of showUserPresetInMenu: the program is ticked, the user presets' submenu is
// not, and the text becomes the program's title.
void MainViewBuilder::showLibraryPresetInMenu(EditorTopBar& topBar, int32_t program)
{
    CIdMenu* menu = topBar.libraryPresetMenu;
    if (!menu)
        return;
    menu->checkOnly(-1);
    // An unknown program gives no title, and the old text then stays.
    if (const char* title = menu->setCurrentById(program))
        menu->setDisplayText(title);
    menu->checkEntryById(program, true);
    menu->checkSubMenuEntry(topBar.userPresetMenu, false);
    menu->invalid();
}

// Drops the references that buildLibraryPresetMenu kept for its folder submenus and requirement
// notes. The list is emptied as well, because a second call would otherwise release the same menus
// again.
void MainViewBuilder::releaseRegisteredSubmenus()
{
    for (COptionMenu* menu : views.registeredSubmenus)
        menu->forget();
    views.registeredSubmenus.clear();
}

// Brings the finished tree into step with the saved state, the database and the instrument. It
// reads pages and controls made by the earlier steps, so it has to stay the last of them.
void MainViewBuilder::finishViews()
{
    if (editor.services->database) {
        // The codes are 0 for no cover, 1 for a running user MIDI thread, 2 for a running removal
        // and 3 for a database locked elsewhere. The first condition that holds wins, so a running
        // thread hides the other two.
        int32_t cover = 0;
        if (editor.services->database->isUserMidiThreadRunning())
            cover = 1;
        else if (editor.services->database->isUserMidiRemovalRunning())
            cover = 2;
        else if (editor.services->database->isDatabaseLockedElsewhere())
            cover = 3;
        databaseViews.databaseStatusCover = cover;
    }
    // The expanded browser keeps the user MIDI panel outside its page: the
    // toggle opens with it lit, so that its first press brings the panel in.
    if (savedState.browserExpanded)
        editor.placeUserMidiPanel(int32_t(views.pages[Mrv2MainEditor::kBrowserPage]->getViewSize().getWidth()) + 1);
    else
        editor.placeUserMidiPanel(pageState.windowWidth - 222);
    // Matches the placement just above: expanded puts the panel 1 px beyond the page's right edge
    // and reports it hidden, otherwise it stands 222 px from the window's right edge and counts as
    // shown.
    editor.showUserMidiPanelHidden(savedState.browserExpanded);
    editor.buildPresetBuilder();
    editor.showPage(pageState.currentPage);
    if (editor.services->database) {
        databaseViews.databaseUnavailable = !editor.services->database->isDatabaseAvailable();
        // While the database is still loading, the views are not refreshed from here.
        if (!editor.services->database->isDatabaseLoading())
            editor.services->database->refreshViews();
    }
    editor.finishBuild();
    editor.pieces->checkKitPieces();
    editor.updateUndoRedoButtons();   // reads the built views
    editor.refreshFromInstrument();
}

// --- play animation, changed preset ----------------------------------------

void MainViewBuilder::updatePlayAnimation()
{
    // The periodic update can come when the views do not exist, and there is then nothing to show.
    if (!topBar.playAnimation || !topBar.playButton)
        return;
    const SongTransport* song = editor.instrument ? editor.instrument->songTransport() : nullptr;
    // A song that is about to stop already counts as not playing, so the button goes out when the
    // stop is requested and not when the song has ended.
    const bool playing = song && song->isPlaying() && !song->isStopPending();
    // The button is redrawn only when its state really changes, since this method runs again and
    // again.
    if (topBar.playButton->getValue() != (playing ? 1.f : 0.f)) {
        topBar.playButton->setValue(playing ? 1.f : 0.f);
        topBar.playButton->invalid();
    }
    if (!playing) {
        if (topBar.playAnimation->isVisible()) {
            topBar.playAnimation->setVisible(false);
            topBar.playAnimation->invalid();
        }
        views.playAnimationStart = 0;
        return;
    }
    const uint32_t now = editor.currentTicks();
    // The animation being hidden means that playback has just begun. Taking the time here makes it
    // start at frame 0.
    if (!topBar.playAnimation->isVisible()) {
        topBar.playAnimation->setVisible(true);
        views.playAnimationStart = now;
    }
    // Started at 1000 and now at 1230, the elapsed 230 ms give frame 230 / 50 = 4. The remainder
    // makes the animation start over after its last frame. The unsigned subtraction stays right
    // when the tick counter wraps past its maximum.
    const uint32_t frameIndex =
        ((now - views.playAnimationStart) / kPlayFrameTime) % uint32_t(Mrv2MainEditor::kPlayAnimationFrames);
    // Dividing by the frame count less one maps the last frame to exactly 1, the end of the
    // control's range.
    topBar.playAnimation->setValue(float(frameIndex) / float(Mrv2MainEditor::kPlayAnimationFrames - 1));
    topBar.playAnimation->invalid();
}

// Does nothing before the sign is built or when it already shows the wanted state, which avoids
// needless redraws.
void MainViewBuilder::showPresetChangedIcon(bool changed)
{
    if (topBar.presetChangedSign && topBar.presetChangedSign->isVisible() != changed) {
        topBar.presetChangedSign->setVisible(changed);
        topBar.presetChangedSign->invalid();
    }
}

// Gives null for a tag that is not one of the four transport tags, and also for a button that has
// not been built yet, so callers have to test the result.
CControl* MainViewBuilder::getTransportButton(int32_t tag) const
{
    switch (tag) {
    case Mrv2MainEditor::kTagPlay:
        return topBar.playButton;
    case Mrv2MainEditor::kTagStop:
        return topBar.stopButton;
    case Mrv2MainEditor::kTagLoop: return editor.loopButton;
    case Mrv2MainEditor::kTagRecord:
        return topBar.recordButton;
    default: return nullptr;
    }
}

// Chooses the text in falling priority: the selected user preset while the instrument is in user
// preset mode, then the current library's name, then the fixed text for no library.
void MainViewBuilder::updateLibraryLabel()
{
    if (!topBar.presetLabel)
        return;
    std::string text = Mrv2MainEditor::kNoLibraryText;
    if (editor.instrument) {
        // The index is checked against both ends of the list before use; a stale or negative
        // selection falls through to the library's name.
        const int32_t user = editor.instrument->userPresetHolder().presets.selected;
        if (editor.instrument->inUserPresetMode() && user >= 0
            && user < editor.instrument->userPresetHolder().presets.size())
            text = editor.instrument->userPresetHolder().presets.at(user)->name;
        else if (editor.instrument->currentLibrary >= 0)
            text = editor.instrument->libraryDisplayName(editor.instrument->currentLibrary);
    }
    topBar.presetLabel->setText(text.c_str());
    topBar.presetLabel->invalid();
}

void MainViewBuilder::setMidiOutputHint(bool active)
{
    // The instrument sends nothing in its MIDI-out state 2, inside the
    // standalone program, or while the online catalogue is searched.
    constexpr int32_t kMidiOutSilent = 2;
    // The argument is just one of the conditions: the hint says "on" only if all of them hold.
    // Without an instrument the chain stops early, the result is false and no member is read
    // through the null pointer.
    setMidiOutputEnabled(active && editor.instrument && editor.instrument->getMidiOutState() != kMidiOutSilent
                         && !editor.instrument->hostIsStandalone && editor.instrument->isMidiOutAllowed());
}
