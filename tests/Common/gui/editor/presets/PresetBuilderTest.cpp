// The preset builder panel over the mixer rig's real channel parameters and
// the instrument's knob model: targets aimed at the selection, the warning
// of a parameter instance that two knobs drive, group ranges that must not
// overlap or change order, the MIDI-learn menu of a parameter field, the
// select buttons' rules, the panel drawn headless, and a channel's place in
// the channel menu.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/Common/gui/editor/params/ParameterFixture.h"
#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CDelKickButton.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/widgets/Label.h"
#include "plugin/ParameterRegistry.h"
#include "sampler/Pad.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "kit/PosHolder.h"
#include "kit/Position.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "plugin/PresetParamUser.h"
#include "gui/editor/params/RightClickControls.h"
#include "gui/widgets/SelectionButtons.h"

namespace {

using namespace VSTGUI;

constexpr int kPanelWidth = 900;
constexpr int kPanelHeight = 518;   // 50 to 568 in the window

// The instrument and editor as a test sees them: a kit of three pieces,
// the mixer rig's channels, and a record of what the panel asked for.
class BuilderHost : public CPresetBuilder::Host
{
public:
    BuilderHost(Mixer& mixer, ParameterRegistry& registry, PresetParamUser& knobs)
        : mixer(mixer), registry(registry), model(knobs)
    {
    }
    int32_t instrumentCount() override { return int32_t(pieces.size()); }
    std::string instrumentName(int32_t i) override { return pieces[size_t(i)]; }
    std::vector<std::string> articulationNames(int32_t) override { return {"Hit", "Rim", "Flam"}; }
    const PadFlagsSource* padFlags() override { return nullptr; }
    float pitchRatio(int32_t, int32_t) override { return -1.0f; }
    std::vector<std::string> micChannelNames() override
    {
        std::vector<std::string> names;
        for (int i = 0; i < 64 && mixer.getAnyChannel(i); ++i)
            names.push_back(mixer.getAnyChannel(i)->getName());
        return names;
    }
    std::vector<std::string> busChannelNames() override { return numbered("Bus "); }
    std::vector<std::string> outputChannelNames() override { return numbered("Out "); }
    int32_t insertKind(int32_t channel, int32_t position) override
    {
        return channel == consolioChannel && position == 0 ? kEffectChainType : -1;
    }
    std::string effectParameterName(int32_t, int32_t, int32_t) override { return {}; }
    SendState sendState(int32_t, int32_t) override { return SendState::kOff; }
    MLParameterBase* parameter(int32_t id) override { return registry.findEditorParameterById(id); }
    PresetParamUser& knobs() override { return model; }
    void knobsChanged() override { ++knobRefreshes; }
    void knobValuesChanged() override { ++valueRefreshes; }
    void redrawWindow() override {}
    void openLearnMenu(CControl* control, int32_t parameterId, const ParamAction& action) override
    {
        learnMenus.push_back({control, parameterId, action.index()});
    }
    void setTooltip(CView*, const char*) override {}
    CView* makePresetMenu(int32_t, const CRect&) override { return nullptr; }
    void lockKnobs() override { ++locked; }
    void unlockKnobs() override { --locked; }

    static std::vector<std::string> numbered(const char* prefix)
    {
        std::vector<std::string> names;
        for (int i = 1; i <= 16; ++i)
            names.push_back(prefix + std::to_string(i));
        return names;
    }

    struct LearnMenu
    {
        CControl* control;
        int32_t parameterId;
        ParamIndex index;
    };

    Mixer& mixer;
    ParameterRegistry& registry;
    PresetParamUser& model;
    std::vector<std::string> pieces{"Kick", "Snare", "HiHat"};
    int32_t consolioChannel = -1;   // a Consolio effect in its insert slot 0
    std::vector<LearnMenu> learnMenus;
    int knobRefreshes = 0;
    int valueRefreshes = 0;
    int locked = 0;
};

class PresetBuilderPanel : public paramtest::ParameterRig
{
protected:
    PresetBuilderPanel()
    {
        targets.knobs = &knobs;
        registry.add(19, std::make_unique<OCVolParam>(&editor, targets));
        registry.add(21, std::make_unique<OCPanParam>(&editor, targets));
        registry.add(29, std::make_unique<RelayParam>(&editor, targets));
        panel = new CPresetBuilder(host, CRect(0, 50, kPanelWidth, 50 + kPanelHeight), images);
        frame->addView(panel);
    }
    ~PresetBuilderPanel() override { frame->forget(); }

