// The editor's dialog pages over the test editor: the dialog base drawn on
// the colour-coded skin, the progress, sound-path and memory pages, and the
// preset pages, with recording stand-ins for the song editor and the menu.
#include <gtest/gtest.h>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "platform/vstgui/view/CVuMeter.h"
#include "gui/editor/EditorPages.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "gui/editor/presets/PresetPages.h"
#include "tests/Common/gui/editor/Recorders.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"
#include "tests/Common/gui/editor/TestEditor.h"
#include "gui/widgets/TextViews.h"

namespace editortest {

// Records the tag the control has at the moment of the call, and its text if it is a text field.
// Answers are used up from the front, one per call; with none left the reply is 1, which the name
// page takes as done.
int32_t RecordingPresetMenu::onMenuChoice(VSTGUI::CControl* control)
{
    auto* field = dynamic_cast<VSTGUI::CTextEdit*>(control);
    choices.push_back({control->getTag(), field ? field->getText() : ""});
    if (answers.empty())
        return 1;
    const int32_t answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

}  // namespace editortest

namespace {

using namespace VSTGUI;
using editortest::RecordingPresetMenu;
using editortest::RecordingSongEditor;
using editortest::TestEditor;
using editortest::TitledDialog;

using editortest::skinColour;

const CColor kFrameBack = editortest::kEditorBack;

// The test editor opened on the headless backend without an instrument.
class PagesOnEditor : public ::testing::Test
{
protected:
    PagesOnEditor() : editor(nullptr)
    {
        editor.open(nullptr);
        // Called by hand, because there is no instrument here whose initialisation would trigger
        // the build.
        editor.buildViews();
        window = Headless::Backend::of(editor.getFrame());
    }
    // The destructor body runs before any member is destroyed, so a page still open at this point
    // can still reach the backend, song and menu.
    ~PagesOnEditor() override { editor.close(); }

