/*
 * Four of these pages follow one pattern: the constructor reads each setting into a Read member
 * and an Edited copy, valueChanged alters only the copy and updates the changed marker, and apply
 * writes just the pairs that differ. The Read members are not touched by apply, so a page has to
 * be built anew to start from the new values. Setting a control from code does not notify its
 * listener, which is why the setDefaults methods report or copy the new values themselves. The
 * database page holds no edits and passes its button presses straight to the editor.
 */
#include "gui/settings/SettingsPages.h"

#include <string>
#include <vector>

#include "gui/widgets/CHoverOnOffButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/MenuEntry.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/LabelStyle.h"
#include "gui/widgets/CPictView.h"
#include "provider/GrooveDatabaseProgress.h"
#include "gui/settings/SettingsHost.h"
#include "gui/widgets/ValueEdits.h"
#include "plugin/InstrumentSettings.h"

using namespace VSTGUI;

namespace {

// The menus' text colour.
const CColor kMenuText = MakeCColor(0xF1, 0xF1, 0xF1);

// Takes the size from a picture with vertically stacked frames: 80 pixels high with 4 frames gives
// 20. A null picture gives an empty rectangle at x, y.
CRect pageControlRect(CBitmap* image, int x, int y, int frames)
{
    const int width = image != nullptr ? image->getWidth() : 0;
    const int height = image != nullptr && frames > 0 ? image->getHeight() / frames : 0;
    return CRect(x, y, x + width, y + height);
}

// A picture over an option that cannot be used here.
CView* coverPicture(CBitmap* picture, int x, int y)
{
    auto* cover = new CPictView(pageControlRect(picture, x, y, 1));
    cover->setBackground(picture);
    return cover;
}

// The menu is sized by its closed picture. The current argument is an entry's id and not its row,
// so -1 is a valid choice where an entry carries it.
ChoiceMenu pageMenu(CBitmap* closed, CBitmap* open, int x, int y, CControlListener* listener, int32_t tag,
                    const std::vector<MenuEntry>& entries, int32_t current)
{
    const ChoiceMenu menu = ChoiceMenu::make(pageControlRect(closed, x, y, 1), listener, tag, entries, closed, open);
    menu.setFontColor(kMenuText);
    menu.view()->setTransparency(true);
    menu.select(current);
    return menu;
}

}  // namespace

// --- general ----------------------------------------------------------------------------------------------

int32_t GeneralSettingsView::knobModeOfTag(int32_t tag)
{
    // The tags follow the order of the buttons on the page, not the mode numbers, so they need
    // translating: kLinearTag gives 2, kCircularTag 0. An unknown tag means following the host,
    // -1.
    switch (tag)
    {
    case kHostModeTag: return -1;
    case kLinearTag: return 2;
    case kCircularTag: return 0;
    case kRelativeCircularTag: return 1;
    default: return -1;
    }
}

const char* GeneralSettingsView::hostModeName(int32_t mode)
{
    // Modes other than 1 and 2 are named "Circular", which includes mode 0.
    if (mode == 2)
        return "Linear";
    if (mode == 1)
        return "Relative Circular";
    return "Circular";
}

// Members are initialised in the order of their declaration, so each Read member must be declared
// before the Edited one that copies it. The same holds for the other pages.
GeneralSettingsView::GeneralSettingsView(SettingsHost* host, InstrumentSettings* plug, const CRect& size, CFrame* frame,
                                         CBitmap* background)
    : SettingsPage(host, plug, size, frame, background),
      knobModeGroup(std::make_unique<RadioButtons>(this)),
      knobModeRead(host->getKnobModeSetting()),
      knobModeEdited(knobModeRead),
      transportStopRead(plug->stopsSongOnHostStop()),
      transportStopEdited(transportStopRead)
{
    const struct
    {
        int32_t tag;
        const char* picture;
    } modes[] = {{kHostModeTag, "host_knob_mode_rbtn.png"},
                 {kLinearTag, "linear_knob_mode_rbtn.png"},
                 {kCircularTag, "circular_knob_mode_rbtn.png"},
                 {kRelativeCircularTag, "relative_circular_knob_mode.png"}};
    // Each button starts at the bottom of the one before, so the pictures set the spacing: a first
    // button 20 pixels high fills 45 to 65 and the second starts at 65.
    int top = 45;
    for (const auto& mode : modes)
    {
        CBitmap* picture = image(mode.picture);
        auto* button = new CHoverOnOffButton(pageControlRect(picture, 12, top, 4), this, mode.tag, picture);
        // The four tags cover the modes -1, 2, 0 and 1, so a setting within -1 .. 2 lights exactly
        // one button.
        button->setValue(knobModeOfTag(mode.tag) == knobModeRead ? 1.f : 0.f);
        knobModeGroup->add(button);
        addView(button);
        // Kept because setDefaults selects this button.
        if (mode.tag == kHostModeTag)
            hostButton = button;
        top = static_cast<int>(button->getViewSize().bottom);
    }
    LabelStyle hostModeStyle;
    hostModeStyle.alignment = kLeftText;
    hostModeStyle.mouseEnabled = 0;
    hostModeStyle.fontColor = MakeCColor(0x32, 0x2E, 0x2C);
    // Stands beside the first button and names the mode the host has when the page is built.
    hostModeLabel = addLabel(this, CRect(203, 47, 353, 66), hostModeName(host->getHostKnobMode()), hostModeStyle);

    CBitmap* stop = image("host_stop_btn.png");
    transportStopBox = new COnOffButton(pageControlRect(stop, 17, 242, 2), this, kTransportStopTag, stop);
    transportStopBox->setValue(transportStopRead ? 1.f : 0.f);
    addView(transportStopBox);
    // A standalone host cannot use this option: the cover is added after the box and so lies on
    // top of it, and the box stops taking the mouse.
    if (plug->standaloneHost())
    {
        standaloneCover = coverPicture(image("host_stop_na.png"), 0, 197);
        addView(standaloneCover);
        transportStopBox->setMouseEnabled(false);
    }
}

