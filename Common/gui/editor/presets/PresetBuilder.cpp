/*
 * Builds the preset editor panel and turns its controls' reports into changes of the knob model,
 * of a parameter or of the panel's own selection. The constructor creates the controls with tags
 * that pack a command and a row, then refresh fills them from the host. After that valueChanged
 * takes a tag apart and calls the handler for its command. The current instrument, articulation,
 * channel, knob and group are shared state. The select methods aim the parameter editors by it,
 * and makeTargetAction combines it with the lit buttons into the action that an edit applies or a
 * knob target stores.
 */
#include "gui/editor/presets/PresetBuilder.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CDelKickButton.h"
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "mixer/ChannelMask.h"
#include "gui/editor/params/EditorParameters.h"
#include "mixer/EffectDSP.h"
#include "gui/widgets/Label.h"
#include "plugin/PresetParamUser.h"
#include "gui/editor/params/RightClickControls.h"
#include "gui/widgets/SelectionButtons.h"
#include "gui/widgets/MenuChoice.h"

using namespace VSTGUI;

namespace {

// The panel's commands (tag bits 0-10); the index field is bits 11-17.
enum BuilderCommand : int32_t
{
    // Numbers 8 to 27 double as parameter ids, so an editor's tag names the parameter it edits and
    // id - 8 is its slot in editors. Renumbering them would break parameterEdit, kTargetParameters
    // and the ranges tested in makeTargetAction.
    kFirstParameter = 8,
    kLastSamplerParameter = 17,
    kBleed = 18,
    kLastParameter = 27,
    kInstrumentButton = 30,
    kChannelButton = 31,
    kInstrumentMenu = 32,
    kArticulationMenu = 33,
    kArticulationOnly = 34,
    kChannelMenu = 35,
    kInsertPosition = 36,
    kInsertParameter = 37,
    kSendMenu = 38,
    kKnobMenu = 39,
    kKnobName = 40,
    kKnobDescription = 41,
    kTargetMenu = 42,
    kTargetFrom = 43,
    kTargetTo = 44,
    kTargetBend = 45,
    kDefineMin = 46,
    kDefineMax = 47,
    kSwapMinMax = 48,
    kExtendMin = 49,
    kExtendMax = 50,
    kShowSelection = 52,
    kGroupMenu = 53,
    kGroupName = 54,
    kGroupLook = 55,
    kGroupFirst = 56,
    kGroupLast = 57,
};

constexpr int32_t kRowHeight = 12;
constexpr int32_t kInstrumentWidth = 68;
constexpr int32_t kMicWidth = 60;
constexpr int32_t kBusWidth = 52;   // "Bus 15/16", "Out 31/32" in full
constexpr int32_t kMicsPerColumn = 32;
// An instrument of -1 is also the id of the "None" entry, so refreshChannelNames can pass
// instrument to setCurrentById as it is. The menu cases in valueChanged compare with it to tell a
// chosen "None" from an index.
constexpr int32_t kNoneId = -1;
constexpr int32_t kSeparatorId = -2;

constexpr CColor kYellow{255, 255, 0, 255};
constexpr CColor kMicOn{140, 180, 255, 255};
constexpr CColor kBusOff{180, 180, 0, 255};
constexpr CColor kBusOn{255, 255, 180, 255};
constexpr CColor kOutputOn{255, 160, 160, 255};
constexpr CColor kIndexBack{40, 40, 40, 255};
// The preset menus' text: the skin's light text on its dark fields, and the
// room of the field's drop-down arrow (8 px, 6 px from the right end).
constexpr CColor kPresetMenuText{232, 234, 237, 255};
constexpr int kPresetMenuArrowRoom = 16;
// The panel lies over every page: the skin's backdrop (#121417) veils the
// page beneath so that the panel's captions read, and lets it show faintly.
constexpr CColor kPanelVeil{18, 20, 23, 224};

struct ParameterEntry
{
    int32_t id;
    const char* name;
};

// The parameters a target can name, with the names the panel shows.
constexpr std::array<ParameterEntry, 20> kTargetParameters{{
    {8, "Pitch"},
    {9, "Swells"},
    {10, "Envelope Enable"},
    {11, "Envelope Trig"},
    {12, "Release"},
    {13, "Hold"},
    {14, "Attack"},
    {15, "Decay"},
    {16, "Sustain"},
    {17, "Offset"},
    {18, "Bleed"},
    {19, "Volume"},
    {20, "Righ Relative Volume"},
    {21, "Pan"},
    {22, "Pan Right"},
    {23, "Mic Fade"},
    {24, "Mic Bleed"},
    {25, "Effect Parameter"},
    {26, "Send"},
    {27, "Send Bleed"},
}};

int32_t bitCount(const SelectionWords& words)
{
    int32_t n = 0;
    for (uint32_t w : words)
        n += __builtin_popcount(w);
    return n;
}

// A null button counts as off, so results of the range-checked lookups can be passed in directly.
bool isOn(const CControl* button)
{
    return button && button->getValue() != 0.0f;
}

// Leaves a button alone when it is null or already in the wanted state, so the loops over all
// buttons in showSelection repaint just those that change.
void setButton(CControl* button, bool on)
{
    if (!button || isOn(button) == on)
        return;
    button->setValue(on ? 1.0f : 0.0f);
    button->invalid();
}

void styleCaption(CChooserButton* button, const CColor& off, const CColor& on)
{
    button->setTextFont(kNormalFontVerySmall);
    button->setFontStyle(1);
    button->setAlignment(kLeftText);
    button->setTextColour(off);
    button->setSecondColour(on);
    button->setSecondColourMarksOn(true);
}

Label* makeLabel(const CRect& r, const char* text, CHoriTxtAlign align = kLeftText)
{
    auto* label = new Label(r, text, align);
    label->setFont(kNormalFontVerySmall);
    label->setFontColor(kWhiteCColor);
    // Its own dark ground: the panel lies over every page.
    label->setBackColor(kIndexBack);
    label->setTransparency(false);
    return label;
}

CTextEdit* makeTextEdit(const CRect& r, CControlListener* listener, int32_t tag)
{
    auto* edit = new CTextEdit(r, listener, tag);
    edit->setFont(kNormalFontVerySmall);
    edit->setFontColor(kBlackCColor);
    edit->setBackColor(kWhiteCColor);
    edit->setHoriAlign(kLeftText);
    return edit;
}

void styleMenu(CIdMenu* menu)
{
    menu->setFont(kNormalFontVerySmall);
    menu->setFontColor(kWhiteCColor);
    menu->setBackColor(CColor{60, 60, 60, 255});
}

// A preset menu drawn as the skin's drop-down fields: its name on the field,
// left, clear of the arrow at its right end.
void stylePresetMenu(COptionMenu* menu, CBitmap* face, CBitmap* open)
{
    if (!face)
        return;
    menu->setBackground(face);
    menu->setBackgroundWhenOpen(open);
    menu->setTransparency(false);
    menu->setFontColor(kPresetMenuText);
    menu->setHoriAlign(kLeftText);
    menu->setTextEndInset(kPresetMenuArrowRoom);
}

// A stepped picture as tall as one of its two looks.
CRect halfImageRect(CBitmap* image, int left, int top)
{
    // The picture stacks its two looks, so half its height is one button's height: an image 30
    // wide and 94 tall at (136, 10) gives (136, 10, 166, 57). A null image gives an empty
    // rectangle, which keeps construction going without the picture.
    const int w = image ? image->getWidth() : 0;
    const int h = image ? image->getHeight() / 2 : 0;
    return CRect(left, top, left + w, top + h);
}

// The knobs' definitions change only while the host holds them.
class KnobEditGuard
{
public:
    // Holds the lock for the life of the object, so an early return or an exception unlocks as
    // well. Copying is off because a second object would unlock the same lock twice.
    explicit KnobEditGuard(CPresetBuilder::Host& host) : host(host) { host.lockKnobs(); }
    ~KnobEditGuard() { host.unlockKnobs(); }
    KnobEditGuard(const KnobEditGuard&) = delete;
    KnobEditGuard& operator=(const KnobEditGuard&) = delete;

private:
    CPresetBuilder::Host& host;
};

}  // namespace

