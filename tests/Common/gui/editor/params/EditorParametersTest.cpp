// The editor parameter objects on a real mixer: stereo pairs, phase, pans in
// the audience perspective, names, the insert effect's parameters, host knobs,
// and host automation from another thread.
#include "gui/editor/params/EditorParameters.h"
#include "tests/Common/gui/editor/params/ParameterFixture.h"
#include "plugin/ParameterRegistry.h"
#include "sampler/Pad.h"
#include "kit/PosHolder.h"
#include "kit/Position.h"
#include "plugin/PresetParamUser.h"

#include <array>
#include <cmath>
#include <thread>

namespace {

using namespace paramtest;

using Index = MLParameterBase::Index;

TEST_F(ParameterRig, VolumeOnTheLeftOfAPairKeepsThePairsBalance)
{
    struct Row
    {
        float left, right, set, expectedLeft, expectedRight;
    };
    // In the first row the left goes from 0.5 to 1.0, so the right doubles as well, from 0.25 to
    // 0.5. In the second the left is 0 and gives no ratio to keep, so both halves take the new
    // 0.7.
    for (const Row& row : {Row{0.5f, 0.25f, 1.0f, 1.0f, 0.5f}, Row{0.0f, 0.25f, 0.7f, 0.7f, 0.7f}}) {
        rig.mic(2).volume = row.left;
        rig.mic(3).volume = row.right;
        MicVolParam strip(&editor, targets);
        // The strip parameter is addressed by the position on the page. The output-channel
        // parameter further down takes the channel number, which is 2 for the same pair.
        strip.apply(row.set, Index{kOverheadStrip}, 1);
        EXPECT_FLOAT_EQ(rig.mic(2).volume, row.expectedLeft) << row.left;
        EXPECT_FLOAT_EQ(rig.mic(3).volume, row.expectedRight) << row.left;

        // The same through the output-channel kind, by channel number.
        rig.mic(2).volume = row.left;
        rig.mic(3).volume = row.right;
        OCVolParam channel(&editor, targets);
        channel.apply(row.set, Index{2}, 1);
        EXPECT_FLOAT_EQ(rig.mic(3).volume, row.expectedRight) << row.left;
    }
    // A change addressed to the right channel (odd number) does nothing.
    rig.mic(2).volume = 0.5f;
    rig.mic(3).volume = 0.25f;
    OCVolParam channel(&editor, targets);
    channel.apply(0.9f, Index{3}, 1);
    EXPECT_EQ(rig.mic(2).volume, 0.5f);
    EXPECT_EQ(rig.mic(3).volume, 0.25f);
}

TEST_F(ParameterRig, SwitchesReadBackWhatTheyWrote)
{
    MicPhaseParam phase(&editor, targets);
    // The switch is inverted against what one may expect: 0 stands for a sign of -1 and 1 for +1,
    // in writing as in reading back.
    phase.apply(0.0f, Index{0}, 1);
    EXPECT_EQ(rig.mic(0).phaseSign, -1.0f);
    EXPECT_EQ(phase.getValue(Index{0}), 0.0f);
    phase.apply(1.0f, Index{0}, 1);
    EXPECT_EQ(rig.mic(0).phaseSign, 1.0f);

    MicMuteParam mute(&editor, targets);
    // A switch keeps no value in between: 0.7 is stored as 1 and reads back as 1.0.
    mute.apply(0.7f, Index{kOverheadStrip}, 1);
    EXPECT_EQ(rig.mic(2).mute, 1);
    EXPECT_EQ(rig.mic(3).mute, 1);   // the pair together
    EXPECT_EQ(mute.getValue(Index{kOverheadStrip}), 1.0f);

    MicSoloParam solo(&editor, targets);
    solo.apply(1.0f, Index{1}, 1);
    EXPECT_EQ(rig.mic(1).solo, 1);
    // The mixer keeps a count of soloed channels beside the flags. Switching a solo on and off
    // must leave it where it began, or other channels would be treated as if a solo were still
    // active.
    EXPECT_EQ(rig.mics.soloCount, 1);
    solo.apply(0.0f, Index{1}, 1);
    EXPECT_EQ(rig.mics.soloCount, 0);

    // This parameter is the right volume relative to the left: 0.25 / 0.5 reads as 0.5. Writing
    // 2.0 sets the right to 2.0 x 0.5 = 1.0 and leaves the left as it was.
    OCVolRParam relative(&editor, targets);
    EXPECT_EQ(relative.getValue(Index{0}), 1.0f);   // mono: 1.0
    rig.mic(2).volume = 0.5f;
    rig.mic(3).volume = 0.25f;
    EXPECT_FLOAT_EQ(relative.getValue(Index{3}), 0.5f);
    relative.apply(2.0f, Index{2}, 1);
    EXPECT_FLOAT_EQ(rig.mic(3).volume, 1.0f);
    EXPECT_EQ(rig.mic(2).volume, 0.5f);
}

TEST_F(ParameterRig, AudiencePerspectiveMirrorsPansOfUnlinkedPairs)
{
    rig.mic(2).pan = 0.0f;
    rig.mic(3).pan = 1.0f;
    reverse = 1;
    MicPanParam pan(&editor, targets);
    // Seen from the audience, the strip's left pan belongs to the right channel and is mirrored:
    // 0.2 is stored as 1 - 0.2 = 0.8 in channel 3. Reading mirrors it back, so the knob still
    // shows 0.2.
    pan.apply(0.2f, Index{kOverheadStrip}, 1);
    EXPECT_FLOAT_EQ(rig.mic(3).pan, 0.8f);
    EXPECT_EQ(rig.mic(2).pan, 0.0f);
    EXPECT_FLOAT_EQ(pan.getValue(Index{kOverheadStrip}), 0.2f);

    MicPanRParam right(&editor, targets);
    // The right pan goes the other way, into channel 2 as 1 - 0.9 = 0.1.
    right.apply(0.9f, Index{kOverheadStrip}, 1);
    EXPECT_FLOAT_EQ(rig.mic(2).pan, 0.1f);
    EXPECT_FLOAT_EQ(right.getValue(Index{kOverheadStrip}), 0.9f);

    reverse = 0;
    // The link is set under the number of the pair's left channel. From here on one write reaches
    // both halves with the same value.
    panLinks.set(2);
    pan.apply(0.3f, Index{kOverheadStrip}, 1);   // linked: both halves
    EXPECT_FLOAT_EQ(rig.mic(2).pan, 0.3f);
    EXPECT_FLOAT_EQ(rig.mic(3).pan, 0.3f);
}

TEST_F(ParameterRig, NamesTellTheChannelAndTheSlot)
{
    MicVolParam volume(&editor, targets);
    EXPECT_EQ(volume.displayName(Index{0}), "Channel Kick Channel Volume");
    EXPECT_FALSE(volume.accepts(Index{4}));   // beyond the page's four strips
    display[5] = 200;                         // a slot within the table that names no channel
    displayCount = 6;
    EXPECT_EQ(volume.displayName(Index{5}), "Channel <non-existent> Channel Volume");

    PBSendParam send(&editor, targets);
    // The first index is the strip and the second the bus, whose own display name ends the text.
    EXPECT_EQ(send.displayName(Index{1, 0}), "Channel Snare Send to " + rig.bus(0).getDisplayName());

    addChainEffect(rig.mic(0), 1);
    EffectParam effect(&editor, targets);
    std::string macroName;
    rig.mic(0).effectSlots[1].getEffect()->parameterName(3, macroName);
    // Names count slots and parameters from 1, so slot 1 reads "(2)". If the effect has no name
    // for parameter 3, the text falls back to "Param4".
    EXPECT_EQ(effect.displayName(Index{0, 1, 3}),
              "Channel Kick Insert Consolio(2) " + (macroName.empty() ? std::string("Param4") : macroName));
    // Parameter 12 is beyond the nine that the effect offers, so the name still tells the slot and
    // marks the parameter as not available. An empty slot is marked the same way, one level
    // earlier.
    EXPECT_EQ(effect.displayName(Index{0, 1, 12}), "Channel Kick Insert Consolio(2) Parameter 13<NA>");
    EXPECT_EQ(effect.displayName(Index{0, 2, 3}), "Channel Kick Insert3<NA>");   // empty slot
    // Unlike the volume parameter, the effect parameter takes a channel number first: 3 is OHR
    // itself, not the fourth strip.
    EXPECT_EQ(effect.displayName(Index{3, 1, 3}), "Channel OHR Insert2<NA>");    // right channel

    ParameterRegistry registry;
    ActionPrototypes prototypes;
    PresetParamUser knobs(registry, prototypes);
    knobs.knob(0).name = "Room";
    // The pointer refers to a local object, so it must be set before the relay parameter is built
    // from the targets and used only within this test.
    targets.knobs = &knobs;
    RelayParam relay(&editor, targets);
    EXPECT_EQ(relay.displayName(Index{0}), "Ctrl 1 Room");
}

TEST_F(ParameterRig, AnEffectParameterOnAnEmptyOrForeignSlotWritesNothing)
{
    EffectParam effect(&editor, targets);
    EXPECT_FALSE(effect.accepts(Index{0, 1, 3}));   // empty slot
    // With no effect in the slot the write is dropped and reading gives 0. A host may address any
    // slot at any time, so both calls have to work without an effect.
    effect.apply(0.5f, Index{0, 1, 3}, 1);
    EXPECT_EQ(effect.getValue(Index{0, 1, 3}), 0.0f);

    // Both halves get an effect, so the refusal for channel 3 below comes from its being the right
    // half and not from an empty slot.
    addChainEffect(rig.mic(2), 0);
    addChainEffect(rig.mic(3), 0);
    EXPECT_TRUE(effect.accepts(Index{2, 0, 3}));
    EXPECT_FALSE(effect.accepts(Index{3, 0, 3}));   // right channel of a pair
    // Indices count from 0, so 9 is the first one past the nine macros, and slot 5 the first one
    // past the five slots.
    EXPECT_FALSE(effect.accepts(Index{2, 0, 9}));   // beyond the nine macros
    EXPECT_FALSE(effect.accepts(Index{2, 5, 3}));   // beyond the five slots
    const float before = rig.mic(3).effectSlots[0].getEffect()->parameterValue(3);
    // apply() refuses by itself, without the caller asking accepts() first. The value taken before
    // shows that the right channel's effect was not touched.
    effect.apply(0.25f, Index{3, 0, 3}, 1);
    EXPECT_EQ(rig.mic(3).effectSlots[0].getEffect()->parameterValue(3), before);
    effect.apply(0.25f, Index{2, 0, 3}, 1);
    EXPECT_FLOAT_EQ(effect.getValue(Index{2, 0, 3}), 0.25f);
}

TEST_F(ParameterRig, ControlsFollowOnlyWhileTheEditorIsOpen)
{
    VSTGUI::CControl* fader = editor.addControl(kParamMixVol, 1);
    MicVolParam volume(&editor, targets);
    volume.apply(1.0f, Index{1}, 1);
    // The fader covers 48 dB from -36 to +12, so 0 dB lies 36 / 48 = 0.75 of the way up.
    EXPECT_FLOAT_EQ(fader->getValue(), 0.75f);   // 0 dB of -36..+12

    editor.open = false;
    volume.apply(0.5f, Index{1}, 1);
    EXPECT_FLOAT_EQ(rig.mic(1).volume, 0.5f);   // the engine still follows
    EXPECT_FLOAT_EQ(fader->getValue(), 0.75f);
    editor.open = true;
    // The change made while the editor was closed is not replayed by opening it. This refresh
    // reads the mixer again and brings the fader up to date.
    volume.refresh(Index{1});
    EXPECT_NEAR(fader->getValue(), volume.function().toNormalized(0.5f), 1e-6f);
}

// Host automation on its own thread while the GUI thread draws the strips
// and a meter thread writes levels: off the GUI thread only the engine moves;
// the next idle shows the last value.
TEST_F(ParameterRig, HostAutomationFromAnotherThreadReachesTheFaderAtIdle)
{
    VSTGUI::CControl* fader = editor.addControl(kParamMixVol, 1);
    MicVolParam volume(&editor, targets);
    // Set with release after the host's last write and read with acquire, so whoever sees it true
    // also sees that final value.
    std::atomic<bool> done{false};
    std::thread meter([&] {
        float level = 0.0f;
        while (!done.load(std::memory_order_acquire)) {
            rig.mic(1).rmsMeter.setLevel(level);
            level = level > 1.0f ? 0.0f : level + 0.01f;
        }
    });
    std::thread host([&] {
        // The values run through 0.00 to 0.99 a hundred times over. The last write of 0.3 after
        // the loop is the one that has to survive.
        for (int i = 1; i <= 10000; ++i)
            volume.setNormalized(float(i % 100) / 100.0f, Index{1}, 0);
        volume.setNormalized(0.3f, Index{1}, 0);
        done.store(true, std::memory_order_release);
    });
    float sum = 0.0f;
    // The test's own thread plays the GUI: it reads the meter and moves the fader at idle while
    // the other two threads write.
    while (!done.load(std::memory_order_acquire)) {
        sum += levelToMeterPosition(rig.mic(1).rmsMeter);   // the GUI's meter reading
        volume.refreshDirty();
    }
    // Both threads must have ended before the results are compared, and an unjoined std::thread
    // would end the program in its destructor.
    host.join();
    meter.join();
    EXPECT_GE(sum, 0.0f);
    // The last write may have come after the loop's final pass, so one more idle pass is needed
    // before the fader can be expected to show 0.3. It must also leave the parameter no longer
    // dirty.
    volume.refreshDirty();
    EXPECT_FALSE(volume.isDirty());
    EXPECT_NEAR(fader->getValue(), 0.3f, 1e-5f);
    EXPECT_NEAR(rig.mic(1).volume, volume.function().toValue(0.3f), 1e-6f);
}

TEST_F(ParameterRig, MicFadeAndBleedReachTheMicrophoneChannels)
{
    MicFadeParam fade(&editor, targets);
    fade.apply(0.5f, Index{2}, 1);
    EXPECT_EQ(rig.mic(2).xtraFade, 0.5f);
    EXPECT_EQ(rig.mic(3).xtraFade, 0.5f);   // the right microphone follows
    // Fades are addressed by microphone number. A write to the right microphone of the pair does
    // not change the left one, which keeps its 0.5.
    fade.apply(0.25f, Index{3}, 1);
    EXPECT_EQ(rig.mic(2).xtraFade, 0.5f);
    EXPECT_EQ(fade.displayName(Index{0}), "Mic Kick Fade");

    PBMicBleedParam bleed(&editor, targets);
    bleed.apply(0.5f, Index{1}, 1);
    EXPECT_EQ(rig.mic(1).leakVol, 0.5f);
    EXPECT_FALSE(bleed.accepts(Index{5}));

    PBSendBleedParam sendBleed(&editor, targets);
    sendBleed.apply(0.25f, Index{2, 3}, 1);
    // Bleed sends share the array with the other sends and start at entry 16, so bus 3 is entry
    // 19. The right channel of the pair gets the same volume.
    EXPECT_EQ(rig.mic(2).sends[16 + 3].volume, 0.25f);
    EXPECT_EQ(rig.mic(3).sends[16 + 3].volume, 0.25f);
}

}  // namespace

