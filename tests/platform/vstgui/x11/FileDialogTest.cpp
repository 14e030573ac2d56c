// The kit-drawn file dialog of the X11 backend, driven headless: listing,
// type filter, choosing, saving with the default extension and the second
// Save that replaces, several files, folders, cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/x11/KitFileDialog.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstKeyCodes.h"

namespace {

using namespace VSTGUI;
using X11::KitFileDialog;

// Drives the dialog through a window with no screen, over a temporary folder built anew for each
// test. A test calls show() to put a dialog up as the frame's modal view, sends clicks, keys and
// typed text through the window, then reads the folder, shown names, status text and result back
// from the dialog. The frame, backend and selector are shared by the dialogs of one test. A test
// that shows another dialog therefore first takes the old one off the frame and releases it.
class FileDialog : public ::testing::Test
{
protected:
    // The names are picked for the order and filter checks: a byte-wise sort would put "Fills"
    // before "empty" and "B.MID" before "a.mid", the upper-case extension must still pass the
    // "mid" filter, and the dot file must stay out of the lists.
    FileDialog()
    {
        for (const char* name : {"a.mid", "B.MID", "c.wav", ".hidden.mid"})
            testsupport::writeFile(place.file(name), "x");
        std::filesystem::create_directory(place.file("Fills"));
        std::filesystem::create_directory(place.file("empty"));
        testsupport::writeFile(place.file("Fills/f1.mid"), "x");
    }
    // This body runs before the members are destroyed, so the frame goes while the backend, the
    // selector and the folder still exist.
    ~FileDialog() override
    {
        if (frame)
            frame->forget();
    }

    // The order of the extensions sets the type menu's entries: 0 is MIDI, which is the filter at
    // the start, 1 is Audio and 2 is "All files". Assigning the selector destroys the one before
    // it, so the previous dialog must be finished with by then.
    KitFileDialog* show(CFileSelector::Style style, const std::string& folder)
    {
        selector = std::make_unique<CFileSelector>(frame, style);
        selector->setTitle("Import MIDI");
        selector->addFileExtension("MIDI file", "mid");
        selector->addFileExtension("Audio", "wav");
        selector->setInitialDirectory(folder);
        auto* dialog = new KitFileDialog(frame->getViewSize(), *selector);
        EXPECT_TRUE(frame->setModalView(dialog));
        backend.advance(10);
        return dialog;
    }
    // Folders are listed with a trailing slash, so "Fills/" is found where "Fills" gives -1.
    int indexOf(KitFileDialog* dialog, const std::string& name)
    {
        const std::vector<std::string> names = dialog->getShownNames();
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }
    // A failed ASSERT leaves only this helper: the test fails but runs on without the click.
    // Modifier keys are passed together with the button, as in kLButton | kShift.
    void click(KitFileDialog* dialog, const std::string& name, CButtonState buttons = kLButton)
    {
        const int index = indexOf(dialog, name);
        ASSERT_GE(index, 0) << name;
        window->click(dialog->entryCentre(index), buttons);
    }