CPresetBuilder::CPresetBuilder(Host& host, const CRect& size, BitmapCache& images)
    : CViewContainerClickThrough(size), host(host)
{
    setBackgroundColor(kPanelVeil);
    build(images);
    refresh();
}

CPresetBuilder::~CPresetBuilder() = default;

// Searches the table in order and answers an empty string, not null, for an id outside it, 0
// included, so the result can go straight into a label or a std::string.
const char* CPresetBuilder::parameterName(int32_t id)
{
    for (const ParameterEntry& entry : kTargetParameters)
        if (entry.id == id)
            return entry.name;
    return "";
}

void CPresetBuilder::addTooltip(CView* view, const char* text)
{
    host.setTooltip(view, text);
}

CChooserButton* CPresetBuilder::instrumentButton(int32_t i) const
{
    return i >= 0 && size_t(i) < instrumentButtons.size() ? instrumentButtons[size_t(i)] : nullptr;
}

CChooserButton* CPresetBuilder::channelButtonAt(int32_t i) const
{
    return i >= 0 && size_t(i) < channelButtons.size() ? channelButtons[size_t(i)] : nullptr;
}

int32_t CPresetBuilder::channelIdOfButton(int32_t i) const
{
    return i >= 0 && size_t(i) < channelIds.size() ? channelIds[size_t(i)] : -1;
}

// The way back from a channel id to its button position, needed because ids have gaps: buses and
// outputs step by 2. Its -1 for an unknown id is what selectChannel takes as no button.
int32_t CPresetBuilder::buttonOfChannel(int32_t id) const
{
    for (size_t i = 0; i < channelIds.size(); ++i)
        if (channelIds[i] == id)
            return int32_t(i);
    return -1;
}

// Maps ids 8 to 27 to slots 0 to 19 of editors; another id gives null rather than an index outside
// the array.
CRCEdit* CPresetBuilder::parameterEdit(int32_t id) const
{
    return id >= kFirstParameter && id <= kLastParameter ? editors[size_t(id - kFirstParameter)] : nullptr;
}

bool CPresetBuilder::allArticulations() const
{
    return !isOn(articulationOnly);
}

// Finds a parameter's editor only while the panel's selection gives it something to edit. Up to id
// 17 an instrument is enough, Bleed needs instrument and channel, the effect parameter needs a
// channel whose insert at the shown position is an effect chain, and the rest need a channel.
// shown is written only on success, so check the result before reading it.
CRCEdit* CPresetBuilder::builderField(int32_t id, ParamIndex* shown)
{
    CRCEdit* edit = parameterEdit(id);
    if (!edit)
        return nullptr;
    bool showing = channelId >= 0;
    if (id <= kLastSamplerParameter)
        showing = instrument >= 0;
    else if (id == kBleed)
        showing = instrument >= 0 && channelId >= 0;
    else if (id == kEffectParameter)
        showing = channelId >= 0 && host.insertKind(channelId, insertPosition->getExternalInt()) == kEffectChainType;
    if (!showing)
        return nullptr;
    *shown = edit->parameterIndex();
    return edit;
}

// --- construction -----------------------------------------------------------------------------

