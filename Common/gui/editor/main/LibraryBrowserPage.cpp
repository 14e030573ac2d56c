// The browser page's own row and panels: the preview controls (original
// tempo, tempo factor and its menu, velocity), the history buttons, the info
// bar, the loading animation, the user MIDI panel's folder tree, divider and
// file list, the context menus of grooves, folders and user files; and the
// commands of these controls.
#include "gui/editor/main/LibraryBrowserPage.h"
#include "gui/editor/main/BrowserLists.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/LibraryBrowserWindow.h"
#include "gui/editor/main/BrowserListLayout.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorDatabaseHolder.h"
#include "gui/editor/main/UserFolderTreeHolder.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/editor/main/BrowserHistory.h"
#include "gui/widgets/CHoverKickButton.h"
#include "gui/widgets/TextButtons.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/FileManagerName.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/editor/EditorViewSupport.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/widgets/Label.h"
#include "foundation/Log.h"
#include "gui/widgets/CPict.h"
#include "gui/widgets/MultiStateButtons.h"
#include "gui/editor/PreviewControl.h"
#include "gui/browser/PreviewSettings.h"
#include "foundation/PathUtil.h"
#include "gui/widgets/StretchableRect.h"
#include "foundation/StringList.h"
#include "gui/widgets/TextViews.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"

using namespace VSTGUI;

namespace {

using editorviews::stateRect;

// The stretch menu's ids and the length factors they stand for.
constexpr std::pair<int32_t, double> kFactors[] = {{4, 2.0}, {2, 1.0}, {0, 0.5}, {3, 1.5}, {1, 2.0 / 3.0}};

}  // namespace

// The page keeps no views of its own: it works through this bundle of the editor's parts, and the
// view pointers, the history and the pending requests live in transferState().
LibraryBrowserPage::LibraryBrowserPage(Window window) : window(window) {}

// --- rules of the page ------------------------------------------------------------------------------

int32_t LibraryBrowserPage::stretchMenuId(double factor)
{
    // Id 0 is skipped because it doubles as the result for no match: 0.5 runs through the loop and
    // gets 0 below. The tolerance lets a computed two thirds match its entry, while a rounded
    // 0.667 is about 0.0003 off and does not.
    for (const auto& [id, value] : kFactors)
        if (id != 0 && std::abs(value - factor) < 1e-9)
            return id;
    // Reached by 0.5 and equally by any factor outside the table, such as 1.2, so the menu then
    // marks the double tempo entry.
    return 0;
}

// Unlike stretchMenuId, this lookup covers id 0 too, giving 0.5. An id outside the table leaves
// the length unchanged with 1.0.
double LibraryBrowserPage::stretchFactorOfId(int32_t id)
{
    for (const auto& [entry, value] : kFactors)
        if (entry == id)
            return value;
    return 1.0;
}

int32_t LibraryBrowserPage::velocityOffsetOf(float sliderValue)
{
    // Maps 0..1 onto -127..127 with 0.5 at offset 0. The cast cuts toward zero: 0.75 gives 190.5 -
    // 127 = 63.5 and so 63, and 0.25 gives -63. Nothing is clamped, so the slider has to stay
    // within its range.
    return int32_t(sliderValue * 254.f - 127.f);
}

float LibraryBrowserPage::velocitySliderValueOf(int32_t offset)
{
    // The inverse scale: -127 gives 0, 0 gives 127 / 254 = 0.5 and 127 gives 1.
    return float(offset + 127) / 254.f;
}

bool LibraryBrowserPage::isContextPress(int32_t buttons)
{
    const int32_t plain = buttons & ~0x400;  // the double-click bit changes nothing
    // The whole remaining mask is compared, not single bits: 0x408 becomes 8 and counts, but 8
    // together with any other bit does not.
    return plain == 8 || plain == 130;
}

// --- the views ---------------------------------------------------------------------------------------

void LibraryBrowserPage::openTempoFactorMenu(BrowserPageViews& views, double factor)
{
    if (!views.tempoFactorMenu)
        return;
    // The entry is marked before the popup, so the menu opens on the factor in use.
    views.tempoFactorMenu->setCurrentById(stretchMenuId(factor));
    views.tempoFactorMenu->popup();
}

void LibraryBrowserPage::showTempoFactor(BrowserPageViews& views, double factor, BitmapCache& cache)
{
    // Menu and picture are updated independently, as either may be missing. Only their look
    // changes here; the factor itself is applied elsewhere.
    if (views.tempoFactorMenu)
        views.tempoFactorMenu->setCurrentById(stretchMenuId(factor));
    if (views.tempoFactorPicture) {
        views.tempoFactorPicture->setBackground(cache.get(PreviewSettings::tempoPictureOf(factor)));
        views.tempoFactorPicture->invalid();
    }
}

void LibraryBrowserPage::showPreviewInfo(BrowserPageViews& views, const std::string& text)
{
    if (views.browserInfoLabel) {
        views.browserInfoLabel->setText(text.c_str());
        views.browserInfoLabel->invalid();
    }
}

