// Every command that the window's dispatcher hands to a handler is sent by
// something a user reaches: a control, menu or submenu of the built window
// (with "Conveniences", which adds the developer's views) whose report
// arrives at the dispatcher with that command, and, for a menu that only
// pops up, the press that pops it up. The walk starts from the dispatcher's
// routing table, so a command added there needs its sender, or its place
// in the list of commands sent from elsewhere with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "gui/editor/kit/CDrumPad.h"
#include "gui/editor/main/EditorCommandRoutes.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/TransferState.h"
#include "gui/editor/presets/ComplexMenu.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/ValueEdits.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/Registry.h"
#include "tests/Common/gui/editor/main/KitWindowFixture.h"

namespace {

using namespace VSTGUI;

// The window's editor, whose dispatcher notes what reaches it while the
// walk asks each control to report (and does nothing then).
class ReportingEditor : public Mrv2MainEditor
{
public:
    using Mrv2MainEditor::Mrv2MainEditor;
    void controlChanged(CControl* control, int32_t id, int32_t index1, int32_t index2, int32_t index3) override
    {
        if (!walking) {
            Mrv2MainEditor::controlChanged(control, id, index1, index2, index3);
            return;
        }
        if (control == asked)
            senders[id].insert(describe(control));
    }
    static std::string describe(CControl* control)
    {
        std::ostringstream out;
        out << typeid(*control).name() << " tag " << control->getTag();
        return out.str();
    }

    bool walking = false;
    CControl* asked = nullptr;
    std::map<int32_t, std::set<std::string>> senders;
};

Mrv2Editor* makeReportingEditor(Zod2Idiz* instrument)
{
    return new ReportingEditor(instrument);
}

constexpr auto reportingEntry = &editortest::instrumentEntryWith<&makeReportingEditor>;

// Commands the walk does not find in the window, and why.
struct Elsewhere
{
    int32_t command;
    const char* reason;
};
constexpr Elsewhere kSentElsewhere[] = {
    {7, "the right pan of a mixer strip that shows a channel pair: the test kit has no pair"},
    {33, "stepping the mix preset menu back: no control of the window is given it"},
    {34, "stepping the mix preset menu on: no control of the window is given it"},
    {36, "a strip's second-input bypass: no control of the window is given it"},
    {37, "the relative volume of a mixer strip that shows a channel pair: the test kit has no pair"},
    {42, "the user-preset menu's list change: sent when a save, rename or delete of that menu changes its list"},
    {43, "the user-preset menu's save: the preset name page's answer, built when it opens"},
    {44, "the setup snapshot: the kit-preset menu's notice after it applied a kit"},
    {45, "the settings window's cancel and close buttons: built when the window opens"},
    {46, "the settings window's OK button: built when the window opens"},
    {47, "the cancel button of the user MIDI import cover: shown while an import runs"},
    {56, "the Knockseek panel's clear menu, rebuilt with the tapped pieces each time it opens"},
    {67, "the properties button of a piece: the pad's own listener opens its properties"},
    {68, "the kit pieces: their presses reach the editor through its pad listener"},
    {69, "the percussion switches: built only for a kit with percussion pads"},
    {76, "the sound library menu: built when more than one sound library is installed"},
    {113, "the remove question of the database menu: built when it opens"},
    {114, "the remove question of the database menu: built when it opens"},
    {115, "the remove question of the result rows: built when it opens"},
    {116, "the remove question of the result rows: built when it opens"},
    {127, "the database insert progress page: opened by the provider's user MIDI import"},
    {128, "the database insert progress page: opened by the provider's user MIDI import"},
    {143, "the Knockseek recorder's tap pads: sent by the recorder's own view while it records"},
    {145, "the sound-library name label: the window's labels are given no listener (\"About Marovia\" opens the page)"},
    {147, "the hi-hat pedal slider: built only for a hi-hat with a \"hatsCtrl\" articulation"},
    {148, "the closed hi-hat button: built only with the hi-hat pedal slider"},
    {149, "the open hi-hat button: built only with the hi-hat pedal slider"},
    {151, "the \"SONAR Options\" submenu: built only under that host"},
    {163, "the Copy Tags dialog: built when the database menu opens it"},
    {164, "the Copy Tags dialog: built when the database menu opens it"},
    {165, "the library versions dialog: built when the database menu opens it"},
    {169, "the user folder removal confirmation: shown by the folder menu's \"Remove\""},
    {170, "the user file removal confirmation: shown by the file menu's \"Remove\""},
    {171, "the rename field of a user file: shown by the file menu's \"Rename\""},
    {172, "the library folder removal confirmation: shown by the folder menu's \"Remove\""},
    {173, "the memory limit page: opened by the memory warning sign (174)"},
    {175, "the database status covers' rebuild button: covers are built by the periodic update"},
    {176, "the rebuild question: opened by the rebuild buttons (152, 175)"},
    {177, "the rebuild question: opened by the rebuild buttons (152, 175)"},
    {178, "the cancel button of the user MIDI removal cover: shown while a removal runs"},
    {182, "the standalone program's audio engine button: built only under the standalone program"},
};

// Menus that only pop up: the press that pops each one up, made by the test.
enum class Opener
{
    kPadRightClickInBlockEditing,
    kButton,   // a click on the control with the opener tag
    kElsewhere,
};
struct PopupOpener
{
    int32_t menu;
    Opener how;
    int32_t openerTag;
    const char* reason;   // kElsewhere: who opens it
};
constexpr PopupOpener kPopupOpeners[] = {
    {122, Opener::kPadRightClickInBlockEditing, 0, "the kit-piece menu of Edit Play Style"},
    {73, Opener::kButton, 74, "the track options button"},
    {154, Opener::kButton, 153, "the browser options button"},
    {81, Opener::kButton, 82, "the tempo stretch button"},
    {110, Opener::kElsewhere, 0, "a right click on a groove of the library browser (GrooveBrowserTest)"},
    {111, Opener::kElsewhere, 0, "a right click on a library folder with Conveniences (GrooveBrowserTest)"},
    {158, Opener::kElsewhere, 0, "a right click on a user library folder of the browser (GrooveBrowserTest)"},
    {162, Opener::kElsewhere, 0, "a right click on the browser's user area (GrooveBrowserTest)"},
    {167, Opener::kElsewhere, 0, "a right click on the user MIDI folder tree (UserMidiFoldersTest)"},
    {168, Opener::kElsewhere, 0, "a right click on the user MIDI file list (UserMidiFilesTest)"},
    {141, Opener::kElsewhere, 0, "the Knockseek panel's clear button (KnockseekPanelTest)"},
    {104, Opener::kElsewhere, 0, "the accent sign's menu button (LeadingInstrumentSignTest)"},
};

class CommandSenders : public kitwindow::KitWindow
{
protected:
    ReportingEditor* reporting() const { return dynamic_cast<ReportingEditor*>(editor()); }

