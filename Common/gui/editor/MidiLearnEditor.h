// MIDI learn by right-click on a control: the learn menu the main window
// opens for a learnable control, the instrument's learning started for it
// (normally or reversed), stopped, or given a stored controller, and while
// learning a grey overlay over the frame with a copy of the control (or,
// without the grey look, a sign image centred on the control).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "plugin/ActionBinding.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/CHitPad.h"
#include "foundation/Log.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/MidiLearnSign.h"
#include "plugin/MidiActionUser.h"
#include "gui/widgets/TextViews.h"

template <class Base, class Plug>
class MidiLearnEditor : public Base
{
public:
    // Ids of the learn menu (entries of 99 and above give the stored
    // controller id - 99 to the target).
    static constexpr int32_t kLearn = 1;
    static constexpr int32_t kLearnReversed = 2;
    static constexpr int32_t kStopLearn = 3;
    static constexpr int32_t kFirstStoredController = 99;
    // Tags of the menus and the overlay (command numbers above the main window's).
    static constexpr int32_t kTagLearnMenu = 2001;
    static constexpr int32_t kTagLearnMenuClosed = 2002;
    static constexpr int32_t kTagLearnSubMenu = 2003;
    static constexpr int32_t kTagLearnMenuOther = 2004;
    static constexpr int32_t kTagLearnOverlay = 2005;
    static constexpr int32_t kTagLearnPresets = 2006;
    static constexpr int32_t kNoChoice = -1000;

    // The instrument is the base layers' and, as Plug, the learn state's.
    template <class Instrument>
    explicit MidiLearnEditor(Instrument* instrument) : Base(instrument), learnPlug(instrument)
    {
    }
    ~MidiLearnEditor() override { releaseMenus(); }

    // An entry of the instrument's learn table offered for the target.
    struct StoredEntry
    {
        int32_t controller;   // the slot it binds
        std::string title;
    };

    // Shows the learn menu for a control at a frame point: "Abort MIDI Learn"
    // first while the instrument learns, "MIDI Learn" and "MIDI Learn
    // Reversed", the stored entries the main window offers (ids 99 + slot),
    // the "Remove" submenu of every bound slot (attached even when empty) and
    // the main window's presets submenu. The binding is the target; the
    // editor owns the menus until chosen. A menu rectangle with a width is
    // used as it is (a control without right-click point gets one).
    void showLearnMenu(VSTGUI::CControl* control, ActionBinding target, const VSTGUI::CPoint& where,
                       const std::vector<StoredEntry>& stored = {}, int width = 0)
    {
        if (!this->frame || !control)
            return;
        releaseMenus();
        learnTarget = std::move(target);
        learnedControl = control;
        learnChoice = kNoChoice;
        const VSTGUI::CRect rect(where.x - width / 2, where.y, where.x + width / 2, where.y);
        learnMenu = new COneShotIdMenu(rect, this, kTagLearnMenu, kTagLearnMenuClosed);
        if (learnPlug && learnPlug->learning())
            learnMenu->addEntry(kStopLearn, "Abort MIDI Learn");
        learnMenu->addEntry(kLearn, "MIDI Learn");
        learnMenu->addEntry(kLearnReversed, "MIDI Learn Reversed");
        for (const StoredEntry& entry : stored)
            learnMenu->addEntry(kFirstStoredController + entry.controller, entry.title.c_str());
        learnSubMenu = new CIdMenu(VSTGUI::CRect(), this, kTagLearnSubMenu, nullptr, nullptr, 2048);
        if (learnPlug)
            for (int32_t slot = 0; slot < MidiActionUser::kSlotCount; ++slot)
                if (const ActionBinding* bound = learnPlug->target(slot); bound && bound->bound())
                    learnSubMenu->addEntry(slot, removeEntryText(slot, *bound).c_str());
        learnMenu->addSubMenu(-99, learnSubMenu, "Remove");   // the entry takes its own reference
        if (VSTGUI::COptionMenu* presets = learnPresetsMenu())
            learnMenu->addSubMenu(-99, presets, "MIDI Learn Presets");
        this->frame->addView(learnMenu);
        // The choice may release the menu while it still reports.
        COneShotIdMenu* shown = learnMenu;
        shown->remember();
        if (width > 0) {
            // Opened as by a right-button press at the rectangle's origin.
            VSTGUI::CPoint origin(rect.left, rect.top);
            shown->onMouseDown(origin, VSTGUI::kRButton);
        } else {
            popupMenuAt(shown, where);
        }
        shown->forget();
    }

