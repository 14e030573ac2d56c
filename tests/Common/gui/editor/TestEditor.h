// A small editor on the editor base for the tests: a kick button (tag 5), a
// tooltip anchor view and a few widgets on the colour-coded skin; it counts
// its builds and records what reaches controlChanged. With dialogOnKick a
// press of the kick button opens a dialog page.
#pragma once

#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CHoverKickButton.h"
#include "gui/widgets/CDialog.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/editor/EditorBase.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ModalPage.h"

namespace editortest {

struct ControlReport
{
    int32_t id, index1, index2, index3;
};

// A dialog with a title and three buttons from the right inset.
class TitledDialog : public CDialog
{
public:
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override
    {
        VSTGUI::CView* view = CDialog::createView(rect, frame, listener);
        addText("Export finished", true);
        BitmapCache cache;
        // Tags 1 to 3 identify the buttons to the listener; all three share one picture, so the
        // tag is what tells them apart.
        for (int tag = 1; tag <= 3; ++tag)
            addRightButton(cache.get("retry_butt.png"), tag, listener);
        return view;
    }
};

inline constexpr VSTGUI::CColor kEditorBack = VSTGUI::MakeCColor(20, 40, 60);
inline constexpr VSTGUI::CRect kKickRect(10, 10, 40, 30);
inline constexpr VSTGUI::CRect kHoverRect(10, 50, 40, 80);
inline constexpr VSTGUI::CRect kLabelRect(60, 10, 300, 30);
// Matches the four addView calls in buildViews (kick button, anchor, hover button, label); adding
// a view there means raising it.
inline constexpr int kViewCount = 4;

class TestEditor : public EditorBase35
{
public:
    explicit TestEditor(Gorvik* plug, int32_t options = kDropFrame) : EditorBase35(plug, options) {}

    void buildViews() override
    {
        // Counted before anything is built, so a rebuild shows up as 2 even if a test looks at
        // nothing else.
        ++builds;
        BitmapCache cache;
        frame->setBackgroundColor(kEditorBack);
        // button and anchor are overwritten on every build, so a pointer copied before a rebuild
        // belongs to the earlier tree.
        button = new VSTGUI::CKickButton(kKickRect, this, 5, cache.get("kit_test_kick.png"));
        frame->addView(button);
        anchor = new VSTGUI::CView(VSTGUI::CRect(100, 100, 140, 120));
        frame->addView(anchor);
        frame->addView(new CHoverKickButton(kHoverRect, this, 6, 30, cache.get("kit_test_hover3.png")));
        auto* label = new Label(kLabelRect, "Marovia editor test", VSTGUI::kLeftText);
        label->setFontColor(VSTGUI::kWhiteCColor);
        frame->addView(label);
        setViewTooltip(label, "The editor's test tree");
        finishBuild();
    }
    void controlChanged(VSTGUI::CControl* control, int32_t id, int32_t index1, int32_t index2, int32_t index3) override
    {
        // Recorded before the dialog check, so the change that opens the dialog is in the list
        // too.
        reports.push_back({id, index1, index2, index3});
        // A kick button reports 1 when pressed and 0 when released, so the dialog opens on the
        // release report. The getModalPage check keeps a second click from opening another page
        // over the first.
        if (dialogOnKick && id == 5 && control->getValue() == 0.f && !getModalPage())
            openModalPage(new TitledDialog);
    }
    bool onGlobalDrop(VSTGUI::CDragContainer*, const VSTGUI::CPoint& where) override
    {
        // Each drop is accepted, wherever it lands; the drag container itself is ignored and just
        // the position is kept.
        globalDrops.push_back(where);
        return true;
    }

    VSTGUI::CFrame* getFrame() const override { return frame; }
    bool dialogOnKick = false;
    int builds = 0;
    VSTGUI::CKickButton* button = nullptr;
    VSTGUI::CView* anchor = nullptr;
    std::vector<ControlReport> reports;
    std::vector<VSTGUI::CPoint> globalDrops;
};

// A page over a plain container that answers onControl as told and notes
// its deletion.
class ScriptedPage : public ModalPage
{
public:
    ScriptedPage(int32_t answer, bool* deleted) : answer(answer), deleted(deleted) {}
    ~ScriptedPage() override
    {
        // The flag is optional: with null nothing is noted. Otherwise the bool must outlive the
        // page, because it is written during destruction.
        if (deleted)
            *deleted = true;
    }
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame*, VSTGUI::CControlListener* listener) override
    {
        // A 200 x 100 box set 100 px in from the given corner. Its children use its own
        // coordinates: with a rect starting at 0, 0 the button at 10, 10 appears at 110, 110 in
        // the frame.
        container = new VSTGUI::CViewContainer(VSTGUI::CRect(rect.left + 100, rect.top + 100, rect.left + 300,
                                                             rect.top + 200));
        container->setBackgroundColor(VSTGUI::MakeCColor(10, 200, 30));
        button = new VSTGUI::CKickButton(VSTGUI::CRect(10, 10, 60, 30), listener, 0x02040801, nullptr);
        container->addView(button);
        field = new VSTGUI::CTextEdit(VSTGUI::CRect(10, 40, 150, 56), listener, 2, "name");
        container->addView(field);
        return container;
    }
    int32_t onControl(VSTGUI::CControl*) override
    {
        // Counts calls for whichever control reports, button or field, and gives the same scripted
        // answer to both.
        ++calls;
        return answer;
    }

    int32_t answer;
    bool* deleted;
    int calls = 0;
    // These three pointers are null until createView has run.
    VSTGUI::CViewContainer* container = nullptr;
    VSTGUI::CKickButton* button = nullptr;
    VSTGUI::CTextEdit* field = nullptr;
};

}  // namespace editortest
