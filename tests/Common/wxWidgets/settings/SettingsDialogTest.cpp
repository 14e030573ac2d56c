// The audio and MIDI settings dialog on a private Xvfb: page switching with
// its prompt, applying in page order, the audio device page's lists and
// status texts, output routing with partner swapping, the MIDI pages, and
// screenshots of the four pages. Controls are driven through the events the
// toolkit sends when a person uses them.
// GoogleTest before the X11 headers that the probes bring: X11 defines a
// macro None, which would replace GoogleTest's own type of that name.
#include <gtest/gtest.h>

#include "platform/vst2/AEffect.h"
#include "wxWidgets/AudioDevicePage.h"
#include "wxWidgets/AudioOutputPage.h"
#include "wxWidgets/AudioSettingsDialog.h"
#include "tests/host/FakeDeviceType.h"
#include "tests/host/FakePortMidi.h"
#include "tests/host/HostFrameSupport.h"
#include "wxWidgets/MidiInputPages.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "host/PlugSlot.h"
#include "platform/vst2/VstOpcodes.h"
#include "tests/Common/wxWidgets/WxProbe.h"
#include "tests/platform/vstgui/x11/XServer.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <juce_events/juce_events.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A plug-in that only records the vendor codes the main window sends it.
struct RecordingPlugIn
{
    // Zeroed first, so every field and callback that the constructor does not set is null or 0.
    AEffect effect{};
    // Each entry is the code together with the float sent along with it, in order of arrival. The
    // fixture's tests read the float to check a notice's argument.
    std::vector<std::pair<int32_t, float>> vendorCodes;

    RecordingPlugIn()
    {
        effect.magic = kEffectMagic;
        effect.dispatcher = &dispatch;
        effect.numOutputs = 2;
        // The way back from the C structure to this object. It holds the object's address, so a
        // copy of the struct would still record into the original; the fixture keeps the plug-in
        // as a member and hands out only a pointer to its effect.
        effect.object = this;
    }
    // Static because the effect holds a plain C function pointer, which has no room for an object;
    // the object comes from the effect instead.
    static intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
    {
        auto* self = static_cast<RecordingPlugIn*>(effect->object);
        // Just the vendor calls with this index are recorded, and the code is taken from the value
        // argument. Other opcodes are answered with 0 and leave no trace, so a sequence holds the
        // host's notices and nothing else.
        if (opcode == effVendorSpecific && index == vstFourCC("brwk"))
            self->vendorCodes.emplace_back(int32_t(value), opt);
        return 0;
    }
    int count(int32_t code) const
    {
        int n = 0;
        for (const auto& [sent, opt] : vendorCodes)
            n += sent == code ? 1 : 0;
        return n;
    }
    // The codes in order as text ("mdvc mich aset").
    std::string sequence() const
    {
        // A code packs four characters with the first in the highest byte, so the shifts run 24,
        // 16, 8, 0: 0x6D647663 reads "mdvc". Without any codes the text is empty, which tests use
        // to check that nothing was sent.
        std::string text;
        for (const auto& [code, opt] : vendorCodes) {
            if (!text.empty())
                text += ' ';
            for (int shift = 24; shift >= 0; shift -= 8)
                text += char((uint32_t(code) >> shift) & 0xFF);
        }
        return text;
    }
};

// Takes the base class that choices, list boxes and check lists share, so one helper reads them
// all.
std::vector<std::string> entries(wxItemContainerImmutable* control)
{
    std::vector<std::string> list;
    for (unsigned i = 0; i < control->GetCount(); ++i)
        list.push_back(control->GetString(i).utf8_string());
    return list;
}

std::string label(wxStaticText* text)
{
    return text->GetLabel().utf8_string();
}

