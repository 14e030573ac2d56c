// The tempo window and the metronome dialog on a private Xvfb: where the
// tempo window opens, what typing does to the engine's tempo, the note values
// offered per denominator, the level sliders and the audition; screenshots of
// both dialogs.
// GoogleTest before the X11 headers that the probes bring: X11 defines a
// macro None, which would replace GoogleTest's own type of that name.
#include <gtest/gtest.h>

#include "wxWidgets/DisplayPlacement.h"
#include "tests/host/HostFrameSupport.h"
#include "wxWidgets/HostWindow.h"
#include "wxWidgets/MetronomeDialog.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "wxWidgets/TempoDialog.h"
#include "tests/Common/wxWidgets/WxProbe.h"
#include "tests/platform/vstgui/x11/XServer.h"
#include "host/solohost.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A base class, not a member of MainWindow, because bases are built before members and in the
// order they are listed. As the first base it exists by the time TestFrame's constructor receives
// a reference to the scripted dialogs.
struct DialogsHolder
{
    ScriptedDialogs scripted;
};

// The product's main window (its toolkit-free part) on a plain toolkit frame.
class MainWindow : private DialogsHolder, public wxFrame, public TestFrame, public HostWindow
{
public:
    // The same object is the toolkit's frame and the host's frame. The engine is only borrowed:
    // the suite creates it and deletes it after the toolkit has shut down.
    MainWindow(solohost* engine, const wxRect& rect)
        : wxFrame(nullptr, wxID_ANY, "Marovia", rect.GetPosition(), rect.GetSize()), TestFrame(engine, scripted)
    {
    }
    wxFrame* frameWindow() override { return this; }
    HostFrame& hostFrame() override { return *this; }
    // Nothing to do here, since each test decides itself whether the frame is shown.
    void showAndOpen(const std::string&) override {}
};

// The engine's metronome with a record of what the dialog changed.
class RecordingListener : public MetronomeListener
{
public:
    // The listener keeps a reference, so the engine has to outlive it. The tests make a listener
    // on the stack for each case over the suite's one engine.
    explicit RecordingListener(solohost& engine) : e(engine) {}
    bool getMetronomeOn() override { return e.getMetronomeOn(); }
    // The comma operator logs the call before passing it on, so the record has the order in which
    // the dialog made its calls. Getters are forwarded without a log entry; a dialog that only
    // reads leaves the record empty.
    void setMetronomeOn(bool on) override { log("metronome", on), e.setMetronomeOn(on); }
    void setBeatLength(float q) override { log("beat", q), e.setBeatLength(q); }
    float getBeatLength() override { return e.getBeatLength(); }
    void setTimeSigNumerator(int32_t n) override { log("numerator", n), e.setTimeSigNumerator(n); }
    void setTimeSigDenominator(int32_t d) override { log("denominator", d), e.setTimeSigDenominator(d); }
    int32_t getTimeSigNumerator() override { return e.getTimeSigNumerator(); }
    int32_t getTimeSigDenominator() override { return e.getTimeSigDenominator(); }
    void selectClick1(int32_t i) override { log("click1", i), e.selectClick1(i); }
    void selectClick2(int32_t i) override { log("click2", i), e.selectClick2(i); }
    std::string getClick1Name() override { return e.getClick1Name(); }
    std::string getClick2Name() override { return e.getClick2Name(); }
    void setClick1Volume(float g) override { log("volume1", g), e.setClick1Volume(g); }
    void setClick2Volume(float g) override { log("volume2", g), e.setClick2Volume(g); }
    float getClick1Volume() override { return e.getClick1Volume(); }
    float getClick2Volume() override { return e.getClick2Volume(); }
    int32_t getClickCount() override { return e.getClickCount(); }
    std::string getClickName(int32_t i) override { return e.getClickName(i); }
    void setPreview(bool on) override { log("preview", on), e.setPreview(on); }
    bool getClickOnPlay() override { return e.getClickOnPlay(); }
    void setClickOnPlay(bool on) override { log("clickOnPlay", on), e.setClickOnPlay(on); }

    // One entry per setter call, as a name and a value such as "denominator 8" or "beat 0.5".
    // Tests clear it once a dialog is set up, so that only the calls they provoke remain.
    std::vector<std::string> calls;

private:
    // Taking a double lets one function serve switches, indices and gains: true prints as 1, an
    // index without decimals, and 0.5f as 0.5, which keeps the expected strings short.
    void log(const char* what, double value)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%s %.8g", what, value);
        calls.emplace_back(text);
    }
    solohost& e;
};