void LibraryBrowserPage::buildBrowserPageViews(BitmapCache& cache)
{
    // Without its page nothing is built, and the view pointers of an earlier build stay untouched.
    CViewContainer* page = window.pageViews.pages[EditorIds::kBrowserPage];
    if (!page)
        return;
    BrowserPageViews& v = transferState().browserViews;
    // Clears every pointer first. Views this build leaves out, such as the tag tools without the
    // conveniences or the user MIDI panel's views, then read as null, which the other methods test
    // for. The pointers do not own: each view belongs to the container it is added to.
    v = BrowserPageViews{};
    // The preview row.
    CBitmap* original = cache.get("preview_original_tempo.png");
    v.originalTempoButton =
        new COnOffButton(stateRect(original, 66, 4, 2), &window.songEditor, EditorIds::kTagOriginalTempo, original);
    v.originalTempoButton->setValue(window.savedState->orgTempoPreview ? 1.f : 0.f);
    window.songEditor.setViewTooltip(v.originalTempoButton, "Play the MIDI file in its original tempo");
    page->addView(v.originalTempoButton);
    CBitmap* factorPicture = cache.get(PreviewSettings::tempoPictureOf(window.previewTempoFactor));
    v.tempoFactorPicture = new CPict(stateRect(factorPicture, 246, 4, 1), factorPicture);
    page->addView(v.tempoFactorPicture);
    CBitmap* dropdown = cache.get("tempo_dropdown.png");
    // The row is chained from left to right: the dropdown starts where the picture ends and the
    // slider is placed from the dropdown, so the picture's width moves everything after it.
    const int32_t pictureRight = int32_t(v.tempoFactorPicture->getViewSize().right);
    v.tempoFactorButton =
        new COnOffButton(stateRect(dropdown, pictureRight, 4, 2), &window.songEditor, EditorIds::kTagStretchButton,
                         dropdown);
    // The click area reaches left to 246, where the picture begins, so a click on the picture
    // opens the menu too.
    v.tempoFactorButton->setMouseableArea(CRect(246, 4, v.tempoFactorButton->getViewSize().right, 28));
    window.songEditor.setViewTooltip(v.tempoFactorButton, "Select a tempo stretch factor");
    page->addView(v.tempoFactorButton);
    v.tempoFactorMenu =
        new CIdMenu(CRect(246, 4, 300, 28), &window.songEditor, EditorIds::kTagStretchMenu, nullptr, nullptr,
                    4096 + 1024);
    // The ids are those of the factor table, which holds lengths while the titles name speeds:
    // half tempo is length 2.0 under id 4, and 2/3x is length 1.5 under id 3. A new entry needs a
    // row in the table, or its choice falls back to 1.0.
    v.tempoFactorMenu->addEntry(4, "1/2x (Half Tempo)");
    v.tempoFactorMenu->addEntry(2, "1x (Default Tempo)");
    v.tempoFactorMenu->addEntry(0, "2x (Double Tempo)");
    v.tempoFactorMenu->addSeparator();
    v.tempoFactorMenu->addEntry(3, "2/3x (4/4 -> 6/8)");
    v.tempoFactorMenu->addEntry(1, "3/2x (6/8 -> 4/4)");
    // The empty area keeps the menu from taking clicks itself; it opens through
    // openTempoFactorMenu when the dropdown button is pressed.
    v.tempoFactorMenu->setMouseableArea(CRect());
    v.tempoFactorMenu->setCurrentById(stretchMenuId(window.previewTempoFactor));
    page->addView(v.tempoFactorMenu);
    CBitmap* velocityBack = cache.get("velocity_bg.png");
    const int32_t velocityLeft = int32_t(v.tempoFactorButton->getViewSize().right) + 46;
    v.velocitySlider =
        new VelocitySlider(stateRect(velocityBack, velocityLeft, 7, 1), &window.songEditor,
                           EditorIds::kTagVelocitySlider, CPoint(4, 10), 91, cache.get("velocity_handle.png"),
                           velocityBack, cache.get("vel_value_left.png"), cache.get("vel_value_right.png"));
    const PreviewControl preview(window.songEditor.previewPlayer());
    // The offset is read back from the player, so a window opened again shows the value still in
    // force; an offset of 0 puts the handle in the middle.
    v.velocitySlider->setValue(velocitySliderValueOf(preview.velocityOffset()));
    window.songEditor.setViewTooltip(v.velocitySlider, "Adjust the velocity of the selected MIDI file");
    page->addView(v.velocitySlider);
    if (window.host.conveniencesOn()) {
        // The developer's search for grooves whose files are gone, 170 px right of the slider.
        CBitmap* missing = cache.get("searchMissingFilesButt.png");
        page->addView(new CKickButton(stateRect(missing, velocityLeft + 170, 7, 2), &window.songEditor,
                                      EditorIds::kTagSearchMissingFiles, missing));
    }
    // History.
    CBitmap* back = cache.get("history_back_butt.png");
    v.historyBackButton =
        new CHoverKickButton(stateRect(back, 4, 4, 3), &window.songEditor, EditorIds::kTagHistoryBack, back);
    window.songEditor.setViewTooltip(v.historyBackButton, "Go back to previous browser state");
    // Both history buttons start hidden; updateHistoryButtons shows them at the end of the build
    // if there is a step to take.
    v.historyBackButton->setVisible(false);
    page->addView(v.historyBackButton);
    CBitmap* forward = cache.get("history_forward_butt.png");
    v.historyForwardButton =
        new CHoverKickButton(stateRect(forward, 30, 4, 3), &window.songEditor, EditorIds::kTagHistoryForward, forward);
    window.songEditor.setViewTooltip(v.historyForwardButton, "Go forward to next browser state");
    v.historyForwardButton->setVisible(false);
    page->addView(v.historyForwardButton);
    if (window.host.conveniencesOn())
        buildTagToolsRow(cache);
    // The info bar, collapsed until the info shows.
    CBitmap* info = cache.get("browser_info_bg.png");
    const int infoLeft = window.sharedImages.userFileTreeRect.left;
    // Top and bottom are both 29, so the bar has no height yet, although its label and reset
    // button are already placed inside it.
    v.browserInfoBar = new CViewContainer(CRect(infoLeft, 29, infoLeft + 874, 29), info);
    page->addView(v.browserInfoBar);
    v.browserInfoLabel = new Label(CRect(12, 5, 886, 20), "", kLeftText);
    v.browserInfoLabel->setFont(getNamedFont("Tahoma", 11));
    v.browserInfoLabel->setFontColor(kBlackCColor);
    v.browserInfoBar->addView(v.browserInfoLabel);
    CBitmap* reset = cache.get("browser_info_reset_butt.png");
    v.browserInfoBar->addView(
        new CKickButton(stateRect(reset, 312, 2, 2), &window.songEditor, EditorIds::kTagInfoReset, reset));
    CBitmap* end = cache.get("browser_info_bg_small.png");
    v.browserInfoBar->addView(new CPict(stateRect(end, window.pageState.windowWidth - 225, 0, 1), end));
    // The lists start below the strip while a preview setting is changed.
    window.browserLists->forgetBrowserInfoSlide();
    window.host.showBrowserInfo(false);
    // The loading animation (created, never shown).
    CBitmap* loading = cache.get("loading_animation.png");
    v.loadingAnimation = new CAnimKnob(CRect(430, 220, 470, 260), nullptr, 0, loading);
    v.loadingAnimation->setMouseableArea(CRect());
    v.loadingAnimation->setVisible(false);
    // Added to the frame and not to the page, so its rectangle is in window coordinates.
    window.songEditor.getFrame()->addView(v.loadingAnimation);
    // The panel and the menus are made after the pointer reset above, which would otherwise lose
    // them. The history update needs both buttons to exist, or it returns without doing anything.
    buildUserMidiPanelViews(cache);
    buildBrowserMenus();
    updateHistoryButtons();
    // The library browser outlives the window: built once, attached at every opening.
    if (!window.songEditor.fileSelector)
        window.host.rebuildBrowser(nullptr);
    else if (auto* area = dynamic_cast<CViewContainer*>(window.pageViews.grooveBrowserView))
        window.songEditor.fileSelector->attachTo(area);
    // Taken after both branches, since rebuilding may only now have created the selector. This is
    // a plain pointer into the song editor's owner and has to be renewed whenever that object is
    // replaced.
    window.lists.libraryBrowser = window.songEditor.fileSelector.get();
    // A press anywhere closes the transient views it misses.
    window.songEditor.getFrame()->registerMouseObserver(&window.songEditor);
}

