// The component inspector on a real display: its solved layout, what it shows
// and edits, its settings file in a temporary home folder, the files it
// writes, the picker's window (its picture goes to component-inspector.png in
// the test's build folder) and the self-checks dialog.
#include "effects/gui/ComponentExaminerPanel.h"
#include "effects/gui/DesktopFolders.h"
#include "effects/gui/FrameworkGuiUtilities.h"
#include "effects/runtime/MessageBoxes.h"
#include "effects/gui/SelfChecks.h"
#include "effects/gui/SpriteLookAndFeel.h"

#include "tests/effects/gui/x11/XvfbServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The inspector tests put a panel over a component, drive the panel's own controls by name, and
// compare the panel, the component, the clipboard and the files written. Slider and combo changes
// are sent synchronously and can be checked on the next line. Button clicks are queued, so a test
// calls triggerClick, runs the message loop with pump and only then checks. The fixture points
// HOME at a new temporary folder and swaps message boxes for a recorder, so settings start empty
// and failures can be read as text. The picker test also reads the finished pixels back from the X
// server.
class RecordingBoxes : public qz::MessageBoxes
{
public:
    // Answers as if the user had cancelled, without waiting for anyone.
    bool showOkCancel(const juce::String&, const juce::String&) override { return false; }
    // Title and message are added together, so the same index in both lists belongs to one box.
    void showMessage(const juce::String& title, const juce::String& message) override
    {
        titles.add(title);
        messages.add(message);
    }
    juce::StringArray titles, messages;
};

// Runs the message loop for this long, so that queued work such as a triggered click is delivered
// before the next check. It must be called on the message thread.
void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// SetUp runs after the members are built and TearDown before they are destroyed, so JUCE is
// running during both. Panels are locals of a test body and are gone by the time TearDown takes
// the recorder and the home folder away.
class Inspector : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        const char* home = std::getenv("HOME");
        // Copied into a string because the pointer from getenv may no longer be valid once setenv
        // has changed the variable.
        savedHome = home != nullptr ? home : "";
        // This only picks a name that is not in use yet; the folder itself is made on the next
        // line.
        homeFolder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getNonexistentChildFile("inspector-home", "", false);
        ASSERT_TRUE(homeFolder.createDirectory());
        // HOME has to change before a test builds its panel, because a panel takes its saved
        // anchor choice from the settings file there.
        setenv("HOME", homeFolder.getFullPathName().toRawUTF8(), 1);
        qz::setMessageBoxes(&boxes);
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture, so the pointer to it is withdrawn before the
        // fixture is destroyed.
        qz::setMessageBoxes(nullptr);
        setenv("HOME", savedHome.c_str(), 1);
        homeFolder.deleteRecursively();
    }

    // Declared first, so that JUCE starts before the other members are built and shuts down after
    // they are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    std::string savedHome;
    juce::File homeFolder;
    RecordingBoxes boxes;
};

