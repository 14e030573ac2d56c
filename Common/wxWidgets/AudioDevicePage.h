// The settings dialog's "Audio Device" page: device type, device and buffer
// size (for ASIO types the driver's control panel and "Reset Device"
// instead), and the output latency, buffer latency and sample rate of the
// device in use. Choices wait for apply, which opens the device.
#pragma once

#include "wxWidgets/AudioSettingsDialog.h"

#include <string>

class wxBoxSizer;
class wxButton;
class wxChoice;
class wxStaticText;

class AudioDevicePage : public AudioOptionsPageInterface
{
public:
    AudioDevicePage(solohost* engine, AudioSettingsDialog* owner, wxWindowID id, const wxPoint& position,
                    const wxSize& size, long style, const wxString& name);
    ~AudioDevicePage() override;

    bool apply() override;
    void bindEvents() override;
    void unbindEvents() override;

    // The audio host's name of the selected type ("Windows Audio" for "WASAPI").
    std::string getSelectedDeviceType() const;
    std::string getSelectedDeviceName() const;
    void selectDeviceType(const std::string& typeName);
    // The entry equal to name, ignoring case; none: no selection.
    void selectDeviceEntry(const std::string& name);
    // The standard sizes with the host's own inserted in order; it is selected.
    void fillBufferSizes(AudioHost* host);

    void onDeviceTypeChanged(wxCommandEvent& event);
    void onDeviceChanged(wxCommandEvent& event);
    void onBufferSizeChanged(wxCommandEvent& event);
    void onAsioControl(wxCommandEvent& event);
    void onResetDevice(wxCommandEvent& event);

    wxChoice* deviceTypeChoice() const { return deviceTypeChoice_; }
    wxChoice* deviceChoice() const { return deviceChoice_; }
    wxChoice* bufferSizeChoice() const { return bufferSizeChoice_; }
    wxButton* asioControlButton() const { return asioControlButton_; }
    wxButton* resetButton() const { return resetButton_; }
    wxStaticText* outputLatencyText() const { return outputLatencyText_; }
    wxStaticText* bufferLatencyText() const { return bufferLatencyText_; }
    wxStaticText* sampleRateText() const { return sampleRateText_; }
    wxStaticText* deviceLabel() const { return deviceLabel_; }
    wxStaticText* bufferSizeLabel() const { return bufferSizeLabel_; }
    wxStaticText* asioControlLabel() const { return asioControlLabel_; }
    bool isAsio() const { return asio_; }

private:
    void showOutputLatency(bool available);
    void showBufferLatency(bool available);
    void showSampleRate(bool available);
    void showAllStatus();
    void showNoStatus();

    wxChoice* deviceTypeChoice_ = nullptr;
    wxChoice* deviceChoice_ = nullptr;
    wxChoice* bufferSizeChoice_ = nullptr;
    wxButton* asioControlButton_ = nullptr;
    wxButton* resetButton_ = nullptr;
    bool asio_ = false;
    wxBoxSizer* mainSizer_ = nullptr;
    wxStaticText* outputLatencyText_ = nullptr;
    wxStaticText* bufferLatencyText_ = nullptr;
    wxStaticText* sampleRateText_ = nullptr;
    wxStaticText* deviceLabel_ = nullptr;
    wxStaticText* deviceTypeLabel_ = nullptr;
    wxStaticText* bufferSizeLabel_ = nullptr;
    wxStaticText* asioControlLabel_ = nullptr;
};