void CPresetBuilder::build(BitmapCache& images)
{
    const int W = getViewSize().getWidth();
    const int H = getViewSize().getHeight();

    // The preset menus report to the editor with its own tags.
    const std::array<std::pair<CRect, const char*>, 3> presetMenus{{
        {CRect(136, 0, 236, 16), "Builder's Sampler Preset Menu"},
        {CRect(W - 274, 0, W - 174, 16), "Mix Preset Menu"},
        {CRect(W - 274, 16, W - 174, 32), "Combined Preset Menu"},
    }};
    CBitmap* presetMenuFace = images.get("builder_preset_menu.png");
    CBitmap* presetMenuOpen = images.get("builder_preset_menu_open.png");
    for (int32_t which = 0; which < 3; ++which)
        if (CView* menu = host.makePresetMenu(which, presetMenus[size_t(which)].first)) {
            if (auto* combo = dynamic_cast<COptionMenu*>(menu))
                stylePresetMenu(combo, presetMenuFace, presetMenuOpen);
            addTooltip(menu, presetMenus[size_t(which)].second);
            addView(menu);
        }

    buildInstrumentButtons(images);
    buildChannelButtons(images);

    // Instrument and articulation.
    instrumentChoice = new CIdMenu(CRect(52, H - 12, 120, H), this, kInstrumentMenu);
    styleMenu(instrumentChoice);
    addTooltip(instrumentChoice, "Instrument Menu");
    addView(instrumentChoice);
    articulationChoice = new CIdMenu(CRect(52, H - 25, 120, H - 13), this, kArticulationMenu);
    styleMenu(articulationChoice);
    addTooltip(articulationChoice, "Articulation Menu");
    addView(articulationChoice);
    CBitmap* power = images.get("opening_hit_power_button.png");
    const int powerHeight = power ? power->getHeight() / 2 : 0;
    // Right of the two menus, clear of the group name above.
    articulationOnly =
        new COnOffButton(halfImageRect(power, 121, H - 12 - powerHeight / 2), this, kArticulationOnly, power);
    articulationOnly->setValue(1.0f);   // starts on: one articulation until an instrument is chosen
    addTooltip(articulationOnly, "Edit articulation only");
    addView(articulationOnly);

    auto addEditor = [&](int32_t id, const CRect& r) {
        MLParameterBase* parameter = host.parameter(id);
        auto* edit = new CRCEdit(r, this, id, nullptr, parameter);
        edit->applyDefaultLook();
        edit->setFont(kNormalFontVerySmall);
        addTooltip(edit, parameter ? parameter->name().c_str() : parameterName(id));
        addView(edit);
        editors[size_t(id - kFirstParameter)] = edit;
    };
    // Sampler editors, bottom to top above the articulation menu.
    {
        const std::array<int32_t, 10> order{8, 9, 12, 13, 14, 15, 16, 17, 11, 10};
        // Each pass places a field and moves up 13 pixels, with one extra after the second, which
        // sets the first two slightly apart: id 8 at H - 51, id 9 at H - 64, id 12 at H - 78.
        int top = H - 25 - 26;
        for (size_t i = 0; i < order.size(); ++i) {
            addEditor(order[i], CRect(52, top, 120, top + kRowHeight));
            top -= i == 1 ? 14 : 13;
        }
    }

    // Channel menu, mixer editors, inserts, sends, bleed.
    // Below the last output's button (which ends at 32 rows, H - 134).
    channelChoice = new CIdMenu(CRect(W - 68, H - 130, W, H - 118), this, kChannelMenu);
    styleMenu(channelChoice);
    addTooltip(channelChoice, "Channel Menu");
    addView(channelChoice);
    {
        const std::array<int32_t, 6> order{20, 19, 22, 21, 23, 24};
        int top = H - 12;
        for (int32_t id : order) {
            addEditor(id, CRect(W - 68, top, W, top + kRowHeight));
            top -= 13;
        }
    }
    auto indexEdit = [&](int32_t multiplier, const CRect& r, int32_t tag, const char* tip) {
        auto* edit = new CIntegerEdit(multiplier, r, this, tag);
        edit->applyDefaultLook();
        edit->setFont(kNormalFontVerySmall);
        // Yellow numbers; the field is dark so that they read.
        edit->setFontColor(kYellow);
        edit->setBackColor(kIndexBack);
        addTooltip(edit, tip);
        addView(edit);
        return edit;
    };
    insertPosition = indexEdit(4, CRect(W - 141, H - 144, W - 73, H - 132), kInsertPosition, "Insert Position Index");
    insertKind = makeLabel(CRect(W - 141, H - 131, W - 73, H - 119), "No Effect");
    addView(insertKind);
    parameterIndex = indexEdit(8, CRect(W - 141, H - 118, W - 73, H - 106), kInsertParameter, "Insert Parameter Index");
    effectName = makeLabel(CRect(W - 141, H - 105, W - 73, H - 93), "-");
    addView(effectName);
    addEditor(kEffectParameter, CRect(W - 141, H - 92, W - 73, H - 80));
    sendChoice = new CScrollMenu(CRect(W - 141, H - 72, W - 73, H - 60), this, kSendMenu);
    styleMenu(sendChoice);
    addTooltip(sendChoice, "Send Target Menu");
    addView(sendChoice);
    sendState = makeLabel(CRect(W - 141, H - 59, W - 73, H - 47), "-");
    addView(sendState);
    addEditor(26, CRect(W - 141, H - 46, W - 73, H - 34));
    addEditor(27, CRect(W - 141, H - 33, W - 73, H - 21));
    addEditor(kBleed, CRect(W - 141, H - 12, W - 73, H));

    // Knob.
    knobChoice = new CIdMenu(CRect(135, H - 146, 151, H - 132), this, kKnobMenu, nullptr, nullptr, 1025);
    styleMenu(knobChoice);
    for (int32_t k = 0; k < PresetParamUser::kKnobCount; ++k) {
        // Ids count from 0 and captions from 1, so the separators stand before the knobs shown as
        // 11 and 17. A separator takes its own id, which leaves the knob ids equal to the model's
        // indexes.
        if (k == 10 || k == 16)
            knobChoice->addEntry(kSeparatorId, "-");
        knobChoice->addEntry(k, std::to_string(k + 1).c_str());
    }
    addTooltip(knobChoice, "Select which Preset Parameter Knob to edit");
    addView(knobChoice);
    knobName = makeTextEdit(CRect(154, H - 146, 250, H - 132), this, kKnobName);
    addTooltip(knobName, "Name of the 'knob'");
    addView(knobName);
    knobDescription = makeTextEdit(CRect(154, H - 162, 370, H - 148), this, kKnobDescription);
    addTooltip(knobDescription, "Description/tooltip of the 'knob'");
    addView(knobDescription);
    warning = makeLabel(CRect(154, H - 178, 498, H - 164), "");
    warning->setFontColor(kRedCColor);
    warning->setVisible(false);
    addView(warning);

    // Range buttons.
    {
        struct RangeButton
        {
            const char* image;
            int32_t tag;
            const char* tip;
        };
        const std::array<RangeButton, 5> buttons{{
            {"scrollLeft.png", kExtendMin, "Extend Min"},
            {"undo_butt.png", kDefineMin, "Define Min"},
            {"loop_button.png", kSwapMinMax, "Swap Min Max"},
            {"redo_butt.png", kDefineMax, "Define Max"},
            {"scrollRight.png", kExtendMax, "Extend Max"},
        }};
        int left = 136;
        for (const RangeButton& b : buttons) {
            CBitmap* image = images.get(b.image);
            // From H - 104: the tallest (Swap, 47 px) ends above the group row at H - 56.
            auto* button = new CDelKickButton(halfImageRect(image, left, H - 104), this, b.tag, image);
            addTooltip(button, b.tip);
            addView(button);
            left += image ? image->getWidth() : 0;
        }
    }

    // Group.
    groupChoice = new CScrollMenu(CRect(135, H - 56, 151, H - 42), this, kGroupMenu, nullptr, nullptr, 1024);
    styleMenu(groupChoice);
    for (int32_t g = 0; g < PresetParamUser::kGroupCount; ++g)
        groupChoice->addEntry(g, std::to_string(g + 1).c_str());
    addTooltip(groupChoice, "Select which Knob Group to edit");
    addView(groupChoice);
    // On a row of its own under the group's name, wide enough for "Drum Specific2".
    lookChoice = new CScrollMenu(CRect(145, H - 26, 245, H - 12), this, kGroupLook, nullptr, nullptr, 1024);
    styleMenu(lookChoice);
    for (int32_t look = 0; look < 12; ++look)
        lookChoice->addEntry(look, kLookNames[look]);
    addTooltip(lookChoice, "Select which look the Group will have");
    addView(lookChoice);
    groupFirst = indexEdit(10, CRect(205, H - 56, 221, H - 42), kGroupFirst, "FROM: the first knob in the group");
    addView(makeLabel(CRect(221, H - 56, 229, H - 42), "-", kCenterText));
    groupLast = indexEdit(10, CRect(229, H - 56, 245, H - 42), kGroupLast, "TO: the last knob in the group");
    groupName = makeTextEdit(CRect(135, H - 41, 245, H - 27), this, kGroupName);
    addTooltip(groupName, "Name(Header) of the Knob Group");
    addView(groupName);

    // Target rows: row 0 on the knob name's row, row 1 41 pixels lower, then every 15.
    CBitmap* show = images.get("scrollRight.png");
    for (int32_t row = 0; row < kTargetRows; ++row) {
        const int top = H - 146 + (row == 0 ? 0 : 41 + 15 * (row - 1));
        const int bottom = top + 14;
        // The row goes into the tag above the 11 command bits, and valueChanged splits it off
        // again: row 2's FROM field has tag 2 * 2048 + 43 = 4139, from which the low 11 bits give
        // 43 and the next 7 give 2.
        const int32_t base = row * 2048;
        TargetRow& r = rows[size_t(row)];
        r.menu = new CIdMenu(CRect(253, top, 349, bottom), this, base + kTargetMenu, nullptr, nullptr, 1024);
        styleMenu(r.menu);
        // Id 0 is the empty target: no parameter in the table uses it, and a target whose
        // parameterId is 0 shows this entry.
        r.menu->addEntry(0, "None");
        for (const ParameterEntry& entry : kTargetParameters)
            r.menu->addEntry(entry.id, entry.name);
        addTooltip(r.menu, "Select a Preset Parameter");
        addView(r.menu);
        auto valueEdit = [&](CValEdit* edit, const char* tip) {
            edit->applyDefaultLook();
            edit->setFont(kNormalFontVerySmall);
            addTooltip(edit, tip);
            addView(edit);
        };
        r.from = new CValEdit(CRect(349, top, 385, bottom), this, base + kTargetFrom);
        valueEdit(r.from, "FROM: delimits the range the Preset Parameter will change within");
        r.to = new CValEdit(CRect(385, top, 421, bottom), this, base + kTargetTo);
        valueEdit(r.to, "TO: delimits the range the Preset Parameter will change within");
        r.bend = new CBendEdit(CRect(421, top, 457, bottom), this, base + kTargetBend);
        r.bend->setExternalDefault(0.0f);
        valueEdit(r.bend, "BEND: non-linear curve. When positive the knob has most effect at the end.");
        const CRect showRect = halfImageRect(show, 457, top);
        auto* button = new CDelKickButton(showRect, this, base + kShowSelection, show);
        addTooltip(button, "Show Selection");
        addView(button);
        r.show = button;
        r.label = makeLabel(CRect(showRect.right + 2, top, std::max(showRect.right + 2, W - 144), bottom), "");
        addTooltip(r.label, "Selection/Action description");
        addView(r.label);
    }
}