    // A control of the shown page found by tag.
    CControl* pageControl(int32_t tag) const
    {
        // With no page shown, box is null and the loop ends at once, giving nullptr. Only direct
        // children of the page are searched, and the first one with the tag wins.
        auto* box = dynamic_cast<CViewContainer*>(editor.getModalView());
        for (int32_t i = 0; box && i < box->getNbViews(); ++i)
            if (auto* control = dynamic_cast<CControl*>(box->getView(i)); control && control->getTag() == tag)
                return control;
        return nullptr;
    }
    CPoint centreOf(CView* view) const
    {
        // The window takes mouse points in frame coordinates; getViewSize would give the place
        // within the page and the click would miss.
        const CRect r = view->getFrameRect();
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    Headless::Backend backend;
    TestEditor editor;
    Headless::HeadlessFrame* window;
    RecordingSongEditor song;
    RecordingPresetMenu menu;
};


TEST_F(PagesOnEditor, ADialogShowsItsButtonsFromTheRightInsetAndLeavesNoPixelWhenClosed)
{
    editor.openModalPage(new TitledDialog);
    const CRect box = editor.getModalView()->getViewSize();
    ASSERT_EQ(box, CRect(62, 84, 962, 684));   // 900 x 600 centred on 1024 x 768
    // 84 + 600 - 222 - 10 = 452, a row that crosses all three buttons.
    const int buttonY = box.top + 600 - 222 - 10;
    const CColor button = skinColour("retry_butt.png", 0);
    const CColor back = skinColour("DialogBg.png", 0);
    std::vector<probe::Expect> probes;
    // The right edges of the buttons within the dialog, 108 apart, the first 260 in from the
    // dialog's right side (900 - 640). Each edge is probed 2 px inside and 2 px beyond, so a shift
    // of a few pixels fails.
    for (int right : {640, 532, 424}) {
        probes.push_back({box.left + right - 2, buttonY, button, 0, "button ending at " + std::to_string(right)});
        probes.push_back({box.left + right + 2, buttonY, back, 0, "gap after " + std::to_string(right)});
    }
    probes.push_back({box.left + 450, box.top + 450, back, 0, "dialog picture below the buttons"});
    probes.push_back({box.left + 20, box.top + 20, back, 0, "dialog picture top left"});
    probes.push_back({30, 30, kFrameBack, 0, "frame outside the dialog"});
    EXPECT_TRUE(probe::probePixels(*window->render(), probes, "dialog_buttons"));
    // The title's ink lies on its line, centred.
    const CRect title = probe::inkBounds(*window->render(), CRect(box.left, box.top + 255, box.right, box.top + 290), back, 30);
    // Without ink the rectangle is empty and its centre would mean nothing, so the test stops
    // here.
    ASSERT_FALSE(title.isEmpty());
    // The dialog's middle is 62 + 450 = 512, the same as the frame's.
    EXPECT_NEAR((title.left + title.right) / 2, 512, 3);

    editor.closeModalPage();
    // The same places as before must now show the frame's background, which proves that closing
    // also redraws what the page covered.
    EXPECT_TRUE(probe::probePixels(*window->render(),
                                   {{box.left + 638, buttonY, kFrameBack, 0, "button gone"},
                                    {box.left + 450, box.top + 450, kFrameBack, 0, "picture gone"}},
                                   "dialog_closed"));
}

TEST_F(PagesOnEditor, TheProgressDialogAbortsAtThePressAndStaysOpen)
{
    auto* page = new ProgressDialog(&song);
    editor.openModalPage(page);
    // Progress runs from 0 to 1, and a value above is held at 1.
    page->setExportProgress(1.7f);
    EXPECT_FLOAT_EQ(page->getProgressBar()->getValue(), 1.f);
    CControl* cancel = pageControl(ProgressDialog::kCancelTag);
    ASSERT_NE(cancel, nullptr);
    // Press and release are sent apart, because the abort must come at the press. The release then
    // adds no second call, and the page stays open.
    window->mouseDown(centreOf(cancel));
    EXPECT_EQ(song.calls, std::vector<std::string>({"abortExport"}));
    window->mouseUp(centreOf(cancel));
    EXPECT_EQ(song.calls.size(), 1u);
    EXPECT_EQ(editor.getModalPage(), page);
}

TEST_F(PagesOnEditor, TheSoundPromptStaysWhenItsFolderDialogIsCancelled)
{
    editor.openModalPage(new SoundPromptPage(&editor, &song));
    CControl* browse = pageControl(SoundPromptPage::kBrowseTag);
    ASSERT_NE(browse, nullptr);
    // The folder dialog runs inside the click, so its answer has to be queued before it.
    backend.cancelFileDialog();
    window->click(centreOf(browse));
    EXPECT_NE(editor.getModalPage(), nullptr);
    EXPECT_TRUE(song.calls.empty());
    EXPECT_EQ(backend.fileDialogs().back().title, "Sound Library Path");
    EXPECT_EQ(backend.fileDialogs().back().style, CFileSelector::kSelectDirectory);
    backend.answerFileDialog({"/media/sounds"});
    // The button pointer is still valid because the cancelled dialog left the page open; after
    // this click the page is gone and browse must not be used.
    window->click(centreOf(browse));
    EXPECT_EQ(editor.getModalPage(), nullptr);
    EXPECT_EQ(song.calls, std::vector<std::string>({"setSoundLibraryPath /media/sounds"}));
}

TEST_F(PagesOnEditor, TheMemoryPageRetriesUntilTheSoundsFit)
{
    // 140 becomes the tag of the retry button, and so the id under which the editor gets the
    // report.
    editor.openModalPage(new MemLimitPage(140, &song));
    CControl* retry = pageControl(140);
    ASSERT_NE(retry, nullptr);
    window->click(centreOf(retry));
    EXPECT_NE(editor.getModalPage(), nullptr);
    // While the sounds do not fit, the retry is kept within the page and the editor hears nothing.
    EXPECT_TRUE(editor.reports.empty());
    song.fits = true;
    window->click(centreOf(retry));
    EXPECT_EQ(editor.getModalPage(), nullptr);
    ASSERT_FALSE(editor.reports.empty());   // the retry goes on to the editor
    EXPECT_EQ(editor.reports[0].id, 140);

    editor.openModalPage(new MemLimitPage(140, &song));
    // Looked up again, because the earlier controls went with the first page.
    window->click(centreOf(pageControl(MemLimitPage::kCloseTag)));
    EXPECT_EQ(editor.getModalPage(), nullptr);
}

TEST_F(PagesOnEditor, TheMemoryPagesRetryButtonLiesUnderItsMessageInsideThePage)
{
    editor.openModalPage(new MemLimitPage(140, &song));
    auto* box = dynamic_cast<CViewContainer*>(editor.getModalView());
    ASSERT_NE(box, nullptr);
    CView* message = nullptr;
    // The message has no tag to search for, so it is found by its type; if there were several text
    // displays the last would count.
    for (int32_t i = 0; i < box->getNbViews(); ++i)
        if (dynamic_cast<CTextDisplay*>(box->getView(i)))
            message = box->getView(i);
    ASSERT_NE(message, nullptr);
    CControl* retry = pageControl(140);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(message->getViewSize().top, 289);
    EXPECT_EQ(message->getViewSize().bottom, 391);
    // Both rectangles are relative to the page, so they can be compared directly: the button must
    // start at 391 or lower.
    EXPECT_GE(retry->getViewSize().top, message->getViewSize().bottom);   // no line of the message under it
    EXPECT_LE(retry->getViewSize().bottom, box->getHeight());
    // Still centred on the page.
    EXPECT_EQ(retry->getViewSize().left, (box->getWidth() - retry->getViewSize().getWidth()) / 2);
}

TEST_F(PagesOnEditor, DeleteAndOverwritePagesShowTheCutNameAndSendTheirCommand)
{
    menu.names = {"a", "b", "c", "d", "e", "Twenty-eight characters long"};
    auto* remove = new DeletePresetPage(&menu, menu.names[5]);
    // The 28 characters are cut so that the name with its question mark is 25 long; "long" is
    // lost.
    EXPECT_EQ(remove->shownName(), "Twenty-eight characters ?");
    editor.openModalPage(remove);
    window->click(centreOf(pageControl(6)));
    EXPECT_EQ(editor.getModalPage(), nullptr);
    ASSERT_EQ(menu.choices.size(), 1u);
    EXPECT_EQ(menu.choices[0].tag, 6);

    auto* overwrite = new OverwritePresetPage(&menu, 5);
    // The preset's index sits above the low 11 bits of the tag and the command 3 within them: 5 *
    // 2048 + 3 = 10243.
    EXPECT_EQ(overwrite->confirmTag(), 10243);
    editor.openModalPage(overwrite);
    CControl* replace = pageControl(10243);
    ASSERT_NE(replace, nullptr);
    // Unlike the abort of the progress dialog, this command goes out at the release, so the page
    // must outlast the press.
    window->mouseDown(centreOf(replace));
    EXPECT_NE(editor.getModalPage(), nullptr);   // still pressed
    window->mouseUp(centreOf(replace));
    ASSERT_EQ(menu.choices.size(), 2u);
    EXPECT_EQ(menu.choices[1].tag, 10243);
    // Cancel sends nothing.
    editor.openModalPage(new OverwritePresetPage(&menu, 5));
    window->click(centreOf(pageControl(0)));
    EXPECT_EQ(menu.choices.size(), 2u);
    EXPECT_EQ(editor.getModalPage(), nullptr);
}

TEST_F(PagesOnEditor, TheNamePageTypesItsNameAndAsksBeforeOverwriting)
{
    auto* page = new PresetNamePage(&editor, &menu);
    editor.openModalPage(page);
    CTextEdit* field = page->getNameField();
    ASSERT_NE(field, nullptr);
    editor.idle();   // the pending field opens for typing
    EXPECT_EQ(editor.getFrame()->getFocusView(), field);
    window->typeText("Rock Kit");
    // A copy, so it stays usable after the page and its field are deleted. The page's corner is at
    // (344, 288), and the field keeps 6 px from the well's sides and 4 px from its top and bottom:
    // 40 + 6 = 46 and 70 + 4 = 74.
    const CRect fieldRect = field->getFrameRect();
    // In the page picture's well (40, 70, 257 x 26), which shows through it.
    EXPECT_EQ(fieldRect, CRect(344 + 46, 288 + 74, 344 + 291, 288 + 92));
    auto picture = window->render();
    const CColor well = editortest::skinColour("160");
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {{fieldRect.right - 6, fieldRect.top + 8, well, 0, "the page through the field"},
                                    {fieldRect.left + 6, fieldRect.top + 8, well, 0, "the page through its left"}},
                                   "name_page"));
    // The search leaves out a 1 px rim, so the field's edge cannot pass for text.
    const CRect ink = probe::inkBounds(*picture, CRect(fieldRect.left + 1, fieldRect.top + 1, fieldRect.right - 1,
                                                       fieldRect.bottom - 1), well, 60);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.left, fieldRect.left);
    EXPECT_LT(ink.right, fieldRect.right);