// Checks the solved rectangle of each named element and, where the table gives a control, that the
// control really sits there. Rows are 20 pixels high and 25 apart, from 5 to 155. The last row and
// the right column each leave a margin of 5: 155 + 20 + 5 = 180 and 540 + 5 = 545.
TEST_F(Inspector, TheSolvedLayoutPlacesEveryControlOnItsGrid)
{
    qz::ComponentInspectorPanel panel("inspectorPanel");
    EXPECT_EQ(panel.getWidth(), 545);
    EXPECT_EQ(panel.getHeight(), 180);
    EXPECT_TRUE(panel.getLayoutSystem().isSolved());

    // The element is a name in the layout, which can differ from the control's own name: "boundsX"
    // places "xSlider". A null control means that only the layout's rectangle is compared.
    struct Case
    {
        const char* element;
        juce::Component* control;
        int left, right, top;
    };
    auto slider = [&](const char* name) { return static_cast<juce::Component*>(panel.findSlider(name)); };
    auto button = [&](const char* name) { return static_cast<juce::Component*>(panel.findButton(name)); };
    // Right is an edge and not a width: "boundsY" runs from 235 to 315, so its rectangle is (235,
    // 30, 80, 20). Neighbours are 5 pixels apart, except the font button and its two arrows, which
    // touch at 360 and 380.
    const Case cases[] = {
        {"nameCaption", nullptr, 5, 145, 5},          {"nameDisplay", panel.findTextEditor("nameDisplay"), 150, 485, 5},
        {"nameCopy", button("copyNameButton"), 490, 540, 5},
        {"boundsCaption", nullptr, 5, 145, 30},       {"boundsX", slider("xSlider"), 150, 230, 30},
        {"boundsY", slider("ySlider"), 235, 315, 30}, {"boundsW", slider("widthSlider"), 320, 400, 30},
        {"boundsH", slider("heightSlider"), 405, 485, 30}, {"boundsCopy", button("copyBoundsButton"), 490, 540, 30},
        {"lafCaption", nullptr, 5, 145, 55},          {"lafCombo", panel.findComboBox("lafCombo"), 150, 485, 55},
        {"lafCopy", button("copyLafButton"), 490, 540, 55},
        {"fontCaption", panel.getFontCaption(), 5, 145, 80}, {"fontButton", button("fontButton"), 150, 360, 80},
        {"fontPrevious", button("fontPreviousButton"), 360, 380, 80}, {"fontNext", button("fontNextButton"), 380, 400, 80},
        {"fontSize", slider("fontHeightSlider"), 405, 485, 80}, {"fontSerialize", button("Write"), 490, 540, 80},
        {"anchorCaption", nullptr, 5, 145, 105},      {"anchorCombo", panel.findComboBox("anchorCombo"), 150, 315, 105},
        {"anchorPoint", panel.findTextEditor("anchorPointDisplay"), 320, 485, 105},
        {"anchorCopy", button("copyAnchorButton"), 490, 540, 105},
        {"inspectOtherCaption", nullptr, 5, 145, 130}, {"inspectChildButton", button("inspectChildButton"), 150, 315, 130},
        {"inspectParentButton", button("inspectParentButton"), 320, 485, 130},
        {"utilitiesCaption", nullptr, 5, 145, 155},   {"snapshot", button("snapshotButton"), 150, 485, 155},
    };
    for (const auto& c : cases)
    {
        // Names the element in a failure message, since all rows are checked by the same lines.
        SCOPED_TRACE(c.element);
        const juce::Rectangle<int> expected(c.left, c.top, c.right - c.left, 20);
        EXPECT_EQ(panel.getLayoutBounds(c.element), expected);
        if (c.control != nullptr) {
            EXPECT_EQ(c.control->getBounds(), expected);
        }
    }
    // Captions are right-aligned labels; the font row is the panel's own.
    auto* caption = panel.getChild<juce::Label>("boundsCaption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getText(), "Bounds:");
    EXPECT_EQ(caption->getJustificationType().getFlags(), 34);
    EXPECT_EQ(panel.getFontCaption()->getText(), "Font:");
    EXPECT_EQ(panel.getChild<juce::Label>("fontCaption"), nullptr);
    // Lookups by name find only the kind asked for.
    EXPECT_EQ(panel.findComboBox("nameDisplay"), nullptr);
    EXPECT_EQ(panel.findTextEditor("missing"), nullptr);
    EXPECT_EQ(panel.findSlider("fontHeightSlider")->getMinimum(), 2.0);
    // Negative positions must be possible, because a component may lie to the left of its parent's
    // origin.
    EXPECT_EQ(panel.findSlider("xSlider")->getMinimum(), -10000.0);
    // The text box takes half of the slider's 80 pixels.
    EXPECT_EQ(panel.findSlider("xSlider")->getTextBoxWidth(), 40);
}

// Follows one component in both directions, from the panel's controls to the component and back.
// The panel is declared first and so outlives the components it inspects.
TEST_F(Inspector, ItShowsAndEditsTheBoundsAndTheSpriteAnchor)
{
    qz::ComponentInspectorPanel panel("inspectorPanel");
    juce::Component parent("parent");
    juce::Component target("target");
    parent.addAndMakeVisible(target);
    target.setBounds(100, 200, 60, 40);
    panel.setInspectedComponent(&target);

    EXPECT_EQ(panel.findTextEditor("nameDisplay")->getText(), "target");
    EXPECT_EQ(panel.findSlider("xSlider")->getValue(), 100.0);
    EXPECT_EQ(panel.findSlider("heightSlider")->getValue(), 40.0);
    auto* anchorDisplay = panel.findTextEditor("anchorPointDisplay");
    // The anchor point needs a sprite look-and-feel. Until the target has one the field is empty
    // and shows its placeholder.
    EXPECT_EQ(anchorDisplay->getText(), "");
    EXPECT_EQ(anchorDisplay->getTextToShowWhenEmpty(), "(N/A)");
    // The target has a parent but no children, and a plain component offers no font to change, so
    // only the way to the parent is open.
    EXPECT_FALSE(panel.findButton("inspectChildButton")->isEnabled());
    EXPECT_TRUE(panel.findButton("inspectParentButton")->isEnabled());
    EXPECT_FALSE(panel.findButton("fontNextButton")->isEnabled());
    EXPECT_EQ(panel.findButton("fontButton")->getButtonText(), "(click to choose a font)");

    // A sprite strip whose frame covers (10, 20, 31, 41), anchored "centred".
    qz::SpriteStrip strip(1);
    strip.setFrame(0, {qz::ScaledImage::createBlank(31, 41, 1), {10, 20}});
    qz::SpriteLookAndFeel sprite(strip);
    target.setLookAndFeel(&sprite);
    auto* anchorCombo = panel.findComboBox("anchorCombo");
    anchorCombo->setSelectedId(juce::Justification::centred, juce::sendNotificationSync);
    // The point is the target's position plus the frame's offset plus half the frame's size in
    // whole pixels: 100 + 10 + 15 = 125 and 200 + 20 + 20 = 240.
    EXPECT_EQ(anchorDisplay->getText(), "(125, 240)");
    anchorCombo->setSelectedId(juce::Justification::bottomRight, juce::sendNotificationSync);
    // The far corner adds the whole frame size: 100 + 10 + 31 = 141 and 200 + 20 + 41 = 261.
    EXPECT_EQ(anchorDisplay->getText(), "(141, 261)");
    // Back to "centred", which the copied text and the later anchor check expect.
    anchorCombo->setSelectedId(juce::Justification::centred, juce::sendNotificationSync);

    panel.findButton("copyAnchorButton")->triggerClick();
    pump(50);
    // The copied text is a line of source code with the chosen anchor's name and the point on
    // display.
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(),
              "getComponentBoundsWithAnchor (Justification::centred, Point <int> (125, 240));");

    // The sliders move and size the component; the panel follows it.
    panel.findSlider("xSlider")->setValue(130.0, juce::sendNotificationSync);
    panel.findSlider("widthSlider")->setValue(75.0, juce::sendNotificationSync);
    // Each slider changes its own value only, so y and the height stay at 200 and 40.
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(130, 200, 75, 40));
    // The anchor moves with x, 130 + 10 + 15 = 155. The new width has no effect, because the
    // frame's size comes from the sprite.
    EXPECT_EQ(anchorDisplay->getText(), "(155, 240)");
    target.setTopLeftPosition(7, 8);
    // The component was moved from outside, and the panel shows it without the message loop having
    // run.
    EXPECT_EQ(panel.findSlider("ySlider")->getValue(), 8.0);
    panel.findButton("copyBoundsButton")->triggerClick();
    pump(50);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "(7, 8, 75, 40)");

    panel.findButton("inspectParentButton")->triggerClick();
    pump(50);
    EXPECT_EQ(panel.getInspectedComponent(), &parent);
    EXPECT_TRUE(panel.findButton("inspectChildButton")->isEnabled());
    // The sprite was declared after the target and is destroyed before it, so the target must let
    // go of it first.
    target.setLookAndFeel(nullptr);
}