// Defined here, where RadioButtons is a complete type, because the unique_ptr needs that to delete
// the group.
GeneralSettingsView::~GeneralSettingsView() = default;

// Returns null when no button in the group has the tag.
COnOffButton* GeneralSettingsView::getModeButton(int32_t tag) const
{
    for (CControl* button : knobModeGroup->buttons())
        if (button->getTag() == tag)
            return dynamic_cast<COnOffButton*>(button);
    return nullptr;
}

bool GeneralSettingsView::hasChanges() const
{
    return knobModeEdited != knobModeRead || transportStopEdited != transportStopRead;
}

void GeneralSettingsView::valueChanged(CControl* control)
{
    const int32_t tag = control->getTag();
    if (tag == kTransportStopTag)
        transportStopEdited = control->getValue() > 0.f;
    else if (tag >= kHostModeTag && tag <= kRelativeCircularTag)
        knobModeEdited = knobModeOfTag(tag);
    updateChangedMarker();
}

bool GeneralSettingsView::apply()
{
    // The result of setKnobMode decides about saving, so a mode the editor refuses is not written
    // to the stored setting.
    if (knobModeEdited != knobModeRead && editor->setKnobMode(knobModeEdited))
        editor->saveKnobMode();
    if (transportStopEdited != transportStopRead)
        instrument->setTransportStopsAll(transportStopEdited);
    return true;
}

void GeneralSettingsView::setDefaults()
{
    hostButton->setValue(1.f);
    // Goes through the group so that the other radio buttons follow; the transport box has no
    // group and reports directly to the page below.
    knobModeGroup->valueChanged(hostButton);
    transportStopBox->setValue(1.f);
    transportStopBox->invalid();
    valueChanged(transportStopBox);
}

// --- MIDI events ------------------------------------------------------------------------------------------

MidiSettingsView::MidiSettingsView(SettingsHost* host, InstrumentSettings* plug, const CRect& size, CFrame* frame,
                                   CBitmap* background)
    : SettingsPage(host, plug, size, frame, background),
      channelRead(plug->midiInputChannel()),
      channelEdited(channelRead),
      midiOutRead(plug->isMidiOutEnabled()),
      midiOutEdited(midiOutRead),
      ignoreRead(plug->ignoresProgramChanges()),
      ignoreEdited(ignoreRead)
{
    std::vector<MenuEntry> channels = {{-1, "Any (Default)"}, {}};
    // Ids are zero-based channels: "Channel 1" has id 0, "Channel 16" has id 15, and -1 stands for
    // any channel.
    for (int channel = 1; channel <= 16; ++channel)
        channels.push_back({channel - 1, "Channel " + std::to_string(channel)});
    channelMenu = pageMenu(image("ddl_midi_channel_up.png"), image("ddl_midi_channel_down.png"), 17, 50, this,
                           kChannelTag, channels, channelRead);
    addView(channelMenu.view());

    CBitmap* out = image("enable_midi_out_cbbtn.png");
    midiOutBox = new COnOffButton(pageControlRect(out, 15, 150, 2), this, kMidiOutTag, out);
    midiOutBox->setValue(midiOutRead ? 1.f : 0.f);
    addView(midiOutBox);
    CBitmap* program = image("allow_program_change_cbbtn.png");
    programChangeBox = new COnOffButton(pageControlRect(program, 15, 225, 2), this, kProgramChangeTag, program);
    // The box means allow while the setting means ignore, so the value is inverted here and again
    // in valueChanged: ignoreRead true shows the box at 0.
    programChangeBox->setValue(ignoreRead ? 0.f : 1.f);
    addView(programChangeBox);

    // MIDI output can be switched only when it is allowed, the host is not standalone and the
    // output state is not 2. Otherwise a cover goes over the option, with its own picture for the
    // standalone case, and the box stops taking the mouse.
    const bool offered = plug->isMidiOutAllowed() && !plug->standaloneHost() && plug->getMidiOutState() != 2;
    if (!offered)
    {
        midiOutCover =
            coverPicture(image(plug->standaloneHost() ? "midi_out_na.png" : "midi_out_na_online.png"), 0, 89);
        addView(midiOutCover);
        midiOutBox->setMouseEnabled(false);
    }
}

