// The editor's dialog pages built over a headless frame and clicked by
// setting their controls: what each answer does to the page and the
// dispatcher, the default message box, the export's bit depth and the
// About page's version list and copied text.
#include <gtest/gtest.h>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/widgets/LabelText.h"

namespace {

using namespace VSTGUI;

// Drives the dialog pages without a real editor and checks three things: the flags a page answers
// with, the state it shows, and the calls it makes on the editor. This class is the receiving end
// and logs those calls. Most tests build a page through the fixture's open, then feed it controls
// with click and compare the returned flags; nothing here acts on the flags, so a page that
// answered kClose can still be clicked. The last test sends real mouse events through the headless
// window instead.
class EditorCalls : public DialogEditorCalls
{
public:
    void applyChosenSoundPath() override { ++pathsApplied; }
    void startAudioExport(int32_t bits) override { exports.push_back(bits); }
    void openWebPage(const std::string& address) override { opened.push_back(address); }
    int pathsApplied = 0;
    std::vector<int32_t> exports;
    std::vector<std::string> opened;
};

class DialogPages : public ::testing::Test
{
protected:
    DialogPages() : frame(new CFrame(CRect(0, 0, 900, 660), nullptr, nullptr)) {}
    ~DialogPages() override { frame->forget(); }

    // Returns the page's view so that tests can read its size or origin; the frame holds it from
    // then on.
    CView* open(ModalPage& page)
    {
        CView* view = page.createView(frame->getViewSize(), frame, nullptr);
        frame->addView(view);
        return view;
    }
    // A click as a kick button reports it: pressed (1) or released (0).
    int32_t click(ModalPage& page, int32_t tag, float value)
    {
        // A temporary control carrying just tag and value stands in for the page's own button. The
        // real widgets are not touched, so any change seen on them was made by the page.
        CControl control(CRect(0, 0, 10, 10), nullptr, tag);
        control.setValue(value);
        return page.onControl(&control);
    }

