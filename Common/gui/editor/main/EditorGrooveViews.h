// The main editor window's groove browser panel on the search page (made
// with the views, polled at every idle tick), the preview settings both the
// panel and the browser page show, and its settings window (built at the
// idle cycle after an open request, refreshed while open, applied by OK and
// dropped by Cancel, with the MIDI libraries page's database cover).
//
// It holds the main editor's methods of the same names; the editor keeps
// one-line forwards for its callers. The editor keeps the slots of the
// panel's services and data source, which other parts read and this part
// fills, and the preview's length factor, which the browser's parts read;
// this part is given references to them. What it needs of the editor window
// comes through Host, which the editor answers (makeEditorGrooveViews).
//
// GUI thread only, as the panel's and the window's views are.
#pragma once

#include <cstdint>
#include <memory>

class EditorGrooveServices;
class EditorProviderBridge;
class InstrumentSettings;
class InstrumentSongLink;
class MRV2FileSelector;
class Mrv2MainEditor;
class SQLMidiDataProvider;
class SQLiteDataBrowserHelper;
struct EditorDatabaseViews;
struct EditorImages;
struct EditorPageViews;
struct EditorServices;
struct GrooveSourceState;
struct EditorUpdateState;
struct PreviewSettings;
struct TransferState;
namespace VSTGUI {
class CControl;
class CFrame;
}  // namespace VSTGUI

class EditorGrooveViews
{
public:
    // What the groove views ask of the editor window.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The instrument's song link and the settings the settings window
        // shows, none after the editor's shutdown.
        virtual InstrumentSongLink* songLink() = 0;
        virtual InstrumentSettings* instrumentSettings() = 0;
        // The window's frame while it is open.
        virtual VSTGUI::CFrame* frame() = 0;
        virtual bool isBuilt() = 0;
        // The height of the pages above the song area that lies over their foot (px).
        virtual int32_t pageRoomAboveSongArea() = 0;
        // The groove panel's services over the database's provider and its bridge.
        virtual std::unique_ptr<EditorGrooveServices> makeGrooveServices(EditorProviderBridge* bridge,
                                                                         SQLMidiDataProvider* provider) = 0;
        // The browser page's groove stretched by the factor.
        virtual void setStretch(double factor) = 0;
        virtual void restartUserMidiPreview(bool start) = 0;
        virtual bool isPreviewPlaying() = 0;
        virtual MRV2FileSelector* libraryBrowser() = 0;
        virtual MRV2FileSelector* userFileList() = 0;
        virtual void showBrowserInfo(bool animate) = 0;
        // The saved "OrgTempoPreview" setting: grooves preview in their own tempo while not 0.
        virtual int32_t orgTempoPreview() = 0;
        // Made in the editor's constructor after this part: the browser
        // page's views (none before the transfer state is made).
        virtual TransferState* transferState() = 0;
    };

    EditorGrooveViews(std::unique_ptr<Host> host, EditorPageViews& pageViews, EditorDatabaseViews& databaseViews,
                      EditorUpdateState& updateState, EditorServices& services, EditorImages& sharedImages,
                      GrooveSourceState& grooveSource, double& previewTempoFactor,
                      std::unique_ptr<EditorGrooveServices>& grooveServices,
                      std::unique_ptr<SQLiteDataBrowserHelper>& grooveDataSource);
    EditorGrooveViews(const EditorGrooveViews&) = delete;
    EditorGrooveViews& operator=(const EditorGrooveViews&) = delete;

    void buildGroovePanel();
    void updateGroovePanel();
    // The search panel takes the part of the search page in sight: its
    // height, up to the song area that lies over the page's foot.
    void fitGroovePanel();
    // The window closed: the frame took the panel, the window and the covers.
    void forgetGrooveViews();

    // The settings window opens on the tab at the next idle cycle.
    void requestSettings(int32_t tab);
    // The settings menu and the window's OK and Cancel; false for another command.
    bool settingsCommand(VSTGUI::CControl* control, int32_t command);
    void serveSettingsWindow();

    // The groove preview's stretch, original tempo and velocity offset, which
    // the browser page and the groove panel describe alike.
    PreviewSettings previewSettings();
    // A new stretch for the groove previews (the tempo menu's, or the reset).
    void applyPreviewStretch(double factor);
    // The browser page's tempo menu, tempo picture and preview text follow the settings.
    void updatePreviewInfo();

private:
    std::unique_ptr<Host> host;
    EditorPageViews& pageViews;
    EditorDatabaseViews& databaseViews;
    EditorUpdateState& updateState;
    EditorServices& services;
    EditorImages& sharedImages;
    GrooveSourceState& grooveSource;
    double& previewTempoFactor;
    std::unique_ptr<EditorGrooveServices>& grooveServices;
    std::unique_ptr<SQLiteDataBrowserHelper>& grooveDataSource;
};

// The groove views of the editor, answering their Host (Mrv2MainEditorBrowser.cpp).
std::unique_ptr<EditorGrooveViews> makeEditorGrooveViews(Mrv2MainEditor& editor);
