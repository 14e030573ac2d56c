// The settings window's pages of the instrument's and the editor's own
// settings: general (knob mode, transport stop), MIDI events (input channel,
// MIDI output, program changes), e-drums (mapping, velocity curve) and the
// sound engine (humanize); and a database page that the window does not
// create (restart and rebuild of the groove database).
#pragma once

#include <cstdint>
#include <memory>

#include "gui/settings/SettingsPage.h"
#include "gui/widgets/ChoiceMenu.h"

class CIdMenu;
class Label;
class RadioButtons;

namespace VSTGUI {
class COnOffButton;
class CKickButton;
}

// Each setting here is a pair of fields: a Read value and an Edited value. The public getters
// return the Edited one, so a caller sees the choice made on the page even where it differs from
// the Read value.
class GeneralSettingsView : public SettingsPage
{
public:
    // The numbering starts at 0 again in the other pages' Tag enums, so a tag identifies a control
    // within its own page and must not be compared across pages.
    enum Tag : int32_t
    {
        kHostModeTag = 0,
        kLinearTag = 1,
        kCircularTag = 2,
        kRelativeCircularTag = 3,
        kTransportStopTag = 4,
    };

    GeneralSettingsView(SettingsHost* editor, InstrumentSettings* instrument, const VSTGUI::CRect& size,
                        VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);
    // Defined out of line because RadioButtons is merely forward declared here: destroying the
    // unique_ptr needs the complete type, which an implicit inline destructor would not have.
    ~GeneralSettingsView() override;

    bool apply() override;
    void setDefaults() override;
    bool hasChanges() const override;
    void valueChanged(VSTGUI::CControl* control) override;

    // The knob mode a radio button stands for.
    static int32_t knobModeOfTag(int32_t tag);
    // The name of the host's knob mode.
    static const char* hostModeName(int32_t mode);

    int32_t getEditedKnobMode() const { return knobModeEdited; }
    bool getEditedTransportStop() const { return transportStopEdited; }
    // Takes a tag, not a knob mode; knobModeOfTag() is the translation from one to the other, so
    // the two numbers should not be used interchangeably.
    VSTGUI::COnOffButton* getModeButton(int32_t tag) const;
    VSTGUI::COnOffButton* getTransportStopBox() const { return transportStopBox; }
    Label* getHostModeLabel() const { return hostModeLabel; }
    VSTGUI::CView* getStandaloneCover() const { return standaloneCover; }

private:
    std::unique_ptr<RadioButtons> knobModeGroup;
    VSTGUI::COnOffButton* hostButton = nullptr;
    VSTGUI::COnOffButton* transportStopBox = nullptr;
    // The Read and Edited fields have no initialiser, unlike the pointers around them, so the
    // constructor has to set them before hasChanges() or a getter reads them.
    int32_t knobModeRead;
    int32_t knobModeEdited;
    bool transportStopRead;
    bool transportStopEdited;
    Label* hostModeLabel = nullptr;
    VSTGUI::CView* standaloneCover = nullptr;
};

// Same Read and Edited pairs as the general page, here for three settings. No destructor is
// declared because no member needs a type that is incomplete at this point.
class MidiSettingsView : public SettingsPage
{
public:
    enum Tag : int32_t
    {
        kChannelTag = 0,
        kMidiOutTag = 1,
        kProgramChangeTag = 2,
    };

    MidiSettingsView(SettingsHost* editor, InstrumentSettings* instrument, const VSTGUI::CRect& size,
                     VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);

    bool apply() override;
    void setDefaults() override;
    bool hasChanges() const override;
    void valueChanged(VSTGUI::CControl* control) override;

