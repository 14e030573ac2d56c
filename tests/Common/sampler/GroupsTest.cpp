// Voice groups on their own: the group text (kinds, reopening, shadowing,
// companions, entries, errors, cycles and bounds), what each kind does with
// a hit and with what a parent group asks, pruning and the editor's queries.
// The members are stand-ins that write down every call.
#include "sampler/Bundle.h"
#include "sampler/ChokeGroups.h"
#include "foundation/ConfigFile.h"
#include "sampler/GroupMaster.h"
#include "tests/Common/plugin/LogCapture.h"
#include "sampler/TransmuteGroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class Probe : public Member
{
public:
    Probe(GroupsKnowledge* knowledge, std::string name, Calls& calls)
        : Member(knowledge), name_(std::move(name)), calls_(calls)
    {
    }
    const char* name() const override { return name_.c_str(); }
    void play(int velocity, HitInfo*, float start) override { log("play", velocity, start); }
    void stop(float fade, int closeOnly) override { log("stop", fade, float(closeOnly)); }
    void receive(Member* into, const TransferInfo* info, float crossfade) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "%s.receive(%s,%g,%d,%g)", name_.c_str(), into->name(), double(info->loss),
                      info->kind, double(crossfade));
        calls_.push_back(text);
    }
    Member* forward(bool) override { return this; }
    void ramp(int kind, float time, float value)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%s.ramp(%d,%g,%g)", name_.c_str(), kind, double(time), double(value));
        calls_.push_back(text);
    }
    int query(int kind, double* value) override
    {
        *value += 1.0;
        return kind;
    }
    int currentVelocity() override { return held; }
    int kind() override { return kPadKind; }

    // A hit as a pad reports it: held velocity first, then the groups.
    void hit(int velocity)
    {
        held = velocity;
        notifyGroups(velocity);
    }
    void release()
    {
        notifyGroups(0);
        held = 0;
    }

    int held = 0;

private:
    void log(const char* what, float a, float b)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%s.%s(%g,%g)", name_.c_str(), what, double(a), double(b));
        calls_.push_back(text);
    }
    void log(const char* what, int a, float b)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%s.%s(%d,%g)", name_.c_str(), what, a, double(b));
        calls_.push_back(text);
    }

    std::string name_;
    Calls& calls_;
};

// A pad configuration with "pad" lines (names of probes) and "group" entries.
class Kit : public ConfigFileReader
{
public:
    explicit Kit(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            probes.push_back(std::make_unique<Probe>(&master, name, calls));
    }
    ~Kit() override
    {
        master.deleteGroups();
        probes.clear();
    }

    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() == "group")
            return master.readGroupEntry(ctx);
        lines.push_back(ctx.keyword());
        return 1;
    }
    void read(const std::string& text)
    {
        ConfigFile file(text, "pads");
        readText(file);
    }
    Probe& operator[](const std::string& name)
    {
        for (auto& p : probes)
            if (name == p->name())
                return *p;
        throw std::runtime_error("no probe " + name);
    }
    template <typename T>
    T& group(const std::string& name)
    {
        Group* g = master.findGroup(name);
        EXPECT_NE(g, nullptr) << name;
        T* typed = dynamic_cast<T*>(g);
        EXPECT_NE(typed, nullptr) << name;
        return *typed;
    }
    std::vector<std::string> groupNames() const
    {
        std::vector<std::string> names;
        for (auto* n = master.groups.head(); n != nullptr; n = n->next)
            names.push_back(n->value->groupName);
        return names;
    }
    Calls take()
    {
        Calls taken;
        taken.swap(calls);
        return taken;
    }

    GroupMaster master;
    std::vector<std::unique_ptr<Probe>> probes;
    Calls calls;
    std::vector<std::string> lines;
};

// --- the group text ------------------------------------------------------------------------------

