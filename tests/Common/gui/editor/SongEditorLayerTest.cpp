// The song editor window layer in an instrument hosted by the test host on
// the headless backend: tempo and signature displays, undo and redo
// tooltips, the MIDI lamp's timing, the loading meter fed from another
// thread, the song's WAV export read back by Python's wave module, MIDI
// learn through its menu, and the frame's presses, keys and cursors.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/vstgui/view/Animator.h"
#include "platform/vst2/AudioEffect.h"
#include "gui/widgets/ControlWithDisable.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/CPict.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CSlider.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/EditorBase.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "gui/editor/EditorPages.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "foundation/Log.h"
#include "tests/Common/midi/LoopTestUtil.h"
#include "gui/editor/MVSongEditor.h"
#include "songtrack/MVSongMidiTrack.h"
#include "sampledata/SampleMemory.h"
#include "midi/SongMidiTrack.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

// The layer with the views the main window would give it, and hooks that
// note what the frame asks.
class LayerEditor : public MVSongEditor
{
public:
    // The 900 x 660 size is a number the tests rely on: the learn overlay must span (0, 0, 900,
    // 660), and the song length dialog must stop at a right edge of 900.
    explicit LayerEditor(Zod2Idiz* instrument) : MVSongEditor(instrument) { setRectSize(900, 660); }

    // Fills the view pointers of the base class with bare views that have no bitmaps. The
    // rectangles matter all the same, because the learn and song length tests work out expected
    // positions from them. A view that moves here changes those numbers too.
    void buildViews() override
    {
        // Puts a view into the frame and hands it back as a plain CView, which is why each caller
        // casts it to the type it has just created.
        auto add = [this](CView* view) {
            frame->addView(view);
            return view;
        };
        undoButton = static_cast<CControl*>(add(new CKickButtonWithDisable(nullptr, CRect(21, 507, 41, 528), this, 120, nullptr)));
        redoButton = static_cast<CControl*>(add(new CKickButtonWithDisable(nullptr, CRect(40, 507, 60, 528), this, 121, nullptr)));
        tempoField = static_cast<CTextEdit*>(add(new CTextEdit(CRect(453, 623, 486, 638), this, 86, "")));
        // The slider works in the range 0 to 1, where 1 stands for a tempo of 320: at 120.5 it
        // shows 120.5 / 320, about 0.377.
        tempoSlider = static_cast<CControl*>(
            add(new CHorizontalSlider(CRect(400, 585, 560, 600), this, 78, CPoint(), 160, nullptr, nullptr)));
        auto* signatures = static_cast<CIdMenu*>(add(new CIdMenu(CRect(406, 623, 436, 638), this, 90)));
        // The ids 0 to 11 cover the indexes the tests expect from timeSignatureMenuIndex(), from 0
        // for 2/4 to 11 for 12/8. With fewer entries a valid signature would have nothing to
        // select.
        for (int32_t id = 0; id < 12; ++id)
            signatures->addEntry(id, "x");
        timeSignatureMenu = ChoiceMenu(signatures);
        // The dialog is 167 wide, so opened at x = 850 it would reach 1017 and has to be pushed
        // back into the frame. The edit field's rectangle is relative to this container, not to
        // the window.
        auto* lengthDialog = static_cast<CViewContainer*>(add(new CViewContainer(CRect(0, 423, 167, 519))));
        auto* lengthEdit = new CTextEdit(CRect(30, 48, 80, 62), this, 133, "");
        lengthDialog->addView(lengthEdit);
        lengthDialog->setVisible(false);
        setSongLengthViews(lengthDialog, lengthEdit);
        memoryMeterLabel = add(new CView(CRect(600, 10, 700, 30)));
        // The on/off buttons without a listener serve as simple value holders: the tests read
        // their value and visibility, and a change calls no one back.
        memoryBar = static_cast<CControl*>(add(new COnOffButton(CRect(600, 30, 700, 40), nullptr, 0, nullptr)));
        memoryBar->setVisible(false);
        loadingAnimationView =
            static_cast<CControl*>(add(new COnOffButton(CRect(600, 40, 700, 50), nullptr, 0, nullptr)));
        loadingAnimationView->setVisible(false);
        midiActivityLed = static_cast<CControl*>(add(new COnOffButton(CRect(852, 615, 878, 629), nullptr, 0, nullptr)));
        loopButton = static_cast<CControl*>(add(new COnOffButton(CRect(300, 605, 330, 630), this, 54, nullptr)));
        busyIndicator = static_cast<CControl*>(add(new COnOffButton(CRect(700, 10, 720, 30), nullptr, 0, nullptr)));
        busyIndicator->setVisible(false);
        // Comes last, when the view pointers above are set. SetUp() insists on isBuilt() once the
        // window has been opened.
        finishBuild();
    }

    // Stands in for the size of the kit being loaded, in kilobytes; the test sees it again through
    // getExpectedMemory().
    int32_t kitKilobytesNeeded() override { return expectedKilobytes; }