namespace {

using namespace paramtest;

// Snare with five articulations: 0, 1 and 2 of their own, 3 an alias of 0, 4 an alias of 2.
class PadParameterRig : public ParameterRig
{
protected:
    PadParameterRig()
    {
        auto* snare = new Position("Snare", std::nullopt);
        const char* names[] = {"Hit", "Rim", "Flam", "Hit2", "Flam2"};
        for (int i = 0; i < 5; ++i) {
            // The fixture owns the pads; the position's entries are only connected to them. The
            // aliases are set after this loop, when all five pads exist.
            pads.push_back(std::make_unique<Pad>(rig.set, nullptr, nullptr, nullptr));
            PadEntry entry;
            entry.articulation = names[i];
            entry.padName = names[i];
            connectEntry(entry, pads.back().get());
            snare->padEntries.push_back(entry);
        }
        pads[3]->aliasOf = pads[0].get();
        pads[4]->aliasOf = pads[2].get();
        // The last position: a plain articulation and an alias of the snare's Flam.
        auto* extra = new Position("Shaker", std::nullopt);
        for (int i = 0; i < 2; ++i) {
            extras.push_back(std::make_unique<Pad>(rig.set, nullptr, nullptr, nullptr));
            PadEntry entry;
            entry.articulation = entry.padName = i == 0 ? "Shake" : "FlamShake";
            connectEntry(entry, extras.back().get());
            extra->padEntries.push_back(entry);
        }
        // This alias crosses positions: its source is the snare's Flam, so an edit there can be
        // followed into the last position.
        extras[1]->aliasOf = pads[2].get();
        // The order gives the indices used below: Kick is 0, the snare 1. The extra position must
        // stay last, because that is where an edit of the linked pad is written as well.
        positions.append(new Position("Kick", std::nullopt));
        positions.append(snare);
        positions.append(extra);
        targets.positions = &positions;
        // Passed by address, so a test can change the linked position after the parameter has been
        // built.
        targets.linkedPad = &linkedPad;
    }
    // The list is emptied by hand because positions is declared before the pads and would be
    // destroyed after them. This way the positions go while the pads their entries are connected
    // to still exist.
    ~PadParameterRig() override { positions.clear(); }

