// The settings dialog's "Out Channels" page: for each engine output the
// device channel that carries it, or "None". Outputs come in pairs: giving
// one output its partner's channel gives the partner the channel it had.
#pragma once

#include "wxWidgets/AudioSettingsDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxStaticText;

class AudioOutputPage : public AudioOptionsPageInterface
{
public:
    AudioOutputPage(solohost* engine, AudioSettingsDialog* owner, wxWindowID id, const wxPoint& position,
                    const wxSize& size, long style, const wxString& name);
    ~AudioOutputPage() override;

    bool apply() override;
    void bindEvents() override;
    void unbindEvents() override;

    // Every route choice refilled with the device's channels and "None";
    // keep: the last chosen entries stay where they fit the device.
    void fillOutputChoices(const std::string& deviceName, bool keepSelections);
    std::string getOutputLabel(int32_t output, bool multiOut);

    void onRouteChanged(wxCommandEvent& event);
    void onMultiOutToggled(wxCommandEvent& event);

    int32_t outputCount() const { return int32_t(routeChoices_.size()); }
    wxChoice* routeChoice(int32_t output) const { return routeChoices_[size_t(output)]; }
    wxStaticText* routeLabel(int32_t output) const { return routeLabels_[size_t(output)]; }
    wxCheckBox* multiOutCheckBox() const { return multiOutCheckBox_; }
    int32_t lastChannel(int32_t output) const { return lastChannels_[size_t(output)]; }

private:
    std::vector<std::string> listChannels(const std::string& deviceName);
    void enableMultiOutRows(bool on);
    bool multiOut() const;

    wxCheckBox* multiOutCheckBox_ = nullptr;   // only with more than two outputs
    std::vector<wxChoice*> routeChoices_;
    std::vector<wxStaticText*> routeLabels_;
    std::vector<int32_t> lastChannels_;
};