void LibraryBrowserPage::buildTagToolsRow(BitmapCache& cache)
{
    // In the frame from (44, 0), one after the other without gaps.
    BrowserPageViews& v = transferState().browserViews;
    CBitmap* tagEdit = cache.get("tageditButton.png");
    // Hidden further down, yet its width still counts: the next button starts at this one's right
    // edge, so the row keeps its gap while the button is not shown.
    v.tagEditButton =
        new COnOffButton(stateRect(tagEdit, 44, 0, 2), &window.songEditor, EditorIds::kTagTagEditButton, tagEdit);
    window.songEditor.setViewTooltip(v.tagEditButton, "Open/close the tag browser");
    v.tagEditButton->setVisible(false);
    window.songEditor.getFrame()->addView(v.tagEditButton);
    CBitmap* update = cache.get("updateDatabaseButton.png");
    const int32_t updateLeft = int32_t(v.tagEditButton->getViewSize().right);
    v.updateDatabaseButton =
        new CKickButton(stateRect(update, updateLeft, 0, 2), &window.songEditor, EditorIds::kTagUpdateDatabase, update);
    window.songEditor.setViewTooltip(v.updateDatabaseButton, "Click when finished tagging to update database");
    // These buttons hang in the frame, beside the pages and not inside one, which is why
    // raiseConvenienceButtons has to lift them again when other views come on top.
    window.songEditor.getFrame()->addView(v.updateDatabaseButton);
    CBitmap* exportImage = cache.get("exportButton.png");
    const int32_t exportLeft = int32_t(v.updateDatabaseButton->getViewSize().right);
    v.exportTagsButton = new CKickButtonWithText(stateRect(exportImage, exportLeft, 0, 2), &window.songEditor,
                                                 EditorIds::kTagExportTags, exportImage, "Export");
    window.songEditor.getFrame()->addView(v.exportTagsButton);
}

