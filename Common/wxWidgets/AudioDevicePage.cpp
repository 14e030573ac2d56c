/*
 * Builds the controls and keeps them in step with the audio host. Choosing a type refills the
 * device list and sets asio_, which decides both the visible controls and the arguments apply
 * passes to the host. The choice handlers only change controls, withdraw status values that no
 * longer fit and mark the page as changed; the host opens the chosen device in apply. Resetting is
 * separate: it closes and reopens the device the host is using, whatever the page shows.
 */
#include "wxWidgets/AudioDevicePage.h"

#include "host/DeviceTypeNames.h"
#include "host/HostDialogs.h"
#include "host/jAudioHost.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace {

// Locale-free "%1.1f".
std::string oneDecimal(double value)
{
    // to_chars writes no terminating zero, so the string's end comes from result.ptr. 11.61 gives
    // "11.6" whatever the locale.
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1);
    return std::string(text.data(), result.ptr);
}

// The choice's entry equal to text ignoring case; wxNOT_FOUND when none.
int findIgnoringCase(wxChoice* choice, const std::string& text)
{
    return choice->FindString(wxString::FromUTF8(text), false);
}

}  // namespace

// Creates the controls first, then binds the events, then selects the host's current device.
// SetSelection sends no wxEVT_CHOICE, so these selections do not run the handlers. The controls
// are children of this window and wxWidgets deletes them with it, hence the plain pointers.
AudioDevicePage::AudioDevicePage(solohost* engine, AudioSettingsDialog* owner, wxWindowID id,
                                 const wxPoint& position, const wxSize& size, long style, const wxString& name)
    : AudioOptionsPageInterface(engine, owner, id, position, size, style, name)
{
    AudioHost* host = audioHost();
    const int border = scaled(5);
    const wxSize choiceSize(scaled(194), -1);
    mainSizer_ = new wxBoxSizer(wxVERTICAL);

    // Returns the row so that a caller can add to it, as the ASIO row does.
    auto addRow = [&](wxWindow* label, wxWindow* control) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
        row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
        mainSizer_->Add(row);
        return row;
    };

    deviceTypeLabel_ = makeLabel("Device type:", 80);
    deviceTypeChoice_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, choiceSize);
    if (host != nullptr) {
        // One entry per host type in the host's order: selectDeviceType passes the entry's index
        // back to the host as the type index, so nothing may be skipped or sorted here.
        for (int t = 0; t < host->getNumDeviceTypes(); ++t)
            deviceTypeChoice_->Append(wxString::FromUTF8(apiNameFromDeviceType(host->getDeviceTypeName(t))));
    }
    addRow(deviceTypeLabel_, deviceTypeChoice_);

    deviceLabel_ = makeLabel("Output device:", 80);
    deviceChoice_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, choiceSize);
    addRow(deviceLabel_, deviceChoice_);

    asioControlLabel_ = makeLabel("ASIO control:", 80);
    asioControlButton_ = new wxButton(this, wxID_ANY, "ASIO", wxDefaultPosition, wxSize(scaled(80), -1));
    wxBoxSizer* asioRow = addRow(asioControlLabel_, asioControlButton_);
    // Fills the row up to the width of the choices: an 80 wide button gets 114 more, before
    // scaling.
    asioRow->AddSpacer(scaled(194) - asioControlButton_->GetSize().GetWidth());

    bufferSizeLabel_ = makeLabel("Buffer size:", 80);
    bufferSizeChoice_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, choiceSize);
    // Must be ascending, since fillBufferSizes looks for the first larger entry to find its place.
    for (const char* entry : {"64", "128", "256", "512", "1024", "2048"})
        bufferSizeChoice_->Append(entry);
    addRow(bufferSizeLabel_, bufferSizeChoice_);
    fillBufferSizes(host);
    evenLabelWidths({deviceTypeLabel_, deviceLabel_, asioControlLabel_, bufferSizeLabel_});

    mainSizer_->AddSpacer(border);
    auto* status = new wxBoxSizer(wxVERTICAL);
    outputLatencyText_ = new wxStaticText(this, wxID_ANY, "");
    bufferLatencyText_ = new wxStaticText(this, wxID_ANY, "");
    sampleRateText_ = new wxStaticText(this, wxID_ANY, "");
    status->Add(outputLatencyText_);
    status->Add(bufferLatencyText_);
    status->Add(sampleRateText_);
    mainSizer_->Add(status, 0, wxALL, border);
    showAllStatus();

    resetButton_ = new wxButton(this, wxID_ANY, "Reset Device");
    mainSizer_->Add(resetButton_, 0, wxTOP | wxLEFT, border);

    SetSizer(mainSizer_);
    bindEvents();

    if (host != nullptr) {
        // Type first: selecting it clears and refills the device list in which the second call
        // searches.
        selectDeviceType(host->getDeviceTypeName());
        selectDeviceEntry(host->getOutputDeviceName());
    } else {
        selectDeviceType({});
    }
    // selectDeviceType marks the page as changed and disables both buttons, which fits a user's
    // choice but not the initial state, so both are undone here.
    changed_ = false;
    asioControlButton_->Enable();
    resetButton_->Enable();
}