// The panel's font index is a position in the shared font list, so the test finds a known font
// there first and then steps from it.
TEST_F(Inspector, ALabelSelectsItsFontAndTheArrowsStepThroughTheList)
{
    qz::ComponentInspectorPanel panel("inspectorPanel");
    const auto& fonts = qz::ComponentInspectorPanel::getFontList();
    int liberation = -1;
    for (int i = 0; i < fonts.size(); ++i)
        if (fonts[i].font.getTypefaceName() == "Liberation Sans" && fonts[i].font.getTypefaceStyle() == "Regular")
            liberation = i;
    // A font that was not found leaves -1 and ends the test here, because the lines below use this
    // value as an index. Index 0 is refused as well.
    ASSERT_GE(liberation, 1) << "fonts-liberation2 is in dev's package list";

    juce::Label label("label", "Text");
    label.setFont(juce::Font("Liberation Sans", "Regular", 14.0f));
    panel.setInspectedComponent(&label);
    // Selecting a label makes the panel look up the label's typeface and style in the list and
    // take over its height.
    EXPECT_EQ(panel.getFontIndex(), liberation);
    EXPECT_FLOAT_EQ(panel.getFontHeight(), 14.0f);
    EXPECT_EQ(panel.findButton("fontButton")->getButtonText(), "Liberation Sans (Regular)");
    EXPECT_EQ(panel.findSlider("fontHeightSlider")->getValue(), 14.0);
    EXPECT_TRUE(panel.findButton("Write")->isEnabled());

    panel.findButton("fontNextButton")->triggerClick();
    pump(50);
    EXPECT_EQ(panel.getFontIndex(), liberation + 1);
    EXPECT_EQ(label.getFont().getTypefaceName(), fonts[liberation + 1].font.getTypefaceName());
    // Stepping to another font keeps the height.
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 14.0f);
    panel.findSlider("fontHeightSlider")->setValue(22.5, juce::sendNotificationSync);
    // Half points reach the label without being rounded.
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 22.5f);

    panel.applyFont(0, 12.0f);
    panel.findButton("fontPreviousButton")->triggerClick();
    pump(50);
    // At the first font the list does not wrap round to its end.
    EXPECT_EQ(panel.getFontIndex(), 0);

    struct Section
    {
        const char* typeface;
        const char* section;
    };
    // A plain letter gives its capital as the section, so "arial" goes under "A". A digit, an
    // underscore or a letter outside A to Z goes under "0-#". The third from last name is written
    // as UTF-8 bytes and therefore has to be read with fromUTF8.
    for (const auto& c : {Section{"DejaVu Sans", "D"}, Section{"arial", "A"}, Section{"Zed", "Z"},
                          Section{"3D Font", "0-#"}, Section{"_Hidden", "0-#"}, Section{"\xc3\x96l", "0-#"},
                          Section{"", "0-#"}})
        EXPECT_EQ(qz::ComponentInspectorPanel::getFontMenuSection(juce::String::fromUTF8(c.typeface)), c.section)
            << c.typeface;
}