// The X server, the toolkit and JUCE live as long as the suite, since they are started once per
// process. Engine, audio host, plug-in and frame are members and so are new for each test, which
// lets a test change routes, devices or channels without putting them back.
class SettingsDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The scale comes from the environment so that the same tests can run at several scales.
        // Unset means 1.
        const char* wanted = std::getenv("MAROVIA_TEST_GDK_SCALE");
        scale = wanted != nullptr ? std::atoi(wanted) : 1;
        server = new xtest::Xvfb(1280, 800);
        ASSERT_TRUE(server->ok()) << server->error();
        setenv("GDK_BACKEND", "x11", 1);
        // GTK reads these when it starts, so they are set before wxEntryStart; later changes would
        // not reach it.
        setenv("GDK_SCALE", std::to_string(scale).c_str(), 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        // Static, because the toolkit may keep using the arguments after this function has
        // returned.
        static int argc = 1;
        static char name[] = "test_settingsdialog";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // Log lines to the test's output, not into message boxes.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        client = new xtest::Client;
        // The fake device types are registered with a JUCE device manager, and JUCE needs its
        // message manager for as long as such objects are in use. Kept for the whole suite, it
        // outlives every test's audio host.
        juce = new juce::ScopedJuceInitialiser_GUI;
    }
    static void TearDownTestSuite()
    {
        // The reverse of the set-up: JUCE first, then the X client and the toolkit, and the server
        // they were connected to at the end.
        delete juce;
        delete client;
        wxEntryCleanup();
        delete server;
    }

    void SetUp() override
    {
        // Engine and frame refer to each other. The frame got the engine's address in its
        // constructor; the other direction can be set only now that both exist.
        engine.setFrame(&frame);
        // The last two numbers are the device's output channels and the buffer size it opens with
        // when 0 is asked for. The stats object is shared with the test, which reads the opened
        // sizes from it and makes the device fail through it.
        audio.getDeviceManager().addAudioDeviceType(
            std::make_unique<FakeDeviceType>("Windows Audio", "Speakers", stats["Windows Audio"], 2, 480));
        audio.getDeviceManager().addAudioDeviceType(
            std::make_unique<FakeDeviceType>("ASIO", "Fake ASIO", stats["ASIO"], 2, 512));
        audio.getDeviceManager().addAudioDeviceType(
            std::make_unique<FakeDeviceType>("DirectSound", "Primary", stats["DirectSound"], 1, 512));
        audio.initialise();
        engine.setAudioHost(&audio);
        // A buffer size of 0 leaves the choice to the device, so every test starts with Windows
        // Audio open at 480 frames, the first entry in its opened sizes.
        ASSERT_TRUE(audio.openNewDev("Windows Audio", "Speakers", "", 0));
        frame.setEffect(&plugIn.effect);
        // The plug-in goes into slot 0, where tests look for its channel mask and from which
        // TearDown removes it.
        ASSERT_TRUE(engine.addPlug(&plugIn.effect, 0));
        ASSERT_TRUE(frame.getMidiInput().init());
        frame.getMidiInput().setHost(&engine);
    }
    void TearDown() override
    {
        // The dialog works on the engine and the frame, so it goes before either is taken apart,
        // and the toolkit gets a moment to finish with its windows.
        dialog.reset();
        pump(20);
        frame.getMidiInput().closeAll();
        engine.removePlug(0);
        frame.setEffect(nullptr);
        // The engine is the first member and so is destroyed last, after the audio host and the
        // frame. Its pointers to them are cleared while they still exist.
        engine.setAudioHost(nullptr);
        engine.setFrame(nullptr);
    }

    AudioSettingsDialog& open(int32_t page)
    {
        // The new dialog is built before reset deletes the old one, so for a moment both exist.
        // References and control pointers from an earlier call are invalid once this returns.
        dialog.reset(new AudioSettingsDialog(&engine, frame, nullptr, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                             wxDEFAULT_DIALOG_STYLE, page));
        // Shown without a modal loop, so the test keeps control and sends the events itself.
        dialog->Show();
        pump();
        return *dialog;
    }
    AudioDevicePage& devicePage() { return *dialog->getAudioDevicePage(); }
    AudioOutputPage& outputPage() { return *dialog->getAudioOutputPage(); }
    // The casts rely on the page order of the dialog: index 2 is the MIDI device page and index 3
    // the MIDI channel page. As with the two accessors above, a dialog must be open.
    MidiDevicePage& midiPage() { return *static_cast<MidiDevicePage*>(dialog->getPage(2)); }
    MidiChannelPage& channelPage() { return *static_cast<MidiChannelPage*>(dialog->getPage(3)); }

    // What the toolkit sends for a person's choice, click or tick.
    static void choose(wxChoice* choice, const std::string& entry)
    {
        // The search is case-sensitive, so the entry has to be written exactly as the list shows
        // it.
        const int index = choice->FindString(wxString::FromUTF8(entry), true);
        // A missing entry fails the test but leaves only this helper; the test itself runs on.
        ASSERT_NE(index, wxNOT_FOUND) << entry;
        // Selecting from code does not tell the dialog, so the event is built by hand with the
        // index and text that a real choice carries.
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(index);
        event.SetString(choice->GetString(unsigned(index)));
        choice->ProcessWindowEvent(event);
    }
    // The event goes straight to the button's handlers and does not depend on the button being
    // enabled. Tests that care about the state check IsEnabled themselves.
    static void click(wxButton* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    void choosePage(int index)
    {
        wxListBox* list = dialog->getPageList();
        // The list's selection moves before the event, as it does under a real click. The dialog
        // therefore has to move it back itself when it refuses the switch.
        list->SetSelection(index);
        wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(index);
        list->ProcessWindowEvent(event);
        pump(30);
    }
    static void tick(wxCheckListBox* list, int entry, bool on)
    {
        // Changes the box first and reports it afterwards, so the handler finds the new state in
        // the list. The entry is the position in the list, not a PortMidi device number.
        list->Check(unsigned(entry), on);
        wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(entry);
        list->ProcessWindowEvent(event);
    }
    static void clickName(wxCheckListBox* list, int entry)
    {
        // Moves only the highlight, as a click on the name beside the box does; the tick stays as
        // it was.
        list->SetSelection(entry);
        wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(entry);
        list->ProcessWindowEvent(event);
    }
    // Highlighted entries, a state separate from the ticks read by the next helper. The MIDI
    // device page has to keep the two equal, which is why they are read separately.
    static std::vector<int> selections(wxCheckListBox* list)
    {
        wxArrayInt chosen;
        list->GetSelections(chosen);
        return {chosen.begin(), chosen.end()};
    }
    static std::vector<int> ticks(wxCheckListBox* list)
    {
        std::vector<int> ticked;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            if (list->IsChecked(i))
                ticked.push_back(int(i));
        return ticked;
    }
    // One string per message shown so far, so a single comparison checks the number of messages as
    // well as their captions and texts.
    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (const ScriptedDialogs::Shown& shown : dialogs.shown)
            texts.push_back(shown.message.caption + ": " + shown.message.text);
        return texts;
    }
    // Routes as "0->0 1->1" (enabled ones only).
    std::string routes()
    {
        std::string text;
        // Visits the routes in ascending order and leaves out disabled ones, whatever target they
        // still hold. A crossed pair reads "0->1 1->0".
        for (int route = 0; route < AudioHost::kRoutes; ++route) {
            if (!audio.isRouteEnabled(route))
                continue;
            if (!text.empty())
                text += ' ';
            text += std::to_string(route) + "->" + std::to_string(audio.getRouteTarget(route));
        }
        return text;
    }

    // Lets the toolkit and the X server catch up.
    static void pump(int milliseconds = 150) { wxprobe::pump(milliseconds); }
    static void keepScreenshot(wxWindow* window, const std::string& name)
    {
        // The assertion ends this helper only, so a failed picture marks the test as failed
        // without stopping it.
        ASSERT_TRUE(wxprobe::keepScreenshot(*client, window, name));
    }

    static inline xtest::Xvfb* server = nullptr;
    static inline xtest::Client* client = nullptr;
    static inline int scale = 1;
    static inline juce::ScopedJuceInitialiser_GUI* juce = nullptr;

    // The order of these members matters. The frame takes the engine, the scripted dialogs and the
    // fake MIDI system, and the audio host takes the frame, so each is declared after what it
    // uses. Destruction runs the other way round.
    solohost engine{HostIdentity{"Marovia", "", ""}};
    ScriptedDialogs dialogs;
    // "Out" is no input, so list positions and device numbers differ after the first entry: "In B"
    // is input 1 in the list but device 2 here.
    FakePortMidi portMidi{{{"In A", true}, {"Out", false}, {"In B", true}, {"In C", true}}};
    TestFrame frame{&engine, dialogs, MidiInputOptions{&portMidi}};
    // Held by shared pointers so that test and fake device type look at the same object. The keys
    // are the type names under which SetUp registers the devices.
    std::map<std::string, std::shared_ptr<FakeDeviceStats>> stats{
        {"Windows Audio", std::make_shared<FakeDeviceStats>()},
        {"ASIO", std::make_shared<FakeDeviceStats>()},
        {"DirectSound", std::make_shared<FakeDeviceStats>()}};
    AudioHost audio{&frame};
    RecordingPlugIn plugIn;
    std::unique_ptr<AudioSettingsDialog> dialog;
};