// The child controls are destroyed by the base class, after this part of the object is gone.
// Unbinding first keeps their events from reaching it.
AudioDevicePage::~AudioDevicePage()
{
    unbindEvents();
}

void AudioDevicePage::bindEvents()
{
    deviceTypeChoice_->Bind(wxEVT_CHOICE, &AudioDevicePage::onDeviceTypeChanged, this);
    deviceChoice_->Bind(wxEVT_CHOICE, &AudioDevicePage::onDeviceChanged, this);
    bufferSizeChoice_->Bind(wxEVT_CHOICE, &AudioDevicePage::onBufferSizeChanged, this);
    asioControlButton_->Bind(wxEVT_BUTTON, &AudioDevicePage::onAsioControl, this);
    resetButton_->Bind(wxEVT_BUTTON, &AudioDevicePage::onResetDevice, this);
}

// Unbind finds a handler only by the same event, method and object, so each entry in bindEvents
// needs its counterpart here.
void AudioDevicePage::unbindEvents()
{
    deviceTypeChoice_->Unbind(wxEVT_CHOICE, &AudioDevicePage::onDeviceTypeChanged, this);
    deviceChoice_->Unbind(wxEVT_CHOICE, &AudioDevicePage::onDeviceChanged, this);
    bufferSizeChoice_->Unbind(wxEVT_CHOICE, &AudioDevicePage::onBufferSizeChanged, this);
    asioControlButton_->Unbind(wxEVT_BUTTON, &AudioDevicePage::onAsioControl, this);
    resetButton_->Unbind(wxEVT_BUTTON, &AudioDevicePage::onResetDevice, this);
}

// Translates the displayed name back to the host's name; without a selection the displayed name is
// empty.
std::string AudioDevicePage::getSelectedDeviceType() const
{
    return deviceTypeFromApiName(deviceTypeChoice_->GetStringSelection().utf8_string());
}

std::string AudioDevicePage::getSelectedDeviceName() const
{
    return deviceChoice_->GetStringSelection().utf8_string();
}

// Takes the host's type name, not the displayed one. Changes the page only, the host keeps its
// device. Buttons end up disabled and changed_ set, which the constructor reverts and a successful
// apply reverts for the buttons.
void AudioDevicePage::selectDeviceType(const std::string& typeName)
{
    const int entry = findIgnoringCase(deviceTypeChoice_, apiNameFromDeviceType(typeName));
    deviceTypeChoice_->SetSelection(entry);
    // Compared exactly, while the lookup of the entry ignores case.
    asio_ = typeName == "ASIO";

    deviceChoice_->Clear();
    AudioHost* host = audioHost();
    // Without a known type or a host the device list stays empty and disabled.
    if (entry == wxNOT_FOUND || host == nullptr) {
        deviceChoice_->Disable();
    } else {
        std::vector<std::string> names;
        host->getDeviceNames(entry, names);
        for (const std::string& device : names)
            deviceChoice_->Append(wxString::FromUTF8(device));
        // The first device is preselected; selectDeviceEntry can replace it afterwards.
        deviceChoice_->SetSelection(names.empty() ? wxNOT_FOUND : 0);
        deviceChoice_->Enable();
    }

    deviceLabel_->SetLabel(asio_ ? "ASIO device:" : "Output device:");
    asioControlButton_->Show(asio_);
    resetButton_->Show(asio_);
    // Both stay disabled until apply has opened the chosen device.
    asioControlButton_->Disable();
    resetButton_->Disable();
    asioControlLabel_->Show(asio_);
    bufferSizeLabel_->Show(!asio_);
    bufferSizeChoice_->Show(!asio_);
    changed_ = true;
    // Showing and hiding controls changes the rows, so the sizer has to place them again.
    Layout();
}

