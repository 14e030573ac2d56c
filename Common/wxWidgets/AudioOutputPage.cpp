/*
 * Builds one labelled choice per engine output, listing the device's channels plus "None", and
 * turns the selections into routes of the audio host. The constructor reads the host's current
 * routes into the choices, the event handlers adjust them, and apply() writes them back. Row
 * index, choice window id, engine output and host route are all the same number, and a choice's
 * entry number is the route's target channel. lastChannels_ remembers an entry per row; both the
 * swap within a pair and a refill for another device draw on it.
 */
#include "wxWidgets/AudioOutputPage.h"

#include <algorithm>

#include "platform/vst2/AEffect.h"
#include "wxWidgets/AudioDevicePage.h"
#include "host/HostDialogs.h"
#include "host/HostFrame.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

AudioOutputPage::AudioOutputPage(solohost* engine, AudioSettingsDialog* owner, wxWindowID id,
                                 const wxPoint& position, const wxSize& size, long style, const wxString& name)
    : AudioOptionsPageInterface(engine, owner, id, position, size, style, name)
{
    const int32_t n = engine_ != nullptr ? engine_->getOutputCount() : 2;
    const bool engineMultiOut = engine_ != nullptr && engine_->getMultiOut();
    // addRow stores its controls by index, so the vectors need their full length first.
    routeChoices_.resize(size_t(n), nullptr);
    routeLabels_.resize(size_t(n), nullptr);
    lastChannels_.resize(size_t(n), 0);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (n > 2) {
        multiOutCheckBox_ = new wxCheckBox(this, wxID_ANY, "Use Multi-out", wxDefaultPosition, wxSize(scaled(80), -1));
        multiOutCheckBox_->SetValue(engineMultiOut);
        sizer->Add(multiOutCheckBox_, 0, wxALL, scaled(5));
    } else {
        sizer->AddSpacer(scaled(5));
    }

    // The dialog must have created the device page by now: the device selected there decides which
    // channels this page lists.
    AudioDevicePage* devicePage = ownerDialog_->getAudioDevicePage();
    std::vector<wxString> entries;
    for (const std::string& channel : listChannels(devicePage->getSelectedDeviceName()))
        entries.push_back(wxString::FromUTF8(channel));
    // Taken before "None" is appended, because from then on the list is never empty. Without
    // channels the choices are disabled and offer only "None".
    const bool hasChannels = !entries.empty();
    entries.emplace_back("None");

    AudioHost* host = audioHost();
    auto addRow = [&](int32_t i) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        wxStaticText* label = makeLabel(wxString::FromUTF8(getOutputLabel(i, engineMultiOut)), 80, wxALIGN_RIGHT);
        // The row number doubles as the window id, which is how onRouteChanged finds the row from
        // the event alone.
        auto* choice = new wxChoice(this, wxWindowID(i), wxDefaultPosition, wxSize(scaled(194), -1),
                                    int(entries.size()), entries.data());
        choice->Enable(hasChannels);
        row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, scaled(5));
        row->Add(choice, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, scaled(5));
        sizer->Add(row);
        routeLabels_[size_t(i)] = label;
        routeChoices_[size_t(i)] = choice;
        const int target = host != nullptr ? host->getRouteTarget(i) : -1;
        if (host != nullptr && host->isRouteEnabled(i) && target >= 0) {
            // A target the list does not hold leaves the choice without a selection.
            choice->SetSelection(target < int(entries.size()) ? target : wxNOT_FOUND);
            lastChannels_[size_t(i)] = target;
        } else {
            choice->SetSelection(int(entries.size()) - 1);
            // "None" is no channel, so the row remembers its side's default instead, 0 for left
            // and 1 for right. If output 0 starts at "None" and the user gives it channel 1, which
            // output 1 holds, the swap can hand channel 0 to output 1.
            lastChannels_[size_t(i)] = i % 2;
        }
    };
    for (int32_t pair = 0; pair + 1 < n; pair += 2) {
        if (pair > 0)
            sizer->AddSpacer(scaled(10));
        addRow(pair);
        if (n == 2)
            sizer->AddSpacer(scaled(10));
        addRow(pair + 1);
    }
    evenLabelWidths(routeLabels_);

    SetSizer(sizer);
    // Binding walks routeChoices_, so it has to come after the rows are built.
    bindEvents();
    if (!engineMultiOut)
        enableMultiOutRows(false);
}

AudioOutputPage::~AudioOutputPage()
{
    // The child controls still exist here; wxWidgets destroys them later, in the base class
    // destructor.
    unbindEvents();
}

void AudioOutputPage::bindEvents()
{
    if (multiOutCheckBox_ != nullptr)
        multiOutCheckBox_->Bind(wxEVT_CHECKBOX, &AudioOutputPage::onMultiOutToggled, this);
    for (wxChoice* choice : routeChoices_)
        choice->Bind(wxEVT_CHOICE, &AudioOutputPage::onRouteChanged, this);
}

void AudioOutputPage::unbindEvents()
{
    if (multiOutCheckBox_ != nullptr)
        multiOutCheckBox_->Unbind(wxEVT_CHECKBOX, &AudioOutputPage::onMultiOutToggled, this);
    for (wxChoice* choice : routeChoices_)
        choice->Unbind(wxEVT_CHOICE, &AudioOutputPage::onRouteChanged, this);
}

// The device type always comes from the Audio Device page, while the name is the caller's. Without
// a host the result is empty, which looks to the callers like a device without channels.
std::vector<std::string> AudioOutputPage::listChannels(const std::string& deviceName)
{
    std::vector<std::string> channels;
    if (AudioHost* host = audioHost())
        host->listOutputChannels(ownerDialog_->getAudioDevicePage()->getSelectedDeviceType(), deviceName, channels);
    return channels;
}