    // The order of these members matters: the backend must exist before the frame is created, and
    // the window is looked up from the frame.
    testsupport::TempDir place;
    Headless::Backend backend;
    CFrame* frame = new CFrame(CRect(0, 0, 600, 420), nullptr, nullptr);
    Headless::HeadlessFrame* window = Headless::Backend::of(frame);
    std::unique_ptr<CFileSelector> selector;
};

TEST_F(FileDialog, ListsFoldersFirstThroughTheTypeFilterAndOpensTheChosenFile)
{
    KitFileDialog* dialog = show(CFileSelector::kSelectFile, place.path());
    EXPECT_EQ(dialog->getFolder(), place.path());
    EXPECT_EQ(dialog->getShownNames(), (std::vector<std::string> {"empty/", "Fills/", "a.mid", "B.MID"}));
    // The filter "All files" (the last entry) shows the wave file too.
    backend.answerPopup(2);
    // The popup's answer is already set when this click opens the menu, so the new filter is in
    // force on the next line.
    const CRect menu = dialog->getTypeMenu()->getFrameRect();
    window->click(CPoint(menu.left + 5, menu.top + 5));
    EXPECT_EQ(dialog->getShownNames(), (std::vector<std::string> {"empty/", "Fills/", "a.mid", "B.MID", "c.wav"}));

    click(dialog, "B.MID");
    EXPECT_STREQ(dialog->getNameField()->getText(), "B.MID");
    backend.advance(10);
    Headless::keepIfAsked(window->surface(), "file-dialog-open");
    window->click(dialog->acceptButtonCentre());
    ASSERT_TRUE(dialog->isDone());
    EXPECT_TRUE(dialog->wasAccepted());
    EXPECT_EQ(dialog->getResult(), std::vector<std::string> {place.file("B.MID")});
}

TEST_F(FileDialog, FoldersOpenByDoubleClickUpAndTypedNames)
{
    KitFileDialog* dialog = show(CFileSelector::kSelectFile, place.path());
    // The point is taken once, while "Fills/" is still listed, so that both presses fall on the
    // same spot.
    const CPoint fills = dialog->entryCentre(indexOf(dialog, "Fills/"));
    window->click(fills);
    backend.advance(100);
    window->click(fills);   // the second press of a double click
    EXPECT_EQ(dialog->getFolder(), place.file("Fills"));
    EXPECT_EQ(dialog->getShownNames(), std::vector<std::string> {"f1.mid"});
    window->key(0, VKEY_BACK);   // up again
    EXPECT_EQ(dialog->getFolder(), place.path());

    // A typed name that is a folder opens it; a missing one is reported.
    frame->setFocusView(dialog->getNameField());
    window->typeText("Fills");
    window->key(0, VKEY_RETURN);
    EXPECT_EQ(dialog->getFolder(), place.file("Fills"));
    EXPECT_FALSE(dialog->isDone());
    frame->setFocusView(dialog->getNameField());
    window->typeText("nothing.mid");
    window->key(0, VKEY_RETURN);
    EXPECT_FALSE(dialog->isDone());
    EXPECT_EQ(dialog->getStatusText(), "There is no file \"nothing.mid\"");
    // Escape also makes the dialog done, so isDone() alone doesn't tell a choice from a cancel;
    // wasAccepted() and the empty result do.
    window->key(0, VKEY_ESCAPE);
    EXPECT_TRUE(dialog->isDone());
    EXPECT_FALSE(dialog->wasAccepted());
    EXPECT_TRUE(dialog->getResult().empty());
}

TEST_F(FileDialog, SavingAddsTheExtensionAndReplacesOnlyAfterASecondSave)
{
    KitFileDialog* dialog = show(CFileSelector::kSelectSaveFile, place.path());
    frame->setFocusView(dialog->getNameField());
    window->typeText("new groove");
    window->key(0, VKEY_RETURN);
    ASSERT_TRUE(dialog->isDone());
    EXPECT_EQ(dialog->getResult(), std::vector<std::string> {place.file("new groove.mid")});
    // The dialog leaves the frame before the test gives up the reference it holds from new.
    frame->setModalView(nullptr);
    dialog->forget();

    dialog = show(CFileSelector::kSelectSaveFile, place.path());
    frame->setFocusView(dialog->getNameField());
    // The check for an existing file uses the completed name: "a" becomes "a.mid", which the
    // fixture wrote.
    window->typeText("a");
    window->key(0, VKEY_RETURN);
    EXPECT_FALSE(dialog->isDone());
    EXPECT_EQ(dialog->getStatusText(), "\"a.mid\" exists: Save again to replace it");
    // The first Save came from Return and this one comes from the button, so the confirmation
    // holds whichever way Save is given.
    window->click(dialog->acceptButtonCentre());
    ASSERT_TRUE(dialog->isDone());
    EXPECT_EQ(dialog->getResult(), std::vector<std::string> {place.file("a.mid")});
}

TEST_F(FileDialog, SeveralFilesWithControlAndShiftAndFoldersToChoose)
{
    KitFileDialog* dialog = show(CFileSelector::kSelectMultipleFiles, place.path());
    backend.answerPopup(2);   // all files
    const CRect menu = dialog->getTypeMenu()->getFrameRect();
    window->click(CPoint(menu.left + 5, menu.top + 5));
    // The rows are now empty/ 0, Fills/ 1, a.mid 2, B.MID 3, c.wav 4. The plain click selects 2,
    // Shift extends that to 2 through 4, and Control takes out 3, which leaves 2 and 4.
    click(dialog, "a.mid");
    click(dialog, "c.wav", kLButton | kShift);     // a.mid, B.MID, c.wav
    click(dialog, "B.MID", kLButton | kControl);   // B.MID off again
    window->click(dialog->acceptButtonCentre());
    ASSERT_TRUE(dialog->isDone());
    EXPECT_EQ(dialog->getResult(), (std::vector<std::string> {place.file("a.mid"), place.file("c.wav")}));
    frame->setModalView(nullptr);
    dialog->forget();

    dialog = show(CFileSelector::kSelectDirectory, place.path());
    EXPECT_EQ(dialog->getShownNames(), (std::vector<std::string> {"empty/", "Fills/"}));
    EXPECT_EQ(dialog->getNameField(), nullptr);
    click(dialog, "Fills/");
    // With a folder selected, Return chooses it and ends the dialog; it doesn't open the folder as
    // a double click does.
    window->key(0, VKEY_RETURN);
    ASSERT_TRUE(dialog->isDone());
    EXPECT_EQ(dialog->getResult(), std::vector<std::string> {place.file("Fills")});
    frame->setModalView(nullptr);
    dialog->forget();

    // Nothing selected: the folder shown; a folder that does not exist starts at home.
    std::filesystem::create_directories(std::getenv("HOME"));
    dialog = show(CFileSelector::kSelectDirectory, place.file("no such folder"));
    EXPECT_EQ(dialog->getFolder(), std::string(std::getenv("HOME")));
    window->click(dialog->acceptButtonCentre());
    EXPECT_EQ(dialog->getResult(), std::vector<std::string> {std::string(std::getenv("HOME"))});
}

// The list's scroll bar shows only while rows lie out of view: beside a
// folder whose entries all fit, the list's white ground, no empty track.
TEST_F(FileDialog, TheListShowsItsScrollBarOnlyWithRowsOutOfView)
{
    std::filesystem::create_directory(place.file("many"));
    // Forty rows are more than the list can show at once, while "Fills" has a single one.
    for (int i = 0; i < 40; ++i)
        testsupport::writeFile(place.file("many/groove" + std::to_string(i) + ".mid"), "x");
    struct Case
    {
        const char* folder;
        bool bar;
    };
    for (const Case& c : {Case {"", false}, Case {"Fills", false}, Case {"many", true}}) {
        KitFileDialog* dialog = show(CFileSelector::kSelectFile, c.folder[0] ? place.file(c.folder) : place.path());
        CScrollView* list = nullptr;
        for (int32_t i = 0; i < dialog->getNbViews(); ++i)
            if (auto* scroller = dynamic_cast<CScrollView*>(dialog->getView(i)))
                list = scroller;
        ASSERT_NE(list, nullptr);
        // The scroll bar object is expected even when it isn't drawn, because its rectangle says
        // where to look in every case.
        ASSERT_NE(list->getVerticalScrollbar(), nullptr);
        // The bar's place: the list's right 16 pixels, inside its outline.
        CRect place = list->getVerticalScrollbar()->getViewSize();
        // The bar's rectangle is relative to the list and the list's to the dialog, so both
        // corners are added to reach window pixels: a bar at 180 in a list at 20 in a dialog at 50
        // starts at 250. From its declaration on, this rectangle hides the fixture's folder of the
        // same name.
        place.offset(list->getViewSize().left + dialog->getViewSize().left,
                     list->getViewSize().top + dialog->getViewSize().top);
        // Leaves out the outermost pixels, so that an outline there doesn't count as a bar.
        place.inset(1, 1);
        const auto shown = window->render();
        int marked = 0;
        for (int y = int(place.top); y < int(place.bottom); ++y)
            for (int x = int(place.left); x < int(place.right); ++x)
                marked += Headless::near(shown->getPixel(x, y), kWhiteCColor, 8) ? 0 : 1;
        // A bar must mark more than half of the area, for example over 1400 pixels of 14 by 200,
        // so a few stray ones don't pass for it. Without a bar not one pixel may differ from white
        // by more than the tolerance.
        if (c.bar)
            EXPECT_GT(marked, int(place.getWidth() * place.getHeight()) / 2) << c.folder;
        else
            EXPECT_EQ(marked, 0) << "a bar beside a list that fits, in '" << c.folder << "'";
        frame->setModalView(nullptr);
        dialog->forget();
    }
}

}  // namespace