void LibraryBrowserPage::raiseConvenienceButtons()
{
    // The transfer check comes before transferState() is used, so a call before that state exists
    // does nothing.
    if (!window.host.conveniencesOn() || !window.transfer)
        return;
    const BrowserPageViews& v = transferState().browserViews;
    // The casts give the three button types one common type for the list. They are raised in row
    // order, so the last one ends on top.
    for (CView* button : {static_cast<CView*>(v.tagEditButton), static_cast<CView*>(v.updateDatabaseButton),
                          static_cast<CView*>(v.exportTagsButton)})
        if (button)
            window.songEditor.bringViewToFront(button);
}

void LibraryBrowserPage::buildUserMidiPanelViews(BitmapCache& cache)
{
    BrowserPageViews& v = transferState().browserViews;
    // Leaving here keeps the tree, divider and file list null, and placeUserMidiPanelViews then
    // returns at its divider check.
    if (!window.pageViews.userMidiPanel || !window.folderTree.userFolderProvider)
        return;
    const int32_t width = int32_t(window.pageViews.userMidiPanel->getViewSize().getWidth());
    const int32_t height = int32_t(window.pageViews.userMidiPanel->getViewSize().getHeight());
    const int32_t treeHeight = transferState().treeHeight;
    // The tree reaches 9 px below the divider's top: with a tree height of 200 it ends at 209
    // while the divider starts at 200. The divider is added later and so covers that strip.
    v.userFolderTree = new TreeCtrl(CRect(0, 0, width, treeHeight + 9), window.songEditor.getFrame(),
                                    window.folderTree.userFolderProvider.get(), 8, TreeCtrl::Margins{2, 0, 2, 0}, 8);
    v.userFolderTree->setTransparency(true);
    // A click on the folder already chosen lists it again: files another
    // program wrote there since show up.
    v.userFolderTree->reselectNotifies = true;
    // Files dropped from outside reach the tree through the window's drop,
    // which hands it every MIDI file of the drag; the tree itself would take
    // only the first item, whatever it is.
    v.userFolderTree->acceptDrops = false;
    window.pageViews.userMidiPanel->addView(v.userFolderTree);
    v.userFolderTree->rebuild();
    CBitmap* divider = cache.get("fav_resizer.png");
    // The divider keeps a plain pointer to the relay, so the relay is stored in the transfer state
    // and must live as long as the divider. The relay in turn refers back to this page.
    transferState().dividerRelay = std::make_unique<DividerRelay>(*this);
    v.userFolderDivider = new CDivider(stateRect(divider, 0, treeHeight, 1), transferState().dividerRelay.get(),
                             EditorIds::kTagUserFolderDivider, divider);
    v.userFolderDivider->setOrientation(1);
    const CRect d = v.userFolderDivider->getViewSize();
    // Only the lowest 8 px of the divider can be grabbed; above them the picture leaves the mouse
    // to what lies beneath, where the tree's last rows are.
    v.userFolderDivider->setMouseableArea(CRect(d.left, d.bottom - 8, d.right, d.bottom));
    window.pageViews.userMidiPanel->addView(v.userFolderDivider);
    CBitmap* corner = cache.get("favorites_extra.png");
    v.userFolderCorner = new CPict(stateRect(corner, -1, treeHeight - 10, 1), corner);
    window.pageViews.userMidiPanel->addView(v.userFolderCorner);
    // The file list below the divider.
    const CRect files(0, d.bottom, width, height);
    FileSelectorStyle style;
    // Transparent: the list's rows carry the row picture themselves, an
    // empty folder shows no row.
    v.files = new CViewContainer(files);
    v.files->setTransparency(true);
    window.pageViews.userMidiPanel->addView(v.files);
    CBitmap* hover = cache.get("tree_hover_pic.png");
    v.treeHoverOverlay = new StretchableRect(CRect(files.left, files.top - 2, files.right - 2, files.bottom), hover);
    // The overlay lies over the file list, so it must let the mouse through or the list would get
    // no clicks while it shows.
    v.treeHoverOverlay->setMouseEnabled(false);
    v.treeHoverOverlay->setVisible(false);
    window.pageViews.userMidiPanel->addView(v.treeHoverOverlay);
    // The tree opens the folder it showed before (else its root) and the
    // file list shows that folder.
    StringList names(transferState().userFolderPaths);
    // With no remembered path the tree opens at the user MIDI folder, given by its name alone and
    // not by its full path.
    if (names.empty())
        names.insertBack(fileNameOf(window.host.getUserMidiFolder()));
    // This has to come before the file list is rebuilt, because the list is filled from the path
    // the tree has selected.
    v.userFolderTree->openPath(names, false, false, true);
    window.host.rebuildUserFileList(v.userFolderTree->getSelectedPath().items());
}