std::string AudioOutputPage::getOutputLabel(int32_t output, bool multiOut)
{
    if (multiOut && engine_ != nullptr)
        return engine_->getOutputName(output);
    if (output == 0)
        return "Main output (L)";
    if (output == 1)
        return "Main output (R)";
    return "Output " + std::to_string(output + 1) + " (not used)";
}

// Reads the checkbox and not the engine, so a toggle counts on this page before it is applied.
// Without a checkbox the answer is false.
bool AudioOutputPage::multiOut() const
{
    return multiOutCheckBox_ != nullptr && multiOutCheckBox_->GetValue();
}

void AudioOutputPage::enableMultiOutRows(bool on)
{
    // Rows 0 and 1 are the main outputs, which are in use in both modes, so their state is left
    // alone.
    for (size_t i = 2; i < routeChoices_.size(); ++i) {
        routeChoices_[i]->Enable(on);
        routeLabels_[i]->Enable(on);
    }
}

void AudioOutputPage::fillOutputChoices(const std::string& deviceName, bool keepSelections)
{
    const std::vector<std::string> channels = listChannels(deviceName);
    const int count = int(channels.size());
    if (count == 0)
        ownerDialog_->showCannotOpen(deviceName);
    // Left on the device's first channel, right on its second; an output the
    // device has no channel for shows "None" (the last entry).
    auto selectDefault = [&](size_t i) {
        const int entry = int(i % 2);
        routeChoices_[i]->SetSelection(std::min(entry, count));
        // The entry is remembered without the limit applied above. On a one-channel device the
        // right output shows "None" but still remembers 1, so a later two-channel device gets it
        // back on its second channel.
        lastChannels_[i] = entry;
    };
    for (size_t i = 0; i < routeChoices_.size(); ++i) {
        wxChoice* choice = routeChoices_[i];
        choice->Clear();
        for (const std::string& channel : channels)
            choice->Append(wxString::FromUTF8(channel));
        choice->Append("None");
        choice->Enable(count != 0);
        if (!keepSelections)
            selectDefault(i);
    }
    // A second pass, because one entry that does not fit resets all rows, and their choices must
    // be filled by then. With four rows remembering 0, 1, 2, 3 and a two-channel device, row 2
    // fails and the rows become 0, 1, 0, 1.
    if (keepSelections) {
        for (size_t i = 0; i < routeChoices_.size(); ++i) {
            const int32_t kept = lastChannels_[i];
            if (kept >= count) {
                for (size_t j = 0; j < routeChoices_.size(); ++j)
                    selectDefault(j);
                break;
            }
            routeChoices_[i]->SetSelection(kept);
        }
    }
    enableMultiOutRows(multiOut());
    // Only the flag is set; unlike markChanged, this leaves the Apply button as it is.
    changed_ = true;
}

void AudioOutputPage::onRouteChanged(wxCommandEvent& event)
{
    const int i = event.GetId();
    if (i < 0 || i >= outputCount())
        return;
    wxChoice* choice = routeChoices_[size_t(i)];
    const int entry = choice->GetSelection();
    // "None" is exempt from the swap, so both outputs of a pair may be unrouted together.
    if (entry != int(choice->GetCount()) - 1) {
        const int partner = i % 2 == 0 ? i + 1 : i - 1;
        if (partner < outputCount()) {
            wxChoice* other = routeChoices_[size_t(partner)];
            // With outputs 0 and 1 on channels 0 and 1, choosing channel 1 for output 0 moves
            // output 1 to channel 0. SetSelection sends no event, so the handler is not entered
            // again for the partner.
            if (other->GetSelection() == entry) {
                other->SetSelection(lastChannels_[size_t(i)]);
                lastChannels_[size_t(partner)] = other->GetSelection();
            }
        }
    }
    // Must follow the swap, which still needs the previous entry of this row.
    lastChannels_[size_t(i)] = entry;
    markChanged();
}

void AudioOutputPage::onMultiOutToggled(wxCommandEvent&)
{
    const bool on = multiOut();
    enableMultiOutRows(on);
    for (int32_t i = 0; i < outputCount(); ++i)
        routeLabels_[size_t(i)]->SetLabel(wxString::FromUTF8(getOutputLabel(i, on)));
    markChanged();
    Layout();
}

bool AudioOutputPage::apply()
{
    AudioHost* host = audioHost();
    if (host != nullptr) {
        // Switches off the host's whole route table first, so routes beyond this page's outputs do
        // not stay enabled.
        for (int route = 0; route < AudioHost::kRoutes; ++route)
            host->setRouteEnabled(route, false);
    }
    const bool on = multiOut();
    for (int32_t i = 0; i < outputCount() && host != nullptr; ++i) {
        wxChoice* choice = routeChoices_[size_t(i)];
        const int entry = choice->GetSelection();
        // Rejects both "None", the last entry, and wxNOT_FOUND, which is -1 and would otherwise be
        // stored as a target.
        const bool routed = entry >= 0 && entry < int(choice->GetCount()) - 1;
        if (routed) {
            if (on || i < 2)
                host->setRouteEnabled(i, true);
            // The target is stored even for an output that stays disabled because multi-out is
            // off, so its channel choice is not lost.
            host->setRouteTarget(i, entry);
        } else if (on || i < 2) {
            host->setRouteEnabled(i, false);
        }
    }
    if (engine_ != nullptr)
        engine_->setMultiOut(on);
    ownerDialog_->getHostFrame().sendVendorSpecific(vstFourCC("mout"), nullptr, on ? 1.0f : 0.0f);
    return true;
}