TEST_F(Inspector, ADeletedComponentIsShownAndNoLongerEdited)
{
    qz::ComponentInspectorPanel panel("inspectorPanel");
    auto target = std::make_unique<juce::Component>("doomed");
    target->setBounds(1, 2, 3, 4);
    panel.setInspectedComponent(target.get());
    // Deleted while the panel still shows it. The panel must notice at once, since the next checks
    // run without pumping.
    target.reset();
    EXPECT_EQ(panel.findTextEditor("nameDisplay")->getText(), "(component deleted!!!)");
    // The sliders keep the last bounds they showed.
    EXPECT_EQ(panel.findSlider("xSlider")->getValue(), 1.0);
    EXPECT_FALSE(panel.findButton("inspectParentButton")->isEnabled());

    // A known text on the clipboard makes an unwanted copy visible. The slider and the two buttons
    // below must then do nothing at all.
    juce::SystemClipboard::copyTextToClipboard("kept");
    panel.findSlider("xSlider")->setValue(50.0, juce::sendNotificationSync);
    panel.findButton("copyNameButton")->triggerClick();
    panel.findButton("snapshotButton")->triggerClick();
    pump(50);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "kept");
    // This home has no desktop folder, so a snapshot would have been written straight into it.
    EXPECT_FALSE(homeFolder.getChildFile("juce_snapshot.png").exists());
}