    // A menu choice reported as the menu reports it.
    void choose(CIdMenu* menu, int32_t id)
    {
        ASSERT_NE(menu->setCurrentById(id), nullptr) << "no entry " << id;
        panel->valueChanged(menu);
    }
    void chooseChannel(const char* name)
    {
        for (int32_t i = 0; i < panel->channelButtonCount(); ++i)
            if (panel->channelButtonAt(i)->getText() == name) {
                choose(panel->channelMenu(), panel->channelIdOfButton(i));
                return;
            }
        FAIL() << "no channel " << name;
    }
    void chooseKnob(int32_t knob) { choose(panel->knobMenu(), knob); }
    void aimRow(int32_t row, int32_t parameterId) { choose(panel->targetRow(row).menu, parameterId); }
    // A click on a select button, as its group hands it on.
    void click(CChooserButton* button, int32_t buttons = kLButton)
    {
        button->setValue(button->getValue() == 0.0f ? 1.0f : 0.0f);
        button->setLastButtons(buttons);
        button->getListener()->valueChanged(button);
    }
    void typeInto(CIntegerEdit* edit, int value)
    {
        edit->setExternalValue(float(value));
        panel->valueChanged(edit);
    }
    Label* warning() const { return panel->warningLabel(); }
    // Row 0 of knobs 1 and 2 on Snare's volume; knob 1 shown.
    void driveSnareVolumeFromTwoKnobs()
    {
        chooseChannel("Snare");
        chooseKnob(0);
        aimRow(0, 19);
        chooseKnob(1);
        aimRow(0, 19);
        chooseKnob(0);
    }

    ParameterRegistry registry;
    ActionPrototypes prototypes;
    PresetParamUser knobs{registry, prototypes};
    BuilderHost host{rig.mixer, registry, knobs};
    Headless::Backend backend;
    CFrame* frame = new CFrame(CRect(0, 0, kPanelWidth, 660), nullptr, nullptr);
    BitmapCache images;
    CPresetBuilder* panel = nullptr;
};

}  // namespace

TEST_F(PresetBuilderPanel, TwoKnobsDrivingOneChannelsVolumeRaiseTheMultipleWarning)
{
    const std::string snareVolume = "MULTIPLE: " +
                                    static_cast<EditorParameterBase*>(host.parameter(19))->displayName(ParamIndex{1}) +
                                    " !!";
    struct Case
    {
        const char* secondChannel;
        int32_t secondParameter;
        bool warned;
    };
    for (const Case& c : {Case{"Snare", 19, true}, Case{"Kick", 19, false}, Case{"Snare", 21, false}}) {
        knobs.reset();
        chooseKnob(0);
        chooseChannel("Snare");
        aimRow(0, 19);
        chooseKnob(1);
        chooseChannel(c.secondChannel);
        aimRow(3, c.secondParameter);
        EXPECT_FALSE(warning()->isVisible()) << "shown only with a knob";
        chooseKnob(0);
        EXPECT_EQ(warning()->isVisible(), c.warned) << c.secondChannel << " " << c.secondParameter;
        if (c.warned) {
            EXPECT_EQ(std::string(warning()->getText()), snareVolume);
        }
    }
    // A second target whose range ends meet drives nothing: the warning goes.
    knobs.reset();
    driveSnareVolumeFromTwoKnobs();
    ASSERT_TRUE(warning()->isVisible());
    chooseKnob(1);
    panel->targetRow(0).to->setExternalValue(0.0f);
    panel->valueChanged(panel->targetRow(0).to);
    EXPECT_EQ(knobs.knob(1).targets[0].rangeHigh, 0.0f);
    chooseKnob(0);
    EXPECT_FALSE(warning()->isVisible());
    EXPECT_EQ(host.locked, 0) << "every lock of the knobs let go";
}