TEST(GroupText, ADeclarationWithoutBlockIsEmptyAndALaterLineFillsIt)
{
    Kit kit({"open", "closed"});
    kit.read("group MUTE hh\n"
             "pad x\n"
             "group hh {\n"
             "  member open\n"
             "  member closed\n"
             "  fade 0.05\n"
             "}\n"
             "pad y\n");
    MuteGroup& hh = kit.group<MuteGroup>("hh");
    EXPECT_EQ(hh.memberCount, 2);
    EXPECT_EQ(hh.memberAt(0), &kit["closed"]);   // newest first
    EXPECT_EQ(hh.memberAt(1), &kit["open"]);
    EXPECT_FLOAT_EQ(hh.fade, 0.05f);
    EXPECT_EQ(kit.lines, (std::vector<std::string>{"pad", "pad"}));
    ASSERT_NE(kit["open"].groups.head(), nullptr);
    EXPECT_EQ(kit["open"].groups.head()->value, &hh);
}

TEST(GroupText, AGroupNamedLikeAKindShadowsTheKeyword)
{
    Kit kit({"a", "b"});
    kit.read("group MUTE MUTE {\n member a\n}\n"
             "group MUTE {\n member b\n}\n"
             "group MUTE other {\n member b\n}\n");
    EXPECT_EQ(kit.groupNames(), std::vector<std::string>{"MUTE"});
    EXPECT_EQ(kit.group<MuteGroup>("MUTE").memberCount, 2);
}

TEST(GroupText, ADistributionGroupComesWithItsControlAndTriggerCompanions)
{
    Kit kit({"x"});
    kit.read("group DISTRIBUTION hihat\n"
             "group DISTRIBUTION abcdefghijklmnopqrstuvwxy\n");
    EXPECT_EQ(kit.groupNames(), (std::vector<std::string>{"abcdefghijklmnopqrsTrig", "abcdefghijklmnopqrsCtrl",
                                                          "abcdefghijklmnopqrstuvwxy", "hihatTrig", "hihatCtrl",
                                                          "hihat"}));
    DistributionGroup& hihat = kit.group<DistributionGroup>("hihat");
    EXPECT_EQ(hihat.ctrl, &kit.group<DistributionCtrlGroup>("hihatCtrl"));
    EXPECT_EQ(hihat.trig, &kit.group<DistributionTriggerGroup>("hihatTrig"));
    EXPECT_EQ(hihat.ctrl->distribution, &hihat);
    EXPECT_EQ(hihat.trig->distribution, &hihat);
    // Defaults of a distribution group.
    EXPECT_EQ(hihat.transmuteMode, TransmuteGroup::kNoHandOver);
    EXPECT_TRUE(hihat.skipfrontal);
    EXPECT_TRUE(hihat.followController);
    EXPECT_EQ(hihat.lastController, -1);
    // The trigger group is a member other groups can name; the control group is not.
    EXPECT_NE(kit.master.findMember("hihatTrig"), nullptr);
    EXPECT_EQ(kit.master.findMember("hihatCtrl"), nullptr);
}

