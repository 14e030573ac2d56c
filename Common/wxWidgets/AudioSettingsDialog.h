// The standalone program's audio and MIDI settings dialog: a list of four
// pages on the left (audio device, output routing, MIDI inputs, MIDI
// channel), the current page on the right, and OK, Apply and Cancel. Pages
// collect changes; OK or Apply applies every changed page in list order,
// stops at the first one that fails, and then tells the plug-in ('aset').
#pragma once

#include <wx/dialog.h>
#include <wx/scrolwin.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class AudioDevicePage;
class AudioHost;
class AudioOutputPage;
class HostDialogs;
class HostFrame;
class solohost;
class wxBoxSizer;
class wxButton;
class wxListBox;
class wxStaticText;
class wxStdDialogButtonSizer;

class AudioSettingsDialog;

// Base of the dialog's pages: the owner dialog, the pending-changes flag and the engine.
class AudioOptionsPageInterface : public wxScrolledWindow
{
public:
    AudioOptionsPageInterface(solohost* engine, AudioSettingsDialog* owner, wxWindowID id, const wxPoint& position,
                              const wxSize& size, long style, const wxString& name);

    // Applies the pending changes; false: not applied, and applying stops here.
    virtual bool apply() = 0;
    virtual void bindEvents() = 0;
    virtual void unbindEvents() = 0;

    bool isChanged() const { return changed_; }
    void setChanged(bool on) { changed_ = on; }
    // What every change handler does: the Apply button on, the page changed.
    void markChanged();

protected:
    AudioHost* audioHost() const;
    int scaled(int size) const;
    // A label at least width wide (at the display scale) that grows to show its whole text.
    wxStaticText* makeLabel(const wxString& text, int width, long style = 0);
    // Widens the labels of one column to the widest, so that the controls
    // beside them line up.
    static void evenLabelWidths(const std::vector<wxStaticText*>& labels);

    AudioSettingsDialog* ownerDialog_;
    bool changed_ = false;
    solohost* engine_;
};

class AudioSettingsDialog : public wxDialog
{
public:
    enum Page : int32_t
    {
        kAudioDevicePage = 0,
        kOutChannelsPage,
        kMidiDevicePage,
        kMidiChannelPage,
        kPageCount
    };

    // frame: the main window's work with the devices and the plug-in; parent:
    // its toolkit window (null: none). An initial page outside 0 to 3 opens page 0.
    AudioSettingsDialog(solohost* engine, HostFrame& frame, wxWindow* parent, wxWindowID id, const wxString& title,
                        const wxPoint& position, const wxSize& size, long style, int32_t initialPage);
    ~AudioSettingsDialog() override;

    // Applies every changed page in list order, stopping at the first
    // failure; after a complete pass: Apply off, 'aset', save the settings at exit.
    void applyChanges();
    virtual void onPageChange(wxCommandEvent& event);
    virtual void onApply(wxCommandEvent& event);
    // Refills the output page for the device chosen on the Audio Device page.
    void refreshOutputPage(bool keepSelections);
    void bindEvents();
    void unbindEvents();

    double getScale() const { return scale_; }
    // A size of the layout at the display scale, in the toolkit's own pixels:
    // GTK already multiplies those by its scale, so only the rest is applied here.
    int scaled(int size) const { return int(size * scale_ / toolkitScale_); }
    wxButton* getApplyButton() const { return applyButton_; }
    wxListBox* getPageList() const { return pageList_; }
    int32_t getCurrentPageIndex() const { return currentPageIndex_; }
    AudioOptionsPageInterface* getCurrentPage() const { return currentPage_; }
    AudioOptionsPageInterface* getPage(int32_t index) const { return pages_[size_t(index)]; }
    AudioDevicePage* getAudioDevicePage() const;
    AudioOutputPage* getAudioOutputPage() const;
    HostFrame& getHostFrame() const { return frame_; }
    HostDialogs& getDialogs() const;
    // The error box of a device that did not open or lists no channels.
    void showCannotOpen(const std::string& device) const;

private:
    HostFrame& frame_;
    double scale_ = 1.0;
    double toolkitScale_ = 1.0;
    wxListBox* pageList_ = nullptr;
    AudioOptionsPageInterface* currentPage_ = nullptr;
    std::array<AudioOptionsPageInterface*, kPageCount> pages_{};
    wxStdDialogButtonSizer* buttonSizer_ = nullptr;
    wxButton* okButton_ = nullptr;
    wxButton* applyButton_ = nullptr;
    wxButton* cancelButton_ = nullptr;
    wxBoxSizer* pageSizer_ = nullptr;
    int32_t currentPageIndex_ = 0;
};
