// The MIDI transform rules the e-drum mappings are made of.
#include "ParamTestSupport.h"
#include "Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using paramtest::ParamLogCapture;

std::unique_ptr<Transform> rules(std::string_view text)
{
    auto transform = std::make_unique<Transform>();
    ConfigFile file(text, "Test Transform");
    transform->readText(file);
    return transform;
}

struct Event
{
    uint8_t status, data1, data2;
};

// The event as it leaves, or {0, 0, 0} when dropped.
Event run(Transform& t, Event in)
{
    MidiMessage m;
    m.status = in.status;
    m.data1 = in.data1;
    m.data2 = in.data2;
    if (t.transformEvent(m))
        return {0, 0, 0};
    return {m.status, m.data1, m.data2};
}

void expectRows(Transform& t, const std::vector<std::pair<Event, Event>>& rows)
{
    for (const auto& [in, out] : rows) {
        const Event got = run(t, in);
        EXPECT_EQ(got.status, out.status) << int(in.status) << " " << int(in.data1) << " " << int(in.data2);
        EXPECT_EQ(got.data1, out.data1) << int(in.status) << " " << int(in.data1) << " " << int(in.data2);
        EXPECT_EQ(got.data2, out.data2) << int(in.status) << " " << int(in.data1) << " " << int(in.data2);
    }
}

TEST(Transform, TransposeMovesEveryEventOfTheNote)
{
    auto t = rules("note 36 transpose 38\nnote 11-13 transpose 8\ncontroller 1 transpose 4\n");
    expectRows(*t, {{{0x90, 36, 100}, {0x90, 38, 100}},
                    {{0x80, 36, 0}, {0x80, 38, 0}},
                    {{0xA0, 36, 90}, {0xA0, 38, 90}},
                    {{0x90, 12, 64}, {0x90, 8, 64}},
                    {{0x90, 14, 64}, {0x90, 14, 64}},
                    {{0xB0, 1, 33}, {0xB0, 4, 33}},
                    {{0xC0, 5, 0}, {0xC0, 5, 0}}});
}

TEST(Transform, LaterConditionalLinesWinAndNoteOffsFollowTheirNoteOn)
{
    auto t = rules("note 38 velocities 100-127 transpose 40\nnote 38 transpose 39\n");
    expectRows(*t, {{{0x90, 38, 110}, {0x90, 40, 110}},
                    {{0x90, 38, 0}, {0x90, 40, 0}},   // the note-off of a hard hit
                    {{0x90, 38, 60}, {0x90, 39, 60}},
                    {{0x80, 38, 64}, {0x80, 39, 64}}});
}

TEST(Transform, KillAndRemoveOther)
{
    auto t = rules("note all kill\nremoveother\n");
    expectRows(*t, {{{0x90, 60, 100}, {0, 0, 0}},
                    {{0xC0, 3, 0}, {0, 0, 0}},
                    {{0xE0, 0, 64}, {0, 0, 0}},
                    {{0xB0, 7, 100}, {0xB0, 7, 100}}});
}

TEST(Transform, ControllerConditionsUseTheLastValueThatPassed)
{
    auto t = rules("note 46 cc 4 0-63 transpose 42\nnote 46 cc 4 64-127 transpose 46\n");
    expectRows(*t, {{{0xB0, 4, 100}, {0xB0, 4, 100}},
                    {{0x90, 46, 80}, {0x90, 46, 80}},
                    {{0xB0, 4, 10}, {0xB0, 4, 10}},
                    {{0x90, 46, 80}, {0x90, 42, 80}}});
}

TEST(Transform, ScaleAndShiftNeverSilenceANoteOn)
{
    auto t = rules("note 10 scale 0.05\nnote 11 shift -20\ncontroller 11 shift -20\ncontroller 12 scale 3\n");
    expectRows(*t, {{{0x90, 10, 10}, {0x90, 10, 1}},
                    {{0x90, 11, 10}, {0x90, 11, 1}},
                    {{0xB0, 11, 10}, {0xB0, 11, 0}},
                    {{0xB0, 12, 100}, {0xB0, 12, 127}}});
}

TEST(Transform, ToAtAndThreshold)
{
    auto t = rules("ToAt 49 300 -1\nATThreshold\nchannel 10\n");
    EXPECT_TRUE(t->toAt.test(49));
    EXPECT_EQ(t->toAt.count(), 1u);
    expectRows(*t, {{{0x90, 49, 100}, {0xA9, 49, 127}},
                    {{0x80, 49, 0}, {0xA9, 49, 0}},
                    {{0xA0, 50, 31}, {0xA9, 50, 127}},
                    {{0xA0, 50, 30}, {0xA9, 50, 30}},
                    {{0xD0, 31, 0}, {0xD9, 127, 0}}});
}

TEST(Transform, ReadingErrorsAreReported)
{
    ParamLogCapture log;
    auto t = rules("note 36 transpose 38 wobble\nfrobnicate 3\nnote 40 onchannel 2 cc 4 0-10 transpose 41\n");
    const std::string errors = log.errors();
    EXPECT_NE(errors.find("No such note transform available: wobble\n"), std::string::npos);
    EXPECT_NE(errors.find("No such transform available: frobnicate\n"), std::string::npos);
    expectRows(*t, {{{0x90, 36, 100}, {0x90, 38, 100}},   // the words before the bad one count
                    {{0x91, 40, 100}, {0x91, 41, 100}},
                    {{0x90, 40, 100}, {0x90, 40, 100}}});

    MessageTransformCore freeStanding;
    ConfigFile file("cc 4 0-10\n", "Free");
    ReaderContext ctx(file);
    std::string line;
    ctx.readLine(line);
    ctx.setLine("x " + line);
    freeStanding.readEntry(ctx);
    EXPECT_NE(log.errors().find("No CC conditions available for this MIDI message\n"), std::string::npos);
}

}  // namespace