TEST_F(Inspector, TheAnchorChoiceSurvivesClosingAndReopening)
{
    const auto settingsFile = homeFolder.getChildFile(".ComponentInspector");
    {
        qz::ComponentInspectorPanel panel("inspectorPanel");
        EXPECT_EQ(panel.findComboBox("anchorCombo")->getSelectedItemIndex(), 0);
        // This is a position in the list, unlike the ids that the bounds test selects by.
        panel.findComboBox("anchorCombo")->setSelectedItemIndex(4, juce::sendNotificationSync);
        EXPECT_EQ(panel.findComboBox("anchorCombo")->getText(), "centred");
        // Written at once, before the panel closes.
        ASSERT_TRUE(settingsFile.existsAsFile());
    }
    // An outside program reads the value, so the file's format is checked apart from the panel's
    // own reading of it.
    juce::ChildProcess xmllint;
    ASSERT_TRUE(xmllint.start(juce::StringArray{"xmllint", "--xpath", "string(//VALUE[@name='anchor_index']/@val)",
                                                settingsFile.getFullPathName()}));
    EXPECT_EQ(xmllint.readAllProcessOutput().trim(), "4");

    // The first panel is already destroyed, so the choice can only come from the file.
    qz::ComponentInspectorPanel reopened("inspectorPanel");
    EXPECT_EQ(reopened.findComboBox("anchorCombo")->getSelectedItemIndex(), 4);
}

TEST_F(Inspector, SnapshotsAndFontsGoToTheDesktopAndFailuresAreShown)
{
    qz::ComponentInspectorPanel panel("inspectorPanel");
    juce::Label label("label", "Text");
    label.setBounds(0, 0, 40, 16);
    label.setFont(juce::Font("Liberation Sans", "Regular", 14.0f));
    panel.setInspectedComponent(&label);

    // No desktop folder: the home folder; then XDG_DESKTOP_DIR when it exists.
    EXPECT_EQ(qz::userDesktopFolder(), homeFolder);
    const auto desktop = homeFolder.getChildFile("Schreibtisch");
    ASSERT_TRUE(desktop.createDirectory());
    ASSERT_TRUE(homeFolder.getChildFile(".config").createDirectory());
    // The file holds the text "$HOME" as it is, and the folder lookup has to expand it. The lookup
    // must also read the file anew, because it already gave the home folder once in this test.
    ASSERT_TRUE(homeFolder.getChildFile(".config/user-dirs.dirs")
                    .replaceWithText("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", false, false, "\n"));
    EXPECT_EQ(qz::userDesktopFolder(), desktop);

    panel.findButton("snapshotButton")->triggerClick();
    pump(50);
    const auto snapshot = desktop.getChildFile("juce_snapshot.png");
    ASSERT_TRUE(snapshot.existsAsFile());
    const auto image = juce::ImageFileFormat::loadFrom(snapshot);
    // The picture has the size of the label, 40 by 16.
    EXPECT_EQ(image.getWidth(), 40);
    EXPECT_EQ(image.getHeight(), 16);
    EXPECT_TRUE(panel.writeSnapshot(desktop));
    // An existing snapshot is kept, and the next one gets a number in its name.
    EXPECT_EQ(panel.getLastWrittenFile(), desktop.getChildFile("juce_snapshot(2).png"));

    panel.findButton("Write")->triggerClick();
    pump(50);
    const auto fontFile = desktop.getChildFile("Liberation Sans Regular.bin");
    ASSERT_TRUE(fontFile.existsAsFile());
    // Loading the file back shows that it holds a usable typeface and not merely some bytes.
    const auto typeface = qz::loadTypefaceFile(fontFile);
    ASSERT_NE(typeface, nullptr);
    EXPECT_EQ(typeface->getName(), "Liberation Sans Regular");
    // Successful writes show no message box, so the two counted below come from the failures.
    EXPECT_TRUE(boxes.messages.isEmpty());

    // A folder that cannot exist (a file is in its way).
    const auto blocked = homeFolder.getChildFile("blocked");
    // A plain file in the place of a parent folder blocks creation for every user, which file
    // permissions would not do for root.
    ASSERT_TRUE(blocked.replaceWithText("a file"));
    EXPECT_FALSE(panel.writeSnapshot(blocked.getChildFile("sub")));
    EXPECT_FALSE(panel.writeFont(blocked.getChildFile("sub")));
    ASSERT_EQ(boxes.messages.size(), 2);
    EXPECT_TRUE(boxes.messages[0].startsWith("The snapshot could not be written to "));
    EXPECT_TRUE(boxes.messages[1].startsWith("The font could not be written to "));
}

