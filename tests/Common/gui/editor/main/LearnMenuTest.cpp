// The main window's MIDI learn menu: its entries while learning and not, the
// "Remove" submenu of every bound slot in its fixed text form (attached even
// when empty), the presets submenu, and the place of a menu for a control
// that keeps no right-click point.
#include <gtest/gtest.h>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "plugin/MLParameterBase.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "plugin/ParamAction.h"
#include "tools/testhost/TestHost.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

// Holds strings and flags copied out of the popup instead of pointers to its items, so a test can
// compare them after the popup has closed.
struct ShownMenu
{
    std::vector<std::string> titles;
    std::vector<std::string> removeEntries;
    // Kept apart from removeEntries because an empty list alone cannot tell a missing submenu from
    // one attached with no entries.
    bool removeAttached = false;
    bool presetsAttached = false;
    CRect rect;
};

class LearnMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        backend.setPopupObserver([this](COptionMenu* menu) {
            // Starting from a fresh ShownMenu keeps the titles of an earlier popup in the same
            // test out of the new record.
            shown = ShownMenu();
            shown.rect = menu->getViewSize();
            for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
                CMenuItem* item = menu->getEntry(i);
                shown.titles.push_back(item->getTitle());
                if (shown.titles.back() == "Remove" && item->getSubmenu()) {
                    shown.removeAttached = true;
                    for (int32_t j = 0; j < item->getSubmenu()->getNbEntries(); ++j)
                        shown.removeEntries.push_back(item->getSubmenu()->getEntry(j)->getTitle());
                }
                if (shown.titles.back() == "MIDI Learn Presets" && item->getSubmenu())
                    shown.presetsAttached = true;
            }
        });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it is taken off before the window closes and the
        // host unloads; nothing shown on the way down writes to shown.
        backend.setPopupObserver(nullptr);
        host.dispatch(effEditClose);
        host.unload();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    // A button of the window's own without the right-click mix-in.
    CControl* plainButton()
    {
        // The frame takes over the button with addView, so no test deletes it. The rectangle's
        // left edge and top are what the expected menu place is worked out from.
        auto* button = new CKickButton(CRect(200, 300, 240, 320), editor(), 3000, nullptr);
        editor()->getFrame()->addView(button);
        return button;
    }
    void show(CControl* control)
    {
        backend.cancelPopup();
        // The parameter is passed apart from the control, so the menu is about the master volume
        // although plainButton carries the tag 3000.
        editor()->showMidiLearnMenu(control, nullptr, Mrv2MainEditor::kTagMasterVolume, nullptr);
    }

    Headless::Backend backend;
    testhost::TestHost host;
    ShownMenu shown;
};

}  // namespace

TEST_F(LearnMenu, WithoutBindingsTheRemoveSubmenuIsEmptyButThere)
{
    show(plainButton());
    EXPECT_EQ(shown.titles, (std::vector<std::string> {"MIDI Learn", "MIDI Learn Reversed", "Remove",
                                                        "MIDI Learn Presets"}));
    EXPECT_TRUE(shown.removeAttached);
    EXPECT_TRUE(shown.removeEntries.empty());
    EXPECT_TRUE(shown.presetsAttached);
    // A control without a right-click point: 48 pixels centred on its left edge, at its top.
    EXPECT_EQ(shown.rect, CRect(176, 300, 224, 300));
}

TEST_F(LearnMenu, RemoveEntriesShowSourceDirectionAndTarget)
{
    MLParameterBase* master = editor()->findParameter(Mrv2MainEditor::kTagMasterVolume);
    ASSERT_NE(master, nullptr);
    // Puts a binding straight into a slot without going through learning; the last argument says
    // whether the control works reversed.
    auto bind = [&](int32_t slot, int32_t reversed) {
        instrument()->setSlot(slot, ActionBinding(std::make_unique<ParamAction>(ParamIndex {0, 0, 0, 0}), master,
                                                  Mrv2MainEditor::kTagMasterVolume, reversed));
    };
    // The two slots are not neighbours, so unbound slots before, between and after them must add
    // no entry of their own.
    bind(7, 0);
    bind(12, 1);
    show(plainButton());
    const std::string name = master->textName();
    // Four blanks stand where a reversed binding has its "R". The expected texts use slotLabel and
    // textName, so just the joining is fixed here.
    EXPECT_EQ(shown.removeEntries, (std::vector<std::string> {MidiActionUser::slotLabel(7) + "    " + " - " + name,
                                                               MidiActionUser::slotLabel(12) + "R" + " - " + name}));

    // While the instrument learns, "Abort MIDI Learn" comes first.
    instrument()->armLearn(ActionBinding(std::make_unique<ParamAction>(ParamIndex {0, 0, 0, 0}), master,
                                         Mrv2MainEditor::kTagMasterVolume, 0));
    ASSERT_TRUE(instrument()->learning());
    show(plainButton());
    ASSERT_GE(shown.titles.size(), 3u);
    EXPECT_EQ(shown.titles[0], "Abort MIDI Learn");
    EXPECT_EQ(shown.titles[1], "MIDI Learn");
    EXPECT_EQ(shown.titles[2], "MIDI Learn Reversed");
    // Learning is ended here so that the armed binding, which points at the master parameter, does
    // not last into the unloading of the host.
    instrument()->abortLearn();
}