bool MidiSettingsView::hasChanges() const
{
    return channelEdited != channelRead || midiOutEdited != midiOutRead || ignoreEdited != ignoreRead;
}

void MidiSettingsView::valueChanged(CControl* control)
{
    switch (control->getTag())
    {
    // Asks the menu for the chosen id, because ids and rows differ: "Channel 1" is the third entry
    // but has id 0.
    case kChannelTag: channelEdited = channelMenu.currentId(); break;
    case kMidiOutTag: midiOutEdited = control->getValue() > 0.f; break;
    case kProgramChangeTag: ignoreEdited = control->getValue() == 0.f; break;
    default: break;
    }
    updateChangedMarker();
}

bool MidiSettingsView::apply()
{
    if (channelEdited != channelRead)
        instrument->setMidiInChannel(channelEdited);
    // Goes through the editor, unlike the other two settings, because the editor's indicator has
    // to change together with the instrument's flag.
    if (midiOutEdited != midiOutRead)
        editor->setMidiOutEnabled(midiOutEdited);
    if (ignoreEdited != ignoreRead)
        instrument->setIgnoreProgramChange(ignoreEdited);
    return true;
}

void MidiSettingsView::setDefaults()
{
    channelMenu.select(-1);
    channelMenu.redraw();
    // Copied before the boxes report, so the marker update in valueChanged already counts the
    // channel.
    channelEdited = channelMenu.currentId();
    for (COnOffButton* box : {midiOutBox, programChangeBox})
    {
        // For programChangeBox 0 means not allowed, so valueChanged turns this into ignoreEdited =
        // true. The defaults are therefore any channel, no MIDI output and ignored program
        // changes.
        box->setValue(0.f);
        box->invalid();
        valueChanged(box);
    }
}

// --- e-drums ----------------------------------------------------------------------------------------------

EdrumSettingsView::EdrumSettingsView(SettingsHost* host, InstrumentSettings* plug, const CRect& size, CFrame* frame,
                                     CBitmap* background)
    : SettingsPage(host, plug, size, frame, background),
      mappingRead(plug->getEdrumMapping()),
      mappingEdited(mappingRead),
      curveRead(plug->getEdrumCurve()),
      curveEdited(curveRead)
{
    std::vector<MenuEntry> mappings;
    // The instrument is asked for names until it returns none, which is the only way out of the
    // loop. The position becomes the entry's id and is what apply later hands back.
    for (int32_t position = 0;; ++position)
    {
        const auto name = plug->getEdrumMappingName(position);
        if (!name)
            break;
        mappings.push_back({position, std::string(*name)});
    }
    mappingMenu = pageMenu(image("ddl_midi_channel_up.png"), image("ddl_midi_channel_down.png"), 15, 85, this,
                           kMappingTag, mappings, mappingRead);
    addView(mappingMenu.view());

    std::vector<MenuEntry> curves;
    for (int32_t i = 0;; ++i)
    {
        const auto name = plug->getEdrumCurveName(i);
        if (!name)
            break;
        curves.push_back({i, std::string(*name)});
        // The entry for no curve is put in after the second curve, while the curves keep their own
        // indexes as ids: three curves give the ids 0, 1, -1, 2.
        if (i == 1)
            curves.push_back({-1, "None (Default)"});
    }
    curveMenu = pageMenu(image("ddl_curve_up.png"), image("ddl_curve_down.png"), 15, 210, this, kCurveTag, curves,
                         curveRead);
    addView(curveMenu.view());
}

bool EdrumSettingsView::hasChanges() const
{
    return mappingEdited != mappingRead || curveEdited != curveRead;
}

void EdrumSettingsView::valueChanged(CControl* control)
{
    // Both menus are asked for an id instead of using the control's value, since in the curve menu
    // the extra entry shifts the rows after it.
    if (control->getTag() == kMappingTag)
        mappingEdited = mappingMenu.currentId();
    else if (control->getTag() == kCurveTag)
        curveEdited = curveMenu.currentId();
    updateChangedMarker();
}