TEST_F(PresetBuilderPanel, ATargetTakesTheSelectionAndFallsBackToNoneWithoutOne)
{
    chooseKnob(2);
    // No channel and no instrument yet: mixer and sampler parameters fall back.
    for (int32_t id : {19, 18, 12}) {
        aimRow(1, id);
        EXPECT_EQ(knobs.knob(2).targets[1].parameterId, 0) << id;
        EXPECT_EQ(panel->targetRow(1).menu->getCurrentId(), 0) << id;
    }
    // Two channel buttons on: the volume moves both, relative to the own channel.
    chooseChannel("Kick");
    click(panel->channelButtonAt(4), kLButton | kControl);   // Room too
    aimRow(1, 19);
    const auto& target = knobs.knob(2).targets[1];
    ASSERT_EQ(target.parameterId, 19);
    auto* volume = dynamic_cast<const MicRelPAction*>(target.action.get());
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->ix1, 0);
    EXPECT_TRUE(selectionHas(volume->selection, 0));
    EXPECT_TRUE(selectionHas(volume->selection, 4));
    EXPECT_FALSE(selectionHas(volume->selection, 1));
    EXPECT_EQ(std::string(panel->targetRow(1).label->getText()).find("MS") != std::string::npos, true)
        << panel->targetRow(1).label->getText();

    // Two instruments with all articulations: the pad action carries both, the envelope class apart.
    click(panel->instrumentButton(1));
    click(panel->instrumentButton(2), kLButton | kControl);
    EXPECT_EQ(panel->currentInstrument(), 1);
    EXPECT_TRUE(panel->allArticulations());
    auto release = panel->makeTargetAction(12);
    auto* pad = dynamic_cast<SPadPAction*>(release.get());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->index(), (ParamIndex{1, 0, 0, 0}));
    EXPECT_EQ(pad->together, 1);
    EXPECT_EQ(pad->loner, 1);
    EXPECT_TRUE(selectionHas(pad->select, 1) && selectionHas(pad->select, 2));
    // "Edit articulation only": one articulation, no set of instruments.
    panel->articulationOnlyButton()->setValue(1.0f);
    panel->valueChanged(panel->articulationOnlyButton());
    auto single = panel->makeTargetAction(9);
    pad = dynamic_cast<SPadPAction*>(single.get());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->together, 0);
    EXPECT_EQ(pad->loner, 0);
    EXPECT_EQ(pad->select, SelectionWords{});
}