    // An empty name: the page stays.
    menu.answers = {0};
    window->click(centreOf(pageControl(1)));
    EXPECT_EQ(editor.getModalPage(), page);
    // The menu saw the field under tag 4, as the record below shows, yet afterwards it carries 2:
    // the page changes the tag just for the call.
    EXPECT_EQ(field->getTag(), 2);
    ASSERT_EQ(menu.choices.size(), 1u);
    EXPECT_EQ(menu.choices[0].tag, 4);
    EXPECT_EQ(menu.choices[0].text, "Rock Kit");

    // A taken name: the overwrite page for that preset replaces this one.
    menu.names = {"x", "y", "Rock Kit"};
    // A negative answer names the preset that has the name already, as -1 - index: -3 means index
    // 2, "Rock Kit".
    menu.answers = {-3};
    window->click(centreOf(pageControl(1)));
    // The name page was deleted when this one opened, so page and field are dead pointers from
    // here on.
    auto* asked = dynamic_cast<OverwritePresetPage*>(editor.getModalPage());
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->getIndex(), 2);
    EXPECT_EQ(editor.getPendingTextEdit(), nullptr);
    window->click(centreOf(pageControl(2 * 2048 + 3)));
    // The refused name, the taken name and the overwrite command make three.
    ASSERT_EQ(menu.choices.size(), 3u);
    EXPECT_EQ(menu.choices[2].tag, 2 * 2048 + 3);

    // Closing the page removes its pixels.
    EXPECT_TRUE(probe::probePixels(*window->render(),
                                   {{fieldRect.right - 6, fieldRect.top + 8, kFrameBack, 0, "page gone"}},
                                   "name_page_closed"));
}