TEST_F(SettingsDialog, TheFrameOpensAtTheRequestedPageWithTheListAThirdOfTheWidth)
{
    // Pages run from 0 to 3. A request outside that range, such as 7 or -1, opens the first page
    // instead of failing.
    struct Row
    {
        int32_t requested;
        int32_t shown;
    } rows[] = {{2, 2}, {0, 0}, {3, 3}, {7, 0}, {-1, 0}};
    for (const Row& row : rows) {
        AudioSettingsDialog& d = open(row.requested);
        EXPECT_EQ(d.getPageList()->GetSelection(), row.shown) << row.requested;
        EXPECT_EQ(d.getCurrentPageIndex(), row.shown) << row.requested;
        // Checks all four pages, so that a page left visible behind the current one is noticed
        // too.
        for (int32_t page = 0; page < AudioSettingsDialog::kPageCount; ++page)
            EXPECT_EQ(d.getPage(page)->IsShown(), page == row.shown) << row.requested << " page " << page;
        EXPECT_FALSE(d.getApplyButton()->IsEnabled());
    }
    AudioSettingsDialog& d = open(2);
    EXPECT_EQ(entries(d.getPageList()),
              (std::vector<std::string>{"Audio Device", "Out Channels", "MIDI Device", "MIDI Channel"}));
    EXPECT_EQ(d.getPageList()->GetStringSelection(), "MIDI Device");
    EXPECT_DOUBLE_EQ(d.getScale(), double(scale));
    // On the screen, in device pixels (GTK scales the toolkit's own pixels itself).
    const wxSize page = d.getCurrentPage()->GetSize();
    // The page measures 350 by 250 toolkit pixels at any scale. Multiplied by the content scale
    // factor this becomes 700 by 500 on the screen at a scale of 2.
    EXPECT_EQ(page * d.GetContentScaleFactor(), wxSize(350 * scale, 250 * scale));
    // The list's column (its borders of 5 + 5 included) against the page: 1 to 2.
    const int column = d.getPageList()->GetSize().GetWidth() + d.scaled(5) + d.scaled(5);
    // A page of 350 beside a column of 175 gives 2.0. The tolerance allows for one pixel of
    // rounding: 174 gives about 2.011 and 176 about 1.989, while two pixels fewer would fail.
    EXPECT_NEAR(double(page.GetWidth()) / double(column), 2.0, 0.02);
}