    // Notes the press whether or not it is taken, so a test can tell a press that never arrived
    // from one that was refused.
    CMouseEventResult onFrameMouseDown(const CPoint&, const CButtonState& buttons) override
    {
        presses.push_back(buttons);
        return takePresses ? kMouseEventHandled : kMouseEventNotHandled;
    }
    CMouseEventResult onFrameRightClick(const CPoint& where, const CButtonState&) override
    {
        rightClicks.push_back(where);
        return kMouseEventHandled;
    }
    // Takes 'e' only; -1 for other keys lets them go on to the views and then to the late hook.
    // Characters are noted as numbers, so 'e' appears as "early 101" and 'x' as "early 120".
    int32_t onFrameKeyDown(VstKeyCode& key) override
    {
        keys.push_back("early " + std::to_string(key.character));
        return key.character == 'e' ? 1 : -1;
    }
    int32_t onFrameKeyDownLate(VstKeyCode& key) override
    {
        keys.push_back("late " + std::to_string(key.character));
        return 1;
    }
    void soundLibraryPathChosen(const std::string& path) override { chosenPaths.push_back(path); }

    // These getters let the tests, which stand outside the class, reach the views that
    // buildViews() set up.
    CControl* undo() const { return undoButton; }
    CControl* loop() const { return loopButton; }
    CControl* busyView() const { return busyIndicator; }
    CControl* memory() const { return memoryBar; }
    CControl* loadingView() const { return loadingAnimationView; }
    CView* memoryLabel() const { return memoryMeterLabel; }
    CViewContainer* lengthContainer() const { return songLengthContainer; }
    CTextEdit* lengthField() const { return songLengthField; }

    // Set this before the idle pass that handles a loading start, since the meter's full scale
    // comes from it: 8 * 1024 means 8 MB.
    int32_t expectedKilobytes = 0;
    bool takePresses = false;
    std::vector<CButtonState> presses;
    std::vector<CPoint> rightClicks;
    std::vector<std::string> keys;
    std::vector<std::string> chosenPaths;
};

// The fixture passes this function as a template argument to the instrument's entry point, so the
// opened window is a LayerEditor. The editor is created with new, and the caller takes it over.
Mrv2Editor* makeLayerEditor(Zod2Idiz* instrument)
{
    return new LayerEditor(instrument);
}

using editortest::hostNamed;

class SongLayerInHost : public ::testing::Test
{
protected:
    // The default argument lets GoogleTest create the fixture without parameters, while a derived
    // fixture can still choose other host options.
    explicit SongLayerInHost(testhost::HostOptions options = {}) : host(options) {}
    // The instrument has to be loaded before its window can be opened. A failed ASSERT here skips
    // the test body, but TearDown() still runs.
    void SetUp() override
    {
        ASSERT_TRUE(host.loadEntry(&editortest::instrumentEntryWith<&makeLayerEditor>)) << host.error();
        ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0);
        ASSERT_TRUE(editor()->isBuilt());
    }
    // Closes the window before the instrument is unloaded. The learn menu test has already closed
    // it by then, so the close request can arrive twice.
    void TearDown() override
    {
        host.dispatch(effEditClose);
        host.unload();
    }

    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    // Looks the editor up anew on each call and gives null when the instrument's editor is not a
    // LayerEditor.
    LayerEditor* editor() const { return dynamic_cast<LayerEditor*>(instrument()->getEditor()); }
    MvSongFrame* frame() const { return editor()->songFrame(); }
    // Taking the code as an array reference accepts literals such as "tsnm" with their length
    // intact. The count covers the whole record, calls made during SetUp() included, so 0 means
    // the host was not told at all.
    template <size_t N>
    int vendorCalls(const char (&code)[N]) const
    {
        int count = 0;
        for (const testhost::RecordedCall& call : host.recordedCalls())
            count += call.opcode == audioMasterVendorSpecific && call.value == vstFourCC(code);
        return count;
    }
    // Gives null when no call matches, hence the ASSERT_NE before a result is read. The pointer
    // leads into the host's record, so read it at once and do not keep it across further calls.
    template <size_t N>
    const testhost::RecordedCall* lastVendorCall(const char (&code)[N]) const
    {
        const testhost::RecordedCall* last = nullptr;
        for (const testhost::RecordedCall& call : host.recordedCalls())
            if (call.opcode == audioMasterVendorSpecific && call.value == vstFourCC(code))
                last = &call;
        return last;
    }

    // Declared before the host, so the backend is constructed first and destroyed last; the host
    // and its window never outlive it.
    Headless::Backend backend;
    testhost::TestHost host;
};

// The same fixture under another host name. Under this name the editor reports signatures and song
// positions to the host by vendor calls; the plain fixture checks that "tsnm" is not sent.
class SongLayerInStandalone : public SongLayerInHost
{
protected:
    SongLayerInStandalone() : SongLayerInHost(hostNamed("Marovia")) {}
};