// Server, toolkit, engine and X client are made once for the suite. The engine's tempo, time
// signature and click levels therefore carry over from test to test, so a test sets what it
// depends on instead of counting on defaults.
class Dialogs : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The X server has to run before anything else, as both the toolkit and the test's own
        // client connect to it.
        server = new xtest::Xvfb(1280, 800);
        ASSERT_TRUE(server->ok()) << server->error();
        // Read by GTK when it starts, so these come before wxEntryStart. The X11 backend is needed
        // because window ids are fetched with gdk_x11 calls, and a scale of 1 keeps toolkit pixels
        // equal to X pixels, so the gap of 14 can be compared directly.
        setenv("GDK_BACKEND", "x11", 1);
        setenv("GDK_SCALE", "1", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        // Static because the toolkit may go on using the argument count and vector after this
        // function has returned. The vector ends with a null pointer, as main's does.
        static int argc = 1;
        static char name[] = "test_hostdialogs";
        static char* argv[] = {name, nullptr};
        // The application object is set before the toolkit starts so that a graphical one is used.
        // From here on the toolkit owns it, and wxEntryCleanup deletes it.
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        // wxEntryStart does not run the application's own initialisation, so it is called here by
        // hand.
        ASSERT_TRUE(wxTheApp->CallOnInit());
        engine = new solohost(HostIdentity{"Marovia", "", ""});
        client = new xtest::Client;
    }
    // The X client and the toolkit close their connections while the server still runs, so the
    // server goes last.
    static void TearDownTestSuite()
    {
        delete client;
        wxEntryCleanup();
        delete engine;
        delete server;
    }

    // Lets the toolkit and the X server catch up.
    static void pump(int milliseconds = 150) { wxprobe::pump(milliseconds); }
    // Works only for a window that has been shown: before that GTK has not created the underlying
    // X window whose id is asked for.
    static Window xid(wxWindow* window) { return wxprobe::xid(window); }
    // Reads the GTK entry beneath the control rather than the control's numeric value, so a test
    // sees the text a person would see, including an empty field.
    static std::string entryText(wxSpinCtrl* spin)
    {
        return gtk_entry_get_text(GTK_ENTRY(spin->GetHandle()));
    }
    // What typing does: the field's whole text replaced at once.
    static void typeInto(wxSpinCtrl* spin, const char* text)
    {
        // Set on the GTK entry and not through the control's SetValue, so that the dialog hears of
        // the change as it does when a person edits the text.
        gtk_entry_set_text(GTK_ENTRY(spin->GetHandle()), text);
        pump(50);
    }
    static void keepScreenshot(wxWindow* window, const std::string& name)
    {
        // ASSERT_TRUE returns from this helper only. The test is marked as failed but goes on with
        // its next line.
        ASSERT_TRUE(wxprobe::keepScreenshot(*client, window, name));
    }
    static std::vector<std::string> playLabels(MetronomeDialog& dialog)
    {
        std::vector<std::string> labels;
        for (unsigned i = 0; i < dialog.playChoice()->GetCount(); ++i)
            labels.push_back(dialog.playChoice()->GetString(i).utf8_string());
        return labels;
    }

    static xtest::Xvfb* server;
    static solohost* engine;
    static xtest::Client* client;
};

xtest::Xvfb* Dialogs::server = nullptr;
solohost* Dialogs::engine = nullptr;
xtest::Client* Dialogs::client = nullptr;

TEST_F(Dialogs, TheTempoWindowOpensBesideTheMainWindowOnTheSideWithMoreRoom)
{
    struct Row
    {
        const char* what;
        wxRect main;
        bool left;
    } rows[] = {
        {"window on the left half: the tempo window goes right", {100, 120, 400, 300}, false},
        {"window on the right half: the tempo window goes left", {800, 60, 400, 300}, true},
    };
    for (const Row& row : rows) {
        // The toolkit's Destroy deletes top-level windows itself, hence new without a matching
        // delete here.
        auto* main = new MainWindow(engine, row.main);
        main->Show();
        pump();
        auto* tempo = new TempoDialog(*main, "Set Tempo");
        // Placed before it is shown, so that it appears at its final position. The edges are then
        // read back from the X server, not from what the toolkit believes.
        placeBeside(tempo, main, 14);
        tempo->Show();
        pump();
        const VSTGUI::CRect mainRect = client->rootRect(xid(main));
        const VSTGUI::CRect tempoRect = client->rootRect(xid(tempo));
        // On the screen 1280 wide the centre is 640. The first window's centre is 100 + 200 = 300,
        // leaving more room on the right; the second's is 800 + 200 = 1000, so the tempo window's
        // right edge must end 14 pixels before its left edge.
        if (row.left)
            EXPECT_EQ(tempoRect.right, mainRect.left - 14) << row.what;
        else
            EXPECT_EQ(tempoRect.left, mainRect.right + 14) << row.what;
        EXPECT_EQ(tempoRect.top, mainRect.top) << row.what;
        EXPECT_EQ(tempo->GetTitle(), "Set Tempo");
        tempo->Destroy();
        main->Destroy();
        pump(50);
    }
}