TEST_F(SettingsDialog, LeavingAChangedAudioDevicePageAsksAndApplyingThereAppliesTheRoutingInTheSamePass)
{
    // With route 1 off beforehand, finding it on at the end can only come from the output page
    // having been applied too.
    audio.setRouteEnabled(1, false);
    open(0);
    choose(devicePage().bufferSizeChoice(), "256");
    EXPECT_TRUE(dialog->getApplyButton()->IsEnabled());

    // Answers are laid down before the switch, because the prompt appears and is answered while
    // the list event is being handled.
    dialogs.messageAnswers = {HostAnswer::Cancel};
    choosePage(1);
    // An assertion rather than an expectation, since the next line reads the first message.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const HostMessage& prompt = dialogs.shown[0].message;
    EXPECT_EQ(prompt.caption, "Apply changes?");
    EXPECT_EQ(prompt.text,
              "You have made changes that need to be applied before you can switch to a different page.");
    EXPECT_EQ(prompt.okLabel, "&Apply");
    EXPECT_TRUE(prompt.style & kDialogCancel);
    EXPECT_EQ(dialog->getCurrentPageIndex(), 0);
    // The click had already moved the selection to entry 1, so the dialog has to put it back or
    // list and page would disagree.
    EXPECT_EQ(dialog->getPageList()->GetSelection(), 0);
    EXPECT_TRUE(devicePage().IsShown());
    EXPECT_EQ(stats["Windows Audio"]->openedBufferSizes.back(), 480) << "nothing applied yet";

    // The change is still pending after Cancel, so the same switch asks again, this time with
    // Apply as the answer.
    dialogs.messageAnswers = {HostAnswer::Ok};
    choosePage(1);
    EXPECT_EQ(stats["Windows Audio"]->openedBufferSizes.back(), 256);
    EXPECT_EQ(routes(), "0->0 1->1") << "the refilled routing applied in the same pass";
    // One code from the routing, then one closing notice for the whole pass. The device page sends
    // no code of its own.
    EXPECT_EQ(plugIn.sequence(), "mout aset");
    EXPECT_EQ(dialog->getCurrentPageIndex(), 1);
    EXPECT_TRUE(outputPage().IsShown());
    EXPECT_FALSE(dialog->getApplyButton()->IsEnabled());
    EXPECT_FALSE(outputPage().isChanged());
    EXPECT_TRUE(frame.getSaveAudioSettings());
}

TEST_F(SettingsDialog, OtherPagesKeepTheirChangesPendingAndApplyInPageOrderWithOneNotice)
{
    // Switched off first, so the flag can show whether an apply really happened: it stays off when
    // nothing had changed and is on after the real one.
    frame.setSaveAudioSettings(false);
    open(0);
    dialog->applyChanges();
    EXPECT_EQ(plugIn.sequence(), "") << "OK right after opening applies nothing";
    EXPECT_FALSE(frame.getSaveAudioSettings());

    // The channel is changed before the input, the reverse of the page order, so the sequence at
    // the end shows that pages and not clicks decide the order.
    choosePage(3);
    choose(channelPage().channelChoice(), "10");
    choosePage(0);
    EXPECT_TRUE(dialogs.shown.empty()) << "no prompt for the MIDI channel page";
    EXPECT_TRUE(channelPage().isChanged());
    choosePage(2);
    // List entry 1 is "In B", the device with number 2 in the fake MIDI system.
    tick(midiPage().inputList(), 1, true);
    EXPECT_EQ(plugIn.sequence(), "");

    click(dialog->getApplyButton());
    // The inputs come first because the channel setting is a filter on open inputs: set earlier,
    // it would not reach the one opened in this pass.
    EXPECT_EQ(plugIn.sequence(), "mdvc mich aset") << "inputs open before the channel is set";
    EXPECT_EQ(frame.getMidiInput().openedInputs(), (std::vector<int>{1}));
    // Channel n is bit n - 1 of the mask, so channel 10 is 1 << 9. The index is the device number
    // of "In B", not its list position of 1.
    EXPECT_EQ(portMidi.channelMask(2), 1 << 9) << "the new input lets only channel 10 through";
    EXPECT_EQ(engine.getSlot(0)->channelMask(), 1 << 9);
    EXPECT_FALSE(dialog->getApplyButton()->IsEnabled());
    EXPECT_TRUE(frame.getSaveAudioSettings());
}