bool EdrumSettingsView::apply()
{
    if (mappingEdited != mappingRead)
        instrument->setEdrumMapping(mappingEdited);
    if (curveEdited != curveRead)
        instrument->setEdrumCurve(curveEdited);
    return true;
}

void EdrumSettingsView::setDefaults()
{
    // The default mapping is the entry with id 0. The id is read back from the menu, so the copy
    // matches what the menu shows.
    mappingMenu.select(0);
    mappingMenu.redraw();
    mappingEdited = mappingMenu.currentId();
    // Without the "None (Default)" entry (fewer than two curves) the choice stays.
    if (curveMenu.select(-1) != nullptr)
    {
        curveMenu.redraw();
        curveEdited = curveMenu.currentId();
    }
    // No valueChanged call is made here, so the marker is updated by hand once both copies are
    // set.
    updateChangedMarker();
}

// --- sound engine -----------------------------------------------------------------------------------------

EningeSettingsView::EningeSettingsView(SettingsHost* host, InstrumentSettings* plug, const CRect& size, CFrame* frame,
                                       CBitmap* background)
    : SettingsPage(host, plug, size, frame, background),
      humanizeRead(plug->getHumanize()),
      humanizeEdited(humanizeRead),
      humanizeGroup(std::make_unique<RadioButtons>(this))
{
    // Here the tag is the humanize value itself, so no translation is needed; the buttons stand in
    // the order 1, 2, 0.
    const struct
    {
        int32_t tag;
        const char* picture;
    } modes[] = {{1, "humanize_all_on_rbtn.png"}, {2, "humanize_mvx_optimized_rbtn.png"}, {0, "humanize_all_off_rbtn.png"}};
    int top = 65;
    for (const auto& mode : modes)
    {
        CBitmap* picture = image(mode.picture);
        auto* button = new CHoverOnOffButton(pageControlRect(picture, 12, top, 4), this, mode.tag, picture);
        // A value other than 0, 1 or 2 leaves all three buttons off.
        button->setValue(mode.tag == humanizeRead ? 1.f : 0.f);
        humanizeGroup->add(button);
        addView(button);
        // Kept because setDefaults selects this button, which makes 2 the default.
        if (mode.tag == 2)
            optimizedButton = button;
        top = static_cast<int>(button->getViewSize().bottom);
    }
}

EningeSettingsView::~EningeSettingsView() = default;

COnOffButton* EningeSettingsView::getModeButton(int32_t mode) const
{
    for (CControl* button : humanizeGroup->buttons())
        if (button->getTag() == mode)
            return dynamic_cast<COnOffButton*>(button);
    return nullptr;
}

bool EningeSettingsView::hasChanges() const
{
    return humanizeEdited != humanizeRead;
}

void EningeSettingsView::valueChanged(CControl* control)
{
    // Only a button that is on sets the choice. When the choice moves from 1 to 2, a report from
    // button 1 with value 0 must not put the 1 back.
    if (control->getValue() > 0.5f)
        humanizeEdited = control->getTag();
    updateChangedMarker();
}

bool EningeSettingsView::apply()
{
    if (humanizeEdited != humanizeRead)
        instrument->setHumanize(humanizeEdited);
    return true;
}

void EningeSettingsView::setDefaults()
{
    optimizedButton->setValue(1.f);
    // The group is told by hand, so that it can treat this like a click on the button.
    humanizeGroup->valueChanged(optimizedButton);
}

// --- the database page ------------------------------------------------------------------------------------

SearchSettingsView::SearchSettingsView(SettingsHost* host, InstrumentSettings* plug, const CRect& size, CFrame* frame,
                                       CBitmap* background)
    : SettingsPage(host, plug, size, frame, background)
{
    GrooveDatabaseProgress* progress = host->getDatabaseProgress();
    // Each button is created only if its condition holds while the page is built, and a later
    // change of the provider's state does not add or remove it. Without a provider the page has
    // neither button.
    if (progress != nullptr && progress->isDatabaseIdle())
    {
        CBitmap* restart = image("restart_db_butt.png");
        restartButton = new CKickButton(pageControlRect(restart, 15, 50, 2), this, kRestartTag, restart);
        addView(restartButton);
    }
    if (progress != nullptr && progress->canRebuildDatabase())
    {
        CBitmap* rebuild = image("rebuild_db_butt.png");
        rebuildButton = new CKickButton(pageControlRect(rebuild, 15, 140, 2), this, kRebuildTag, rebuild);
        addView(rebuildButton);
    }
}

void SearchSettingsView::valueChanged(CControl* control)
{
    // Skips the press and acts when the button springs back to 0, so one click gives one request.
    // The request takes effect at once and does not wait for OK.
    if (control->getValue() != 0.f)
        return;
    if (control->getTag() == kRestartTag)
        editor->reloadDatabases();
    else if (control->getTag() == kRebuildTag)
        editor->askRebuildDatabase();
}