TEST(GroupText, EntriesOfEveryKind)
{
    LogCapture log;
    Kit kit({"a"});
    kit.read("group MAP m {\n map 90\n map 60\n map 30\n}\n"
             "group MAP bad {\n map 30\n map 60\n}\n"
             "group BUNDLE b {\n velocity 200\n value 3\n count 2\n}\n"
             "group TRANSMUTE t1 {\n loss -2.75\n crossfade 0.01\n velloss 0.5\n skipfrontal\n}\n"
             "group TRANSMUTE t2 {\n volvel\n loss -3\n}\n"
             "group TRANSMUTE t3 {\n loss 0.25\n time\n matchphase\n}\n"
             "group CONTROL c {\n kind 1\n time 0.2\n range 0.25 0.75\n valuekind 2\n inactive\n}\n"
             "group MUTE mu {\n all\n synthmono\n closemicsonly 0\n}\n"
             "group BEAT be {\n startaction\n}\n"
             "group DISTRIBUTION d {\n transmute\n split\n ignore0\n velocity 90\n start2\n blockctrltm\n}\n");
    MapSender& m = kit.group<MapSender>("m");
    ASSERT_EQ(m.thresholdCount(), 3);
    EXPECT_EQ((std::vector<int>{m.threshold(0), m.threshold(1), m.threshold(2)}), (std::vector<int>{30, 60, 90}));
    EXPECT_EQ(kit.group<MapSender>("bad").thresholdCount(), 1);
    EXPECT_NE(log.errorText().find(" map-values must come in decreasing order. 60 >= 30"), std::string::npos);

    Bundle& b = kit.group<Bundle>("b");
    EXPECT_EQ(b.velocity, -56);   // signed 8-bit: unset
    EXPECT_EQ(b.value, 3);
    EXPECT_EQ(b.count, 2);

    TransmuteGroup& t1 = kit.group<TransmuteGroup>("t1");
    EXPECT_EQ(t1.transfer.loss, 0.0f);
    EXPECT_EQ(t1.transfer.kind, TransferInfo::kTimeIndex);
    EXPECT_EQ(t1.transfer.flags, TransferInfo::kMatchAtStart);
    EXPECT_FLOAT_EQ(t1.crossfade, 0.01f);
    EXPECT_FLOAT_EQ(t1.velloss, 0.5f);
    EXPECT_TRUE(t1.skipfrontal);
    TransmuteGroup& t2 = kit.group<TransmuteGroup>("t2");
    EXPECT_EQ(t2.transfer.flags, TransferInfo::kMatchPhase | TransferInfo::kVolumeVelocity);
    TransmuteGroup& t3 = kit.group<TransmuteGroup>("t3");
    EXPECT_FLOAT_EQ(t3.transfer.loss, 0.25f);
    EXPECT_EQ(t3.transfer.kind, TransferInfo::kTime);
    EXPECT_EQ(t3.transfer.windowStart, -1.0f);
    EXPECT_EQ(kit.group<TransmuteGroup>("t1").transmuteMode, TransmuteGroup::kTransmute);

    ControlGroup& c = kit.group<ControlGroup>("c");
    EXPECT_EQ(c.kind, 1);
    EXPECT_FLOAT_EQ(c.time, 0.2f);
    EXPECT_FLOAT_EQ(c.low, 0.25f);
    EXPECT_FLOAT_EQ(c.high, 0.75f);
    EXPECT_EQ(c.valueKind, 2);
    EXPECT_FALSE(c.active);

    MuteGroup& mu = kit.group<MuteGroup>("mu");
    EXPECT_EQ(mu.all, 1);
    EXPECT_EQ(mu.synthmono, 1);
    EXPECT_EQ(mu.closemicsonly, 0);
    EXPECT_EQ(kit.group<BeatGroup>("be").startaction, 1);

    DistributionGroup& d = kit.group<DistributionGroup>("d");
    EXPECT_EQ(d.transmuteMode, TransmuteGroup::kTransmute);
    EXPECT_EQ(d.transitionMode, DistributionGroup::kSplit);
    EXPECT_TRUE(d.ignore0);
    EXPECT_EQ(d.velocity, 90);
    EXPECT_TRUE(d.start2);
    EXPECT_FALSE(d.followController);
}