TEST_F(SettingsDialog, ADeviceThatFailsStopsApplyingAndKeepsEveryPendingChange)
{
    open(0);
    // A change on a later page is left pending, so the test can tell whether applying goes on past
    // the page that fails.
    choosePage(3);
    choose(channelPage().channelChoice(), "5");
    choosePage(0);
    choose(devicePage().bufferSizeChoice(), "128");
    stats["Windows Audio"]->refuseOpen = true;

    click(dialog->getApplyButton());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Error: Cannot open device Speakers"}));
    EXPECT_EQ(dialogs.shown[0].message.style, kDialogOk | kDialogIconError | kDialogCentre);
    EXPECT_FALSE(dialogs.shown[0].message.parented);
    // The device page comes first, so its failure stops the pass before any other page has sent
    // anything to the plug-in.
    EXPECT_EQ(plugIn.sequence(), "") << "no routing, no channel, no notice";
    EXPECT_TRUE(dialog->getApplyButton()->IsEnabled());
    EXPECT_TRUE(devicePage().isChanged()) << "the failing page keeps its pending choice";
    EXPECT_TRUE(channelPage().isChanged());

    stats["Windows Audio"]->refuseOpen = false;
    click(dialog->getApplyButton());
    EXPECT_EQ(stats["Windows Audio"]->openedBufferSizes.back(), 128) << "the next Apply tries again";
    // The routing takes part although nobody touched it: a newly opened device refills the output
    // page, which then counts as changed. The channel held back by the failure follows, and the
    // notice closes the pass.
    EXPECT_EQ(plugIn.sequence(), "mout mich aset");
}

TEST_F(SettingsDialog, TheAudioDevicePageListsTypesDevicesAndBufferSizesOfTheDeviceInUse)
{
    open(0);
    AudioDevicePage& page = devicePage();
    // The list shows its own name for this type, while the page hands out the name under which it
    // is registered. Code that opens a device needs the registered one.
    EXPECT_EQ(page.deviceTypeChoice()->GetStringSelection(), "WASAPI");
    EXPECT_EQ(page.getSelectedDeviceType(), "Windows Audio");
    EXPECT_EQ(page.getSelectedDeviceName(), "Speakers");
    EXPECT_EQ(entries(page.bufferSizeChoice()),
              (std::vector<std::string>{"64", "128", "256", "480", "512", "1024", "2048"}));
    // The device's current size of 480 stands in its numeric place between 256 and 512, so the
    // list can show what is in use.
    EXPECT_EQ(page.bufferSizeChoice()->GetStringSelection(), "480");
    EXPECT_EQ(label(page.deviceLabel()), "Output device:");
    EXPECT_FALSE(page.asioControlButton()->IsShown());
    EXPECT_FALSE(page.resetButton()->IsShown());
    // The fake device: 512 frames of output latency and 480-frame buffers at 48 kHz.
    EXPECT_EQ(label(page.outputLatencyText()), "Output latency: 10.7 ms");
    // 480 frames / 48000 Hz = 10.0 ms. The output latency above is 512 / 48000 = 10.67 ms, rounded
    // to 10.7.
    EXPECT_EQ(label(page.bufferLatencyText()), "Buffer latency: 10.0 ms");
    EXPECT_EQ(label(page.sampleRateText()), "Sample Rate: 48000 Hz");
    EXPECT_FALSE(page.isChanged());

    // Only the buffer size: only the buffer latency turns N/A.
    choose(page.bufferSizeChoice(), "1024");
    EXPECT_EQ(label(page.outputLatencyText()), "Output latency: 10.7 ms");
    EXPECT_EQ(label(page.bufferLatencyText()), "Buffer latency: N/A");
    EXPECT_EQ(label(page.sampleRateText()), "Sample Rate: 48000 Hz");

    // Opened past the dialog with an unusual size. The open dialog is then replaced by a new one,
    // which has to list 32 as its smallest entry and select it.
    ASSERT_TRUE(audio.openNewDev("Windows Audio", "Speakers", "", 32));
    open(0);
    EXPECT_EQ(entries(devicePage().bufferSizeChoice()).front(), "32");
    EXPECT_EQ(devicePage().bufferSizeChoice()->GetStringSelection(), "32");
}

TEST_F(SettingsDialog, AsioDevicesOpenWithTheirOwnBufferAndTheDeviceAsInputOthersWithTheChosenSize)
{
    open(0);
    AudioDevicePage& page = devicePage();
    // Only the choice in the list changes here; Windows Audio is still the open device until Apply
    // is clicked.
    choose(page.deviceTypeChoice(), "ASIO");
    EXPECT_EQ(label(page.deviceLabel()), "ASIO device:");
    EXPECT_FALSE(page.bufferSizeChoice()->IsShown());
    EXPECT_FALSE(page.bufferSizeLabel()->IsShown());
    EXPECT_TRUE(page.asioControlLabel()->IsShown());
    EXPECT_TRUE(page.asioControlButton()->IsShown());
    // The ASIO buttons act on an open device, so they are visible as soon as the type is chosen
    // but stay disabled until that device has been applied.
    EXPECT_FALSE(page.asioControlButton()->IsEnabled());
    EXPECT_TRUE(page.resetButton()->IsShown());
    EXPECT_FALSE(page.resetButton()->IsEnabled());
    EXPECT_EQ(page.asioControlButton()->GetLabel(), "ASIO");
    // All three values turn to N/A because they describe the open device, which is no longer the
    // one selected. A new buffer size alone would affect just the buffer latency.
    EXPECT_EQ(label(page.outputLatencyText()), "Output latency: N/A");
    EXPECT_EQ(label(page.bufferLatencyText()), "Buffer latency: N/A");
    EXPECT_EQ(label(page.sampleRateText()), "Sample Rate: N/A");

    click(dialog->getApplyButton());
    EXPECT_EQ(audio.getDeviceTypeName(), "ASIO");
    EXPECT_EQ(audio.getOutputDeviceName(), "Fake ASIO");
    EXPECT_EQ(audio.getInputDeviceName(), "Fake ASIO");
    EXPECT_EQ(stats["ASIO"]->openedBufferSizes.back(), 512) << "buffer 0: the driver's own";
    // Enabled by the apply itself, on the same page and without opening the dialog again.
    EXPECT_TRUE(page.resetButton()->IsEnabled());
    EXPECT_TRUE(page.asioControlButton()->IsEnabled());

    // Back to a type without a driver panel, where the size chosen by the person has to reach the
    // device instead of the device's own.
    choose(page.deviceTypeChoice(), "DirectSound");
    choose(page.bufferSizeChoice(), "256");
    click(dialog->getApplyButton());
    EXPECT_EQ(audio.getDeviceTypeName(), "DirectSound");
    EXPECT_EQ(audio.getInputDeviceName(), "");
    EXPECT_EQ(stats["DirectSound"]->openedBufferSizes.back(), 256);
}