void DividerRelay::dividerMoved(CDivider*, int32_t id, const CPoint& topLeft)
{
    // Only the height is passed on, cut to whole pixels, since this divider moves up and down.
    page.dividerMoved(id, int32_t(topLeft.y));
}

void LibraryBrowserPage::dividerMoved(int32_t tag, int32_t y)
{
    // The host hears of the move first: the placing below takes no position as an argument but
    // reads the tree height from the transfer state.
    window.host.onDividerMoved(tag, y);
    placeUserMidiPanelViews();
}

void LibraryBrowserPage::placeUserMidiPanelViews()
{
    BrowserPageViews& v = transferState().browserViews;
    if (!v.userFolderDivider || !window.pageViews.userMidiPanel)
        return;
    const int32_t top = transferState().treeHeight;
    // Invalidates before and after the change, so both the area left behind and the new one are
    // redrawn. The mouse area is set as well because it does not follow the view size by itself.
    // Missing views are skipped.
    auto place = [](CView* view, const CRect& r) {
        if (!view)
            return;
        view->invalid();
        view->setViewSize(r);
        view->setMouseableArea(r);
        view->invalid();
    };
    CRect d = v.userFolderDivider->getViewSize();
    // Shifts the divider by the difference to the wanted top: from 150 to a tree height of 200 it
    // moves 50 down. The moved rectangle then gives the list and the corner their places.
    d.offset(0, top - d.top);
    place(v.userFolderDivider, d);
    // The placing just made the whole divider grabbable, so the narrow strip at its bottom has to
    // be set again afterwards.
    v.userFolderDivider->setMouseableArea(CRect(d.left, d.bottom - 8, d.right, d.bottom));
    const int32_t height = int32_t(window.pageViews.userMidiPanel->getViewSize().getHeight());
    const int32_t width = int32_t(window.pageViews.userMidiPanel->getViewSize().getWidth());
    if (v.userFolderTree)
        place(v.userFolderTree, CRect(0, 0, width, top + 9));
    const CRect files(0, d.bottom, width, height);
    place(v.files, files);
    // The list inside the container does not take its height from it here, so it is told the new
    // height separately.
    if (transferState().userFileList)
        transferState().userFileList->setColumnHeight(int(files.getHeight()));
    place(v.treeHoverOverlay, CRect(files.left, files.top - 2, files.right - 2, files.bottom));
    if (v.userFolderCorner) {
        CRect c = v.userFolderCorner->getViewSize();
        c.offset(0, d.bottom - 13 - c.top);
        place(v.userFolderCorner, c);
    }
}