TEST(SongLayerTexts, TempoTextsAndSignatureEntries)
{
    struct TempoCase
    {
        double tempo;
        bool integerOnly;
        const char* text;
    };
    // Whole tempos lose their decimals, others get two. 99.999 rounds to 100.00 at two decimals
    // and so shows as "100". With integerOnly the tempo is rounded, not cut: 120.5 gives "121".
    const TempoCase tempos[] = {{120.0, false, "120"},  {120.5, false, "120.50"}, {120.5, true, "121"},
                                {99.999, false, "100"}, {87.25, false, "87.25"},  {87.25, true, "87"}};
    for (const TempoCase& c : tempos)
        EXPECT_EQ(MVSongEditor::tempoFieldText(c.tempo, c.integerOnly), c.text) << c.tempo;

    struct SignatureCase
    {
        int32_t numerator, denominator, index;
    };
    // In the quarter cases the index is the numerator minus 2, so 7/4 gives 5, and 4/2 shares
    // index 2 with 4/4. The eighths follow from 6 on with gaps: 9/8 is 9, but 11/8 is 10. A
    // signature without an entry gives -1.
    const SignatureCase signatures[] = {{2, 4, 0},  {4, 4, 2},  {7, 4, 5},  {4, 2, 2},  {5, 8, 6},   {6, 8, 7},
                                        {7, 8, 8},  {9, 8, 9},  {11, 8, 10}, {12, 8, 11}, {3, 8, -1}, {8, 4, -1},
                                        {1, 4, -1}, {4, 8, -1}};
    for (const SignatureCase& c : signatures)
        EXPECT_EQ(MVSongEditor::timeSignatureMenuIndex(c.numerator, c.denominator), c.index)
            << c.numerator << "/" << c.denominator;
}

TEST_F(SongLayerInHost, UndoAndRedoFollowTheTrackWithTheirOwnTooltipTexts)
{
    SongMidiTrack* track = editor()->songTrack;
    ASSERT_NE(track, nullptr);
    editor()->updateUndoRedoButtons();
    // The space at the end belongs to the text, and the comparison is exact.
    EXPECT_EQ(editor()->getUndoText(), "Nothing to undo ");
    EXPECT_EQ(editor()->getRedoText(), "Nothing to redo ");
    EXPECT_FALSE(editor()->undo()->getMouseEnabled());
    EXPECT_EQ(editor()->undo()->getTooltipText(), "Nothing to undo ");

    // The name given to the step becomes the second half of the button's text: "Undo " plus "Move
    // Blocks".
    track->addUndoStep(SongTrack::kUndoAll, false, "Move Blocks");
    editor()->updateUndoRedoButtons();
    EXPECT_EQ(editor()->getUndoText(), "Undo Move Blocks");
    EXPECT_TRUE(editor()->undo()->getMouseEnabled());
    EXPECT_EQ(editor()->undo()->getTooltipText(), "Undo Move Blocks");

    // The view keeps its own copy while the history changes under it.
    track->undoHistory().renameLastEntry("Renamed");
    EXPECT_EQ(editor()->undo()->getTooltipText(), "Undo Move Blocks");

    // The undo step is still in the history here, so it is the recording alone that disables the
    // button.
    track->setRecording(true);
    editor()->updateUndoRedoButtons();
    EXPECT_FALSE(editor()->undo()->getMouseEnabled());   // not while recording
    track->setRecording(false);
}

TEST_F(SongLayerInHost, TempoAndSignatureShowTheTrackAndTheInstrument)
{
    instrument()->songSequencer->setFixedTempo(120.5);
    editor()->showTempo(true, false);
    EXPECT_STREQ(editor()->getTempoField()->getText(), "120.50");
    // 120.5 / 320 is 0.3765625. The later 400 would give 1.25 and is held at 1, while the text
    // field still shows the full 400.
    EXPECT_FLOAT_EQ(editor()->getTempoSlider()->getValue(), float(120.5 / 320.0));
    editor()->showTempo(false, true);   // unchanged tempo: nothing is rewritten
    EXPECT_STREQ(editor()->getTempoField()->getText(), "120.50");
    // With the same flags as the call before, the new tempo does get through, so it was the
    // unchanged value that kept the display as it was.
    instrument()->songSequencer->setFixedTempo(400.0);
    editor()->showTempo(false, true);
    EXPECT_STREQ(editor()->getTempoField()->getText(), "400");
    EXPECT_FLOAT_EQ(editor()->getTempoSlider()->getValue(), 1.f);

    editor()->songTrack->numerator = 6;
    editor()->songTrack->denominator = 8;
    editor()->showTimeSignature();
    EXPECT_EQ(editor()->getTimeSignatureMenu()->getCurrentId(), 7);
    // The denominator is still 8, so this makes 3/8, whose index is -1. The menu then keeps its
    // last selection instead of losing it.
    editor()->songTrack->numerator = 3;
    editor()->showTimeSignature();
    EXPECT_EQ(editor()->getTimeSignatureMenu()->getCurrentId(), 7);   // 3/8 is not offered
    EXPECT_EQ(vendorCalls("tsnm"), 0);                                 // a plug-in host is told nothing
}