TEST_F(PagesOnEditor, AMessageStacksItsLinesAndClosesOnAnyClick)
{
    auto* page = new MessagePresetPopUpBase("Preset not saved\n,bThe folder\n\n,lis read-only\n,rTry another");
    editor.openModalPage(page);
    const auto& labels = page->getLineLabels();
    // Five lines give four labels: the empty one only widens the gap after "The folder" from 16 to
    // 24. A comma and a letter at the start of a line set its style, b for bold, l for left and r
    // for right, and are not shown.
    ASSERT_EQ(labels.size(), 4u);
    int gaps8 = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->getViewSize().height(), 16);
        if (i > 0) {
            const int step = labels[i]->getViewSize().top - labels[i - 1]->getViewSize().top;
            EXPECT_TRUE(step == 16 || step == 24) << step;
            gaps8 += step == 24;
        }
    }
    // Exactly one of the three steps is the wide one.
    EXPECT_EQ(gaps8, 1);
    EXPECT_STREQ(labels[1]->getText(), "The folder");
    EXPECT_EQ(labels[1]->getTxtFace(), kBoldFace);
    EXPECT_EQ(labels[2]->getHoriAlign(), kLeftText);
    EXPECT_EQ(labels[3]->getHoriAlign(), kRightText);
    const CRect box = editor.getModalView()->getViewSize();
    EXPECT_EQ(box.width(), 256);
    // The box's edges: top band brighter by 40, left column by 25.
    auto picture = window->render();
    // The top band and the left column agree on one box grey: 0x5b - 40 and 0x4c - 25 are both
    // 0x33. The right edge is 50 darker, and the bottom band has reached black.
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {{box.left + 100, box.top, MakeCColor(0x5b, 0x5b, 0x5b), 0, "top band"},
                                    {box.left, box.top + 80, MakeCColor(0x4c, 0x4c, 0x4c), 0, "left edge"},
                                    {box.right - 1, box.top + 80, MakeCColor(0x01, 0x01, 0x01), 0, "right edge"},
                                    {box.left + 100, box.bottom - 1, MakeCColor(0, 0, 0), 0, "bottom band"}},
                                   "message_box"));
    // The point lies in the box's bottom left corner, so it is the page itself that takes the
    // click. The labels reference is dead afterwards.
    window->click(CPoint(box.left + 10, box.bottom - 10));
    EXPECT_EQ(editor.getModalPage(), nullptr);
}

}  // namespace