void LibraryBrowserPage::buildBrowserMenus()
{
    BrowserPageViews& v = transferState().browserViews;
    // Makes a hidden menu without a size in the frame; the open methods below set its entries and
    // pop it up at a point. The tag given here is the command under which its choice reaches the
    // listener.
    auto menu = [&](int32_t tag, int32_t style) {
        auto* m = new CIdMenu(CRect(), &window.songEditor, tag, nullptr, nullptr, style);
        m->setVisible(false);
        window.songEditor.getFrame()->addView(m);
        return m;
    };
    // The ids matter more than the order: openGrooveContextMenu switches entries 1 to 4 by id, so
    // separators and new entries can be inserted without touching it.
    v.grooveContextMenu = menu(110, 0);
    v.grooveContextMenu->addEntry(0, "Copy");
    v.grooveContextMenu->addSeparator();
    v.grooveContextMenu->addEntry(1, "Search with Tags");
    v.grooveContextMenu->addEntry(2, "Search with Knockseek");
    v.grooveContextMenu->addSeparator();
    v.grooveContextMenu->addEntry(3, "Use with Songwright");
    v.grooveContextMenu->addSeparator();
    v.grooveContextMenu->addEntry(4, "Add to User MIDI");
    v.databaseContextMenu = menu(111, 0);
    v.databaseContextMenu->addEntry(0, "Add to Database/Edit Tags");
    v.databaseContextMenu->addEntry(1, "Remove from Database");
    v.databaseContextMenu->addEntry(2, "Copy Tags...");
    v.databaseContextMenu->addEntry(3, "Manage Library Versions...");
    // The folder commands are named after the program that opens folders.
    const std::string openInFileManager = "Open in " + fileManagerName();
    // The two folder menus share ids 160 and 161 for the same commands; removing a folder, id 159,
    // is offered only in this one.
    v.userFolderContextMenu = menu(158, 4096);
    v.userFolderContextMenu->addEntry(159, "Remove");
    v.userFolderContextMenu->addSeparator();
    v.userFolderContextMenu->addEntry(160, openInFileManager.c_str());
    v.userFolderContextMenu->addSeparator();
    v.userFolderContextMenu->addEntry(161, "Manage MIDI Libraries...");
    v.libraryFolderContextMenu = menu(162, 4096);
    v.libraryFolderContextMenu->addEntry(160, openInFileManager.c_str());
    v.libraryFolderContextMenu->addSeparator();
    v.libraryFolderContextMenu->addEntry(161, "Manage MIDI Libraries...");
    // Here both numbers count. userFolderMenuChosen switches on the ids, while openUserFolderMenu
    // enables entries by position, separators included.
    v.userFolderMenu = menu(167, 0);
    v.userFolderMenu->addEntry(0, "Add Folder");
    v.userFolderMenu->addEntry(1, "Rename");
    v.userFolderMenu->addSeparator();
    v.userFolderMenu->addEntry(2, "Remove");
    v.userFolderMenu->addSeparator();
    v.userFolderMenu->addEntry(3, openInFileManager.c_str());
    v.userFolderMenu->addSeparator();
    v.userFolderMenu->addEntry(5, "Manage MIDI Libraries...");
    v.browserOptionsMenu = menu(154, 0);
    v.browserOptionsMenu->addEntry(0, "Manage MIDI Libraries...");
    // The ids do not follow the order shown: Copy comes first with id 7. openUserFileMenu relies
    // on 2 for showing in the browser and on 4, 5 and 6 for the entries that need the database.
    v.userFileMenu = menu(168, 0);
    v.userFileMenu->addEntry(7, "Copy");
    v.userFileMenu->addEntry(0, "Rename");
    v.userFileMenu->addEntry(1, "Remove");
    v.userFileMenu->addSeparator();
    v.userFileMenu->addEntry(4, "Search with Tags");
    v.userFileMenu->addEntry(5, "Search with Knockseek");
    v.userFileMenu->addEntry(2, "Show in Browser");
    v.userFileMenu->addEntry(3, ("Show in " + fileManagerName()).c_str());
    v.userFileMenu->addSeparator();
    v.userFileMenu->addEntry(6, "Use with Songwright");
    // A failed database cannot search.
    if (window.databaseHolder.hasDatabaseFailed()) {
        for (CIdMenu* m : {v.grooveContextMenu, v.userFileMenu})
            for (int32_t i = 0; i < m->getNbEntries(); ++i) {
                const int32_t id = m->getId(i);
                const bool search =
                    m == v.grooveContextMenu ? (id == 1 || id == 2 || id == 3) : (id == 4 || id == 5 || id == 6);
                // The call takes a range of positions whose end is excluded, hence i to i + 1 for
                // one entry.
                if (search)
                    m->disableEntries(i, i + 1);
            }
    }
}

void LibraryBrowserPage::openDatabaseContextMenu(BrowserPageViews& views, const CPoint& at)
{
    if (views.databaseContextMenu)
        popupMenuAt(views.databaseContextMenu, at);
}

void LibraryBrowserPage::openUserFolderContextMenu(BrowserPageViews& views, const CPoint& at, bool folderExists,
                                                   bool removable)
{
    if (!views.userFolderContextMenu)
        return;
    // The one menu serves every folder, so title and state are both set at each opening; otherwise
    // a missing folder would leave its mark on the next one.
    if (CMenuItem* open = views.userFolderContextMenu->entryById(160)) {
        open->setTitle(folderExists ? "Open in Explorer" : "Folder missing");
        open->setEnabled(folderExists);
        open->setIcon(nullptr);
    }
    views.userFolderContextMenu->enableEntryById(159, removable);
    popupMenuAt(views.userFolderContextMenu, at);
}

void LibraryBrowserPage::openLibraryFolderContextMenu(BrowserPageViews& views, const CPoint& at)
{
    if (views.libraryFolderContextMenu)
        popupMenuAt(views.libraryFolderContextMenu, at);
}

void LibraryBrowserPage::openGrooveContextMenu(BrowserPageViews& views, const CPoint& at, bool databaseAvailable,
                                               bool userMidi)
{
    if (!views.grooveContextMenu)
        return;
    for (int32_t id : {1, 2, 3})
        views.grooveContextMenu->enableEntryById(id, databaseAvailable);
    // Adding to the user MIDI depends on its own flag and not on the database. Copy is not touched
    // and stays as it was built.
    views.grooveContextMenu->enableEntryById(4, userMidi);
    popupMenuAt(views.grooveContextMenu, at);
}