TEST_F(SettingsDialog, ResetDeviceKeepsTheRoutesWhileTheChannelsStayAndSaysSoWhenTheDeviceFails)
{
    ASSERT_TRUE(audio.openNewDev("ASIO", "Fake ASIO", "Fake ASIO", 0));
    // A route unlike the default, output 0 on channel 1 with route 1 off, so that a reset falling
    // back to defaults would be noticed.
    audio.setRouteTarget(0, 1);
    audio.setRouteEnabled(0, true);
    audio.setRouteEnabled(1, false);
    open(0);
    AudioDevicePage& page = devicePage();
    ASSERT_TRUE(page.resetButton()->IsEnabled());
    // The number of openings is compared, not the last size: reopening with the same 512 frames
    // would leave the last size unchanged.
    const size_t opens = stats["ASIO"]->openedBufferSizes.size();
    click(page.resetButton());
    EXPECT_EQ(stats["ASIO"]->openedBufferSizes.size(), opens + 1) << "the driver really opened again";
    EXPECT_EQ(routes(), "0->1") << "same channel count: the routes that were on";
    EXPECT_FALSE(page.isChanged());
    EXPECT_FALSE(dialog->getApplyButton()->IsEnabled());
    EXPECT_TRUE(outputPage().isChanged()) << "refilled, keeping its selections";
    EXPECT_EQ(outputPage().routeChoice(0)->GetSelection(), 1) << "channel B";

    // The next opening reports a different channel count, so the old routes no longer fit and the
    // default pair replaces them.
    stats["ASIO"]->outputChannelsOverride = 1;
    click(page.resetButton());
    EXPECT_EQ(routes(), "0->0 1->1") << "other channel count: the main pair on channels 0 and 1";
    EXPECT_TRUE(dialogs.shown.empty());

    // Route 1 is switched off again so that the routes differ from the default pair. Otherwise a
    // failed reset that restored the defaults would look like one that kept them.
    audio.setRouteEnabled(1, false);
    stats["ASIO"]->refuseOpen = true;
    click(page.resetButton());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Error: Cannot open device Fake ASIO"}));
    EXPECT_EQ(routes(), "0->0") << "a device that did not reopen keeps the routes as they were";
}