TEST_F(SongLayerInStandalone, TheProgramHearsTheSignatureAndPlaysOnFromANewPosition)
{
    editor()->songTrack->numerator = 7;
    editor()->songTrack->denominator = 8;
    editor()->showTimeSignature();
    ASSERT_NE(lastVendorCall("tsnm"), nullptr);
    // The signature travels as two calls, the numerator under "tsnm" and the denominator under
    // "tsdn", each as a float in opt.
    EXPECT_EQ(lastVendorCall("tsnm")->opt, 7.f);
    EXPECT_EQ(lastVendorCall("tsdn")->opt, 8.f);

    // Stopped: the track's play head moves; playing: the program plays on from there.
    editor()->setSongPosition(12.0);
    EXPECT_EQ(editor()->songTrack->getPlayHeadPosition(), 12.0);
    EXPECT_EQ(vendorCalls("splp"), 0);
    // Only the track's flag is set, and that alone decides which way setSongPosition() goes: 12.0
    // moved the play head without a call, 16.0 is sent as "splp".
    editor()->songTrack->setPlaying(true);
    editor()->setSongPosition(16.0);
    ASSERT_NE(lastVendorCall("splp"), nullptr);
    EXPECT_EQ(lastVendorCall("splp")->opt, 16.f);
    editor()->songTrack->setPlaying(false);
}

TEST_F(SongLayerInHost, EventsTheInstrumentPassesOnAreRecordedIntoTheRecordingTrack)
{
    SongMidiTrack* track = editor()->songTrack;
    // The play head gives a recorded event its time, so the note below must land at exactly 4.0.
    track->setPlayHeadPosition(4.0);
    track->setPlaying(true);
    editor()->recordMidi(0x90, 36, 90, 0, false, true);   // not recording: nothing
    track->setRecording(true);
    // From the audio thread, through the track's ring; a host event brings its own note-off.
    std::thread([this] { editor()->recordMidi(0x90, 38, 100, 0, false, true); }).join();
    // Moves what waits in the ring into the take block, on this thread. The join before it
    // guarantees that the event has already been written.
    track->recordingIdle();
    const MidiLoop* take = track->getTakeBlock(0)->getLoop();
    // One event proves two things: note 36, played before recording was on, was dropped, and no
    // note-off was added to note 38.
    ASSERT_EQ(take->events.size(), 1u);
    EXPECT_EQ(take->events[0].data1, 38);
    EXPECT_DOUBLE_EQ(take->events[0].time, 4.0);
    track->setRecording(false);
    track->setPlaying(false);
}

TEST_F(SongLayerInHost, TheMidiLampStaysLitAtLeastFiftyMillisecondsAfterItLit)
{
    // Each idle pass without new events is an off-notification.
    auto idleAt = [this](uint32_t ms) {
        // The lamp is timed by the backend's clock, which the test sets itself, so the result does
        // not depend on how fast the machine runs.
        backend.setNow(ms);
        host.dispatch(effEditIdle);
        return editor()->isMidiLampLit();
    };
    // Starts one second ahead, well clear of the times used while the window was opened.
    const uint32_t start = backend.now() + 1000;
    std::thread([this] { editor()->midiInputLight(true); }).join();   // as from the audio thread
    EXPECT_TRUE(idleAt(start));
    EXPECT_TRUE(idleAt(start + 20));    // too early: kept lit, its time moved back
    EXPECT_FALSE(idleAt(start + 30));   // the next off darkens it

    // A note shown through showMidiInput() lights the same lamp, and the timing starts afresh at
    // the idle pass that sees it.
    std::thread([this] { editor()->showMidiInput(0x90, 38); }).join();
    EXPECT_TRUE(idleAt(start + 40));
    // With 60 ms gone the minimum of 50 is over, so the first off-notification is enough this
    // time; above it took a second one.
    EXPECT_FALSE(idleAt(start + 100));   // 60 ms after lighting
}