    // A "Remove" entry: the slot's source, "R" or two blanks for the
    // direction, two more blanks below slot 10, " - " and the target's name
    // for the binding's instance ("Channel Snare Channel Volume"), so that
    // bindings of one parameter on several channels tell apart.
    static std::string removeEntryText(int32_t slot, const ActionBinding& binding)
    {
        std::string text = MidiActionUser::slotLabel(slot);
        text += binding.reversed ? "R" : "  ";
        if (slot < 10)
            text += "  ";
        text += " - ";
        if (auto* editorParameter = dynamic_cast<const EditorParameterBase*>(binding.parameter); editorParameter
                                                                                              && binding.action)
            text += editorParameter->displayName(binding.action->index());
        else if (binding.parameter)
            text += binding.parameter->textName();
        return text;
    }

    // The submenu of MIDI learn presets the main window keeps (none here),
    // and a choice in it.
    virtual VSTGUI::COptionMenu* learnPresetsMenu() { return nullptr; }
    virtual void learnPresetChosen(VSTGUI::CControl* /*menu*/) {}

    // The kit's change notification: learn menus and, while the overlay is
    // up, the instrument's learn state hear of it first.
    void valueChanged(VSTGUI::CControl* control) override
    {
        if (!control || !this->isEditorOpen() || !this->isBuilt() || this->pendingIdleCommand != 0)
            return;
        const int32_t tag = control->getTag();
        if (control == learnSubMenu || tag == kTagLearnSubMenu) {
            const int32_t slot = learnSubMenu ? learnSubMenu->getCurrentId() : -1;
            if (learnPlug && slot >= 0)
                learnPlug->removeBinding(slot);
            return;
        }
        if (control == learnMenu || tag == kTagLearnMenu || tag == kTagLearnMenuClosed) {
            if (tag != kTagLearnMenuClosed) {
                CIdMenu* chosen = learnMenu ? learnMenu->innermostChoice() : nullptr;
                if (chosen == learnMenu)
                    learnChoice = learnMenu->getCurrentId();
                return;
            }
            const int32_t choice = learnChoice;
            learnChoice = kNoChoice;
            actOnChoice(choice);
            releaseMenus();
            return;
        }
        if (tag == kTagLearnMenuOther)
            return;
        if (tag == kTagLearnPresets) {
            learnPresetChosen(control);
            return;
        }
        if (learnOverlay && learnPlug && control->getTag() == kTagLearnOverlay) {
            // A click on the overlay ends learning.
            stopLearning();
            return;
        }
        Base::valueChanged(control);
    }

    // Starts learning for the learn target (reverse flag for id 2).
    void startLearning(bool reversed)
    {
        if (!learnPlug || !learnTarget.bound())
            return;
        if (learnPlug->learning())
            stopLearning();
        ActionBinding armed(learnTarget.action ? learnTarget.action->clone() : nullptr, learnTarget.parameter,
                            learnTarget.parameterId, reversed ? 1 : 0);
        learnTarget.reversed = reversed ? 1 : 0;
        // Arming resets the instrument's table of controllers seen (all "none").
        learnPlug->armLearn(std::move(armed));
        showLearnOverlay();
    }

    // Ends learning and takes the overlay (or the sign) away.
    void stopLearning()
    {
        if (learnPlug && learnPlug->learning())
            learnPlug->abortLearn();
        hideLearnOverlay();
    }

    // The idle pass: learning ended by the instrument (a controller was
    // taken) takes the overlay down.
    void serveLearnState()
    {
        if ((learnOverlay || learnSign.isShown()) && learnPlug && !learnPlug->learning())
            hideLearnOverlay();
    }

    void destroyViews() override
    {
        // Learning that the closing window showed ends with it; the views go with the frame.
        if (learnPlug && (learnOverlay || learnSign.isShown()) && learnPlug->learning())
            learnPlug->abortLearn();
        learnOverlay = nullptr;
        learnedCopy = nullptr;
        learnSign.dropWithFrame();
        learnedControl = nullptr;
        releaseMenus();
        Base::destroyViews();
    }