void LibraryBrowserPage::openUserFileMenu(BrowserPageViews& views, const CPoint& at, bool canShow,
                                          bool databaseAvailable)
{
    if (!views.userFileMenu)
        return;
    views.userFileMenu->enableEntryById(2, canShow);
    for (int32_t id : {4, 5, 6})
        views.userFileMenu->enableEntryById(id, databaseAvailable);
    popupMenuAt(views.userFileMenu, at);
}

void LibraryBrowserPage::openBrowserOptionsMenu(BrowserPageViews& views, const CPoint& at, bool manageEnabled)
{
    if (!views.browserOptionsMenu)
        return;
    // Position 0 is the menu's single entry, which buildBrowserMenus adds together with the menu.
    views.browserOptionsMenu->getEntry(0)->setEnabled(manageEnabled);
    popupMenuAt(views.browserOptionsMenu, at);
}

void LibraryBrowserPage::openUserFolderMenu(BrowserPageViews& views, const CPoint& at, bool belowRoot)
{
    if (!views.userFolderMenu)
        return;
    // Positions 1 to 3 are Rename, a separator and Remove; the end 4 is excluded. So the root
    // itself can neither be renamed nor removed, while adding and opening stay available.
    if (belowRoot)
        views.userFolderMenu->enableEntries(1, 4);
    else
        views.userFolderMenu->disableEntries(1, 4);
    popupMenuAt(views.userFolderMenu, at);
}

// --- history -------------------------------------------------------------------------------------------