void AudioDevicePage::selectDeviceEntry(const std::string& name)
{
    deviceChoice_->SetSelection(findIgnoringCase(deviceChoice_, name));
}

// Runs at construction and after each successful apply, so the choice shows the size the host
// really uses, even if another one was asked for. Sizes inserted earlier stay in the list.
void AudioDevicePage::fillBufferSizes(AudioHost* host)
{
    if (host == nullptr)
        return;
    const int size = host->getBufferSize();
    const wxString text = wxString::Format("%i", size);
    int entry = bufferSizeChoice_->FindString(text, true);
    if (entry == wxNOT_FOUND) {
        // Starts as the end of the list for a size above all entries. A size of 480 stops at "512"
        // and is inserted before it; 4096 finds nothing larger and is appended.
        entry = int(bufferSizeChoice_->GetCount());
        for (unsigned i = 0; i < bufferSizeChoice_->GetCount(); ++i) {
            if (std::atoi(bufferSizeChoice_->GetString(i).utf8_str()) > size) {
                entry = int(i);
                break;
            }
        }
        entry = bufferSizeChoice_->Insert(text, unsigned(entry));
    }
    bufferSizeChoice_->SetSelection(entry);
}

void AudioDevicePage::showOutputLatency(bool available)
{
    AudioHost* host = audioHost();
    // A host without output channels has no output latency to show.
    if (available && host != nullptr && host->getNumOutputChannels() != 0)
        outputLatencyText_->SetLabel("Output latency: " + oneDecimal(host->getOutputLatency()) + " ms");
    else
        outputLatencyText_->SetLabel("Output latency: N/A");
}

void AudioDevicePage::showBufferLatency(bool available)
{
    AudioHost* host = audioHost();
    if (available && host != nullptr)
        bufferLatencyText_->SetLabel("Buffer latency: " + oneDecimal(host->getBufferDuration()) + " ms");
    else
        bufferLatencyText_->SetLabel("Buffer latency: N/A");
}

void AudioDevicePage::showSampleRate(bool available)
{
    if (!available) {
        sampleRateText_->SetLabel("Sample Rate: N/A");
        return;
    }
    AudioHost* host = audioHost();
    AudioHost::Listener* listener = host != nullptr ? host->getListener() : nullptr;
    // The rate comes from the host's listener, not from the host itself, and any fraction is cut
    // off.
    const int rate = listener != nullptr ? int(listener->getSampleRate()) : -1;
    sampleRateText_->SetLabel(wxString::Format("Sample Rate: %i Hz", rate));
}

// Passing true only permits the values: the latency lines still fall back to N/A without a host.
void AudioDevicePage::showAllStatus()
{
    showOutputLatency(true);
    showBufferLatency(true);
    showSampleRate(true);
}

void AudioDevicePage::showNoStatus()
{
    showOutputLatency(false);
    showBufferLatency(false);
    showSampleRate(false);
}