void CPresetBuilder::buildInstrumentButtons(BitmapCache& images)
{
    // Blue captions when off, yellow when on: each on the ground made for it.
    CBitmap* ground = images.get("builder_select_plate.png");
    instrumentGroup = std::make_unique<SelectManager>(this, true);
    const int H = getViewSize().getHeight();
    // At least one row per column, because perColumn divides below and a panel lower than 12
    // pixels would give 0. With a height of 600, 50 buttons fit in a column, and button 53 goes to
    // column 1, row 3.
    const int32_t perColumn = std::max<int32_t>(1, int32_t(H) / kRowHeight);
    // The row field of a tag has 7 bits, so 127 is the highest button it can carry; a button 128
    // would report as button 0.
    const int32_t count = std::min<int32_t>(host.instrumentCount(), 128);
    for (int32_t i = 0; i < count; ++i) {
        const int left = (i / perColumn) * kInstrumentWidth;
        const int top = (i % perColumn) * kRowHeight;
        const std::string name = host.instrumentName(i);
        auto* button = new CSelectButton(CRect(left, top, left + kInstrumentWidth, top + kRowHeight), this,
                                         i * 2048 + kInstrumentButton, ground, name.c_str());
        styleCaption(button, kBlueCColor, kYellow);
        instrumentGroup->add(button);
        instrumentButtons.push_back(button);
        addView(button);
    }
}

// Refreshes the mic and bus names kept in the panel and returns the output names, which are not
// kept. Bus and output lists are cut or padded with empty names so that each button has one, and
// refreshChannelNames can index them unchecked.
std::vector<std::string> CPresetBuilder::readChannelNames()
{
    micNames = host.micChannelNames();
    // Two columns of 32 hold 64 mics; a third would run into the bus column.
    if (micNames.size() > 64)
        micNames.resize(64);
    busNames = host.busChannelNames();
    busNames.resize(kBusButtons);
    std::vector<std::string> outputNames = host.outputChannelNames();
    outputNames.resize(kOutputButtons);
    return outputNames;
}

void CPresetBuilder::buildChannelButtons(BitmapCache& images)
{
    CBitmap* micGround = images.get("builder_select_mic.png");
    CBitmap* busGround = images.get("builder_select_bus.png");
    channelGroup = std::make_unique<SelectManager>(this, true);
    const int W = getViewSize().getWidth();
    const std::vector<std::string> outputNames = readChannelNames();
    const int32_t mics = int32_t(micNames.size());
    const int micLeft = W - kBusWidth - (mics >= kMicsPerColumn ? 2 : 1) * kMicWidth;
    auto add = [&](const CRect& r, const std::string& caption, int32_t id, const CColor& off, const CColor& on,
                   CBitmap* ground) {
        // The button's position is taken before it is appended and goes into its tag, so
        // channelButtons and channelIds must grow together: the handler uses that position in
        // both.
        const int32_t index = int32_t(channelButtons.size());
        auto* button = new CSelectButton(r, this, index * 2048 + kChannelButton, ground, caption.c_str());
        styleCaption(button, off, on);
        channelGroup->add(button);
        channelButtons.push_back(button);
        channelIds.push_back(id);
        addView(button);
    };
    for (int32_t i = 0; i < mics; ++i) {
        const int left = micLeft + (i / kMicsPerColumn) * kMicWidth;
        const int top = (i % kMicsPerColumn) * kRowHeight;
        add(CRect(left, top, left + kMicWidth, top + kRowHeight), micNames[size_t(i)], i, kBlueCColor, kMicOn,
            micGround);
    }
    // Each button covers a pair of channels, so ids advance by 2: the third bus button is
    // kFirstBusChannel + 4. refreshChannelNames divides by 2 to get from the id back to the name,
    // so both places have to change together.
    for (int32_t b = 0; b < kBusButtons; ++b)
        add(CRect(W - kBusWidth, b * kRowHeight, W, (b + 1) * kRowHeight), busNames[size_t(b)],
            kFirstBusChannel + 2 * b, kBusOff, kBusOn, busGround);
    for (int32_t o = 0; o < kOutputButtons; ++o)
        add(CRect(W - kBusWidth, (kBusButtons + o) * kRowHeight, W, (kBusButtons + o + 1) * kRowHeight),
            outputNames[size_t(o)], kFirstOutputChannel + 2 * o, kRedCColor, kOutputOn, busGround);
}

// --- selections -------------------------------------------------------------------------------

SelectionWords CPresetBuilder::instrumentMask() const
{
    SelectionWords mask{};
    for (size_t i = 0; i < instrumentButtons.size() && i < 128; ++i)
        if (isOn(instrumentButtons[i]))
            selectionAdd(mask, int32_t(i));
    return mask;
}