TEST_F(SongLayerInHost, LoaderWorkFromAnotherThreadDrivesTheMemoryMeterAtIdle)
{
    // The loaded amount is counted outside the editor and the instrument. Anything an earlier test
    // left there would spoil the 3 of 8 MB expected below.
    resetSampleMemoryForTesting();
    editor()->expectedKilobytes = 8 * 1024;
    std::thread([this] { editor()->PlugWorking(true); }).join();   // the loader thread
    EXPECT_FALSE(editor()->isPlugWorking());                        // nothing before the idle pass
    trackSampleMemory(int64_t(3) << 20);                            // 3 MB loaded
    // Takes over what the loader thread reported. PlugWorking() leaves the visible state alone
    // until this pass, so the views change on the thread that owns them.
    editor()->periodicUpdate();
    EXPECT_TRUE(editor()->isPlugWorking());
    EXPECT_EQ(editor()->getExpectedMemory(), 8 * 1024);
    EXPECT_TRUE(editor()->memory()->isVisible());
    // 3 MB loaded of the 8 * 1024 KB expected: 0.375 of the bar.
    EXPECT_FLOAT_EQ(editor()->memory()->getValue(), 3.f / 8.f);
    EXPECT_EQ(editor()->memoryLabel()->getTooltipText(), "Loaded 3 MB");

    std::thread([this] { editor()->PlugWorking(false); }).join();
    editor()->periodicUpdate();
    EXPECT_FALSE(editor()->isPlugWorking());
    EXPECT_FALSE(editor()->memory()->isVisible());
    EXPECT_TRUE(editor()->loadingView()->isVisible());
    // An animation is found by its view and its name together, so both must match what the editor
    // registered.
    EXPECT_TRUE(frame()->getAnimator()->hasAnimation(editor()->loadingView(), "Loading Animation"));
    backend.advance(600);   // 500 ms linear to the end
    EXPECT_FLOAT_EQ(editor()->loadingView()->getValue(), 1.f);

    // A start and a stop between two idle passes are both seen.
    editor()->expectedKilobytes = 4 * 1024;
    // Both calls come before the next idle pass. Had only the final state been kept, the expected
    // memory would still be 8 * 1024; the new 4 * 1024 shows that the start was handled too.
    editor()->PlugWorking(true);
    editor()->PlugWorking(false);
    editor()->periodicUpdate();
    EXPECT_FALSE(editor()->isPlugWorking());
    EXPECT_EQ(editor()->getExpectedMemory(), 4 * 1024);
    // Takes the 3 MB off again, so the shared count ends where it began.
    trackSampleMemory(-(int64_t(3) << 20));
}