TEST_F(Inspector, TheFileBrowserIsOpenedWithXdgOpenOnTheFolder)
{
    // A stand-in xdg-open on the PATH records what it was given.
    const auto bin = homeFolder.getChildFile("bin");
    ASSERT_TRUE(bin.createDirectory());
    const auto record = homeFolder.getChildFile("opened.txt");
    const auto script = bin.getChildFile("xdg-open");
    // The script writes its first argument without a line end, so the record can be compared
    // exactly.
    ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nprintf '%s' \"$1\" > '" + record.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE(script.setExecutePermission(true));
    const std::string savedPath = std::getenv("PATH");
    // The folder goes to the front of PATH, so this script is found before an installed xdg-open.
    setenv("PATH", (bin.getFullPathName().toStdString() + ":" + savedPath).c_str(), 1);
    const auto file = homeFolder.getChildFile("with space.png");
    ASSERT_TRUE(file.create());
    EXPECT_TRUE(qz::showInFileBrowser(file));
    setenv("PATH", savedPath.c_str(), 1);
    // The script runs in its own process and may finish later. The loop stops at the first text it
    // sees and gives up after 100 waits of 20 ms, about two seconds.
    for (int i = 0; i < 100 && record.loadFileAsString().isEmpty(); ++i)
        juce::Thread::sleep(20);
    // The folder that contains the file is passed, not the file.
    EXPECT_EQ(record.loadFileAsString(), homeFolder.getFullPathName());
}