TEST_F(Dialogs, TypingATempoSetsItAtOnceAndSetTempoOnlyShowsIt)
{
    // A fraction close to the next whole number tells truncation from rounding: 97.9 must show as
    // 97, not 98.
    engine->setTempo(97.9);
    auto* main = new MainWindow(engine, wxRect(100, 100, 300, 200));
    main->Show();
    auto* tempo = new TempoDialog(*main, "Set Tempo");
    tempo->Show();
    pump();
    EXPECT_EQ(tempo->getTempo(), 97) << "the engine's tempo, truncated";
    EXPECT_EQ(entryText(tempo->spinControl()), "97");

    // Each change of the text reaches the engine without Enter or a loss of focus, so a person
    // typing 30 passes through a tempo of 3.
    typeInto(tempo->spinControl(), "3");
    EXPECT_EQ(engine->getTempo(), 3.0);
    // An emptied field counts as 1, in the engine as well as in the field, so the engine is never
    // left at a tempo of 0 here.
    typeInto(tempo->spinControl(), "");
    EXPECT_EQ(engine->getTempo(), 1.0);
    EXPECT_EQ(entryText(tempo->spinControl()), "1");
    typeInto(tempo->spinControl(), "250");
    EXPECT_EQ(engine->getTempo(), 250.0);
    keepScreenshot(tempo, "marovia64-tempo-window");

    // The opposite direction: the display follows the call while the engine stays at the 250 typed
    // before. Sending it back would turn every displayed tempo into a change.
    tempo->setTempo(120);
    pump(50);
    EXPECT_EQ(entryText(tempo->spinControl()), "120");
    EXPECT_EQ(engine->getTempo(), 250.0) << "showing a tempo sends nothing";
    tempo->Destroy();
    main->Destroy();
    pump(50);
}

TEST_F(Dialogs, PlayOffersTheNoteValuesOfTheDenominatorAndSelectsTheStoredBeat)
{
    RecordingListener listener(*engine);
    const std::vector<std::string> all = {"Half Notes",           "Quarter Notes",   "Quarter Triplet Notes",
                                          "Eighth Notes",         "Eighth Triplet Notes", "Sixteenth Notes",
                                          "Sixteenth Triplet Notes"};
    // Beat lengths are in quarter notes, so 0.5 is an eighth. The selected value is an index into
    // the offered names, with -1 for an empty list. A stored beat that is not offered, such as 1.0
    // with a denominator of 8, falls back to the first entry, 0.5; with nothing offered the dialog
    // reports the stored beat itself.
    struct Row
    {
        int32_t denominator;
        float stored;
        std::vector<std::string> offered;
        int selected;
        float selectedBeat;
    } rows[] = {
        {2, 1.0f, all, 1, 1.0f},
        {4, 1.0f / 3.0f, {"Quarter Notes", "Eighth Notes", "Eighth Triplet Notes", "Sixteenth Notes",
                          "Sixteenth Triplet Notes"}, 2, 0.33333334f},
        {8, 0.5f, {"Eighth Notes", "Sixteenth Notes", "Sixteenth Triplet Notes"}, 0, 0.5f},
        {8, 0.25f, {"Eighth Notes", "Sixteenth Notes", "Sixteenth Triplet Notes"}, 1, 0.25f},
        {8, 1.0f, {"Eighth Notes", "Sixteenth Notes", "Sixteenth Triplet Notes"}, 0, 0.5f},
        {16, 0.25f, {"Sixteenth Notes"}, 0, 0.25f},
        {32, 0.125f, {}, -1, 0.125f},
    };
    for (const Row& row : rows) {
        // Set on the engine directly and not through the listener, so that the preparation stays
        // out of the record.
        engine->setTimeSigDenominator(row.denominator);
        engine->setBeatLength(row.stored);
        {
            MetronomeDialog dialog(nullptr, {"Click1_Hard"}, listener, MetronomeDialog::kMainWindowOptions);
            // Cleared between construction and priming, so the check at the end of the block
            // covers what filling the controls sends.
            listener.calls.clear();
            primeMetronomeDialog(dialog, listener);
            EXPECT_EQ(playLabels(dialog), row.offered) << row.denominator;
            EXPECT_EQ(dialog.playChoice()->GetSelection(), row.selected) << row.denominator << " " << row.stored;
            EXPECT_FLOAT_EQ(dialog.selectedBeatLength(), row.selectedBeat) << row.denominator;
            // Matters most where the selection differs from the stored beat: with a denominator of
            // 8 and a stored 1.0 the dialog shows eighths, yet the engine must keep 1.0 until a
            // person chooses something.
            EXPECT_EQ(engine->getBeatLength(), row.stored) << "opening the dialog changes nothing";
            // Switching the audition off is the one call allowed here, because it leaves the
            // engine's settings alone.
            EXPECT_TRUE(listener.calls.empty() || listener.calls == std::vector<std::string>{"preview 0"});
        }
    }
    // The engine is shared by the suite, so it goes back to a quarter-note beat instead of keeping
    // the last row's 32 and 0.125.
    engine->setTimeSigDenominator(4);
    engine->setBeatLength(1.0f);
}