// Bits are channel ids, not button positions as in instrumentMask, because the actions address
// channels by id and showSelection looks them up the same way.
SelectionWords CPresetBuilder::channelMask() const
{
    SelectionWords mask{};
    for (size_t i = 0; i < channelButtons.size(); ++i)
        if (isOn(channelButtons[i]))
            selectionAdd(mask, channelIds[i]);
    return mask;
}

// Points an editor at one value and loads what the parameter holds there. When there is no
// parameter or it rejects the index, the new index stays set but the old value remains in the
// field.
void CPresetBuilder::aimParameter(int32_t id, const ParamIndex& index)
{
    CRCEdit* edit = parameterEdit(id);
    if (!edit)
        return;
    edit->setParameterIndex(index);
    if (MLParameterBase* parameter = edit->parameter(); parameter && parameter->accepts(index))
        edit->setValue(parameter->getNormalized(index));
    edit->invalid();
}

// Doubles as the way to re-aim the editors: an index that is current, negative or past the end
// leaves the instrument as it is and, if there is one, aims everything again at the present
// articulation. That is why a change of articulation calls it with the unchanged instrument, and
// why passing -1 does not clear the instrument.
void CPresetBuilder::selectInstrument(int32_t index)
{
    const int32_t count = int32_t(instrumentButtons.size());
    if (index < 0 || index >= count || index == instrument) {
        if (instrument < 0)
            instrumentChoice->setCurrentById(kNoneId);
        articulationChoice->setCurrentById(articulation);
    } else {
        instrument = index;
        instrumentChoice->setCurrentById(index);
        // A new instrument starts with all its articulations in play, so the single-articulation
        // switch goes off here. fillArticulationMenu must follow the assignment of instrument,
        // which it reads, and come before the index below, since it resets articulation to 0.
        setButton(articulationOnly, false);
        fillArticulationMenu();
    }
    instrumentChoice->invalid();
    if (instrument < 0)
        return;
    const ParamIndex at{instrument, articulation, 0, 0};
    for (int32_t id = kFirstParameter; id <= kLastSamplerParameter; ++id)
        aimParameter(id, at);
    // Typed times of Release and Hold are read for this articulation.
    for (int32_t id : {12, 13})
        if (CRCEdit* edit = parameterEdit(id))
            edit->setParameterIndex(at);
    // Pitch resets to the articulation's own playback rate at the current sample rate.
    if (CRCEdit* pitch = parameterEdit(8); pitch && pitch->parameter()) {
        const float ratio = host.pitchRatio(instrument, articulation);
        // A ratio of 0 or less is taken as no rate, and the default stays what it was.
        if (ratio > 0.0f)
            pitch->setDefaultValue(pitch->parameter()->function().toNormalized(ratio));
    }
    if (channelId >= 0)
        aimParameter(kBleed, ParamIndex{instrument, articulation, channelId, 0});
}

// Lands on articulation 0 whatever was chosen before, even with an empty list. A caller that wants
// another one has to set it afterwards, as showSelection does.
void CPresetBuilder::fillArticulationMenu()
{
    articulationChoice->removeAllEntry();
    if (instrument >= 0) {
        const std::vector<std::string> names = host.articulationNames(instrument);
        for (size_t i = 0; i < names.size(); ++i)
            articulationChoice->addEntry(int32_t(i), names[i].c_str());
    }
    articulation = 0;
    articulationChoice->setCurrentById(0);
    articulationChoice->invalid();
}

// Takes a button position, not a channel id. As in selectInstrument, a position that is out of
// range or already current changes no selection and just refreshes what is shown; with -1 the
// current channel stays and its insert, send and editors are read again.
void CPresetBuilder::selectChannel(int32_t buttonIndex)
{
    if (buttonIndex >= 0 && buttonIndex < int32_t(channelButtons.size()) && buttonIndex != channelButton) {
        channelButton = buttonIndex;
        channelId = channelIds[size_t(buttonIndex)];
        channelChoice->setCurrentById(channelId);
    } else if (channelButton < 0) {
        channelChoice->setCurrentById(kNoneId);
    }
    channelChoice->invalid();
    showInsertTarget();
    showSendTarget();
    if (channelId < 0)
        return;
    for (int32_t id = 19; id <= 24; ++id)
        aimParameter(id, ParamIndex{channelId, 0, 0, 0});
    if (instrument >= 0)
        aimParameter(kBleed, ParamIndex{instrument, articulation, channelId, 0});
}

void CPresetBuilder::showInsertTarget()
{
    const int32_t position = insertPosition->getExternalInt();
    const int32_t index = parameterIndex->getExternalInt();
    const int32_t kind = channelId < 0 ? -1 : host.insertKind(channelId, position);
    if (kind == kEffectChainType) {
        insertKind->setText("Consolio");
        aimParameter(kEffectParameter, ParamIndex{channelId, position, index, 0});
        // Names are asked for up to index 8; a higher one shows a blank name, though the editor is
        // still aimed at it.
        effectName->setText(index > 8 ? "" : host.effectParameterName(channelId, position, index).c_str());
    } else {
        insertKind->setText(kind < 0 ? "No Effect" : "Unknown");
        effectName->setText("-");
    }
    insertKind->invalid();
    effectName->invalid();
}

void CPresetBuilder::showSendTarget()
{
    if (channelId < 0) {
        sendState->setText("-");
        sendState->invalid();
        return;
    }
    // A negative id, as for no choice, counts as send 0. makeTargetAction uses the same fallback,
    // so the editors and a stored action mean the same send.
    const int32_t send = std::max<int32_t>(0, sendChoice->getCurrentId());
    const char* text = "Off";
    switch (host.sendState(channelId, send)) {
    case Host::SendState::kOn:
        text = "On";
        break;
    case Host::SendState::kDirect:
        text = "Direct";
        break;
    case Host::SendState::kBoth:
        text = "Both";
        break;
    case Host::SendState::kBleed:
        text = "Bleed";
        break;
    case Host::SendState::kOff:
        break;
    }
    sendState->setText(text);
    sendState->invalid();
    aimParameter(26, ParamIndex{channelId, send, 0, 0});
    aimParameter(27, ParamIndex{channelId, send, 0, 0});
}