TEST_F(SettingsDialog, OutputChoicesSwapPartnersAndApplyTheRouting)
{
    struct Step
    {
        const char* what;
        // Negative values make no choice. The step then only checks what the two lists show, as
        // the "constructed" steps with -2 do.
        int output;           // -1: apply
        const char* entry;
        // The texts both lists must show after the step, the one that was touched as well as its
        // partner.
        const char* left;
        const char* right;
    };
    // With A on the left and B on the right, choosing B on the left hands the old A to the right.
    // If the left showed None before, there is no channel to hand over, so choosing A leaves both
    // on A and the routes become 0->0 1->0.
    struct Row
    {
        const char* what;
        bool leftRouted;      // at construction
        int rightTarget;      // -1: not routed
        std::vector<Step> steps;
        std::string routes;   // after applying
    } rows[] = {
        {"defaults", true, 1, {{"constructed", -2, "", "A", "B"}}, "0->0 1->1"},
        {"B on the left swaps", true, 1, {{"left B", 0, "B", "B", "A"}}, "0->1 1->0"},
        {"None on the left leaves the right", true, 1, {{"left None", 0, "None", "None", "B"}}, "1->1"},
        {"left None at construction, right A, then A left", false, 0,
         {{"constructed", -2, "", "None", "A"}, {"left A", 0, "A", "A", "A"}}, "0->0 1->0"},
        {"right None disables route 1", true, 1, {{"right None", 1, "None", "A", "None"}}, "0->0"},
    };
    for (const Row& row : rows) {
        audio.setRouteTarget(0, 0);
        audio.setRouteEnabled(0, row.leftRouted);
        // A row's -1 stands for a route that is off. The target still has to be a channel number,
        // so it becomes 0 and the next line disables the route.
        audio.setRouteTarget(1, std::max(0, row.rightTarget));
        audio.setRouteEnabled(1, row.rightTarget >= 0);
        // Switched on for every row, so that the labels take the engine's names and each apply has
        // something to switch off again.
        engine.setMultiOut(true);
        plugIn.vendorCodes.clear();
        open(1);
        AudioOutputPage& page = outputPage();
        EXPECT_EQ(label(page.routeLabel(0)), "Output(L) 1:") << "multi-out on: the engine's names";
        EXPECT_EQ(label(page.routeLabel(1)), "Output(R) 1:");
        // Cleared a second time, after opening the page, so that the sequence below holds what
        // apply sends and nothing from the preparation.
        plugIn.vendorCodes.clear();
        EXPECT_EQ(entries(page.routeChoice(0)), (std::vector<std::string>{"A", "B", "None"}));
        for (const Step& step : row.steps) {
            if (step.output >= 0)
                choose(page.routeChoice(step.output), step.entry);
            EXPECT_EQ(page.routeChoice(0)->GetStringSelection(), step.left) << row.what << ": " << step.what;
            EXPECT_EQ(page.routeChoice(1)->GetStringSelection(), step.right) << row.what << ": " << step.what;
        }
        // Applied on the page itself and not through the dialog, so the closing "aset" notice of a
        // whole pass is absent from the sequence.
        ASSERT_TRUE(page.apply());
        EXPECT_EQ(routes(), row.routes) << row.what;
        EXPECT_FALSE(engine.getMultiOut()) << row.what;
        ASSERT_EQ(plugIn.sequence(), "mout") << row.what;
        // The code's argument agrees with the engine: multi-out is off after the routing has been
        // applied.
        EXPECT_EQ(plugIn.vendorCodes[0].second, 0.0f) << row.what;
    }
}

TEST_F(SettingsDialog, ANewDeviceRefillsTheOutputChoicesWithItsChannels)
{
    open(0);
    // DirectSound's fake device has one output channel where the device opened in SetUp has two,
    // so the output page cannot keep its old choices.
    choose(devicePage().deviceTypeChoice(), "DirectSound");
    click(dialog->getApplyButton());
    AudioOutputPage& page = outputPage();
    EXPECT_EQ(label(page.routeLabel(0)), "Main output (L)");
    EXPECT_EQ(label(page.routeLabel(1)), "Main output (R)");
    EXPECT_EQ(entries(page.routeChoice(0)), (std::vector<std::string>{"A", "None"}));
    EXPECT_EQ(page.routeChoice(0)->GetStringSelection(), "A");
    EXPECT_EQ(page.routeChoice(1)->GetStringSelection(), "None") << "one channel: the right output falls to None";
    // The missing second channel reaches the real routes and not just the list: route 1 is off
    // once the pass is over.
    EXPECT_EQ(routes(), "0->0");

    // A device without output channels: both outputs say so.
    stats["DirectSound"]->outputChannelsOverride = -1;
    // The new channel count takes effect when the device is opened again, which the reset does
    // without a pending change.
    click(devicePage().resetButton());
    EXPECT_EQ(entries(page.routeChoice(1)), (std::vector<std::string>{"None"}));
    for (int32_t output : {0, 1})
        EXPECT_EQ(page.routeChoice(output)->GetStringSelection(), "None") << "output " << output;
    choosePage(1);
    // A longer wait than usual, so that the page just switched to is fully drawn in the picture.
    pump(200);
    keepScreenshot(dialog.get(), "marovia64-settings-out-channels-no-channels-scale" + std::to_string(scale));
}

TEST_F(SettingsDialog, TheMidiDevicePageKeepsSelectionEqualToTicksAndOpensTheTickedInputs)
{
    // Opened before the dialog exists, so the page has to take its first tick from the inputs in
    // use.
    ASSERT_TRUE(frame.getMidiInput().openNewDevice({1}));
    open(2);
    wxCheckListBox* list = midiPage().inputList();
    EXPECT_EQ(entries(list), (std::vector<std::string>{"In A", "In B", "In C"}));
    EXPECT_EQ(ticks(list), (std::vector<int>{1}));
    EXPECT_EQ(selections(list), (std::vector<int>{1}));
    EXPECT_FALSE(midiPage().noInputsText()->IsShown());

    // The toolkit moves the highlight to entry 0. The page has to move it back to the ticked
    // entry, or a highlighted name would look like an opened input.
    clickName(list, 0);
    EXPECT_EQ(selections(list), (std::vector<int>{1})) << "clicking a name alone changes nothing lasting";
    // One input is dropped and two are added, so afterwards the result must be exactly the ticked
    // set and not the old set with additions.
    tick(list, 1, false);
    tick(list, 0, true);
    tick(list, 2, true);
    EXPECT_EQ(selections(list), (std::vector<int>{0, 2}));
    EXPECT_TRUE(dialog->getApplyButton()->IsEnabled());

    click(dialog->getApplyButton());
    EXPECT_EQ(frame.getMidiInput().openedInputs(), (std::vector<int>{0, 2}));
    ASSERT_GE(plugIn.vendorCodes.size(), 1u);
    EXPECT_EQ(plugIn.sequence(), "mdvc aset");
    // The notice about the inputs carries 2.0 here, with two inputs open.
    EXPECT_EQ(plugIn.vendorCodes[0].second, 2.0f);
}