TEST_F(Dialogs, LevelsAreDecibelsOfTheClickGains)
{
    struct Row
    {
        int decibels;
        float gain;   // 10^(dB / 20), from the decibel table
    } rows[] = {{-12, 0.25118864f}, {12, 3.9810717f}, {0, 1.0f}, {-6, 0.50118723f}};
    RecordingListener listener(*engine);
    MetronomeDialog dialog(nullptr, {"Click1_Hard", "Click1_Soft"}, listener, MetronomeDialog::kMainWindowOptions);
    for (const Row& row : rows) {
        // Both the slider and the event carry the new level, as in a real drag, so the handler may
        // read either one.
        dialog.firstBeatSlider()->SetValue(row.decibels);
        // A thumb-track event is sent while the slider is still being dragged, so the gain has to
        // follow the movement and not wait for the release.
        wxScrollEvent drag(wxEVT_SCROLL_THUMBTRACK, MetronomeDialog::kIdFirstBeatLevel, row.decibels);
        drag.SetEventObject(dialog.firstBeatSlider());
        dialog.firstBeatSlider()->ProcessWindowEvent(drag);
        EXPECT_FLOAT_EQ(engine->getClick1Volume(), row.gain) << row.decibels;
    }
    // Shown levels truncate toward zero and stay on the slider.
    struct Shown
    {
        // A gain of 0.5 is 20 * log10(0.5) = -6.02 dB and shows as -6; rounding down would give
        // -7. A gain of 0.01 is -40 dB and stops at the slider's end of -12. Zero has no finite
        // level and ends there too.
        float gain;
        int level;
    } shown[] = {{0.5f, -6}, {1.0f, 0}, {2.0f, 6}, {0.01f, -12}, {100.0f, 12}, {0.0f, -12}};
    for (const Shown& row : shown) {
        dialog.showClick2Volume(row.gain);
        EXPECT_EQ(dialog.otherBeatsSlider()->GetValue(), row.level) << row.gain;
    }
}