std::string LibraryBrowserPage::currentBrowserFolder() const
{
    // The cast also gives null when no browser is set, and the folder is then empty, just as when
    // nothing is selected.
    auto* columns = dynamic_cast<FileSelector*>(window.lists.libraryBrowser);
    if (!columns)
        return {};
    const std::vector<std::string> paths = columns->selectedPaths({}, false);
    std::string folder = paths.empty() ? std::string() : paths.front();
    // Trailing slashes are cut so that one folder is always noted in the same form: /A/B/ becomes
    // /A/B. A path of slashes alone ends up empty.
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void LibraryBrowserPage::noteBrowserFolderChange(bool keepCurrent)
{
    // An empty folder is noted as well; it stands for a state with nothing selected and is played
    // back as one.
    transferState().history.noteChange(currentBrowserFolder(), keepCurrent);
    updateHistoryButtons();
}

void LibraryBrowserPage::openBrowserFolder(const std::string& folder)
{
    // Marks the selection below as a step through the history, for as long as the browser reports
    // changes from it. The flag is reset by hand, so an early return added in between would leave
    // it set.
    transferState().history.navigating = true;
    if (window.lists.libraryBrowser) {
        // An empty folder is the noted state without a selection, so it is restored by
        // deselecting.
        if (folder.empty())
            window.lists.libraryBrowser->deselectAll();
        else
            window.lists.libraryBrowser->selectPath(folder);
    }
    transferState().history.navigating = false;
}

void LibraryBrowserPage::browserHistoryBack()
{
    if (window.pageState.currentPage != EditorIds::kBrowserPage)
        return;
    // Tests whether there was a step at all, not whether the folder is empty: an empty string is a
    // valid step and still has to be opened.
    if (const std::optional<std::string> folder = transferState().history.back())
        openBrowserFolder(*folder);
    updateHistoryButtons();
}

void LibraryBrowserPage::browserHistoryForward()
{
    if (window.pageState.currentPage != EditorIds::kBrowserPage)
        return;
    if (const std::optional<std::string> folder = transferState().history.forward())
        openBrowserFolder(*folder);
    updateHistoryButtons();
}

void LibraryBrowserPage::updateHistoryButtons()
{
    BrowserPageViews& v = transferState().browserViews;
    if (!v.historyBackButton || !v.historyForwardButton)
        return;
    // On other pages the visibility is left alone and only a redraw is asked for, so the buttons
    // are right again only after an update on the browser page.
    if (window.pageState.currentPage == EditorIds::kBrowserPage) {
        v.historyForwardButton->setVisible(transferState().history.canGoForward());
        v.historyBackButton->setVisible(transferState().history.canGoBack());
    }
    v.historyForwardButton->invalid();
    v.historyBackButton->invalid();
}

// --- commands ------------------------------------------------------------------------------------------

void LibraryBrowserPage::browserCommand(CControl* control, int32_t command, float value)
{
    BrowserPageViews& v = transferState().browserViews;
    switch (command) {
    case EditorIds::kTagHistoryBack:
        // A kick button reports twice, with its value on and then with 0; acting on the first
        // alone keeps one click from going back two steps.
        if (value != 0.f)
            browserHistoryBack();
        break;
    case EditorIds::kTagHistoryForward:
        if (value != 0.f)
            browserHistoryForward();
        break;
    case EditorIds::kTagOriginalTempo:
        // With the groove services the setting goes through them; without them the saved flag is
        // written here and the host is asked to apply the tempo. Either way the info text is
        // refreshed afterwards.
        if (window.grooveServices) {
            window.grooveServices->setOriginalTempoPreview(value > 0.f);  // the playing preview follows
        } else {
            window.savedState->orgTempoPreview = value > 0.f ? 1 : 0;
            window.host.applyPreviewTempo();
        }
        window.host.updatePreviewInfo();
        break;
    case EditorIds::kTagStretchMenu:
        if (auto* menu = dynamic_cast<CIdMenu*>(control))
            window.host.applyPreviewStretch(stretchFactorOfId(menu->getCurrentId()));
        break;
    case EditorIds::kTagStretchButton:
        if (value != 0.f)
            openTempoFactorMenu(v, window.previewTempoFactor);
        // The dropdown is an on/off button and would stay pressed, so it is switched off again
        // after the menu, whatever value came in.
        if (control) {
            control->setValue(0.f);
            control->invalid();
        }
        break;
    case EditorIds::kTagVelocitySlider: {
        // The slider snaps to whole offsets: 0.3 gives 76.2 - 127 = -50.8, cut to -50, and the
        // handle is set back to 77 / 254, about 0.303.
        const int32_t offset = velocityOffsetOf(value);
        if (control) {
            control->setValue(velocitySliderValueOf(offset));
            control->invalid();
        }
        PreviewControl(window.songEditor.previewPlayer()).setVelocityOffset(offset);
        window.host.updatePreviewInfo();
        break;
    }
    case EditorIds::kTagInfoReset:
        if (value != 0.f) {
            PreviewControl(window.songEditor.previewPlayer()).setVelocityOffset(0);
            // The saved flag is cleared before the stretch is applied, so that the host already
            // finds the original tempo switched off when it works out the new tempo.
            window.savedState->orgTempoPreview = 0;
            window.host.applyPreviewStretch(1.0);
        }
        break;
    case EditorIds::kTagUserMidiToggle:
        slideUserMidiPanel(value != 0.f);
        break;
    case EditorIds::kTagUserFolderMenu:
        if (auto* menu = dynamic_cast<CIdMenu*>(control))
            userFolderMenuChosen(menu->getCurrentId());
        break;
    default:
        // Commands not known here are offered to the host, and only those it refuses as well are
        // logged.
        if (!window.host.browserMenuCommand(control, command, value))
            logDebug("Browser command %d: its panel is not part of this window\n", int(command));
        break;
    }
}

void LibraryBrowserPage::slideUserMidiPanel(bool minimize)
{
    if (!window.pageViews.userMidiPanel || !window.songEditor.getFrame())
        return;
    CRect r = window.pageViews.userMidiPanel->getViewSize();
    // A panel of 100 px or less counts as minimized already. The toggle has changed its own state
    // by then, so the host has to put its look back.
    if (minimize && r.getWidth() <= 100) {
        window.host.showUserMidiPanelHidden(false);  // too narrow to minimize: it stays, and so does the toggle's look
        return;
    }
    window.host.showUserMidiPanelHidden(minimize);
    const char* name = minimize ? "Minimize User MIDI" : "Restore User MIDI";
    CRect target = r;
    if (minimize)
        target.left = target.right;
    else {
        // Back to its resting place: from outside the page (the expanded
        // browser's) the panel would keep its far right edge and be drawn
        // half outside the page.
        target.left = window.pageState.windowWidth - 222;
        if (CViewContainer* page = window.pageViews.pages[EditorIds::kBrowserPage])
            target.right = std::max(target.left, page->getViewSize().getWidth() - 1);
    }
    // The editor hears every step, so the browser's lists end at the panel
    // all through the slide.
    window.songEditor.getFrame()->getAnimator()->addAnimation(window.pageViews.userMidiPanel, name,
                                                   new ViewSizeAnimationWithListener(target, true, &window.songEditor),
                                                   new Animation::PowerTimingFunction(kSlideTime, 3));
}

// Most choices only leave a request in the transfer state, to be served after the menu has closed;
// opening the folder and the settings act at once.
void LibraryBrowserPage::userFolderMenuChosen(int32_t id)
{
    BrowserPageViews& v = transferState().browserViews;
    switch (id) {
    case 0:
        transferState().addFolderRequested = true;
        break;
    case 1:
        // The tree starts the rename once its menu has closed (folderEvent).
        transferState().renameRequested = true;
        break;
    case 2:
        // The confirmation stands left of the selected folder's row.
        transferState().addFolderRequested = false;
        transferState().removeFolderRequested = true;
        if (v.userFolderTree)
            window.host.showRemoveConfirmation(v.userFolderTree->getSelectedRowRect().getTopLeft(),
                                          EditorIds::kRemoveUserFolderTag);
        break;
    case 3:
        window.songEditor.shellOpen(window.host.openUserFolder().c_str(), nullptr);
        break;
    case 5:
        // The page is both noted in the transfer state and passed to the host; the two numbers
        // have to agree.
        transferState().settingsPageRequested = 1;
        window.host.requestSettings(1);
        break;
    default:
        break;
    }
    // Noted for every id, including those the switch does not know.
    transferState().lastFolderMenuId = id;
}
