// What song blocks learn about the kit: note names, velocity steps, the
// instruments a stretch of a loop strikes, and the answers from a real
// test kit in the instrument.
#include <gtest/gtest.h>

#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/editor/main/KitNoteListener.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "midi/MidiLoop.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "plugin/Zod2Idiz.h"

namespace {

// When one name contains the other, the longer one stands alone, whichever side it comes from. An
// empty instrument name leaves just the pad's.
TEST(KitNoteListener, NoteNamesJoinInstrumentAndPadUnlessOneContainsTheOther)
{
    struct Case
    {
        const char* instrument;
        const char* pad;
        // With one pad its name adds nothing, so "Right" yields "Kick"; "Kick 2" survives because
        // it contains the instrument's name.
        int pads;
        const char* expected;
    };
    const Case cases[] = {
        {"Snare", "Rimshot", 3, "Snare Rimshot"},
        {"Snare", "Snare", 3, "Snare"},
        {"Snare", "Snare Center", 3, "Snare Center"},
        {"Snare Center", "Snare", 3, "Snare Center"},
        {"Snare", "Hit", 3, "Snare"},          // a neutral pad name
        {"Kick", "Kick 2", 1, "Kick 2"},       // one pad
        {"Kick", "Right", 1, "Kick"},
        {"", "Open", 2, "Open"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KitNoteListener::composeNoteName(c.instrument, c.pad, c.pads), c.expected)
            << c.instrument << " / " << c.pad;
}

TEST(KitNoteListener, VelocitiesMoveWithinTheirRangeAndArticulation)
{
    struct Case
    {
        int delta, velocity;
        // An encoded velocity packs articulation * 21 + step, so 2 * 21 + 20 = 62 is step 20 of
        // articulation 2.
        bool encoded;
        int expected;
    };
    // Plain results clamp to 1..127: 120 + 20 = 140 gives 127, and 5 - 20 = -15 gives 1, since 0
    // would turn the hit into a note-off. Encoded steps also stop at 1, so -127 on 3 * 21 + 7 = 70
    // gives 64 and never slips into articulation 2.
    const Case cases[] = {
        {20, 0, false, 0},           // a note-off stays one
        {20, 120, false, 127},
        {-20, 5, false, 1},
        {0, 2 * 21 + 20, true, 2 * 21 + 20},
        {-127, 3 * 21 + 7, true, 3 * 21 + 1},
        {5, 0, true, 0},
        {0, 1 * 21 + 10, true, 1 * 21 + 10},   // (10 - 0.5) x 6.35 + 0.5 = 60, back to step 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(KitNoteListener::adjustedVelocity(c.delta, c.velocity, c.encoded), c.expected)
            << c.delta << " " << c.velocity << " " << c.encoded;
}

TEST(KitNoteListener, PlayedInCountsNoteOnsFromTheStartUpToButNotTheEnd)
{
    MidiLoop loop;
    const auto note = [&](double time, int key, int velocity) {
        MidiMessage m;
        m.time = time;
        m.status = 0x90;
        m.data1 = uint8_t(key);
        m.data2 = uint8_t(velocity);
        loop.events.push_back(m);
    };
    note(0.5, 36, 100);   // before from
    note(1.0, 38, 90);    // exactly at from
    note(1.5, 42, 0);     // velocity 0: a note-off
    note(2.0, 46, 80);    // exactly at to
    // Each key has its own instrument, so a wrong flag tells which rule broke: 0 the start, 2 the
    // silent note-on, 3 the end.
    const auto instrumentOf = [](int key) { return key == 36 ? 0 : key == 38 ? 1 : key == 42 ? 2 : key == 46 ? 3 : -1; };
    EXPECT_EQ(KitNoteListener::playedIn(loop, 1.0f, 2.0f, 4, instrumentOf),
              (std::vector<bool>{false, true, false, false}));
}

TEST(KitNoteListener, AnswersFromTheLoadedKit)
{
    // Declared before the host, so the folder object is destroyed after it.
    testsupport::TempDir root;
    testkit::KitSpec spec;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
    VSTGUI::Headless::Backend backend;
    testhost::TestHost host;
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    // The effect's object field is an untyped pointer, so it must become an AudioEffect* before
    // dynamic_cast can check the real class.
    auto* zod = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    KitNoteListener listener(zod);

    ASSERT_GT(zod->positionCount(), 0);
    // Without a percussion library the kit's positions are the only instruments, which the count
    // below relies on.
    ASSERT_LT(zod->percussionLibraryIndex(), 0);
    EXPECT_EQ(listener.instrumentCount(), zod->positionCount());
    // No pad of this kit uses key 127, so it gets the placeholder name and must stay out of the
    // note lists below.
    EXPECT_EQ(listener.noteDisplayName(127, true, true), " -");
    EXPECT_EQ(listener.instrumentName(zod->positionCount()), "");
    // Note and name lookups must both lead back to the same index, which needs distinct instrument
    // names.
    for (int i = 0; i < listener.instrumentCount(); ++i) {
        const int note = listener.noteOfPad(i, 0);
        ASSERT_GE(note, 0) << i;
        EXPECT_EQ(listener.instrumentOfNote(note), i);
        EXPECT_EQ(listener.instrumentIndexByName(listener.instrumentName(i)), i);
        std::vector<int> notes;
        listener.notesOfInstrument(i, notes, true);
        EXPECT_NE(std::find(notes.begin(), notes.end(), note), notes.end());
        EXPECT_EQ(std::find(notes.begin(), notes.end(), 127), notes.end());
        EXPECT_EQ(listener.matchingNoteInInstrument(note, note), note);
    }
    EXPECT_EQ(listener.noteOfPad(0, 999), -1);
    auto* editor = dynamic_cast<Mrv2MainEditor*>(zod->getEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->songBlockListener().instrumentCount(), zod->positionCount());
    // The editor and zod belong to the loaded instrument, so checks through them must come before
    // this.
    host.unload();
}

}  // namespace