// Renames the existing buttons and refills the menus; it adds or removes no buttons. If the host
// now has fewer mics than when the panel was built, the surplus buttons stay with an empty
// caption, which is why the mic names are checked for length.
void CPresetBuilder::refreshChannelNames()
{
    const std::vector<std::string> outputNames = readChannelNames();
    channelChoice->removeAllEntry();
    channelChoice->addEntry(kNoneId, "None");
    for (size_t i = 0; i < channelButtons.size(); ++i) {
        const int32_t id = channelIds[i];
        const std::string* name = nullptr;
        if (id < kFirstBusChannel)
            name = size_t(id) < micNames.size() ? &micNames[size_t(id)] : nullptr;
        else if (id < kFirstOutputChannel)
            name = &busNames[size_t((id - kFirstBusChannel) / 2)];
        else
            name = &outputNames[size_t((id - kFirstOutputChannel) / 2)];
        const char* caption = name ? name->c_str() : "";
        channelButtons[i]->setText(caption);
        channelButtons[i]->setDirty(true);
        channelChoice->addEntry(id, caption);
    }
    channelChoice->setCurrentById(channelButton >= 0 ? channelId : kNoneId);
    // Read before the entries are removed, so the chosen send can be put back once the list is
    // refilled; a negative id becomes bus 0.
    const int32_t send = sendChoice->getCurrentId();
    sendChoice->removeAllEntry();
    for (int32_t b = 0; b < kBusButtons; ++b)
        sendChoice->addEntry(b, busNames[size_t(b)].c_str());
    sendChoice->setCurrentById(send >= 0 ? send : 0);
    instrumentChoice->removeAllEntry();
    instrumentChoice->addEntry(kNoneId, "None");
    for (size_t i = 0; i < instrumentButtons.size(); ++i)
        instrumentChoice->addEntry(int32_t(i), instrumentButtons[i]->getText().c_str());
    instrumentChoice->setCurrentById(instrument);
    setDirty(true);
}

// Packs the panel's present selection into an action that can be applied at once or stored in a
// knob target. Ids 8 to 18 give a pad action, 19 to 27 a mixer action. Null means that the
// instrument or channel the id needs is not chosen, or that the id is no parameter, so callers
// must test for it.
std::unique_ptr<KnobParamAction> CPresetBuilder::makeTargetAction(int32_t id)
{
    if (id >= kFirstParameter && id <= kBleed) {
        if (instrument < 0 || (id == kBleed && channelId < 0))
            return nullptr;
        const int32_t mic = id == kBleed ? channelId : 0;
        auto action = std::make_unique<SPadPAction>(host.padFlags(), ParamIndex{instrument, articulation, mic, 0});
        action->together = allArticulations() ? 1 : 0;
        // The envelope switches and times keep the loner class of articulations apart.
        action->loner = id >= 10 && id <= 13 ? 1 : 0;
        const SelectionWords instruments = instrumentMask();
        // A mask is stored just for two or more lit instruments in all-articulations mode;
        // otherwise the action keeps its default selection and the index alone names the
        // instrument.
        if (allArticulations() && bitCount(instruments) >= 2)
            action->select = instruments;
        if (id == kBleed) {
            SelectionWords channels = channelMask();
            if (bitCount(channels) >= 2) {
                // The current channel may be dark while others are lit, as groupButtonChanged lets
                // it stay current, so it is added by hand.
                selectionAdd(channels, channelId);
                action->micselect = channels;
            }
        }
        return action;
    }
    if (id < 19 || id > kLastParameter || channelId < 0)
        return nullptr;
    SelectionWords channels = channelMask();
    // With fewer than two channels lit the mask is emptied, leaving the index to name the one
    // channel. A single lit button may differ from the current channel, as after the current one
    // was switched off.
    if (bitCount(channels) < 2)
        channels = {};
    if (id == 19)
        return std::make_unique<MicRelPAction>(&channels, ParamIndex{channelId, 0, 0, 0});
    // The middle fields of the index depend on the id: insert position and parameter number up to
    // kEffectParameter, the chosen send for the ids after it. showSelection reads ix2 back by the
    // same split.
    if (id <= kEffectParameter)
        return std::make_unique<MicPAction>(
            &channels, ParamIndex{channelId, insertPosition->getExternalInt(), parameterIndex->getExternalInt(), 0});
    return std::make_unique<MicRelPAction>(&channels,
                                           ParamIndex{channelId, std::max<int32_t>(0, sendChoice->getCurrentId()), 0, 0});
}

// --- knobs and groups -------------------------------------------------------------------------

std::string CPresetBuilder::targetText(int32_t parameterId, const ParamAction* action)
{
    MLParameterBase* parameter = host.parameter(parameterId);
    if (!parameter || !action)
        return parameterName(parameterId);
    // Zero-filled, so it reads as an empty string if the action writes nothing.
    std::array<char, 256> buffer{};
    action->text(buffer, *parameter);
    return buffer.data();
}

void CPresetBuilder::showTargetDescription(int32_t row)
{
    const auto& targets = host.knobs().knob(knob).targets;
    Label* label = rows[size_t(row)].label;
    // The id is tested as well as the action because choosing "None" in targetChosen sets the id
    // to 0 and leaves the earlier action in place; testing the action alone would show its text
    // for an empty row.
    if (size_t(row) >= targets.size() || targets[size_t(row)].parameterId == 0 || !targets[size_t(row)].action) {
        label->setText("");
    } else {
        const auto& target = targets[size_t(row)];
        label->setText(targetText(target.parameterId, target.action.get()).c_str());
    }
    label->invalid();
}

void CPresetBuilder::refreshKnobMenuMarks()
{
    PresetParamUser& model = host.knobs();
    for (int32_t k = 0; k < PresetParamUser::kKnobCount; ++k)
        knobChoice->checkEntryById(k, model.isDefined(k));
}

void CPresetBuilder::showKnob()
{
    PresetParamUser& model = host.knobs();
    PresetParamUser::PPBox& box = model.knob(knob);
    knobChoice->setCurrentById(knob);
    knobName->setText(box.name.c_str());
    knobDescription->setText(box.description.c_str());
    // A knob may have fewer target boxes than the panel has rows. Growing the list first lets the
    // loop index each row, and since growing can move the boxes in memory, it happens under the
    // guard and before a reference to one is taken.
    if (box.targets.size() < size_t(kTargetRows)) {
        const KnobEditGuard guard(host);
        box.targets.resize(size_t(kTargetRows));
    }
    for (int32_t row = 0; row < kTargetRows; ++row) {
        const PresetParamUser::PPTargetBox& target = box.targets[size_t(row)];
        TargetRow& r = rows[size_t(row)];
        // An id that the menu does not have, for which setCurrentById returns false, is shown as
        // "None"; the model keeps its value.
        if (!r.menu->setCurrentById(target.parameterId))
            r.menu->setCurrentById(0);
        r.from->setExternalValue(target.rangeLow);
        r.to->setExternalValue(target.rangeHigh);
        r.bend->setExternalValue(target.curve);
        showTargetDescription(row);
    }
    refreshKnobMenuMarks();
    // The conflict carries its own knob and target, so the warning can concern a knob other than
    // the one shown.
    if (const auto conflict = model.findConflict()) {
        const auto& target = model.knob(conflict->knob).targets[size_t(conflict->target)];
        char text[512];
        std::snprintf(text, sizeof text, kMultipleFormat,
                      targetText(target.parameterId, target.action.get()).c_str());
        warning->setText(text);
        warning->setVisible(true);
    } else if (warning->isVisible()) {
        warning->setVisible(false);
    }
    invalid();
}