TEST_F(SongLayerInHost, TheSongExportWritesAWaveFileAndAnAbortWritesNone)
{
    testsupport::TempDir folder;
    const std::string path = folder.path() + "/song.wav";
    // One bar with a kick: the song has a length to render.
    editor()->songTrack->addLoopAt(makeLoop({on(0.0, 36), off(0.5, 36)}, 4.0).release(), 0.0);
    // Puts the play head past the four-beat bar, so that finding it at 0.0 after the export shows
    // it was really moved.
    editor()->songTrack->setPlayHeadPosition(8.0);
    editor()->startExport(path);
    // On failure the error log is printed along with the message, as the bare flag would not tell
    // why the export did not start.
    ASSERT_TRUE(editor()->isExportRunning()) << testsupport::readFile(logFolder() + "/errlog.doc");
    EXPECT_NE(dynamic_cast<ProgressDialog*>(editor()->getModalPage()), nullptr);
    EXPECT_EQ(editor()->getLastExportFolder(), folder.path());
    // periodicUpdate() drives the export forward, and the sleeps add up to 15 seconds at most
    // (3000 x 5 ms). An export that hangs therefore fails at the ASSERT below instead of blocking
    // the test run.
    for (int i = 0; i < 3000 && editor()->isExportRunning(); ++i) {
        editor()->periodicUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(editor()->isExportRunning());
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    EXPECT_EQ(editor()->songTrack->getPlayHeadPosition(), 0.0);
    ASSERT_TRUE(std::filesystem::exists(path)) << testsupport::readFile(logFolder() + "/errlog.doc");
    // Read back by an independent reader: 16-bit stereo at the host's rate.
    const std::string script = "import wave,sys; w=wave.open(sys.argv[1]); "
                               "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes() > 0)";
    // The script holds spaces, semicolons and brackets, and the path may hold anything the
    // temporary folder's name does, so both are quoted for the shell.
    const auto read = testsupport::runCommand(std::string(testsupport::kPython) + " -c "
                                                + testsupport::shellQuote(script) + " "
                                                + testsupport::shellQuote(path));
    // Two channels, two bytes per sample, 44100 frames per second and at least one frame; the line
    // break comes from Python's print.
    EXPECT_EQ(read.output, "2 2 44100 True\n");

    const std::string aborted = folder.path() + "/aborted.wav";
    editor()->startExport(aborted);
    editor()->abortExport();
    // One direct step after the abort is enough to finish: it returns true, and the export no
    // longer runs, so no waiting loop is needed.
    EXPECT_TRUE(editor()->runExport(true));
    EXPECT_FALSE(editor()->isExportRunning());
    EXPECT_FALSE(std::filesystem::exists(aborted));
    EXPECT_EQ(editor()->getModalPage(), nullptr);
}

TEST_F(SongLayerInHost, TheLearnMenuStartsReversedLearningUnderAGreyOverlayAndStopsIt)
{
    CControl* control = editor()->loop();
    // Switched on first, so that the copy over the grey overlay can be seen to take the control's
    // value as well as its place.
    control->setValue(1.f);
    const CPoint at(310, 610);
    editor()->setLearnLook(150, 180, 0);
    // The answer has to be set before the menu opens, because the choice is made inside
    // showLearnMenu(). Entries count from 0.
    backend.answerPopup(1);   // "MIDI Learn Reversed"
    editor()->showLearnMenu(control, ActionBinding(nullptr, nullptr, 5, 0), at);
    EXPECT_EQ(editor()->getLearnMenu(), nullptr);   // released once chosen
    EXPECT_TRUE(instrument()->learning());
    EXPECT_EQ(editor()->getLearnTarget().reversed, 1);
    CViewContainerGrey* overlay = editor()->getLearnOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getViewSize(), CRect(0, 0, 900, 660));
    // The cast checks that the copy is of the control's own class, not just some view of the same
    // size.
    auto* copy = dynamic_cast<COnOffButton*>(editor()->getLearnedCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getViewSize(), control->getViewSize());
    EXPECT_EQ(copy->getValue(), 1.f);

    // Learning again: "Abort MIDI Learn" is the first entry and ends it.
    backend.answerPopup(0);
    editor()->showLearnMenu(control, ActionBinding(nullptr, nullptr, 5, 0), at);
    EXPECT_FALSE(instrument()->learning());
    EXPECT_EQ(editor()->getLearnOverlay(), nullptr);

    // A stored controller (id 99 + slot) binds the target; "Remove" clears it.
    backend.answerPopup(2);
    // With one stored controller, entry 2 is "CC7", right after the two learn entries; its id is
    // 99 + 7 = 106. Choosing it binds slot 7 to parameter 5 at once, without any learning.
    editor()->showLearnMenu(control, ActionBinding(nullptr, nullptr, 5, 0), at, {{7, "CC7"}});
    ASSERT_NE(instrument()->target(7), nullptr);
    EXPECT_EQ(instrument()->target(7)->parameterId, 5);
    EXPECT_FALSE(instrument()->learning());
    backend.answerPopup(0, {2});   // "Remove" (after the two learn entries), its "CC7"
    // No stored controllers are passed this time, which is why "Remove" stands at index 2. The 0
    // in the answer then picks the first entry of its submenu.
    editor()->showLearnMenu(control, ActionBinding(nullptr, nullptr, 5, 0), at);
    // Either outcome counts as removed: no target in the slot, or a target that is no longer
    // bound.
    EXPECT_TRUE(instrument()->target(7) == nullptr || !instrument()->target(7)->bound());
    backend.cancelPopup();
    editor()->showLearnMenu(control, ActionBinding(nullptr, nullptr, 5, 0), at);
    EXPECT_EQ(editor()->getLearnMenu(), nullptr);   // a cancelled menu is released too

    // Closing the window ends the learning it showed.
    backend.answerPopup(0);
    // No learning is running at this point, so entry 0 starts it here instead of aborting it.
    editor()->showLearnMenu(control, ActionBinding(nullptr, nullptr, 5, 0), at);
    ASSERT_TRUE(instrument()->learning());
    host.dispatch(effEditClose);
    EXPECT_FALSE(instrument()->learning());
}

TEST_F(SongLayerInHost, WithoutTheGreyLookASignStandsCentredOnTheLearnedControl)
{
    // With zeros for the grey look no overlay is made, and the picture in the third place is used
    // instead.
    editor()->setLearnLook(0, 0, 140);   // skin image 140: 34 x 66, two looks
    CControl* control = editor()->loop();   // (300, 605, 330, 630)
    backend.answerPopup(0);
    editor()->showLearnMenu(control, ActionBinding(nullptr, nullptr, 9, 0), CPoint(310, 610));
    EXPECT_TRUE(instrument()->learning());
    EXPECT_EQ(editor()->getLearnOverlay(), nullptr);
    CPict* sign = editor()->getLearnSign();
    ASSERT_NE(sign, nullptr);
    // The control's centre is (315, 617.5), and the half pixel is dropped. Half of 34 x 66 is 17
    // and 33, so left is 315 - 17 = 298 and top is 617 - 33 = 584.
    EXPECT_EQ(sign->getViewSize(), CRect(298, 584, 332, 650));   // centre (315, 617)

    backend.answerPopup(0);   // "Abort MIDI Learn"
    editor()->showLearnMenu(control, ActionBinding(nullptr, nullptr, 9, 0), CPoint(310, 610));
    EXPECT_FALSE(instrument()->learning());
    EXPECT_EQ(editor()->getLearnSign(), nullptr);
    // The sign is hidden, not destroyed, when learning ends. That is why the old pointer can still
    // be used here and is expected again below.
    EXPECT_FALSE(sign->isVisible());

    // The same picture comes back for the next control.
    backend.answerPopup(0);
    editor()->showLearnMenu(editor()->undo(), ActionBinding(nullptr, nullptr, 9, 0), CPoint(30, 510));
    EXPECT_EQ(editor()->getLearnSign(), sign);
    // The undo button's centre is (31, 517.5), so left is 31 - 17 = 14 and top is 517 - 33 = 484.
    EXPECT_EQ(sign->getViewSize(), CRect(14, 484, 48, 550));   // centre of (21, 507, 41, 528)
    editor()->stopLearning();
}

