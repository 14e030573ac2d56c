// A small editor on the editor base for the tests: a kick button (tag 5),
// a tooltip anchor view and a text field; it counts its builds and records
// what reaches controlChanged.
#pragma once

#include <string>
#include <vector>

#include "CFrame.h"
#include "CKickButton.h"
#include "CTextEdit.h"
#include "EditorBase.h"
#include "ModalPage.h"

namespace editortest {

struct ControlReport
{
    int32_t id, index1, index2, index3;
};

class TestEditor : public EditorBase35
{
public:
    explicit TestEditor(Gorvik* plug, int32_t options = kDropFrame) : EditorBase35(plug, options) {}

    void buildViews() override
    {
        ++builds;
        button = new VSTGUI::CKickButton(VSTGUI::CRect(10, 10, 60, 30), this, 5, nullptr);
        frame->addView(button);
        anchor = new VSTGUI::CView(VSTGUI::CRect(100, 100, 140, 120));
        frame->addView(anchor);
        finishBuild();
    }
    void controlChanged(VSTGUI::CControl*, int32_t id, int32_t index1, int32_t index2, int32_t index3) override
    {
        reports.push_back({id, index1, index2, index3});
    }
    bool onGlobalDrop(VSTGUI::CDragContainer*, const VSTGUI::CPoint& where) override
    {
        globalDrops.push_back(where);
        return true;
    }

    VSTGUI::CFrame* getFrame() const override { return frame; }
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
        if (deleted)
            *deleted = true;
    }
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame*, VSTGUI::CControlListener* listener) override
    {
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
        ++calls;
        return answer;
    }

    int32_t answer;
    bool* deleted;
    int calls = 0;
    VSTGUI::CViewContainer* container = nullptr;
    VSTGUI::CKickButton* button = nullptr;
    VSTGUI::CTextEdit* field = nullptr;
};

}  // namespace editortest