    // Asks every control of the window, of its menus' submenus and of the
    // modal page to report. A report may rebuild views (a list refills its
    // rows): each control is asked only while it is still in the window.
    void walk()
    {
        ReportingEditor* probe = reporting();
        probe->walking = true;
        std::vector<CControl*> controls;
        collect(editor()->getFrame(), controls);
        std::set<CView*> asked;
        for (CControl* control : controls) {
            std::vector<CControl*> live;
            collect(editor()->getFrame(), live);
            if (std::find(live.begin(), live.end(), control) == live.end() || !asked.insert(control).second)
                continue;
            if (auto* menu = dynamic_cast<COptionMenu*>(control)) {
                allMenus.insert(menu);
                if (isPopupOnly(menu))
                    popupMenus[menu->getTag() & 0x7FF].insert(menu);
            }
            if (auto* complex = dynamic_cast<ComplexMenu*>(control);
                complex && complex->getMenuListener() == static_cast<CControlListener*>(editor())) {
                // A preset menu tells the editor of a choice through its hit pad.
                probe->asked = complex->getHitPad();
                complex->signalListener(complex->getMenuTag());
            } else if (CControlListener* editorListener = reportsToEditor(control)) {
                probe->asked = control;
                editorListener->valueChanged(control);
            }
        }
        probe->walking = false;
        probe->asked = nullptr;
    }
    // The editor when the control reports to it: directly, or as the owner
    // of a value field (which reports its typed values itself). The panels
    // with dispatchers of their own (properties, preset builder, settings)
    // are not asked: their commands are theirs.
    CControlListener* reportsToEditor(CControl* control) const
    {
        auto* own = static_cast<CControlListener*>(editor());
        if (control->getListener() == own)
            return own;
        if (auto* field = dynamic_cast<CValEdit*>(control); field && field->owner() == own)
            return own;
        return nullptr;
    }
    static void collectMenu(COptionMenu* menu, std::vector<CControl*>& out)
    {
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (COptionMenu* sub = menu->getSubMenu(i);
                sub && std::find(out.begin(), out.end(), sub) == out.end()) {
                out.push_back(sub);
                collectMenu(sub, out);
            }
    }
    static void collect(CViewContainer* container, std::vector<CControl*>& out)
    {
        for (int32_t i = 0; i < container->getNbViews(); ++i) {
            CView* view = container->getView(i);
            if (auto* control = dynamic_cast<CControl*>(view)) {
                out.push_back(control);
                if (auto* menu = dynamic_cast<COptionMenu*>(control))
                    collectMenu(menu, out);
            }
            if (auto* inner = dynamic_cast<CViewContainer*>(view))
                collect(inner, out);
        }
    }
    // Built with an empty rectangle and hidden: opened from code only.
    static bool isPopupOnly(const COptionMenu* menu)
    {
        return menu->getViewSize().isEmpty() && !menu->isVisible();
    }