TEST(GroupText, ErrorsAreReportedAndTheConfigurationReadsOn)
{
    struct Case
    {
        const char* text;
        const char* message;
        int members;   // of group g afterwards
    };
    const Case cases[] = {
        {"group MUTE g {\n member nobody\n member a\n}\n", "No such Member 'nobody'", 1},
        {"group MUTE g {\n colour red\n member a\n}\n", " unknown Group entry 'colour'", 1},
        {"group MUTE g {\n colour red\n}\n", " unknown MuteGroup entry 'colour'", 0},
        {"group BUNDLE g {\n member g\n member a\n}\n", "Group trying to join itself 'g'", 1},
        {"group FLUTE g {\n member a\n}\ngroup MUTE g {\n member a\n}\n", " unknown Group type 'FLUTE'", 1},
        {"group TRANSMUTE g {\n member a\n wobble\n}\n", " unknown TransmuteGroup entry 'wobble'", 1},
        {"group BUNDLE g {\n member a\n wobble\n}\n", " unknown Bundle entry 'wobble'", 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Kit kit({"a"});
        kit.read(std::string(c.text) + "pad after\n");
        EXPECT_NE(log.errorText().find(c.message), std::string::npos) << c.text << log.errorText();
        EXPECT_NE(log.errorText().find("Error in configfile 'pads' line"), std::string::npos) << c.text;
        EXPECT_EQ(kit.group<Group>("g").memberCount, c.members) << c.text;
        EXPECT_EQ(kit.lines, std::vector<std::string>{"pad"}) << c.text;
    }
}

TEST(GroupText, ARejectedLineEndsAControlCompanionsBlockWithoutLosingTheRest)
{
    LogCapture log;
    Kit kit({"pedal", "other"});
    kit.read("group DISTRIBUTION hh\n"
             "group hhCtrl {\n"
             "  member nobody\n"
             "  member pedal\n"
             "}\n"
             "pad after\n");
    EXPECT_NE(log.errorText().find("No such Member 'nobody'"), std::string::npos);
    EXPECT_EQ(kit.group<DistributionCtrlGroup>("hhCtrl").memberCount, 0);
    EXPECT_EQ(kit.lines, std::vector<std::string>{"pad"});
}

TEST(GroupText, MembershipCyclesAreRefusedWhenRead)
{
    LogCapture log;
    Kit kit({"a"});
    kit.read("group BUNDLE one {\n member a\n}\n"
             "group BUNDLE two {\n member one\n}\n"
             "group BUNDLE three {\n member two\n}\n"
             "group one {\n member three\n}\n"
             "group MUTE plain {\n member three\n member one\n}\n");
    EXPECT_NE(log.errorText().find(" membership cycle: 'three' cannot join 'one'"), std::string::npos);
    EXPECT_EQ(kit.group<Bundle>("one").memberCount, 1);
    // A plain group may hold any of them: nothing passes through it.
    EXPECT_EQ(kit.group<MuteGroup>("plain").memberCount, 2);
    // Hits still end: a hit on a passes up one → two → three and reaches
    // plain twice (from one and from three); each time the other member's
    // stop goes down to a.
    kit["a"].hit(100);
    EXPECT_EQ(kit.take(), (Calls{"a.stop(0.003,0)", "a.stop(0.003,0)"}));
}

TEST(GroupText, AGroupTakesAtMostItsBoundOfMembersAndAMapItsBoundOfThresholds)
{
    LogCapture log;
    Kit kit({"a"});
    std::string text = "group MUTE big {\n";
    for (int i = 0; i < Group::kMaxMembers + 3; ++i)
        text += " member a\n";
    text += "}\ngroup MAP map {\n";
    for (int v = 300; v > 300 - MapSender::kMaxThresholds - 2; --v)
        text += " map " + std::to_string(v) + "\n";
    text += "}\n";
    kit.read(text);
    EXPECT_EQ(kit.group<MuteGroup>("big").memberCount, Group::kMaxMembers);
    EXPECT_EQ(LogCapture::count(log.errorText(), " too many members in group 'big'"), 3);
    EXPECT_EQ(kit.group<MapSender>("map").thresholdCount(), MapSender::kMaxThresholds);
    EXPECT_EQ(LogCapture::count(log.errorText(), " map-values: at most 127 thresholds"), 2);
}

TEST(GroupText, TheEngineStateReopensGroupsAndSkipsOtherLines)
{
    Kit kit({"a", "b"});
    kit.read("group MUTE hh {\n member a\n}\n");
    ConfigFile state("fade 0.5\ngroup hh {\n fade 0.25\n member b\n}\nstuff {\n group hh {\n all\n }\n}\n"
                     "group CONTROL fresh {\n member a\n}\n",
                     "Default Engine State");
    ReaderContext ctx(state);
    kit.master.readPresetSettings(ctx);
    MuteGroup& hh = kit.group<MuteGroup>("hh");
    EXPECT_FLOAT_EQ(hh.fade, 0.25f);
    EXPECT_EQ(hh.memberCount, 2);
    EXPECT_EQ(hh.all, 0);
    EXPECT_EQ(kit.group<ControlGroup>("fresh").memberCount, 1);
}

// --- what hits do --------------------------------------------------------------------------------

TEST(GroupHits, AMuteGroupStopsTheOthersOrWithAllEveryMember)
{
    Kit kit({"open", "closed", "pedal"});
    kit.read("group MUTE hh {\n member open\n member closed\n member pedal\n fade 0.05\n closemicsonly 1\n}\n"
             "group MUTE cut {\n member open\n all\n}\n");
    kit["closed"].hit(90);
    EXPECT_EQ(kit.take(), (Calls{"pedal.stop(0.05,1)", "open.stop(0.05,1)"}));
    kit["open"].hit(90);
    // The newest group first: "cut" stops open itself, then "hh" the others.
    EXPECT_EQ(kit.take(), (Calls{"open.stop(0.003,0)", "pedal.stop(0.05,1)", "closed.stop(0.05,1)"}));
}

TEST(GroupHits, MonoWithPriorityLetsTheLaterHeldMemberWinAndRevivesTheOneStillHeld)
{
    Kit kit({"A", "B"});
    // Member lines B then A: the list reads A, B; a held member later in the
    // list takes priority.
    kit.read("group MUTE mono {\n member B\n member A\n synthmono 1\n fade 0.01\n}\n");
    kit["A"].hit(80);
    EXPECT_EQ(kit.take(), (Calls{"B.stop(0.01,0)"}));
    kit["B"].hit(100);   // B cuts A
    EXPECT_EQ(kit.take(), (Calls{"A.stop(0.01,0)"}));
    kit["B"].release();  // A is still held: it sounds again with B's velocity
    EXPECT_EQ(kit.take(), (Calls{"A.play(100,-1)", "B.stop(0.01,0)"}));
    // Held B: a new hit on A (earlier in the list) is swallowed.
    kit["B"].hit(70);
    kit.take();
    kit["A"].hit(60);
    EXPECT_EQ(kit.take(), (Calls{"A.stop(-1,0)"}));
}

TEST(GroupHits, AControlGroupRampsTheOtherMembersByVelocity)
{
    Kit kit({"a", "b"});
    kit.read("group CONTROL c {\n member a\n member b\n kind 1\n time 0.5\n range 0.2 1.2\n}\n");
    kit["a"].hit(127);
    EXPECT_EQ(kit.take(), (Calls{"b.ramp(1,0.5,1.2)"}));
    kit["b"].hit(0);
    EXPECT_EQ(kit.take(), (Calls{"a.ramp(1,0.5,0.2)"}));
}

TEST(GroupHits, AnInactiveGroupDoesNothing)
{
    Kit kit({"a", "b"});
    kit.read("group MUTE m {\n member a\n member b\n inactive\n}\n");
    kit["a"].hit(100);
    EXPECT_TRUE(kit.take().empty());
}

TEST(GroupHits, MapThresholdsMakeEvenZonesForTheFollowingGroup)
{
    Kit kit({"pedal", "s0", "s1", "s2", "s3"});
    // The pedal's values go through the map to the hi-hat's control: the
    // four uneven zones (below 30, 30-59, 60-89, 90 and up) select one of the
    // four steps each.
    kit.read("group DISTRIBUTION steps {\n member s3\n member s2\n member s1\n member s0\n blockctrltm\n}\n"
             "group MAP m {\n member pedal\n map 90\n map 60\n map 30\n}\n"
             "group stepsCtrl {\n member m\n}\n");
    MapSender& m = kit.group<MapSender>("m");
    struct Row
    {
        int in, out;
    };
    for (const Row r : {Row{0, 0}, Row{10, 11}, Row{29, 30}, Row{30, 32}, Row{45, 48}, Row{59, 62}, Row{60, 64},
                        Row{89, 94}, Row{90, 96}, Row{100, 104}, Row{127, 126}})
        EXPECT_EQ(m.mapValue(r.in), r.out) << r.in;
    DistributionGroup& steps = kit.group<DistributionGroup>("steps");
    for (const Row r : {Row{10, 0}, Row{29, 0}, Row{30, 1}, Row{45, 1}, Row{59, 1}, Row{60, 2}, Row{89, 2},
                        Row{90, 3}, Row{127, 3}}) {
        kit["pedal"].hit(r.in);
        EXPECT_EQ(steps.selected, r.out) << r.in;
    }
}

TEST(GroupHits, TransmuteSelectsByValueAndHandsTheOthersOverToTheHitMember)
{
    Kit kit({"m0", "m1", "m2", "m3", "up"});
    kit.read("group TRANSMUTE t {\n member m3\n member m2\n member m1\n member m0\n loss 0.1\n velloss 0.5\n"
             " crossfade 0.02\n}\n"
             "group BUNDLE up {\n member t\n}\n"
             "group MUTE watch {\n member up\n member m0\n}\n");
    TransmuteGroup& t = kit.group<TransmuteGroup>("t");
    t.play(40, nullptr, -1.0f);   // 4 × 40 / 128
    EXPECT_EQ(t.selected, 1);
    kit.take();   // the hand-over of selectByValue: m0, m2, m3 to m1
    // A hit on m2: the group passes index 2 up as the value 64 (through the
    // bundle to the MUTE, which stops m0), then the others' voices go over to
    // it, with the velocity loss.
    kit["m2"].hit(127);
    EXPECT_EQ(t.selected, 2);
    EXPECT_EQ(kit.take(), (Calls{"m0.stop(0.003,0)", "m0.receive(m2,0.6,1,0.02)", "m1.receive(m2,0.6,1,0.02)",
                                 "m3.receive(m2,0.6,1,0.02)"}));
    EXPECT_EQ(t.indexToValue(2), 64);
}

TEST(GroupHits, TheHiHatFollowsThePedalControllerAndTheStickPlaysTheSelectedOpenness)
{
    Kit kit({"closed", "half", "open", "pedal", "stick"});
    // Openness steps closed, half, open in list order; the pedal's
    // controller values reach the Ctrl companion, the stick's hits the Trig.
    kit.read("group DISTRIBUTION hh {\n member open\n member half\n member closed\n transmute\n crossfade 0.03\n}\n"
             "group hhCtrl {\n member pedal\n}\n"
             "group hhTrig {\n member stick\n}\n");
    DistributionGroup& hh = kit.group<DistributionGroup>("hh");
    // value-to-index: 3 × v / 128.
    kit["pedal"].hit(0);
    EXPECT_EQ(hh.selected, 0);
    EXPECT_EQ(hh.lastController, 0);
    kit["stick"].hit(100);
    EXPECT_EQ(kit.take(), (Calls{"closed.play(100,-1)"}));

    kit["pedal"].hit(64);   // index 1: half; ringing voices follow upwards
    EXPECT_EQ(hh.selected, 1);
    EXPECT_EQ(kit.take(), (Calls{"closed.receive(half,0,1,0.03)"}));
    kit["stick"].hit(90);
    EXPECT_EQ(kit.take(), (Calls{"half.play(90,-1)"}));

    kit["pedal"].hit(127);  // index 2: open
    EXPECT_EQ(kit.take(), (Calls{"closed.receive(open,0,1,0.03)", "half.receive(open,0,1,0.03)"}));
    // skipfrontal: 127 → 120 keeps index 2: nothing but the controller moves.
    kit["pedal"].hit(120);
    EXPECT_EQ(hh.selected, 2);
    EXPECT_EQ(hh.lastController, 120);
    EXPECT_TRUE(kit.take().empty());
    // Down to 10: closing hands the open sound down to closed.
    kit["pedal"].hit(10);
    EXPECT_EQ(hh.selected, 0);
    EXPECT_EQ(kit.take(), (Calls{"half.receive(closed,0,1,0.03)", "open.receive(closed,0,1,0.03)"}));
    // The editor's query of the stick's selection.
    int selected = -1, count = -1;
    EXPECT_EQ(kit["stick"].distributionSelection(&selected, &count), &kit["closed"]);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(kit["pedal"].distributionSelection(&selected, &count), nullptr);
    EXPECT_EQ(kit["stick"].findGroupOfKind("DISTRIBUTIONTRIGGER", nullptr), hh.trig);
    EXPECT_EQ(kit["stick"].findGroupOfKind("DISTRIBUTIONTRIGGER", hh.trig), nullptr);
}

TEST(GroupHits, ControllerRulesOfTheDistribution)
{
    struct Step
    {
        int value, selected, lastController;
    };
    struct Case
    {
        const char* options;
        std::vector<Step> steps;
    };
    // Four members: index = 4 × value / 128 (32, 64, 96 are the borders).
    // A selection of -1 sets the index as a hit on a member would.
    const Case cases[] = {
        // skipfrontal (the default): a move that does not change the index in
        // its own direction only moves the controller.
        {"", {{100, 3, 100}, {98, 3, 98}, {60, 1, 60}, {70, 2, 70}, {-1, 3, 70}, {80, 3, 80}, {0, 0, 0}}},
        // ignore0: 0 does not select (and counts as the last value).
        {"ignore0\n", {{100, 3, 100}, {0, 3, 0}, {40, 3, 40}, {10, 0, 10}}},
        // Without following, the pedal only stores the selection for the stick.
        {"blockctrltm\n", {{100, 3, 100}, {98, 3, 98}, {10, 0, 10}}},
    };
    for (const Case& c : cases) {
        Kit kit({"m0", "m1", "m2", "m3", "pedal"});
        kit.read(std::string("group DISTRIBUTION d {\n member m3\n member m2\n member m1\n member m0\n") + c.options
                 + "}\ngroup dCtrl {\n member pedal\n}\n");
        DistributionGroup& d = kit.group<DistributionGroup>("d");
        for (const Step& s : c.steps) {
            if (s.value < 0) {
                d.selected = int8_t(s.selected);
                continue;
            }
            kit["pedal"].hit(s.value);
            EXPECT_EQ(d.selected, s.selected) << c.options << s.value;
            EXPECT_EQ(d.lastController, s.lastController) << c.options << s.value;
        }
    }
}

TEST(GroupHits, SplitTransitionAndStartActionModesOfTheTrigger)
{
    {
        // split: the stick's velocity selects the member it plays.
        Kit kit({"soft", "loud", "stick"});
        kit.read("group DISTRIBUTION d {\n member loud\n member soft\n split\n velocity 99\n}\n"
                 "group dTrig {\n member stick\n}\n");
        kit["stick"].hit(30);
        EXPECT_EQ(kit.take(), (Calls{"soft.play(99,-1)"}));
        kit["stick"].hit(100);
        EXPECT_EQ(kit.take(), (Calls{"loud.play(99,-1)"}));
    }
    {
        // transition: a new selection sounds at once; start2 plays as a start action.
        Kit kit({"closed", "open", "pedal"});
        kit.read("group DISTRIBUTION d {\n member open\n member closed\n transition\n start2\n}\n"
                 "group dCtrl {\n member pedal\n}\n");
        kit["pedal"].hit(100);
        EXPECT_EQ(kit.take(), (Calls{"open.play(127,-2)"}));
    }
    {
        // No transition: the stick first catches up with the pedal's position.
        Kit kit({"closed", "open", "pedal", "stick"});
        kit.read("group DISTRIBUTION d {\n member open\n member closed\n blockctrltm\n}\n"
                 "group dCtrl {\n member pedal\n}\ngroup dTrig {\n member stick\n}\n");
        DistributionGroup& d = kit.group<DistributionGroup>("d");
        kit["pedal"].hit(100);
        d.selected = 0;   // the selection moved away (a hit on closed)
        kit["stick"].hit(50);
        EXPECT_EQ(d.selected, 1);
        EXPECT_EQ(kit.take(), (Calls{"open.play(50,-1)"}));
    }
}

TEST(GroupHits, BundlesCountAndPassHitsUpAndABeatPlaysTheOthers)
{
    Kit kit({"a", "b", "c"});
    kit.read("group BUNDLE counted {\n member a\n count 64\n value 10\n}\n"
             "group TRANSMUTE sink {\n member counted\n member b\n member c\n}\n"
             "group BEAT beat {\n member b\n member c\n velocity 77\n startaction\n}\n");
    TransmuteGroup& sink = kit.group<TransmuteGroup>("sink");
    kit["a"].hit(100);   // 100 >= 64: the value steps up to 11 and goes up
    EXPECT_EQ(kit.group<Bundle>("counted").value, 11);
    EXPECT_EQ(sink.selected, 2);   // the bundle is the source: its list position
    kit.take();
    kit["a"].hit(10);    // 10 < 64: down to 10
    EXPECT_EQ(kit.group<Bundle>("counted").value, 10);
    kit.take();
    // b's groups, newest first: the beat plays c; the transmute group hands
    // c and the bundle (that is, a) over to b.
    kit["b"].hit(50);
    EXPECT_EQ(kit.take(), (Calls{"c.play(77,-2)", "c.receive(b,0,1,0.003)", "a.receive(b,0,1,0.003)"}));
}

TEST(GroupHits, WhatAParentGroupAsksReachesTheMembersAsEachKindPassesItOn)
{
    // Rows: kind, then whether play, stop, receive, forward, ramp reach the member.
    struct Row
    {
        const char* kind;
        bool play, stop, receive, forward, ramp;
    };
    const Row rows[] = {
        {"BUNDLE", true, true, true, true, true},          {"COLLECTOR", true, true, false, true, true},
        {"RECEIVER", true, true, true, true, true},        {"KEEPER", true, true, false, true, true},
        {"RELEASER", false, true, true, false, true},      {"SENDER", false, false, false, false, false},
        {"MAP", false, false, false, false, false},        {"BEAT", true, true, true, true, true},
        {"TRANSMUTE", false, true, false, false, false},   {"DISTRIBUTION", false, true, false, false, false},
    };
    for (const Row& r : rows) {
        Kit kit({"m", "into"});
        kit.read(std::string("group ") + r.kind + " g {\n member m\n}\n");
        Member* g = kit.master.findMember("g");
        ASSERT_NE(g, nullptr) << r.kind;
        g->play(50, nullptr, -1.0f);
        const bool played = !kit.take().empty();
        g->stop(0.1f, 1);
        const Calls stopped = kit.take();
        TransferInfo info;
        g->receive(&kit["into"], &info, 0.01f);
        const bool received = !kit.take().empty();
        const bool forwarded = g->forward(true) == &kit["m"];
        g->ramp(2, 0.1f, 0.5f);
        const bool ramped = !kit.take().empty();
        EXPECT_EQ(played, r.play) << r.kind;
        EXPECT_EQ(!stopped.empty(), r.stop) << r.kind;
        if (!stopped.empty()) {
            EXPECT_EQ(stopped, Calls{"m.stop(0.1,0)"}) << r.kind;
        }
        EXPECT_EQ(received, r.receive) << r.kind;
        EXPECT_EQ(forwarded, r.forward) << r.kind;
        EXPECT_EQ(ramped, r.ramp) << r.kind;
    }
}

TEST(GroupHits, PeerQueriesSumTheGroupsOfTheValueKind)
{
    Kit kit({"a", "b", "c"});
    kit.read("group BUNDLE energy {\n member b\n member c\n valuekind 2\n}\n"
             "group MUTE peers {\n member a\n member energy\n valuekind 2\n}\n");
    double value = 0.0;
    // The bundle answers its members' sum (2 + 2), a's own answer counts too.
    EXPECT_EQ(kit["a"].askGroupPeers(2, &value, true), 6.0);
    EXPECT_EQ(value, 3.0);
    value = 0.0;
    EXPECT_EQ(kit["a"].askGroupPeers(3, &value, true), 0.0);
}

// --- pruning -------------------------------------------------------------------------------------

TEST(GroupPruning, GroupsNoUsedMemberReachesAreDeleted)
{
    LogCapture log;
    Kit kit({"used", "unused", "pedal"});
    kit.read("group MUTE keep {\n member used\n member unused\n}\n"
             "group MUTE drop {\n member unused\n}\n"
             "group BUNDLE inner {\n member unused\n}\n"
             "group MUTE outer {\n member inner\n member used\n}\n"
             "group DISTRIBUTION hh {\n member used\n}\n"
             "group hhCtrl {\n member pedal\n}\n");
    kit["used"].markGroupsUsed();
    kit["used"].markGroupsUsed();   // once
    kit.master.prune();
    // inner stays: the group it belongs to is used; the companions stay with
    // their distribution group.
    EXPECT_EQ(kit.groupNames(), (std::vector<std::string>{"hhTrig", "hhCtrl", "hh", "outer", "inner", "keep"}));
    EXPECT_NE(log.debugText().find("Unpruned group keep"), std::string::npos);
    EXPECT_EQ(kit["unused"].groups.size(), 2u);   // keep and inner
    kit.master.deleteGroups();
    EXPECT_TRUE(kit["used"].groups.empty());
    EXPECT_TRUE(kit["unused"].groups.empty());
}

TEST(GroupPruning, MembersThatGoLeaveTheirGroups)
{
    Kit kit({"a", "b"});
    kit.read("group MUTE m {\n member a\n member b\n member a\n}\n");
    MuteGroup& m = kit.group<MuteGroup>("m");
    EXPECT_EQ(m.memberCount, 3);   // no duplicate check: a counts twice
    kit.probes.erase(kit.probes.begin());   // a goes
    EXPECT_EQ(m.memberCount, 1);
    EXPECT_EQ(m.memberAt(0), &kit["b"]);
    EXPECT_EQ(kit.master.findMember("a"), nullptr);
}

}  // namespace