// The model counts knobs from 0 and the fields from 1, so a stored range of 0 to 9 shows as 1 and
// 10, and a stored -1 shows as 0, which groupRangeEdited takes as unset.
void CPresetBuilder::showGroup()
{
    const PresetParamUser::PPGroup& g = host.knobs().group(group);
    groupName->setText(g.name.c_str());
    lookChoice->setCurrentById(g.kind);
    groupFirst->setExternalValue(float(g.rangeLow + 1));
    groupLast->setExternalValue(float(g.rangeHigh + 1));
    groupChoice->setCurrentById(group);
}

// Names come first because refilling a menu drops its entries; the select calls then restore what
// is shown and re-aim the editors. Passing the present instrument and channel button keeps the
// selection and the articulation as they are.
void CPresetBuilder::refresh()
{
    refreshChannelNames();
    selectInstrument(instrument);
    selectChannel(channelButton);
    showKnob();
    showGroup();
    host.refreshPresetMenus();
}

// --- commands ---------------------------------------------------------------------------------

void CPresetBuilder::valueChanged(CControl* control)
{
    if (!control)
        return;
    const int32_t tag = control->getTag();
    // Undoes the packing made when the controls were built: the low 11 bits are the command, the
    // next 7 the row or button position. Tag 3 * 2048 + 30 = 6174 gives command 30, row 3.
    const int32_t command = tag & 0x7FF;
    const int32_t row = (tag >> 11) & 0x7F;
    if (command < kFirstParameter || command > kGroupLast)
        return;
    const float value = control->getValue();
    auto text = [control]() -> std::string {
        auto* edit = dynamic_cast<CTextEdit*>(control);
        return edit ? edit->getText() : "";
    };
    PresetParamUser& model = host.knobs();
    switch (command) {
    case kInstrumentButton:
        instrumentButtonChanged(row);
        return;
    case kChannelButton:
        channelButtonChanged(row);
        return;
    case kInstrumentMenu: {
        const int32_t id = chosenMenuId(control).value_or(kNoMenuId);
        if (id == kNoneId) {
            instrumentGroup->setAll(0.0f);
            selectInstrument(-1);
        } else {
            // The buttons already lit are not cleared, so a choice from the menu extends the
            // selection instead of replacing it.
            setButton(instrumentButton(id), true);
            selectInstrument(id);
        }
        return;
    }
    case kArticulationMenu:
        articulation = std::max<int32_t>(0, chosenMenuId(control).value_or(kNoMenuId));
        selectInstrument(instrument);
        return;
    case kArticulationOnly:
        return;
    case kChannelMenu: {
        const int32_t id = chosenMenuId(control).value_or(kNoMenuId);
        if (id == kNoneId) {
            channelGroup->setAll(0.0f);
            selectChannel(-1);
        } else {
            const int32_t button = buttonOfChannel(id);
            setButton(channelButtonAt(button), true);
            selectChannel(button);
        }
        return;
    }
    case kInsertPosition:
    case kInsertParameter:
        showInsertTarget();
        return;
    case kSendMenu:
        showSendTarget();
        return;
    case kKnobMenu: {
        const int32_t id = chosenMenuId(control).value_or(kNoMenuId);
        if (id < 0 || id >= PresetParamUser::kKnobCount)
            return;
        knob = id;
        showKnob();
        host.knobsChanged();
        host.redrawWindow();
        return;
    }
    case kKnobName:
        model.knob(knob).name = text();
        return;
    case kKnobDescription:
        model.knob(knob).description = text();
        return;
    case kTargetMenu:
        if (row < kTargetRows)
            targetChosen(row, chosenMenuId(control).value_or(kNoMenuId));
        return;
    case kTargetFrom:
    case kTargetTo:
    case kTargetBend: {
        if (row >= kTargetRows || size_t(row) >= model.knob(knob).targets.size())
            return;
        auto& target = model.knob(knob).targets[size_t(row)];
        const float x = static_cast<CValEdit*>(control)->getExternalValue();
        {
            const KnobEditGuard guard(host);
            (command == kTargetFrom ? target.rangeLow : command == kTargetTo ? target.rangeHigh : target.curve) = x;
        }
        refreshKnobMenuMarks();
        host.knobValuesChanged();
        return;
    }
    case kDefineMin:
    case kDefineMax:
    case kSwapMinMax:
    case kExtendMin:
    case kExtendMax:
        // These buttons act on the report with value 0 and ignore other values, so a press that
        // reports both runs its command once.
        if (value == 0.0f)
            rangeCommand(command);
        return;
    case kShowSelection:
        if (value == 0.0f && row < kTargetRows)
            showSelection(row);
        return;
    case kGroupMenu: {
        const int32_t id = chosenMenuId(control).value_or(kNoMenuId);
        if (id < 0 || id >= PresetParamUser::kGroupCount)
            return;
        group = id;
        showGroup();
        invalid();
        return;
    }
    case kGroupName:
        model.group(group).name = text();
        return;
    case kGroupLook: {
        const int32_t id = chosenMenuId(control).value_or(kNoMenuId);
        if (id >= 0 && id < 12)
            model.group(group).kind = uint8_t(id);
        return;
    }
    case kGroupFirst:
    case kGroupLast:
        groupRangeEdited(control, command == kGroupFirst);
        return;
    default:
        break;
    }
    // Parameter ids have no case above and are handled here; unassigned numbers such as 28, 29 and
    // 51 fail this test and do nothing.
    if (command >= kFirstParameter && command <= kLastParameter)
        parameterEdited(control, command);
}

void CPresetBuilder::instrumentButtonChanged(int32_t row)
{
    groupButtonChanged(instrumentButtons, nullptr, row, instrument, instrumentChoice, &CPresetBuilder::selectInstrument);
}

void CPresetBuilder::channelButtonChanged(int32_t row)
{
    groupButtonChanged(channelButtons, &channelIds, row, channelButton, channelChoice, &CPresetBuilder::selectChannel);
}

// Shared reaction to a button of either group, called once the button has its new state. Say 2 is
// current and lit: lighting 5 adds it and 2 stays current. Putting 2 out makes the menu show 5
// while 2 is still current, and lighting 7 then makes 7 current, since 2 is dark. ids, when given,
// must match buttons in length and order; null means that position and menu id are the same.
void CPresetBuilder::groupButtonChanged(const std::vector<CChooserButton*>& buttons, const std::vector<int32_t>* ids,
                                        int32_t row, int32_t current, CIdMenu* menu, void (CPresetBuilder::*select)(int32_t))
{
    auto at = [&buttons](int32_t i) {
        return i >= 0 && size_t(i) < buttons.size() ? buttons[size_t(i)] : nullptr;
    };
    CChooserButton* clicked = at(row);
    if (!clicked)
        return;
    if (isOn(clicked)) {
        // The first button on becomes current; another one joins the selection.
        if (current < 0 || !isOn(at(current)))
            (this->*select)(row);
        return;
    }
    if (isOn(at(current)))
        return;
    // The current button went off: the menu shows the first one still on, the current stays.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (isOn(buttons[i])) {
            menu->setCurrentById(ids ? (*ids)[i] : int32_t(i));
            menu->invalid();
            return;
        }
    (this->*select)(-1);
}