TEST_F(Inspector, ThePickerOpensTheInspectorWindowBesideTheComponentUnderTheMouse)
{
    juce::Component content("content");
    juce::Label gain("knobLabel", "Gain");
    auto* label = &gain;
    label->setBounds(20, 30, 120, 24);
    content.addAndMakeVisible(label);
    content.setSize(300, 200);
    juce::DocumentWindow host("Host", juce::Colours::darkgrey, 0, true);
    host.setUsingNativeTitleBar(true);
    // The window does not own the content, which is a local declared before it and so outlives it.
    host.setContentNonOwned(&content, true);
    host.setTopLeftPosition(40, 40);
    host.setVisible(true);
    // The window must be on screen before its position is read and the pointer is moved over it.
    pump(300);

    qz::InspectorPicker picker;
    picker.setSize(10, 10);
    auto before = picker.createComponentSnapshot(picker.getLocalBounds());
    EXPECT_EQ(before.getPixelAt(0, 0), juce::Colour(0, 255, 255));
    // Unarmed, the picker paints only its outline. Once armed it is filled, as the same pixel
    // shows further down.
    EXPECT_EQ(before.getPixelAt(5, 5).getAlpha(), 0);
    picker.openInspectorAtMouse();  // not armed: nothing
    picker.armInspectorPicker();
    EXPECT_TRUE(picker.isArmed());
    EXPECT_EQ(picker.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
    EXPECT_EQ(picker.createComponentSnapshot(picker.getLocalBounds()).getPixelAt(5, 5), juce::Colour(0, 255, 255));

    const auto labelScreen = label->getScreenBounds();
    juce::Desktop::setMousePosition(labelScreen.getCentre());
    pump(200);
    picker.openInspectorAtMouse();
    // One arming opens one inspector.
    EXPECT_FALSE(picker.isArmed());

    juce::DocumentWindow* window = nullptr;
    // The picker does not hand its window back, so it is looked up by type and title among the
    // desktop's components.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* found = dynamic_cast<juce::DocumentWindow*>(juce::Desktop::getInstance().getComponent(i)))
            if (found->getName() == "Component Inspector")
                window = found;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isAlwaysOnTop());
    EXPECT_EQ(window->getBackgroundColour(), juce::Colour(241, 240, 237));
    auto* panel = dynamic_cast<qz::ComponentInspectorPanel*>(window->getContentComponent());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getName(), "inspectorPanel");
    EXPECT_EQ(panel->getInspectedComponent(), label);
    EXPECT_EQ(panel->findTextEditor("nameDisplay")->getText(), "knobLabel");
    // The window's top left corner lies on the label's top right corner.
    EXPECT_EQ(window->getScreenPosition(), juce::Point<int>(labelScreen.getRight(), labelScreen.getY()));
    pump(500);

    // What the X server shows of the panel.
    const auto area = panel->getScreenBounds();
    XClient client(std::getenv("DISPLAY"));
    const auto pixels = client.captureScreen(area.getX(), area.getY(), area.getWidth(), area.getHeight());
    // The pixels come row by row, with (x, y) at y * width + x. The size is checked before the
    // loop relies on that.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(area.getWidth() * area.getHeight()));
    juce::Image shot(juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            shot.setPixelAt(x, y, juce::Colour(pixels[static_cast<size_t>(y * area.getWidth() + x)]));
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile("component-inspector.png");
    // A file stream appends to a file that exists, so an old picture has to go first. The block
    // below closes the stream.
    out.deleteFile();
    {
        juce::FileOutputStream stream(out);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, stream));
    }
    EXPECT_EQ(shot.getPixelAt(2, 2), juce::Colour(241, 240, 237));   // the window's background
    // Column 542 lies in the right margin, past the buttons that end at 540.
    EXPECT_EQ(shot.getPixelAt(542, 90), juce::Colour(241, 240, 237));
    // Counts dark pixels inside the caption's rectangle from the layout; more than 20 of them
    // means that text was drawn.
    int dark = 0;
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 145; ++x)
            dark += shot.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
    EXPECT_GT(dark, 20) << "the caption \"Name:\" is drawn";
    // The name written before the window's theme came is recoloured to it.
    dark = 0;
    for (int y = 5; y < 25; ++y)
        for (int x = 150; x < 250; ++x)
            dark += shot.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
    EXPECT_GT(dark, 20) << "the name \"knobLabel\" is readable";
    // (515, 15) is the middle of the Copy button, which spans 490 to 540 and 5 to 25.
    EXPECT_NE(shot.getPixelAt(515, 15), juce::Colour(241, 240, 237)) << "the Copy button is drawn";

    window->closeButtonPressed();  // deletes the window
    pump(100);
}

// Clicks a button of the self-checks dialog once its modal loop runs.
void answerSelfChecksDialog(const juce::String& buttonText, int* toggles)
{
    // Must be called before the dialog opens: runSelfChecksDialog does not return until it is
    // answered, and its modal loop is what runs this. The text is captured by value, while the
    // counter has to outlive the dialog.
    juce::MessageManager::callAsync([buttonText, toggles] {
        auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getName(), "Perform unit tests");
        *toggles = alert->getNumCustomComponents();
        for (int i = 0; i < alert->getNumCustomComponents(); ++i)
            EXPECT_EQ(alert->getCustomComponent(i)->getWidth(), 400);
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == buttonText)
                button->triggerClick();
    });
}

TEST_F(Inspector, TheSelfChecksDialogReportsWhatItRan)
{
    int toggles = 0;
    answerSelfChecksDialog("OK", &toggles);
    qz::runSelfChecksDialog();
    // The dialog has one toggle for each registered unit test.
    EXPECT_EQ(toggles, juce::UnitTest::getAllTests().size());
    EXPECT_GE(toggles, 2);
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(boxes.titles[0], "Test results");
    // With the toggles left as they open nothing is run, yet the result is still reported.
    EXPECT_EQ(boxes.messages[0], "0 tests performed, 0 passed, 0 failed");

    answerSelfChecksDialog("Cancel", &toggles);
    qz::runSelfChecksDialog();
    // Cancelling reports nothing, so the count stays at the one box from before.
    EXPECT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
}

}  // namespace
