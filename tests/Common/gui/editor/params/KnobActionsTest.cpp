// The knob actions over real parameter objects and the mixer rig, and the
// pad action over a recording parameter; their texts read back.
#include "foundation/ConfigFile.h"
#include "gui/editor/params/KnobActions.h"
#include "tests/Common/gui/editor/params/ParameterFixture.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

#include <set>
#include <tuple>

namespace {

using namespace paramtest;

SelectionWords selectionOf(std::initializer_list<int> channels)
{
    SelectionWords words{};
    for (int c : channels)
        selectionAdd(words, c);
    return words;
}

// The "Solo" switches of mics 0-4 (by channel number) after an action.
class KnobActionRig : public ParameterRig
{
protected:
    KnobActionRig()
    {
        // One strip per microphone channel for these tests.
        displayCount = 0;
        for (int channel = 0; channel < 5; ++channel)
            display[size_t(displayCount++)] = uint16_t(channel);
        rig.mic(2).flags &= ~Mic::kStereoOut;
        rig.mics.numberMics();
        rig.reroute();
    }
};

TEST_F(KnobActionRig, MicsActionSetsEverySelectedChannelWhenItsOwnIsSelected)
{
    MicMuteParam mute(&editor, targets);
    struct Row
    {
        std::initializer_list<int> selection;
        std::vector<int> expected;
    };
    for (const Row& row : {Row{{1, 3, 4}, {0, 1, 0, 1, 1}}, Row{{1, 4}, {0, 0, 0, 1, 0}}}) {
        for (int i = 0; i < 5; ++i)
            rig.mic(i).mute = 0;
        const SelectionWords words = selectionOf(row.selection);
        MicPAction action(&words, ParamIndex{3});
        action.apply(mute, 1.0f, 1);
        std::vector<int> muted;
        for (int i = 0; i < 5; ++i)
            muted.push_back(rig.mic(i).mute);
        EXPECT_EQ(muted, row.expected);
    }
}

TEST_F(KnobActionRig, RelativeActionMovesEveryChannelByTheOwnOffset)
{
    MicPanParam pan(&editor, targets);
    rig.mic(0).pan = 0.2f;
    rig.mic(1).pan = 0.5f;
    rig.mic(2).pan = 0.9f;
    const SelectionWords words = selectionOf({0, 1, 2});
    MicRelPAction action(&words, ParamIndex{0});
    action.apply(pan, 0.4f, 1);
    EXPECT_FLOAT_EQ(rig.mic(0).pan, 0.4f);
    EXPECT_FLOAT_EQ(rig.mic(1).pan, 0.7f);
    EXPECT_FLOAT_EQ(rig.mic(2).pan, 1.0f);   // 1.1 clamped to the maximum
}

TEST_F(KnobActionRig, TextsWriteTheSelectionOnlyWhenTheOwnChannelIsInIt)
{
    MicMuteParam mute(&editor, targets);
    const SelectionWords selected = selectionOf({1, 3, 100});
    MicPAction withOwn(&selected, ParamIndex{3});
    const SelectionWords others = selectionOf({1, 5});
    MicPAction withoutOwn(&others, ParamIndex{3});

    TextStream a;
    withOwn.write(a);
    EXPECT_EQ(a.text(), "ix1 3\nselect 10 0 0 16\n");
    TextStream b;
    withoutOwn.write(b);
    EXPECT_EQ(b.text(), "ix1 3\n");

    MicPAction read;
    ConfigFile source("", "Action");
    ReaderContext ctx(source);
    for (const char* line : {"ix1 3", "select 10 0 0 16"}) {
        ctx.setLine(line);
        read.readEntry(ctx);
    }
    EXPECT_EQ(read.selection, selected);
    EXPECT_EQ(read.ix1, 3);

    char name[96];
    EXPECT_STREQ(withOwn.text(name, mute), "Channel OHR Mute MS");
    EXPECT_STREQ(withoutOwn.text(name, mute), "Channel OHR Mute");
    auto clone = withOwn.clone();
    EXPECT_STREQ(clone->kindName(), "mics");
    EXPECT_EQ(static_cast<MicPAction&>(*clone).selection, selected);
}

// Records every instance set; counts: 6 positions, 3 articulations, 4 microphones.
class RecordingPadParameter : public EditorParameterBase
{
public:
    RecordingPadParameter() : EditorParameterBase("Pitch", "padpitch", nullptr) {}
    void setValue(float, const Index& index, int32_t) override { sets.insert({index.ix1, index.ix2, index.ix3}); }
    float getValue(const Index&) const override { return 0.0f; }
    int32_t countFirst(const Index&) const override { return 6; }
    int32_t countSecond(const Index&) const override { return 3; }
    int32_t countThird(const Index&) const override { return 4; }
    std::string displayName(const Index&) const override { return "Snare Hit Pitch"; }
    VSTGUI::CControl* control(const Index&) const override { return nullptr; }
    void refresh(const Index&) override {}
    void refreshDirty() override {}

    std::set<std::tuple<int, int, int>> sets;
};

// Articulation 1 of every position is of loner class 1; position 5 does not exist.
class FlagsKit : public PadFlagsSource
{
public:
    bool hasPosition(int32_t position) const override { return position < 5; }
    int32_t articulationFlags(int32_t, int32_t articulation) const override { return articulation == 1 ? 0x01 : 0; }
};

TEST(PadKnobAction, TogetherSetsEveryArticulationOfTheSelectedPositionsButTheLoners)
{
    FlagsKit kit;
    RecordingPadParameter pitch;
    SPadPAction action(&kit, ParamIndex{4, 0, 2});
    action.together = 1;
    action.loner = 1;
    selectionAdd(action.select, 2);
    action.apply(pitch, 0.5f, 1);
    EXPECT_EQ(pitch.sets, (std::set<std::tuple<int, int, int>>{{2, 0, 2}, {2, 2, 2}, {4, 0, 2}, {4, 2, 2}}));

    char name[64];
    EXPECT_STREQ(action.text(name, pitch), "Snare (Hit) Pitch");   // own position not in the selection
    selectionAdd(action.select, 4);
    EXPECT_STREQ(action.text(name, pitch), "Snare (Hit) Pitch MS");

    // A loner articulation is set alone, on the selected microphones too.
    pitch.sets.clear();
    action.ix2 = 1;
    selectionAdd(action.micselect, 0);
    selectionAdd(action.micselect, 2);
    action.apply(pitch, 0.5f, 1);
    EXPECT_EQ(pitch.sets, (std::set<std::tuple<int, int, int>>{{4, 1, 0}, {4, 1, 2}}));
    EXPECT_TRUE(action.isSingle());
}

TEST(PadKnobAction, TextRoundTripAndClone)
{
    FlagsKit kit;
    SPadPAction action(&kit, ParamIndex{2, 1, 0});
    action.together = 1;
    action.loner = 2;
    selectionAdd(action.select, 2);
    selectionAdd(action.select, 3);
    selectionAdd(action.micselect, 1);
    TextStream out;
    action.write(out);
    EXPECT_EQ(out.text(), "ix1 2\nix2 1\ntogether 1\nloner 2\nselect 12 0 0 0\nmicselect 2 0 0 0\n");

    auto clone = action.clone();
    auto& copy = static_cast<SPadPAction&>(*clone);
    EXPECT_EQ(copy.select, action.select);
    // Own microphone 0 unselected: the clone's microphone set stays empty.
    EXPECT_EQ(copy.micselect, SelectionWords{});
}

}  // namespace