// Opens the selected device and returns whether that worked. On failure the user is told and the
// method leaves before any status line or button changes, so values withdrawn by the handlers stay
// at N/A.
bool AudioDevicePage::apply()
{
    AudioHost* host = audioHost();
    const std::string type = getSelectedDeviceType();
    const std::string device = getSelectedDeviceName();
    if (host == nullptr) {
        wxLogMessage("Audio settings: no audio host to open \"%s\" with", wxString::FromUTF8(device));
        ownerDialog_->showCannotOpen(device);
        return false;
    }
    bool opened = false;
    if (asio_) {
        // An ASIO device serves as output and input alike. Its buffer size choice is hidden, so 0
        // is passed in place of a size.
        opened = host->openNewDev(type, device, device, 0);
    } else {
        // No input device is named for the other types. Without a selected size atoi gives 0.
        const int bufferSize = std::atoi(bufferSizeChoice_->GetStringSelection().utf8_str());
        opened = host->openNewDev(type, device, {}, bufferSize);
    }
    if (!opened) {
        ownerDialog_->showCannotOpen(device);
        return false;
    }
    ownerDialog_->refreshOutputPage(false);
    showAllStatus();
    fillBufferSizes(host);
    resetButton_->Enable();
    asioControlButton_->Enable();
    return true;
}

void AudioDevicePage::onDeviceTypeChanged(wxCommandEvent&)
{
    // Has to come first: it clears the device list, after which the status values no longer belong
    // to the choice shown.
    selectDeviceType(getSelectedDeviceType());
    showNoStatus();
    markChanged();
}

void AudioDevicePage::onDeviceChanged(wxCommandEvent& event)
{
    selectDeviceEntry(event.GetString().utf8_string());
    showOutputLatency(false);
    showSampleRate(false);
    // With other types the buffer size is a choice of its own and does not change with the device,
    // so its latency stays. With ASIO it depends on the device, and the buttons wait for apply.
    if (asio_) {
        showBufferLatency(false);
        resetButton_->Disable();
        asioControlButton_->Disable();
    }
    markChanged();
}

void AudioDevicePage::onBufferSizeChanged(wxCommandEvent&)
{
    showBufferLatency(false);
    markChanged();
}

void AudioDevicePage::onAsioControl(wxCommandEvent&)
{
    if (AudioHost* host = audioHost())
        host->showAsioControlPanel(getSelectedDeviceName());
    // The driver's panel can change buffer size or sample rate, so the values shown may no longer
    // hold.
    showNoStatus();
    markChanged();
}

// Reopens the current device with its own settings and then brings the output routes back. The
// routes are switched off before the device closes and on again only after the attempt to reopen
// it.
void AudioDevicePage::onResetDevice(wxCommandEvent&)
{
    AudioHost* host = audioHost();
    if (host == nullptr)
        return;
    // All of this must be read before closing, because the host describes the device that is open.
    const std::string type = host->getDeviceTypeName();
    const std::string output = host->getOutputDeviceName();
    const std::string input = host->getInputDeviceName();
    const int bufferSize = host->getBufferSize();
    const int channels = host->getNumOutputChannels();
    std::array<bool, AudioHost::kRoutes> wasEnabled{};
    for (int route = 0; route < AudioHost::kRoutes; ++route) {
        wasEnabled[size_t(route)] = host->isRouteEnabled(route);
        host->setRouteEnabled(route, false);
    }
    // The device manager leaves a device whose settings did not change as it
    // is: close it first, so that the driver really starts again.
    host->lock();
    host->getDeviceManager().closeAudioDevice();
    const bool opened = host->openNewDev(type, output, input, bufferSize);
    host->unlock();
    // With the same channel count, or after a failed opening, the routes that were on are switched
    // on again with their targets untouched. With a different count, say 2 instead of 8, old
    // targets may not exist any more, so routes 0 and 1 get targets 0 and 1 and the others stay
    // off.
    if (!opened || host->getNumOutputChannels() == channels) {
        for (int route = 0; route < AudioHost::kRoutes; ++route) {
            if (wasEnabled[size_t(route)])
                host->setRouteEnabled(route, true);
        }
    } else {
        host->setRouteTarget(0, 0);
        host->setRouteTarget(1, 1);
        host->setRouteEnabled(0, true);
        host->setRouteEnabled(1, true);
    }
    if (!opened) {
        // The routing stays as it was; the user learns why nothing plays.
        ownerDialog_->showCannotOpen(output);
        return;
    }
    ownerDialog_->refreshOutputPage(true);
}