    std::vector<float> pitches() const
    {
        std::vector<float> v;
        for (const auto& pad : pads)
            v.push_back(pad->pitchSetting);
        return v;
    }

    PosHolder positions;
    std::vector<std::unique_ptr<Pad>> pads;
    std::vector<std::unique_ptr<Pad>> extras;
    // The number of the linked position, or -1 for none.
    int32_t linkedPad = -1;
};

TEST_F(PadParameterRig, PitchReachesAliasesAndArticulationZeroReachesTheRest)
{
    PadPitchParam pitch(&editor, targets);
    pitch.apply(2.0f, Index{1, 0}, 1);
    // Articulation 0 writes itself, its alias 3 and the independent articulations 1 and 2. Pad 4
    // follows only pad 2's own edits and keeps the initial 1.
    EXPECT_EQ(pitches(), (std::vector<float>{2, 2, 2, 2, 1}));   // all but the alias of 2
    pitch.apply(0.5f, Index{1, 2}, 1);
    EXPECT_EQ(pitches(), (std::vector<float>{2, 2, 0.5f, 2, 0.5f}));   // 2 and its alias only
    EXPECT_FLOAT_EQ(pitch.getValue(Index{1, 2}), 0.5f);

    EXPECT_EQ(pitch.displayName(Index{1, 1}), "Snare Rim Pitch");
    // An articulation that does not exist still yields a text, with a placeholder for the name.
    EXPECT_EQ(pitch.displayName(Index{1, 7}), "Instr. ??? Pitch");
    EXPECT_FALSE(pitch.accepts(Index{0, 0}));   // Kick has no articulation
    EXPECT_EQ(pitch.countSecond(Index{1}), 5);
}

TEST_F(PadParameterRig, PitchCountsFromThePositionsTuning)
{
    // The shown pitch is the stored one divided by the position's tuning, and writing multiplies
    // again: 1.0 / 2.0 = 0.5 is read, and 1.5 x 2.0 = 3.0 is stored.
    targets.positionTuning = [](int32_t position) { return position == 1 ? 2.0f : 1.0f; };
    PadPitchParam pitch(&editor, targets);
    EXPECT_FLOAT_EQ(pitch.getValue(Index{1, 1}), 0.5f);   // a stored 1.0 under a tuning of 2.0
    pitch.apply(1.5f, Index{1, 1}, 1);
    EXPECT_FLOAT_EQ(pads[1]->pitchSetting, 3.0f);
    EXPECT_FLOAT_EQ(pitch.getValue(Index{1, 1}), 1.5f);
    // A tuning of 0 cannot be divided by, so it counts as 1 and the stored 3.0 is read unchanged.
    targets.positionTuning = [](int32_t) { return 0.0f; };   // no usable tuning: none
    PadPitchParam untuned(&editor, targets);
    EXPECT_FLOAT_EQ(untuned.getValue(Index{1, 1}), 3.0f);
}

TEST_F(PadParameterRig, EnvelopeValuesLandInTheirSlots)
{
    PadAttackParam attack(&editor, targets);
    // A normalized 1.0 is the top of each parameter's own range, so the same input stores 0.5 as
    // attack and 0.2 as start offset.
    attack.setNormalized(1.0f, Index{1, 1}, 1);
    EXPECT_FLOAT_EQ(pads[1]->envelope[Beat::kAttack], 0.5f);
    PadOffsetParam offset(&editor, targets);
    offset.setNormalized(1.0f, Index{1, 1}, 1);
    EXPECT_FLOAT_EQ(pads[1]->envelope[Beat::kStartOffset], 0.2f);
    PadSustainParam sustain(&editor, targets);
    sustain.setText("50%", Index{1, 1}, 1);
    EXPECT_FLOAT_EQ(pads[1]->envelope[Beat::kSustain], 0.5f);
    EXPECT_FLOAT_EQ(pads[0]->envelope[Beat::kSustain], 1.0f);   // articulation 1 is no alias of 0
}

TEST_F(PadParameterRig, TheLinkedPadAlsoWritesTheLastPosition)
{
    PadPitchParam pitch(&editor, targets);
    pitch.apply(2.0f, Index{1, 0}, 1);
    EXPECT_EQ(extras[0]->pitchSetting, 1.0f);   // no linked pad: the snare alone
    linkedPad = 0;
    pitch.apply(2.0f, Index{1, 0}, 1);
    EXPECT_EQ(extras[0]->pitchSetting, 1.0f);   // another position is linked
    // The link now names the snare, position 1, so its edits also go to the last position by the
    // same alias rules: articulation 0 reaches pads without an alias, and any other one only the
    // pads that are aliases of it.
    linkedPad = 1;
    pitch.apply(1.5f, Index{1, 0}, 1);
    EXPECT_EQ(extras[0]->pitchSetting, 1.5f);   // articulation 0 reaches the plain articulation
    EXPECT_EQ(extras[1]->pitchSetting, 1.0f);   // but not an alias of another one
    pitch.apply(0.5f, Index{1, 2}, 1);
    // An edit of articulation 2 passes over the plain articulation, which keeps the 1.5 from the
    // write before.
    EXPECT_EQ(extras[0]->pitchSetting, 1.5f);
    EXPECT_EQ(extras[1]->pitchSetting, 0.5f);   // the alias of the edited Flam
}

TEST_F(PadParameterRig, EnvelopeSwitchesTimesAndSwellWriteTheVoiceEngine)
{
    const Index hit{1, 0};
    PadEnvEnableParam enable(&editor, targets);
    EXPECT_EQ(enable.getValue(hit), 0.0f);
    enable.apply(1.0f, hit, 1);
    EXPECT_EQ(pads[0]->fade, 1);
    EXPECT_EQ(pads[1]->fade, 1);   // articulation 0 reaches the others
    EXPECT_EQ(enable.getValue(hit), 1.0f);

    // The trigger: value, then the engine's fade-from-start and choke-only flags, and the value read back.
    PadEnvTrigParam trigger(&editor, targets);
    EXPECT_EQ(trigger.getValue(hit), 0.0f);   // a new pad fades from its start
    struct Case
    {
        float value;
        int32_t fadeStart, blockNoteOff;
        float readBack;
    };
    // There are three states. Exactly 0 fades from the start, values round the middle (0.45 to 0.6
    // here) choke only, and the rest set neither flag. 0.3 belongs to the rest and reads back as
    // 1.0, so the choice is not the nearest of 0, 0.5 and 1.
    for (const Case& c : {Case{0.5f, 0, 1, 0.5f}, Case{0.45f, 0, 1, 0.5f}, Case{0.6f, 0, 1, 0.5f},
                          Case{0.3f, 0, 0, 1.0f}, Case{1.0f, 0, 0, 1.0f}, Case{0.0f, 1, 0, 0.0f}}) {
        // The cases run on one pad, one after the other, so every write has to set both flags: the
        // choke flag left by 0.6 must be cleared by 0.3.
        trigger.apply(c.value, hit, 1);
        EXPECT_EQ(pads[0]->fadeStart, c.fadeStart) << c.value;
        EXPECT_EQ(pads[0]->blockNoteOff, c.blockNoteOff) << c.value;
        EXPECT_EQ(trigger.getValue(hit), c.readBack) << c.value;
    }
    char text[32];
    // The loop ended on 0.0, so the middle state is set again before its text is read.
    trigger.apply(0.5f, hit, 1);
    EXPECT_STREQ(trigger.getText(text, hit), "Aftertouch");

    PadReleaseParam release(&editor, targets);
    EXPECT_EQ(release.function().toValue(release.defaultPosition()), 0.0f);   // no release
    // The top of the release scale is a time of 0, the same as its default, so this position means
    // no release and not the longest one.
    release.setNormalized(1.0f, hit, 1);
    EXPECT_EQ(pads[0]->fadeTime, 0.0f);
    release.apply(0.25f, hit, 1);
    EXPECT_EQ(pads[0]->fadeTime, 0.25f);
    PadHoldParam hold(&editor, targets);
    hold.apply(0.1f, hit, 1);
    EXPECT_EQ(pads[0]->fadeOnset, 0.1f);
    EXPECT_EQ(pads[1]->fadeOnset, 0.1f);

    PadSwellParam swell(&editor, targets);
    EXPECT_FLOAT_EQ(swell.getValue(hit), 1.0f);
    // The gain for +6 dB is 10^(6 / 20), about 1.995, and that factor is what the pad stores.
    swell.setNormalized(0.75f, hit, 1);   // +6 dB
    EXPECT_NEAR(pads[0]->swell, std::pow(10.0f, 6.0f / 20.0f), 1e-5f);
    EXPECT_STREQ(swell.getText(text, hit), swell.function().formatText(text, pads[0]->swell));
    EXPECT_EQ(swell.displayName(hit), "Snare Hit Swells");
}

TEST_F(PadParameterRig, ReleaseAndHoldReadAsShareOfTheVoiceWhenTheEnvelopeCountsInRatios)
{
    const Index hit{1, 0};
    PadReleaseParam release(&editor, targets);
    PadHoldParam hold(&editor, targets);
    char text[32], expected[32];
    release.apply(0.5f, hit, 1);
    EXPECT_STREQ(release.getText(text, hit), release.function().formatText(expected, 0.5f));   // a time

    // The flag belongs to the single pad and changes how its stored number is read, not the number
    // itself: 0.5 was a time before and is now 50.0% of the voice.
    pads[0]->fadeRatio = 1;
    EXPECT_TRUE(release.ratioControlled(hit));
    EXPECT_FALSE(release.ratioControlled(Index{1, 1}));   // its own setting
    EXPECT_STREQ(release.getText(text, hit), "50.0%");
    release.setText("150%", hit, 1);
    EXPECT_FLOAT_EQ(pads[0]->fadeTime, 1.5f);
    hold.setText("25%", hit, 1);
    EXPECT_FLOAT_EQ(pads[0]->fadeOnset, 0.25f);
    // 300% would be 3.0, but the hold ends at 2.0 in either reading. That same limit is why the
    // top of the scale is shown as 200%.
    hold.setText("300%", hit, 1);
    EXPECT_FLOAT_EQ(pads[0]->fadeOnset, 2.0f);   // clamped as a time would be
    EXPECT_STREQ(hold.normalizedToText(text, 1.0f, hit), "200%");
}

TEST_F(PadParameterRig, BleedWritesTheMicrophoneAndTheRightOfAStereoPair)
{
    BleedParam bleed(&editor, targets);
    // The flag is added to those already set, and on pad 0 only. Whether a bleed write also
    // reaches the right microphone is therefore decided pad by pad, as the checks on pad 1 show.
    pads[0]->setMicFlags(2, pads[0]->micFlags(2) | PadBack::kStereoFirst);   // OH and OHR
    ASSERT_EQ(bleed.countThird(Index{1, 0}), 5);
    EXPECT_FLOAT_EQ(bleed.getValue(Index{1, 0, 2}), 1.0f);

    bleed.setText("-12 dB", Index{1, 0, 2}, 1);
    // -12 dB is a gain of about 0.251. The wider tolerance leaves room for the way from the text
    // through the parameter's scale.
    const float level = std::pow(10.0f, -12.0f / 20.0f);
    EXPECT_NEAR(pads[0]->micLevel(2), level, 1e-3f);
    EXPECT_EQ(pads[0]->micLevel(3), pads[0]->micLevel(2));
    EXPECT_EQ(pads[1]->micLevel(2), pads[0]->micLevel(2));   // articulation 0 reaches the others
    EXPECT_EQ(pads[1]->micLevel(3), 1.0f);                   // whose OH is no stereo pair
    EXPECT_EQ(pads[0]->micLevel(1), 1.0f);

    // Addressing microphone 3 changes the right side alone, so the two halves of a pair can be set
    // apart from each other, while a write to the left sets both.
    bleed.apply(0.5f, Index{1, 0, 3}, 1);   // the right microphone alone
    EXPECT_EQ(pads[0]->micLevel(3), 0.5f);
    EXPECT_NE(pads[0]->micLevel(2), 0.5f);

    // The five microphones are 0 to 4, so 5 and -1 fall outside at either end. The last refusal
    // has another cause: Kick has no articulation 0.
    EXPECT_FALSE(bleed.accepts(Index{1, 0, 5}));
    EXPECT_FALSE(bleed.accepts(Index{1, 0, -1}));
    EXPECT_FALSE(bleed.accepts(Index{0, 0, 0}));
    EXPECT_EQ(bleed.displayName(Index{1, 0, 2}), "Snare Hit Bleed in OH");
}

}  // namespace