TEST_F(Dialogs, TheDialogChangesTheEngineAtOnceAndOkEndsThePreview)
{
    RecordingListener listener(*engine);
    engine->setTimeSigDenominator(4);
    {
        // Every option: the time-signature group, both check boxes and the preview.
        MetronomeDialog dialog(nullptr, {"Click1_Hard", "Click1_Soft"}, listener, 2 | 4 | 8);
        // Primed before the record is cleared, so that only the calls caused by the choice below
        // are compared.
        primeMetronomeDialog(dialog, listener);
        listener.calls.clear();
        dialog.denominatorChoice()->SetSelection(2);   // "8"
        wxCommandEvent choose(wxEVT_CHOICE, MetronomeDialog::kIdDenominator);
        choose.SetEventObject(dialog.denominatorChoice());
        choose.SetInt(2);
        dialog.denominatorChoice()->ProcessWindowEvent(choose);
        // The order counts: the denominator comes first, then the beat that follows from it. A
        // denominator of 8 offers nothing longer than an eighth, so the beat becomes 0.5.
        EXPECT_EQ(listener.calls, (std::vector<std::string>{"denominator 8", "beat 0.5"}));
        EXPECT_EQ(playLabels(dialog).front(), "Eighth Notes");

        dialog.Show();
        pump();
        keepScreenshot(&dialog, "marovia64-metronome-dialog-all-options");
    }
    // Cleared after the first dialog's block has ended, so that nothing its destruction may have
    // logged is taken for the second dialog's.
    listener.calls.clear();
    {
        MetronomeDialog dialog(nullptr, {"Click1_Hard", "Click1_Soft"}, listener,
                               MetronomeDialog::kMainWindowOptions);
        primeMetronomeDialog(dialog, listener);
        // ShowModal does not return until the dialog is closed, so the steps are queued beforehand
        // and run inside its event loop. Capturing by reference is fine, as the dialog and the
        // listener outlive that loop.
        dialog.CallAfter([&] {
            dialog.previewButton()->SetValue(true);
            wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, MetronomeDialog::kIdPreview);
            toggle.SetEventObject(dialog.previewButton());
            toggle.SetInt(1);
            dialog.previewButton()->ProcessWindowEvent(toggle);
            // Nested inside the modal loop, this gives the pressed button time to be drawn before
            // the picture is taken.
            pump();
            keepScreenshot(&dialog, "marovia64-metronome-dialog");
            // OK, as the button does it.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog.FindWindow(wxID_OK));
            dialog.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(dialog.GetTitle(), "Metronome Settings");
    }
    ASSERT_FALSE(listener.calls.empty());
    // Being first, it also shows that opening and priming this dialog sent nothing to the engine.
    EXPECT_EQ(listener.calls.front(), "preview 1");
    EXPECT_EQ(listener.calls.back(), "preview 0") << "closing the dialog ends the audition";
}

// Last of the suite: the engine keeps what it loads.
TEST_F(Dialogs, TheMainWindowsMetronomeDialogListsTheClickSoundsTheBuildMade)
{
    // The sounds the build put beside the standalone program, loaded as the engine loads its folder.
    for (int number = 1; number <= 11; ++number)
        for (const char* hardness : {"Hard", "Soft"})
            ASSERT_TRUE(engine->loadClickSound(std::string(MAROVIA_BUILT_CLICKS) + "/",
                                               "Click" + std::to_string(number) + "_" + hardness));
    // Eleven sounds in two hardnesses. The exact count holds only while no earlier test has loaded
    // a click sound into the shared engine.
    ASSERT_EQ(engine->getClickCount(), 22);
    // Looked up by name, so the test does not depend on the index a sound was given. Click 3 is
    // neither first nor last, so a dialog that merely selected its first entry would fail.
    engine->selectClick1(engine->findClickIndex("Click3_Hard"));
    engine->selectClick2(engine->findClickIndex("Click3_Soft"));
    MainWindow window(engine, wxRect(100, 100, 900, 660));
    // Declared outside the callback because the dialog and its lists are gone when the callback
    // returns.
    std::vector<std::string> first, other;
    std::string firstShown, otherShown;
    // Stands in for the step that shows the dialog. The names are read when the callback runs, so
    // they are those the window holds at that moment of onMetronomeSettings.
    window.metronomeDialog = [&] {
        RecordingListener listener(*engine);
        MetronomeDialog dialog(&window, window.metronomeDialogNames, listener, MetronomeDialog::kMainWindowOptions);
        primeMetronomeDialog(dialog, listener);
        for (unsigned i = 0; i < dialog.firstBeatChoice()->GetCount(); ++i)
            first.push_back(dialog.firstBeatChoice()->GetString(i).utf8_string());
        for (unsigned i = 0; i < dialog.otherBeatsChoice()->GetCount(); ++i)
            other.push_back(dialog.otherBeatsChoice()->GetString(i).utf8_string());
        firstShown = dialog.firstBeatChoice()->GetStringSelection().utf8_string();
        otherShown = dialog.otherBeatsChoice()->GetStringSelection().utf8_string();
        // Shown without a modal loop, so nobody has to press a button for the callback to return.
        dialog.Show();
        pump();
        keepScreenshot(&dialog, "marovia64-metronome-dialog-click-sounds");
        dialog.Hide();
    };
    window.onMetronomeSettings();
    std::vector<std::string> expected;
    for (int number = 1; number <= 11; ++number)
        for (const char* hardness : {"Hard", "Soft"})
            expected.push_back("Click" + std::to_string(number) + "_" + hardness);
    // The order of loading, not of the alphabet: sorted names would put Click10 before Click2.
    EXPECT_EQ(first, expected);
    EXPECT_EQ(other, expected);
    EXPECT_EQ(firstShown, "Click3_Hard");
    EXPECT_EQ(otherShown, "Click3_Soft");
}

}  // namespace