TEST_F(SongLayerInHost, TheBusyIndicatorRunsWithTheClockWhileBusy)
{
    // The indicator moves by the time that passes between idle passes, so one is made just before
    // the clock is advanced.
    host.dispatch(effEditIdle);
    editor()->setBusy(true);
    backend.setNow(backend.now() + 300);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(editor()->busyView()->isVisible());
    // The value counts seconds: 300 ms give 0.3, with a little room for rounding.
    EXPECT_NEAR(editor()->busyView()->getValue(), 0.3f, 0.02f);
    backend.setNow(backend.now() + 800);   // past 1: starts again at 0
    host.dispatch(effEditIdle);
    // 0.3 + 0.8 would be 1.1. The value goes back to exactly 0 and does not carry the extra 0.1
    // over.
    EXPECT_EQ(editor()->busyView()->getValue(), 0.f);
    editor()->setBusy(false);
    host.dispatch(effEditIdle);
    EXPECT_FALSE(editor()->busyView()->isVisible());
}

TEST_F(SongLayerInHost, FramePressesSwallowChordsAndAskTheEditorsHooksInOrder)
{
    MvSongFrame* songFrame = frame();
    ASSERT_NE(songFrame, nullptr);
    // None of the views from buildViews() covers this point, so the presses below meet no control
    // and reach the frame's own handling.
    CPoint empty(700, 300);
    EXPECT_EQ(songFrame->onMouseDown(empty, kLButton | kRButton), kMouseEventHandled);
    EXPECT_TRUE(editor()->presses.empty());   // the chord reached nobody
    EXPECT_FALSE(songFrame->isPressActive());

    // A right click on no control goes to the editor's right-click hook.
    EXPECT_EQ(songFrame->onMouseDown(empty, kRButton), kMouseEventHandled);
    ASSERT_EQ(editor()->rightClicks.size(), 1u);
    // Unlike a left press taken by the editor, a right click handled by its hook does count as an
    // active press, until the left button or the release ends it.
    EXPECT_TRUE(songFrame->isPressActive());
    // A left press while the right is held is swallowed (and ends the press).
    EXPECT_EQ(songFrame->onMouseDown(empty, kLButton), kMouseEventHandled);
    EXPECT_FALSE(songFrame->isPressActive());
    songFrame->onMouseUp(empty, kRButton);

    // A press the editor takes needs no further events and starts no press.
    editor()->takePresses = true;
    // This result tells the caller not to send moves or a release for the press, which fits with
    // no press being active afterwards.
    EXPECT_EQ(songFrame->onMouseDown(empty, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(songFrame->isPressActive());
    editor()->takePresses = false;

    // Keys: the early hook first; the late one only for keys no view took.
    VstKeyCode taken {'e', 0, 0};
    VstKeyCode other {'x', 0, 0};
    EXPECT_EQ(songFrame->onKeyDown(taken), 1);
    EXPECT_EQ(songFrame->onKeyDown(other), 1);
    // There is no "late 101", because the early hook took 'e' and ended its way. 'x' was turned
    // down there, no view wanted it, and so it reached the late hook.
    const std::vector<std::string> expected = {"early 101", "early 120", "late 120"};
    EXPECT_EQ(editor()->keys, expected);
}

TEST_F(SongLayerInHost, CustomCursorsComeFromSkinImagesWithTheirHotSpots)
{
    MvSongFrame* songFrame = frame();
    struct Case
    {
        int32_t id;
        int hotX;
    };
    // Each case pairs an image id with the x of its hot spot; y is 0 for all of them. 1010 stands
    // last on purpose: the checks after the loop expect it to be the current cursor.
    const Case cases[] = {{1001, 0}, {1002, 32}, {1004, 16}, {1005, 32}, {1007, 16}, {1010, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(songFrame->setCustomCursor(c.id)) << c.id;
        ASSERT_FALSE(backend.cursors().empty());
        EXPECT_TRUE(backend.cursors().back().image);
        EXPECT_EQ(backend.cursors().back().hotSpot, CPoint(c.hotX, 0)) << c.id;
    }
    // Black pixels of the picture are transparent in the cursor, the rest kept.
    BitmapCache images;
    // The picture is fetched by the same id as the current cursor, so the two can be compared
    // pixel by pixel.
    CBitmap* picture = images.getById(1010);
    CBitmap* cursor = songFrame->getCustomCursor();
    int black = 0;
    for (int y = 0; y < picture->getHeight(); ++y)
        for (int x = 0; x < picture->getWidth(); ++x) {
            const CColor c = picture->getPixel(x, y);
            // A pixel that is already transparent does not count as black even if its colour is 0;
            // its alpha of 0 is expected in the cursor either way.
            const bool isBlack = c.alpha > 0 && c.red == 0 && c.green == 0 && c.blue == 0;
            black += isBlack;
            EXPECT_EQ(cursor->getAlpha(x, y), isBlack ? 0 : c.alpha) << x << "," << y;
        }
    // Without a single black pixel the loop would pass and prove nothing about transparency.
    EXPECT_GT(black, 0);

    const size_t shown = backend.cursors().size();
    EXPECT_TRUE(songFrame->setCustomCursor(1010));   // asked again: shown again
    EXPECT_EQ(backend.cursors().size(), shown + 1);
    EXPECT_FALSE(songFrame->setCustomCursor(4321));  // no such image: unchanged
    EXPECT_EQ(songFrame->getCustomCursorId(), 1010);
    // A standard cursor clears the custom id to -1, and the backend's newest entry then carries no
    // image.
    songFrame->setStandardCursor(kCursorHand);
    EXPECT_EQ(songFrame->getCustomCursorId(), -1);
    EXPECT_FALSE(backend.cursors().back().image);

    songFrame->showCursor(false);
    EXPECT_FALSE(backend.isCursorVisible());
    songFrame->showCursor(true);
    EXPECT_TRUE(backend.isCursorVisible());
}

TEST_F(SongLayerInHost, KnobModesLibraryPathsAndTheSongLengthField)
{
    // The user's knob mode is the process's: the program's later tests find
    // it as it was.
    const int32_t userMode = EditorBase35::userKnobMode;
    for (int32_t mode : {-1, 0, 1, 2})
        EXPECT_TRUE(editor()->setKnobMode(mode)) << mode;
    // The values just outside the accepted range of -1 to 2. The mode still being 2 afterwards
    // shows that a refused value changes nothing.
    for (int32_t mode : {-2, 3})
        EXPECT_FALSE(editor()->setKnobMode(mode)) << mode;
    EXPECT_EQ(EditorBase35::userKnobMode, 2);
    // No ASSERT stands between saving the mode and this line, so a failed check above cannot skip
    // the restoring.
    EditorBase35::userKnobMode = userMode;

    editor()->setSoundLibraryPath("/usr/share/sounds/kit");
    // A path under /usr is held back until it is confirmed, so the hook has not been called yet.
    // "/usrlocal" only begins with the same letters and goes through at once.
    EXPECT_TRUE(editor()->isLibraryPathPending());
    EXPECT_TRUE(editor()->chosenPaths.empty());
    editor()->confirmSoundLibraryPath();
    editor()->setSoundLibraryPath("/usrlocal/kit");   // only whole folder names count
    const std::vector<std::string> chosen = {"/usr/share/sounds/kit", "/usrlocal/kit"};
    EXPECT_EQ(editor()->chosenPaths, chosen);

    // 800 beats: 200 bars of 4/4, 266 of 6/8; the field stays in the frame.
    MVSongMidiTrack track(&instrument()->sequencerPlug);
    // The editor's own track is kept here and must be put back at the end: the replacement is a
    // local object, and the editor lives on after this test body.
    SongMidiTrack* own = editor()->songTrack;
    editor()->songTrack = &track;
    editor()->showSongLengthField(850);
    EXPECT_STREQ(editor()->lengthField()->getText(), "200");
    EXPECT_TRUE(editor()->lengthContainer()->isVisible());
    // At x = 850 the 167 wide dialog would end at 1017, so it is moved left until its right edge
    // meets the frame's at 900.
    EXPECT_EQ(editor()->lengthContainer()->getViewSize().right, 900);
    EXPECT_EQ(frame()->getFocusView(), editor()->lengthField());
    editor()->songTrack->numerator = 6;
    editor()->songTrack->denominator = 8;
    editor()->showSongLengthField(100);
    // A bar of 6/8 lasts 3 beats, and 800 / 3 = 266.67 is cut to whole bars, not rounded up to
    // 267.
    EXPECT_STREQ(editor()->lengthField()->getText(), "266");
    // From 100 the dialog ends at 267, well inside the frame, so it stays where it was asked to
    // be.
    EXPECT_EQ(editor()->lengthContainer()->getViewSize().left, 100);
    editor()->hideSongLengthField();
    EXPECT_FALSE(editor()->lengthContainer()->isVisible());

    // Has to be asked while the empty local track is still in place; -1 marks a song without an
    // end.
    EXPECT_EQ(editor()->songEnd(), -1.0);   // no blocks
    editor()->songTrack = own;
}

}  // namespace