TEST_F(PresetBuilderPanel, SwitchingOffTheOnlyInstrumentKeepsItUntilTheNextComesOn)
{
    click(panel->instrumentButton(0));
    EXPECT_EQ(panel->currentInstrument(), 0);
    EXPECT_EQ(panel->instrumentMenu()->getCurrentId(), 0);
    click(panel->instrumentButton(0));   // off again
    EXPECT_EQ(panel->currentInstrument(), 0);
    EXPECT_EQ(panel->instrumentMenu()->getCurrentId(), 0);
    EXPECT_EQ(panel->parameterEdit(8)->parameterIndex(), (ParamIndex{0, 0, 0, 0}));
    click(panel->instrumentButton(2));
    EXPECT_EQ(panel->currentInstrument(), 2);
    EXPECT_EQ(panel->parameterEdit(12)->parameterIndex(), (ParamIndex{2, 0, 0, 0}));
    // The articulation menu re-aims the fields.
    choose(panel->articulationMenu(), 1);
    EXPECT_EQ(panel->parameterEdit(12)->parameterIndex(), (ParamIndex{2, 1, 0, 0}));
    // "None" switches every button off.
    choose(panel->instrumentMenu(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->instrumentButton(i)->getValue(), 0.0f);
}

TEST_F(PresetBuilderPanel, GroupRangesThatOverlapOrChangeTheOrderAreRefused)
{
    struct Step
    {
        int group;
        bool first;
        int typed;      // 1-based, 0 unsets
        int8_t kept;    // the group's stored value afterwards
    };
    const Step steps[] = {
        {0, true, 4, 3},   {0, false, 5, 4},    // group 1: knobs 4-5
        {1, true, 5, 4},                         // low end alone is unset: accepted
        {1, false, 6, -1},                       // 5-6 overlaps 4-5: refused
        {1, true, 7, 6},   {1, false, 8, 7},     // 7-8 after it: accepted
        {2, true, 1, 0},   {2, false, 2, -1},    // 1-2 before groups 1 and 2: refused
        {1, true, 0, -1},                        // 0 unsets the range
    };
    for (const Step& s : steps) {
        choose(panel->groupMenu(), s.group);
        CIntegerEdit* edit = s.first ? panel->groupFirstEdit() : panel->groupLastEdit();
        typeInto(edit, s.typed);
        const auto& g = knobs.group(s.group);
        EXPECT_EQ(s.first ? g.rangeLow : g.rangeHigh, s.kept) << "group " << s.group << " typed " << s.typed;
        EXPECT_EQ(edit->getExternalInt(), s.kept + 1) << "the field shows what the group keeps";
    }
    // The group editors follow the group menu; name and look are stored.
    choose(panel->groupMenu(), 0);
    EXPECT_EQ(panel->groupFirstEdit()->getExternalInt(), 4);
    EXPECT_EQ(panel->groupLastEdit()->getExternalInt(), 5);
    choose(panel->lookMenu(), 11);
    EXPECT_EQ(knobs.group(0).kind, 11);
    EXPECT_STREQ(panel->lookMenu()->getCurrent()->getTitle(), "Mixer Specific");
}

TEST_F(PresetBuilderPanel, AParameterValueOfMinusOneOrARightClickOpensTheLearnMenu)
{
    chooseChannel("Snare");
    CRCEdit* volume = panel->parameterEdit(19);
    ASSERT_EQ(volume->parameterIndex(), (ParamIndex{1, 0, 0, 0}));
    const float before = rig.mic(1).volume;

    // The number field itself never goes below 0; a control that reports -1 does.
    volume->setOwnRange(-1.0f, 1.0f);
    volume->setMin(-1.0f);
    volume->setValue(-1.0f);
    ASSERT_EQ(volume->getValue(), -1.0f);
    panel->valueChanged(volume);
    ASSERT_EQ(host.learnMenus.size(), 1u);
    EXPECT_EQ(host.learnMenus[0].control, volume);
    EXPECT_EQ(host.learnMenus[0].parameterId, 19);
    EXPECT_EQ(host.learnMenus[0].index, (ParamIndex{1, 0, 0, 0}));
    EXPECT_EQ(rig.mic(1).volume, before);

    CPoint where(volume->getViewSize().left + 3, volume->getViewSize().top + 3);
    volume->onMouseDown(where, CButtonState(kRButton));
    EXPECT_EQ(host.learnMenus.size(), 2u);
    EXPECT_EQ(rig.mic(1).volume, before);

    // Any other value goes to the channel.
    volume->setOwnRange(0.0f, 1.0f);
    volume->setMin(0.0f);
    volume->setValue(0.25f);
    panel->valueChanged(volume);
    EXPECT_EQ(host.learnMenus.size(), 2u);
    EXPECT_FLOAT_EQ(host.parameter(19)->getNormalized(ParamIndex{1}), 0.25f);
    EXPECT_NE(rig.mic(1).volume, before);
}

TEST_F(PresetBuilderPanel, TheRangeButtonsAndTheKnobFieldsEditTheCurrentKnob)
{
    chooseChannel("Kick");
    chooseKnob(4);
    aimRow(0, 21);   // pan of Kick
    host.parameter(21)->setNormalized(0.3f, ParamIndex{0}, 0);
    auto release = [&](int32_t tag) {
        CDelKickButton button(CRect(), panel, tag, nullptr);
        button.setValue(0.0f);
        panel->valueChanged(&button);
    };
    release(46);   // Define Min
    EXPECT_NEAR(knobs.knob(4).targets[0].rangeLow, 0.3f, 1e-6);
    EXPECT_NEAR(panel->targetRow(0).from->getExternalValue(), 0.3f, 1e-6);
    release(48);   // Swap
    EXPECT_NEAR(knobs.knob(4).targets[0].rangeHigh, 0.3f, 1e-6);
    EXPECT_EQ(knobs.knob(4).targets[0].rangeLow, 1.0f);
    EXPECT_GT(host.valueRefreshes, 0);

    panel->knobNameEdit()->setText("Room");
    panel->valueChanged(panel->knobNameEdit());
    EXPECT_EQ(knobs.knob(4).name, "Room");
    chooseKnob(5);
    EXPECT_STREQ(panel->knobNameEdit()->getText(), "");
    chooseKnob(4);
    EXPECT_STREQ(panel->knobNameEdit()->getText(), "Room");
    EXPECT_GT(host.knobRefreshes, 0);
    // The knob menu marks the knobs that drive something.
    EXPECT_TRUE(panel->knobMenu()->getEntry(4)->isChecked());    // "5"
    EXPECT_FALSE(panel->knobMenu()->getEntry(5)->isChecked());   // "6"
    EXPECT_EQ(knobs.knob(4).targets.size(), size_t(CPresetBuilder::kTargetRows));
}

TEST_F(PresetBuilderPanel, ThePanelIsDrawnWithItsButtonsFieldsAndWarningInPlace)
{
    const CColor paper{30, 30, 30, 255};
    frame->setBackgroundColor(paper);
    driveSnareVolumeFromTwoKnobs();
    click(panel->instrumentButton(1));
    Headless::HeadlessFrame* window = Headless::Backend::of(frame);
    const auto picture = window->render();
    Headless::keepIfAsked(*picture, "preset_builder");

    // Instrument captions (blue when off, yellow when on) from the panel's top left, 12 px rows.
    auto inkOf = [](const CBitmap& drawn, const CRect& area, const CColor& colour, int tolerance) {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (probe::near(drawn.getPixel(x, y), colour, tolerance))
                    return true;
        return false;
    };
    auto inkIn = [&](const CRect& area, const CColor& colour, int tolerance) {
        return inkOf(*picture, area, colour, tolerance);
    };
    EXPECT_TRUE(inkIn(CRect(0, 50, 68, 62), CColor{0, 0, 255, 255}, 40)) << "Kick, off";
    EXPECT_TRUE(inkIn(CRect(0, 62, 68, 74), CColor{255, 255, 0, 255}, 40)) << "Snare, on";
    EXPECT_FALSE(inkIn(CRect(0, 62, 68, 74), CColor{0, 0, 255, 255}, 40));
    // The microphone column at W - 112: Snare on in light blue, Kick off in blue.
    EXPECT_TRUE(inkIn(CRect(788, 62, 848, 74), CColor{140, 180, 255, 255}, 40)) << "Snare mic, on";
    EXPECT_TRUE(inkIn(CRect(788, 50, 848, 62), CColor{0, 0, 255, 255}, 40)) << "Kick mic, off";
    // Buses olive and outputs red in the last column.
    EXPECT_TRUE(inkIn(CRect(848, 50, 900, 62), CColor{180, 180, 0, 255}, 40)) << "Bus 1";
    EXPECT_TRUE(inkIn(CRect(848, 50 + 16 * 12, 900, 50 + 17 * 12), CColor{255, 0, 0, 255}, 40)) << "Out 1";
    // Row 0's FROM, TO and BEND fields are white from x = 349 on the knob name's row (H - 146).
    const int rowTop = 50 + kPanelHeight - 146;
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {{351, rowTop + 1, kWhiteCColor, 0, "FROM"},
                                    {419, rowTop + 1, kWhiteCColor, 0, "TO"},
                                    {455, rowTop + 1, kWhiteCColor, 0, "BEND"},
                                    {600, 150, CColor{19, 21, 24, 255}, 2, "the empty area shows what lies beneath, veiled"}},
                                   "preset_builder_fields"));
    // The warning in red above the knob description (H - 178 to H - 164).
    const CRect warningArea(154, 50 + kPanelHeight - 178, 498, 50 + kPanelHeight - 164);
    EXPECT_TRUE(inkIn(warningArea, kRedCColor, 60));
    chooseKnob(1);
    aimRow(0, 0);
    chooseKnob(0);
    EXPECT_FALSE(inkOf(*window->render(), warningArea, kRedCColor, 60))
        << "the warning is hidden once nothing is driven twice";
}