    std::map<int32_t, std::set<COptionMenu*>> popupMenus;
    std::set<COptionMenu*> allMenus;
};

}  // namespace

TEST_F(CommandSenders, EveryRoutedCommandHasASenderTheUserReaches)
{
    start(true, reportingEntry);
    registryWrite(5, Mrv2MainEditor::kAskMountsSetting, "");   // the question of the searchable libraries is due
    addBlock(0.0);
    std::vector<COptionMenu*> opened;
    backend.setPopupObserver([&](COptionMenu* menu) { opened.push_back(menu); });

    // The pages as their tabs show them, then Edit Play Style by a double
    // click on the block, where the question comes up.
    walk();
    for (int32_t page : {Mrv2MainEditor::kMixerPage, Mrv2MainEditor::kBrowserPage, Mrv2MainEditor::kSearchPage,
                         Mrv2MainEditor::kDrumsPage}) {
        clickOn(editor()->getPageTab(page));
        walk();
    }
    doubleClickFirstBlock();
    ASSERT_TRUE(editor()->isBlockEditing());
    walk();

    // The menus that pop up, popped up by their presses.
    std::set<int32_t> openedCommands;
    auto noteOpened = [&] {
        for (COptionMenu* menu : opened)
            openedCommands.insert(menu->getTag() & 0x7FF);
        opened.clear();
    };
    if (editor()->getModalPage())
        editor()->closeModalPage();
    if (CDrumPad* pad = editor()->kitPieces().pieceViews().getPieceView(0))
        clickOn(pad, kRButton);
    noteOpened();
    editor()->resetBlockEditing();
    for (const PopupOpener& row : kPopupOpeners)
        if (row.how == Opener::kButton) {
            if (row.openerTag == 153 || row.openerTag == 82)
                clickOn(editor()->getPageTab(Mrv2MainEditor::kBrowserPage));
            CView* opener = nullptr;
            std::vector<CView*> stack {editor()->getFrame()};
            while (!stack.empty() && !opener) {
                CView* view = stack.back();
                stack.pop_back();
                if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() == row.openerTag &&
                                                                   control->isVisible())
                    opener = control;
                if (auto* container = dynamic_cast<CViewContainer*>(view))
                    for (int32_t i = 0; i < container->getNbViews(); ++i)
                        stack.push_back(container->getView(i));
            }
            EXPECT_NE(opener, nullptr) << "no visible control with the tag " << row.openerTag;
            if (opener)
                clickOn(opener);
            noteOpened();
        }

    std::set<int32_t> elsewhere;
    for (const Elsewhere& row : kSentElsewhere)
        elsewhere.insert(row.command);
    std::map<int32_t, const PopupOpener*> openers;
    for (const PopupOpener& row : kPopupOpeners)
        openers[row.menu] = &row;
    const auto& senders = reporting()->senders;
    for (const CommandRoute& route : commandRoutes())
        for (int32_t command = route.first; command <= route.last; ++command) {
            if (elsewhere.count(command)) {
                EXPECT_EQ(senders.count(command), 0u)
                    << "command " << command << " has a sender in the window: it leaves the list of exceptions";
                continue;
            }
            EXPECT_EQ(senders.count(command), 1u) << "command " << command << " has no sender in the window";
            // A command that only a pop-up menu sends needs that menu's opener.
            const auto popups = popupMenus.find(command);
            const bool onlyPopups = popups != popupMenus.end() && senders.count(command) &&
                                    senders.at(command).size() == popups->second.size();
            if (!onlyPopups)
                continue;
            const auto opener = openers.find(command);
            if (opener == openers.end()) {
                // A submenu opens with its menu.
                bool inside = false;
                for (COptionMenu* sub : popups->second)
                    for (COptionMenu* menu : allMenus)
                        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
                            inside = inside || menu->getSubMenu(i) == sub;
                if (!inside)
                    ADD_FAILURE() << "menu " << command << " pops up, but nothing is named as what opens it";
                continue;
            }
            if (opener->second->how != Opener::kElsewhere) {
                EXPECT_EQ(openedCommands.count(command), 1u)
                    << "menu " << command << " is not opened by " << opener->second->reason;
            }
        }
}