TEST_F(SettingsDialog, RescanRelistsInputsAndReopensTheTickedOnesAtOnce)
{
    ASSERT_TRUE(frame.getMidiInput().openNewDevice({1}));
    open(2);
    // The new input stands at the end, so the positions of the others and the tick on entry 1 keep
    // their meaning.
    portMidi.setDevices({{"In A", true}, {"Out", false}, {"In B", true}, {"In C", true}, {"In D", true}});
    click(midiPage().rescanButton());
    wxCheckListBox* list = midiPage().inputList();
    EXPECT_EQ(entries(list), (std::vector<std::string>{"In A", "In B", "In C", "In D"}));
    EXPECT_EQ(ticks(list), (std::vector<int>{1}));
    EXPECT_EQ(frame.getMidiInput().openedInputs(), (std::vector<int>{1}));
    EXPECT_TRUE(frame.getMidiInput().isOpen());
    // The rescan has already reopened the ticked input, so nothing is left to apply: no pending
    // change, no enabled button and no notice to the plug-in.
    EXPECT_FALSE(midiPage().isChanged());
    EXPECT_FALSE(dialog->getApplyButton()->IsEnabled());
    EXPECT_EQ(plugIn.sequence(), "");

    // With outputs alone the list gives way to a text. The control is hidden and not deleted,
    // which is why the same pointer can be used for the checks after the next rescan.
    portMidi.setDevices({{"Out", false}});
    click(midiPage().rescanButton());
    pump(30);
    EXPECT_FALSE(midiPage().hasInputs());
    EXPECT_TRUE(midiPage().noInputsText()->IsShown());
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(label(midiPage().noInputsText()), "No MIDI input devices found.");

    portMidi.setDevices({{"In B", true}});
    click(midiPage().rescanButton());
    EXPECT_TRUE(list->IsShown());
    EXPECT_EQ(entries(list), (std::vector<std::string>{"In B"}));
}

TEST_F(SettingsDialog, TheChannelPageShowsAnyForAllChannelsAndSetsTheChosenOne)
{
    open(3);
    wxChoice* choice = channelPage().channelChoice();
    // "Any" and the 16 channels. "Any" comes first, so the position of an entry equals its channel
    // number and "16" stands at index 16.
    ASSERT_EQ(choice->GetCount(), 17u);
    EXPECT_EQ(choice->GetString(16), "16");
    EXPECT_EQ(choice->GetStringSelection(), "Any");
    // Set on the frame and not in the dialog. The page is opened again because it takes the
    // channel from the frame when it is built.
    frame.setMidiChannel(7);
    open(3);
    EXPECT_EQ(channelPage().channelChoice()->GetStringSelection(), "7");
}

// The pages' choices stand in one column whatever their labels' lengths, and
// each page's first row lies at its top.
TEST_F(SettingsDialog, EachPagesChoicesLineUpBelowItsTop)
{
    open(0);
    AudioDevicePage& device = devicePage();
    // Positions are relative to the page that holds the control, so they can be compared between
    // pages that are never visible together.
    const int column = device.deviceTypeChoice()->GetPosition().x;
    EXPECT_EQ(device.deviceChoice()->GetPosition().x, column) << "beside \"Output device:\"";
    EXPECT_EQ(device.bufferSizeChoice()->GetPosition().x, column) << "beside \"Buffer size:\"";
    choosePage(1);
    // Both route choices are read next, so a page with fewer outputs has to stop the test here.
    ASSERT_GE(outputPage().outputCount(), 2);
    EXPECT_EQ(outputPage().routeChoice(1)->GetPosition().x, outputPage().routeChoice(0)->GetPosition().x);
    choosePage(3);
    pump(30);
    // The channel page has a single row, which could end up centred in the free height. The margin
    // of 8 pixels allows for small differences in layout but not for that.
    EXPECT_LT(channelPage().channelChoice()->GetPosition().y, device.deviceTypeChoice()->GetPosition().y + 8);
}

TEST_F(SettingsDialog, ScreenshotsOfTheFourPages)
{
    // One input is open, so the picture of the MIDI device page shows a ticked entry.
    ASSERT_TRUE(frame.getMidiInput().openNewDevice({1}));
    open(0);
    // In page order, because the loop uses the page index to pick the name. A page added to the
    // dialog needs a name here as well.
    const char* names[] = {"audio-device", "out-channels", "midi-device", "midi-channel"};
    for (int page = 0; page < AudioSettingsDialog::kPageCount; ++page) {
        // Nothing is changed on any page, so leaving the audio device page brings up no prompt and
        // the pictures show the pages alone.
        choosePage(page);
        pump(200);
        keepScreenshot(dialog.get(),
                       "marovia64-settings-" + std::string(names[page]) + "-scale" + std::to_string(scale));
    }
}

}  // namespace