void CPresetBuilder::parameterEdited(CControl* control, int32_t id)
{
    // Built before the right-click test because the learn menu needs the action as well; without a
    // valid selection neither editing nor learning happens.
    std::unique_ptr<KnobParamAction> action = makeTargetAction(id);
    if (!action)
        return;
    const CRCControl* rightClick = rightClickOf(control);
    // A value of exactly -1 opens the learn menu, like a marked right click. Returning here keeps
    // that -1 from reaching apply as if it were a parameter value.
    if (control->getValue() == -1.0f || (rightClick && rightClick->rightClick)) {
        host.openLearnMenu(control, id, *action);
        return;
    }
    if (MLParameterBase* parameter = host.parameter(id))
        action->apply(*parameter, control->getValue(), 1);
}

void CPresetBuilder::targetChosen(int32_t row, int32_t id)
{
    PresetParamUser& model = host.knobs();
    auto& targets = model.knob(knob).targets;
    if (size_t(row) >= targets.size())
        return;
    auto& target = targets[size_t(row)];
    TargetRow& r = rows[size_t(row)];
    if (id == CIdMenu::kNoId || id < 0)
        id = 0;
    {
        const KnobEditGuard guard(host);
        target.parameterId = id;
    }
    if (id == 0) {
        showTargetDescription(row);
        return;
    }
    std::unique_ptr<KnobParamAction> action = makeTargetAction(id);
    if (!action) {
        // Sampler parameters need an instrument, mixer parameters and Bleed a channel.
        const KnobEditGuard guard(host);
        // The id was already written above, so it has to be taken back, and the menu with it;
        // otherwise the knob would name a parameter with no matching action.
        target.parameterId = 0;
        r.menu->setCurrentById(0);
        r.menu->invalid();
        showTargetDescription(row);
        return;
    }
    {
        const KnobEditGuard guard(host);
        target.action = std::move(action);
    }
    showTargetDescription(row);
    const std::string description = targetText(id, target.action.get());
    addTooltip(r.menu, description.c_str());
    // Moves the knob to the position that matches the effect's present value, so the two agree
    // from the start. Equal range ends are left out because they give no position to work back to,
    // and the clamp puts the knob at an end when the present value lies outside the range.
    if (id == kEffectParameter && target.rangeLow != target.rangeHigh) {
        MLParameterBase* effect = host.parameter(kEffectParameter);
        MLParameterBase* knobParameter = host.parameter(host.knobParameterId());
        if (effect && knobParameter) {
            const float present = target.action->current(*effect);
            const float position = std::clamp(
                PresetParamUser::inverseCurve(present, target.curve, target.rangeLow, target.rangeHigh), 0.0f, 1.0f);
            knobParameter->setNormalized(position, ParamIndex{knob, 0, 0, 0}, 1);
        }
    }
    refreshKnobMenuMarks();
}

void CPresetBuilder::rangeCommand(int32_t command)
{
    PresetParamUser& model = host.knobs();
    {
        // The block closes before showKnob, which may take a guard of its own to grow the targets.
        const KnobEditGuard guard(host);
        switch (command) {
        case kDefineMin:
            model.captureLow(knob);
            break;
        case kDefineMax:
            model.captureHigh(knob);
            break;
        case kSwapMinMax:
            model.invertRange(knob);
            break;
        case kExtendMin:
            model.fitLow(knob);
            break;
        case kExtendMax:
            model.fitHigh(knob);
            break;
        default:
            break;
        }
    }
    showKnob();
    host.knobValuesChanged();
    host.redrawWindow();
}

// The reverse of makeTargetAction: puts the buttons, menus and fields back to what a stored action
// holds. Buttons outside the stored mask go dark, and the one named by the action's own index is
// lit afterwards, because the mask can be empty when a single one was selected.
void CPresetBuilder::showSelection(int32_t row)
{
    const auto& targets = host.knobs().knob(knob).targets;
    if (size_t(row) >= targets.size())
        return;
    const auto& target = targets[size_t(row)];
    const int32_t id = target.parameterId;
    if (id >= kFirstParameter && id <= kBleed) {
        // A null action fails this cast just as one of another type does, so nothing on the panel
        // changes in either case.
        const auto* pad = dynamic_cast<const SPadPAction*>(target.action.get());
        if (!pad)
            return;
        for (size_t i = 0; i < instrumentButtons.size(); ++i)
            setButton(instrumentButtons[i], selectionHas(pad->select, int32_t(i)));
        setButton(instrumentButton(pad->ix1), true);
        if (pad->ix1 >= 0 && pad->ix1 < int32_t(instrumentButtons.size())) {
            // Set directly instead of through selectInstrument, which would aim the editors at
            // articulation 0 before the stored one is in place. fillArticulationMenu resets
            // articulation, so ix2 is assigned after it.
            instrument = pad->ix1;
            instrumentChoice->setCurrentById(instrument);
            fillArticulationMenu();
        }
        articulation = pad->ix2;
        articulationChoice->setCurrentById(articulation);
        const bool single = pad->together == 0;
        setButton(articulationOnly, single);
        if (id == kBleed) {
            for (size_t i = 0; i < channelButtons.size(); ++i)
                setButton(channelButtons[i], selectionHas(pad->micselect, channelIds[i]));
            const int32_t button = buttonOfChannel(pad->ix3);
            setButton(channelButtonAt(button), true);
            selectChannel(button);
        }
        selectInstrument(instrument);
        return;
    }
    const auto* mics = dynamic_cast<const MicPAction*>(target.action.get());
    if (!mics)
        return;
    for (size_t i = 0; i < channelButtons.size(); ++i)
        setButton(channelButtons[i], selectionHas(mics->selection, channelIds[i]));
    // The fields are set before selectChannel below, because showSendTarget and showInsertTarget
    // read them to aim their editors.
    if (id == 26 || id == 27) {
        sendChoice->setCurrentById(mics->ix2);
    } else {
        insertPosition->setExternalValue(float(mics->ix2));
        parameterIndex->setExternalValue(float(mics->ix3));
    }
    const int32_t button = buttonOfChannel(mics->ix1);
    setButton(channelButtonAt(button), true);
    selectChannel(button);
}

void CPresetBuilder::groupRangeEdited(CControl* control, bool first)
{
    auto* edit = static_cast<CIntegerEdit*>(control);
    PresetParamUser& model = host.knobs();
    PresetParamUser::PPGroup& g = model.group(group);
    int8_t& field = first ? g.rangeLow : g.rangeHigh;
    const int8_t old = field;
    field = int8_t(edit->getExternalInt() - 1);   // 0 in the field: unset
    // Validity is judged on the stored pair, so the new end is written first and put back if it
    // fails. Typing 5 stores 4; if the group rejects it and the old value was 2, the field returns
    // to 3.
    if (!model.groupIsValid(group)) {
        field = old;
        edit->setExternalValue(float(old + 1));
    }
    edit->invalid();
}