    int32_t getEditedChannel() const { return channelEdited; }
    bool getEditedMidiOut() const { return midiOutEdited; }
    // True means that program changes are ignored, so the value has the opposite sense to "program
    // changes on"; keep that in mind when relating it to the check box.
    bool getEditedIgnoreProgramChange() const { return ignoreEdited; }
    // Asks the ChoiceMenu for its menu at each call instead of keeping a second pointer, so there
    // is no copy that could go out of date.
    CIdMenu* getChannelMenu() const { return channelMenu.idMenu(); }
    VSTGUI::COnOffButton* getMidiOutBox() const { return midiOutBox; }
    VSTGUI::COnOffButton* getProgramChangeBox() const { return programChangeBox; }
    VSTGUI::CView* getMidiOutCover() const { return midiOutCover; }

private:
    int32_t channelRead;
    int32_t channelEdited;
    bool midiOutRead;
    bool midiOutEdited;
    bool ignoreRead;
    bool ignoreEdited;
    // Held by value, which is why ChoiceMenu.h is included above, while CIdMenu needs no more than
    // a forward declaration.
    ChoiceMenu channelMenu;
    VSTGUI::COnOffButton* midiOutBox = nullptr;
    VSTGUI::COnOffButton* programChangeBox = nullptr;
    VSTGUI::CView* midiOutCover = nullptr;
};

// Two independent choices, each with its own menu and its own Read and Edited pair; a further
// choice needs the same set: a tag, two fields and a menu.
class EdrumSettingsView : public SettingsPage
{
public:
    enum Tag : int32_t
    {
        kMappingTag = 0,
        kCurveTag = 1,
    };

    EdrumSettingsView(SettingsHost* editor, InstrumentSettings* instrument, const VSTGUI::CRect& size,
                      VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);

    bool apply() override;
    void setDefaults() override;
    bool hasChanges() const override;
    void valueChanged(VSTGUI::CControl* control) override;

    int32_t getEditedMapping() const { return mappingEdited; }
    int32_t getEditedCurve() const { return curveEdited; }
    CIdMenu* getMappingMenu() const { return mappingMenu.idMenu(); }
    CIdMenu* getCurveMenu() const { return curveMenu.idMenu(); }

private:
    int32_t mappingRead;
    int32_t mappingEdited;
    int32_t curveRead;
    int32_t curveEdited;
    ChoiceMenu mappingMenu;
    ChoiceMenu curveMenu;
};

// A page with one setting, so it declares no Tag enum. The humanize mode number itself selects the
// button in getModeButton().
class EningeSettingsView : public SettingsPage
{
public:
    EningeSettingsView(SettingsHost* editor, InstrumentSettings* instrument, const VSTGUI::CRect& size,
                       VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);
    // Out of line for humanizeGroup, whose type is incomplete in this header.
    ~EningeSettingsView() override;

    bool apply() override;
    void setDefaults() override;
    bool hasChanges() const override;
    void valueChanged(VSTGUI::CControl* control) override;

    int32_t getEditedHumanize() const { return humanizeEdited; }
    // The button of a humanize mode (0 off, 1 on, 2 optimised).
    VSTGUI::COnOffButton* getModeButton(int32_t mode) const;

private:
    int32_t humanizeRead;
    int32_t humanizeEdited;
    std::unique_ptr<RadioButtons> humanizeGroup;
    VSTGUI::COnOffButton* optimizedButton = nullptr;
};

// Holds no settings: restarts the databases and asks for a rebuild.
class SearchSettingsView : public SettingsPage
{
public:
    enum Tag : int32_t
    {
        kRestartTag = 0,
        kRebuildTag = 1,
    };

    SearchSettingsView(SettingsHost* editor, InstrumentSettings* instrument, const VSTGUI::CRect& size,
                       VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);
    // The one SettingsPage method overridden here besides construction: apply(), setDefaults() and
    // hasChanges() stay as the base class has them, since this page has no Read or Edited values.
    void valueChanged(VSTGUI::CControl* control) override;

    VSTGUI::CKickButton* getRestartButton() const { return restartButton; }
    VSTGUI::CKickButton* getRebuildButton() const { return rebuildButton; }

private:
    // Both pointers start as null, so the getters return null until the buttons have been
    // assigned.
    VSTGUI::CKickButton* restartButton = nullptr;
    VSTGUI::CKickButton* rebuildButton = nullptr;
};