    // The look the main window chooses: a grey level with its opacity, or
    // (opacity 0) a sign image by resource id.
    void setLearnLook(uint8_t grey, uint8_t opacity, int32_t signImageId)
    {
        learnGrey = grey;
        learnOpacity = opacity;
        learnSignId = signImageId;
    }

    int32_t getLearnChoice() const { return learnChoice; }
    const ActionBinding& getLearnTarget() const { return learnTarget; }
    CIdMenu* getLearnMenu() const { return learnMenu; }
    CIdMenu* getLearnSubMenu() const { return learnSubMenu; }
    CViewContainerGrey* getLearnOverlay() const { return learnOverlay; }
    VSTGUI::CView* getLearnedCopy() const { return learnedCopy; }
    CPict* getLearnSign() const { return learnSign.shownPicture(); }

protected:
    void actOnChoice(int32_t choice)
    {
        if (choice == kLearn || choice == kLearnReversed) {
            startLearning(choice == kLearnReversed);
        } else if (choice == kStopLearn) {
            stopLearning();
        } else if (choice >= kFirstStoredController && learnPlug) {
            const int32_t slot = choice - kFirstStoredController;
            if (slot >= MidiActionUser::kSlotCount) {
                logDebug("MIDI learn: no controller %d\n", int(slot));
                return;
            }
            learnPlug->setSlot(slot, ActionBinding(learnTarget.action ? learnTarget.action->clone() : nullptr,
                                                   learnTarget.parameter, learnTarget.parameterId,
                                                   learnTarget.reversed));
        }
    }

    void showLearnOverlay()
    {
        VSTGUI::CFrame* frame = this->frame;
        if (!frame || !learnedControl)
            return;
        const VSTGUI::CRect at = this->getViewRectIn(learnedControl, frame);
        if (learnOpacity > 0) {
            hideLearnOverlay();
            VSTGUI::CRect all(0, 0, frame->getWidth(), frame->getHeight());
            learnOverlay = new CViewContainerGrey(all, learnGrey, learnOpacity);
            if (auto* copy = dynamic_cast<VSTGUI::CView*>(learnedControl->newCopy())) {
                copy->setViewSize(at);
                copy->setMouseableArea(at);
                if (auto* copied = dynamic_cast<VSTGUI::CControl*>(copy)) {
                    copied->setValue(learnedControl->getValue());
                    copied->setListener(nullptr);
                }
                learnOverlay->addView(copy);
                learnedCopy = copy;
            }
            learnOverlay->addView(new CHitPad(all, this, kTagLearnOverlay));
            frame->addView(learnOverlay);
            frame->invalid();
        } else if (learnSignId > 0 && learnSign.showCentredOn(frame, learnSignId, at)) {
            frame->invalid();
        }
    }

    void hideLearnOverlay()
    {
        if (learnOverlay && this->frame) {
            this->frame->removeView(learnOverlay, true);
            this->frame->invalid();
        }
        learnOverlay = nullptr;
        learnedCopy = nullptr;
        learnSign.hide();
    }

    void releaseMenus()
    {
        if (learnMenu) {
            if (auto* parent = learnMenu->getParentView())
                static_cast<VSTGUI::CViewContainer*>(parent)->removeView(learnMenu, true);
            else
                learnMenu->forget();
        }
        learnMenu = nullptr;
        if (learnSubMenu)
            learnSubMenu->forget();
        learnSubMenu = nullptr;
    }

    Plug* learnPlug;
    int32_t learnChoice = kNoChoice;
    ActionBinding learnTarget;
    COneShotIdMenu* learnMenu = nullptr;   // one reference while shown
    CIdMenu* learnSubMenu = nullptr;       // our reference
    VSTGUI::CControl* learnedControl = nullptr;
    VSTGUI::CView* learnedCopy = nullptr;
    CViewContainerGrey* learnOverlay = nullptr;   // owned by the frame
    MidiLearnSign learnSign;
    uint8_t learnGrey = 0;
    uint8_t learnOpacity = 0;
    int32_t learnSignId = 0;
};