TEST_F(PresetBuilderPanel, ShowSelectionBringsBackTheChannelsAndInsertOfARow)
{
    chooseChannel("Snare");
    click(panel->channelButtonAt(4), kLButton | kControl);   // Room as well
    typeInto(panel->insertPositionEdit(), 2);
    typeInto(panel->parameterIndexEdit(), 5);
    chooseKnob(3);
    aimRow(2, 21);   // pan: a mixer action with the insert place
    const auto* pan = dynamic_cast<const MicPAction*>(knobs.knob(3).targets[2].action.get());
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->index(), (ParamIndex{1, 2, 5, 0}));

    // Another selection, then the row's own back.
    choose(panel->channelMenu(), -1);
    chooseChannel("Kick");
    typeInto(panel->insertPositionEdit(), 0);
    typeInto(panel->parameterIndexEdit(), 0);
    CDelKickButton show(CRect(), panel, 2 * 2048 + 52, nullptr);
    show.setValue(1.0f);
    panel->valueChanged(&show);   // acts on the release only
    EXPECT_EQ(panel->currentChannel(), 0);
    show.setValue(0.0f);
    panel->valueChanged(&show);
    EXPECT_EQ(panel->currentChannel(), 1);
    EXPECT_EQ(panel->channelMenu()->getCurrentId(), 1);
    EXPECT_EQ(panel->insertPositionEdit()->getExternalInt(), 2);
    EXPECT_EQ(panel->parameterIndexEdit()->getExternalInt(), 5);
    std::vector<int32_t> on;
    for (int32_t i = 0; i < panel->channelButtonCount(); ++i)
        if (panel->channelButtonAt(i)->getValue() != 0.0f)
            on.push_back(panel->channelIdOfButton(i));
    EXPECT_EQ(on, (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(panel->parameterEdit(19)->parameterIndex(), (ParamIndex{1, 0, 0, 0}));
}

namespace {

// The panel over a kit of two pieces with three articulations each, with the
// pad, bleed, send and insert parameters it shows bound to its fields, and an
// editor that asks the panel for them. Snare's channel has a Consolio effect
// in insert slot 0.
class BuilderFieldsFollow : public PresetBuilderPanel
{
protected:
    BuilderFieldsFollow()
    {
        for (const char* name : {"Kick", "Snare"}) {
            auto* position = new Position(name, std::nullopt);
            for (const char* articulation : {"Hit", "Rim", "Flam"}) {
                pads.push_back(std::make_unique<Pad>(rig.set, nullptr, nullptr, nullptr));
                PadEntry entry;
                entry.articulation = entry.padName = articulation;
                connectEntry(entry, pads.back().get());
                position->padEntries.push_back(entry);
            }
            positions.append(position);
        }
        targets.positions = &positions;
        registry.add(kParamPadSwell, std::make_unique<PadSwellParam>(&editor, targets));
        registry.add(kParamBleed, std::make_unique<BleedParam>(&editor, targets));
        registry.add(kParamSend, std::make_unique<PBSendParam>(&editor, targets));
        registry.add(kParamEffect, std::make_unique<EffectParam>(&editor, targets));
        addChainEffect(*rig.mixer.getAnyChannel(1), 0);
        host.consolioChannel = 1;
        // The fields take their parameters when they are made.
        frame->removeView(panel);
        panel = new CPresetBuilder(host, CRect(0, 50, kPanelWidth, 50 + kPanelHeight), images);
        frame->addView(panel);
        editor.builder = [this](int32_t id, ParamIndex* shown) -> CControl* { return panel->builderField(id, shown); };
        // Nothing selected: no field shows a target.
        for (int32_t id = kParamPadPitch; id <= kParamSendBleed; ++id)
            if (ParamIndex shown; panel->builderField(id, &shown))
                unselectedFields.push_back(id);
        // Shown: Snare's Rim, Snare's channel, its send 1 and parameter 3 of its insert.
        choose(panel->instrumentMenu(), 1);
        choose(panel->articulationMenu(), 1);
        chooseChannel("Snare");
        typeInto(panel->parameterIndexEdit(), 2);
    }
    ~BuilderFieldsFollow() override
    {
        editor.builder = nullptr;
        positions.clear();
    }

    // A position away from the present one.
    static float awayFrom(float position) { return position < 0.5f ? 0.8f : 0.2f; }

    PosHolder positions;
    std::vector<std::unique_ptr<Pad>> pads;
    std::vector<int32_t> unselectedFields;
};

}  // namespace

// A learned controller or the host's automation sets a parameter elsewhere:
// the panel's field moves when it shows that very target, and only then.
TEST_F(BuilderFieldsFollow, AFieldFollowsAChangeOfTheTargetItShowsAndNoOther)
{
    ASSERT_STREQ(panel->insertKindLabel()->getText(), "Consolio");
    struct Case
    {
        int32_t id;
        ParamIndex index;
        bool follows;
        const char* what;
    };
    const Case cases[] = {
        {kParamOutVolume, {1}, true, "the channel's volume"},
        {kParamOutVolume, {0}, false, "another channel's volume"},
        {kParamPadSwell, {1, 1}, true, "the articulation's swell"},
        {kParamPadSwell, {0, 1}, false, "another instrument's swell"},
        {kParamPadSwell, {1, 2}, false, "another articulation's swell"},
        {kParamBleed, {1, 1, 1}, true, "the bleed into the channel's microphone"},
        {kParamBleed, {1, 1, 4}, false, "the bleed into another microphone"},
        {kParamSend, {1, 0}, true, "the send shown"},
        {kParamSend, {1, 3}, false, "another send of the channel"},
        {kParamEffect, {1, 0, 2}, true, "the insert parameter shown"},
        {kParamEffect, {1, 0, 3}, false, "another parameter of the insert"},
    };
    for (const Case& c : cases) {
        MLParameterBase* parameter = registry.findEditorParameterById(c.id);
        CRCEdit* field = panel->parameterEdit(c.id);
        ASSERT_NE(field, nullptr) << c.what;
        ASSERT_EQ(field->parameter(), parameter) << c.what;
        const float before = field->getValue();
        const float position = awayFrom(parameter->getNormalized(c.index));
        parameter->setNormalized(position, c.index, 1);
        EXPECT_NEAR(parameter->getNormalized(c.index), position, 1e-3f) << c.what << ": the engine took it";
        if (c.follows) {
            EXPECT_NEAR(field->getValue(), position, 1e-3f) << c.what;
            std::array<char, 64> text{};
            EXPECT_EQ(field->valueToText(field->getValue()), std::string(parameter->getText(text, c.index)))
                << c.what << ": the field reads as the parameter";
        } else {
            EXPECT_EQ(field->getValue(), before) << c.what;
        }
    }
    EXPECT_TRUE(unselectedFields.empty()) << "before anything was selected, fields of ids such as "
                                          << unselectedFields.front() << " followed";
}

// Off the GUI thread (the host's automation, a controller learned in the
// audio thread's MIDI) only the engine moves; the field follows at idle.
TEST_F(BuilderFieldsFollow, AChangeFromAnotherThreadReachesTheFieldAtIdle)
{
    struct Case
    {
        int32_t id;
        ParamIndex index;
    };
    for (const Case& c : {Case{kParamOutVolume, {1}}, Case{kParamPadSwell, {1, 1}}, Case{kParamBleed, {1, 1, 1}},
                          Case{kParamEffect, {1, 0, 2}}}) {
        auto* parameter = static_cast<EditorParameterBase*>(registry.findEditorParameterById(c.id));
        CRCEdit* field = panel->parameterEdit(c.id);
        const float before = field->getValue();
        const float position = awayFrom(before);
        std::thread automation([&] { parameter->setNormalized(position, c.index, 0); });
        automation.join();
        EXPECT_NEAR(parameter->getNormalized(c.index), position, 1e-3f) << c.id;
        EXPECT_EQ(field->getValue(), before) << c.id << ": no control is touched off the GUI thread";
        ASSERT_TRUE(parameter->isDirty()) << c.id;
        parameter->refreshDirty();
        EXPECT_FALSE(parameter->isDirty());
        EXPECT_NEAR(field->getValue(), position, 1e-3f) << c.id;
    }
}

// Automation aimed at an insert slot without a chain effect writes nothing,
// so the next idle has nothing to show either.
TEST_F(BuilderFieldsFollow, AChangeForAnEmptyInsertSlotLeavesTheIdleNothingToShow)
{
    auto* effect = static_cast<EditorParameterBase*>(registry.findEditorParameterById(kParamEffect));
    std::thread automation([&] { effect->setValue(0.5f, ParamIndex{1, 1, 2, 0}, 0); });
    automation.join();
    EXPECT_FALSE(effect->isDirty());
}