    // Declared before the frame so that it exists when the frame is created and is destroyed after
    // the frame is released.
    Headless::Backend backend;
    CFrame* frame;
};

TEST_F(DialogPages, TheProgressPageIgnoresOkAndCancelClosesPassingTheTagOn)
{
    // The tags for OK and Cancel, then the number of lines; valid indices are 0 to 2, so index 3
    // below is the first one out of range.
    ModalInfoCancelDialog page(128, 127, 3);
    open(page);
    page.setLine("Reading grooves", 1);
    page.setLine("nowhere", 3);   // no such line
    EXPECT_STREQ(page.lineLabel(1)->getText(), "Reading grooves");
    EXPECT_EQ(page.lineLabel(3), nullptr);
    const auto* line2 = dynamic_cast<const CView*>(page.lineLabel(2));
    ASSERT_NE(line2, nullptr);
    EXPECT_EQ(line2->getViewSize(), CRect(300, 300, 600, 325));

    EXPECT_EQ(click(page, 128, 0.0f), ModalPage::kKeepOpen);
    EXPECT_STREQ(page.lineLabel(0)->getText(), "");
    // Cancel already acts on the press, unlike the alerts further down. Both flags are set: the
    // page goes away and the dispatcher still hears the tag.
    EXPECT_EQ(click(page, 127, 1.0f), ModalPage::kClose | ModalPage::kPassOn);
    EXPECT_STREQ(page.lineLabel(0)->getText(), "Cancelling... Please wait");
}

TEST_F(DialogPages, AQuestionWithoutARectangleCentresTheDefaultBox)
{
    OkCancelDialog page(10, 11, "Delete it?", "Question");
    CView* view = open(page);
    const int32_t width = view->getWidth();
    EXPECT_EQ(page.messageBox().width(), 362);
    // In a view 900 px wide the 362 px box starts at x 269; the vertical edges are fixed and 100
    // px apart.
    EXPECT_EQ(page.messageBox().left, (width - 362) / 2);
    EXPECT_EQ(page.messageBox().top, 285);
    EXPECT_EQ(page.messageBox().bottom, 385);
    EXPECT_EQ(page.titleLine(), 230);
    EXPECT_EQ(click(page, 10, 0.0f), ModalPage::kPassOn);   // the dispatcher decides
    // Even a tag that belongs to neither button, and a press instead of a release, is passed on:
    // the page does no filtering.
    EXPECT_EQ(click(page, 99, 1.0f), ModalPage::kPassOn);

    RebuildDatabaseDialog rebuild;
    open(rebuild);
    // This box is 430 x 145 px and lies centred on x 450, the middle of the 900 px frame.
    EXPECT_EQ(rebuild.messageBox(), CRect(235, 260, 665, 405));
    EXPECT_EQ(click(rebuild, 176, 0.0f), ModalPage::kPassOn);
}

TEST_F(DialogPages, AlertsAndNoticesCloseOnTheReleaseOfTheirButtonOnly)
{
    EditorCalls editor;
    AlertDialog alert("Something failed");
    open(alert);
    ReallySetPathDialog path(&editor);
    open(path);
    RequireUpdateDialog update(&editor);
    open(update);
    struct Case
    {
        ModalPage* page;
        int32_t tag;
        float value;
        int32_t expected;
    };
    // The rows pair a button's press with its release, and add tags the page does not know, which
    // must leave it open even on a release.
    const Case cases[] = {
        {&alert, kDialogOk, 1.0f, ModalPage::kKeepOpen},   // the press
        {&alert, kDialogOk, 0.0f, ModalPage::kClose},
        {&alert, 5, 0.0f, ModalPage::kKeepOpen},
        {&path, kDialogCancel, 1.0f, ModalPage::kKeepOpen},
        {&path, kDialogCancel, 0.0f, ModalPage::kClose},
        {&update, kDialogOk, 0.0f, ModalPage::kClose},
        {&update, 7, 0.0f, ModalPage::kKeepOpen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(click(*c.page, c.tag, c.value), c.expected) << c.tag << " " << c.value;
    // The table has released Cancel on the path page, so this shows that closing it does not apply
    // the path.
    EXPECT_EQ(editor.pathsApplied, 0);
    EXPECT_EQ(click(path, kDialogOk, 0.0f), ModalPage::kClose);
    EXPECT_EQ(editor.pathsApplied, 1);
}

TEST_F(DialogPages, TheExportFormExportsTheChosenDepthOnTheReleaseOfExport)
{
    EditorCalls editor;
    ExportWaveDialog page(&editor);
    open(page);
    // 16 bit is preselected, so an export without any choice has a defined depth.
    EXPECT_EQ(page.choice(kDialog16Bit)->getValue(), 1.0f);
    EXPECT_EQ(page.choice(kDialog24Bit)->getValue(), 0.0f);
    // The depth buttons act on the press, while Export waits for the release. Choosing one must
    // also switch the other off, as the page keeps them exclusive itself.
    EXPECT_EQ(click(page, kDialog24Bit, 1.0f), ModalPage::kKeepOpen);
    EXPECT_EQ(page.choice(kDialog16Bit)->getValue(), 0.0f);
    EXPECT_EQ(page.choice(kDialog24Bit)->getValue(), 1.0f);
    EXPECT_EQ(click(page, kDialogOk, 1.0f), ModalPage::kKeepOpen);   // held: nothing yet
    EXPECT_TRUE(editor.exports.empty());
    EXPECT_EQ(click(page, kDialogOk, 0.0f), ModalPage::kClose);
    // Comparing the whole vector also rules out a second export from the press.
    EXPECT_EQ(editor.exports, (std::vector<int32_t>{24}));

    // A new page starts at 16 bit again: the 24 chosen on the previous page is not carried over.
    ExportWaveDialog again(&editor);
    open(again);
    EXPECT_EQ(click(again, kDialogOk, 0.0f), ModalPage::kClose);
    EXPECT_EQ(editor.exports.back(), 16);
    EXPECT_EQ(click(again, kDialogCancel, 0.0f), ModalPage::kClose);
}

TEST_F(DialogPages, TheAboutListSortsAddOnsAndCopiesADashForAnEmptySection)
{
    AboutDialog::Versions versions;
    versions.versionText = "Version 2.2.1 (build 27019) [64-bit VST]";
    versions.standaloneHost = "1.4";
    versions.standaloneBuild = "88";
    // Three cases in one list: a known version, a hidden entry that must not be listed, and a
    // missing version that is shown as 1.0.0.
    versions.ownLibraries = {{"Modern", std::string("2.1.0")}, {"Hidden", std::nullopt, true}, {"Vintage", std::nullopt}};
    versions.addOnLibraries = {{"brush kit", std::string("1.2")}, {"Zebra", std::string("3.0")}};

    const std::vector<AboutDialog::Line> lines = AboutDialog::versionLines(versions);
    std::vector<std::string> shown;
    for (const AboutDialog::Line& line : lines)
        shown.push_back(line.text);
    // Own and add-on libraries are merged and sorted without regard to case: by byte values "brush
    // kit" would come after "Zebra". The empty MIDI section still gets a line, so its heading does
    // not stand alone.
    EXPECT_EQ(shown, (std::vector<std::string>{"Plug-in version 2.2.1 (build 27019) [64-bit VST]",
                                               "Standalone host version 1.4 (build 88)", "", "SOUND LIBRARIES",
                                               "brush kit version 1.2", "Modern version 2.1.0",
                                               "Vintage version 1.0.0", "Zebra version 3.0", "", "MIDI LIBRARIES",
                                               " \u2013"}));
    const std::string copied = AboutDialog::copyText(lines);
    // The copied text differs from the shown lines: the first line gets the maker's name and a
    // small p, lines end in CR LF, and the en dash becomes a plain hyphen.
    EXPECT_EQ(copied.substr(0, copied.find("\r\n")), "Marovia plug-in version 2.2.1 (build 27019) [64-bit VST]");
    EXPECT_NE(copied.find("MIDI LIBRARIES\r\n-\r\n"), std::string::npos);

    // No editor is passed, so copying and closing have to work without one.
    AboutDialog page(nullptr, versions);
    open(page);
    EXPECT_EQ(click(page, kDialogCopy, 1.0f), ModalPage::kKeepOpen);
    EXPECT_TRUE(page.lastCopied().empty());
    EXPECT_EQ(click(page, kDialogCopy, 0.0f), ModalPage::kKeepOpen);
    // The page copies what copyText makes from the same versions, so both paths stay in step.
    EXPECT_EQ(page.lastCopied(), copied);
    EXPECT_EQ(click(page, kDialogOk, 0.0f), ModalPage::kClose);
}

TEST_F(DialogPages, TheAboutPicturesSiteNameAndTrademarkNoticeOpenTheirPages)
{
    EditorCalls editor;
    AboutDialog page(&editor, {});
    const CPoint origin = open(page)->getViewSize().getTopLeft();
    Headless::HeadlessFrame* window = Headless::Backend::of(frame);
    ASSERT_NE(window, nullptr);
    // Turns page coordinates into frame coordinates, since the window takes its mouse positions
    // relative to the frame.
    auto at = [&](int32_t x, int32_t y) { return CPoint(origin.x + x, origin.y + y); };

    window->click(at(552, 285));   // the site's name
    window->click(at(352, 305));   // the trademark notice
    window->click(at(450, 330));   // the picture between them
    // Three clicks but two addresses: the one on the picture opened nothing.
    EXPECT_EQ(editor.opened, (std::vector<std::string> {AboutDialog::kSiteAddress, AboutDialog::kDisclaimerAddress}));

    // A press that leaves the link before its release opens nothing.
    window->mouseDown(at(552, 285));
    // The left button stays held during the move, which makes it a drag off the link and not a
    // hover.
    window->mouseMove(at(552, 330), kLButton);
    window->mouseUp(at(552, 330));
    // Still the two pages from before, so the count would show an opening on the press as well as
    // one on the release.
    EXPECT_EQ(editor.opened.size(), 2u);
}

}  // namespace
