// The main editor's Songwright: the editor side of the Songwright over this
// editor's kit, song and structure tracks, song area, preview player, paths
// and groove database provider. The editor owns one for its whole life and
// builds the Songwright panel with it at every opening of the window. Its
// hooks reach the panels they act on (the pages, the user MIDI panel, the
// search entry, the drags and drops) through the parts given at construction.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/songwright/EditorSongwright.h"

namespace VSTGUI {
class CFrame;
class CViewContainer;
}
class DrumBlockQuery;
class EditorTransport;
class GrooveBrowserActions;
class GrooveDrop;
class GroovePaths;
class GroovePeers;
class GrooveSearchRequests;
class HostDrag;
class InstrumentSongLink;
class KitNoteListener;
class KnockseekTapPanel;
class MainPages;
class PortablePathConverter;
class MvEditorBase;
class SearchPageEntry;
class UserMidiPanel;
struct EditorImages;
struct BrowserAreaViews;
struct EditorSavedState;
struct EditorServices;
struct GrooveSourceState;
struct SongAreaViews;

class Mrv2Songwright : public EditorSongwright
{
public:
    // The core library's song structures below the common writeable folder.
    static std::string factoryFolderOf(const std::string& writeableComPath);

    // What the Songwright reaches of the editor.
    struct Window
    {
        MvEditorBase& songEditor;             // the frame, the song track, the groove folders
        // The instrument's portable paths and song link: null once the editor shut down.
        PortablePathConverter* const& portablePaths;
        InstrumentSongLink* const& songLink;
        const EditorServices& services;       // the groove database, the structure track
        const GrooveSourceState& grooveSource;   // the active groove source
        const EditorSavedState& savedState;   // whether the browser is expanded
        const BrowserAreaViews& browserArea;  // the user MIDI panel's view
        EditorImages& images;
        SongAreaViews& songArea;
        std::function<GroovePeers&()> peers;  // the transfer state's, which a stand-in may replace
        KitNoteListener& blockListener;       // the song blocks' kit listener (the kit pieces')
        MainPages& pages;                     // the search page, the Songwright area
        EditorTransport& transport;           // the song's stop
        KnockseekTapPanel& tapPanel;          // the song's tempo
        UserMidiPanel& userMidi;              // show in browser, a groove added to the user files
        SearchPageEntry& searchEntry;         // the mounts offered to the search
        GrooveDrop& grooveDrop;               // the held groove added to the user files
        GrooveBrowserActions& grooveActions;  // the active groove source set
        HostDrag& hostDrag;                   // drags inside the window and to the host
        GroovePaths& groovePaths;             // browser paths of portable ones
    };

    explicit Mrv2Songwright(const Window& window);
    ~Mrv2Songwright() override;

    // The panel over rect, open or closed; the caller adds it to the frame.
    VSTGUI::CViewContainer* buildPanel(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame, bool open);
    // The song block menu's "Use with Songwright": the block becomes the
    // source (a copy of its playing loop; a block has no tempo of its own).
    void useWithSongwright(const DrumBlockQuery& block);

    // SongwrightServices
    std::string fullPathOfRow(const MidiEntityInfo& row) override;
    bool isDatabaseUsable() override;
    bool isDatabaseReopening() override;
    std::unique_ptr<SongwrightDatabase> openReadOnlyDatabase() override;
    // SongwrightBridge: the provider's side
    bool isDatabaseReady() override;
    bool canTakeUserMidi() override;
    bool filePartsExist(const StringList& parts) override;
    void showInBrowser(const StringList& parts, const std::string& path) override;
    void showSearchPage() override;
    void searchWithTagsOf(const std::string& path, const MidiLoop* loop, int low, int high) override;
    void cancelKnockseekSearch() override;
    void startKnockseekSearch(MidiDrumContainer& block) override;
    void addHeldGrooveToUserMidi() override;
    void setSongwrightAreaShown(bool show, bool animate) override { showArea(show, animate); }

protected:
    PieceVendor* kitVendor() override;
    MidiDrumContainerListener* kitListener() override;
    MRV2SongMidiTrack* song() override;
    MRV2SongMidiTrack* structure() override;
    MRV2SongViewContainer* songContainer() override;
    MidiPlayer* player() override;
    void stopSong() override;
    int songHostTempo() override;
    void adoptTempoAndMeter(double tempo, int numerator, int denominator) override;
    void showArea(bool show, bool animate) override;
    MidiLoop* readMidiLoop(std::string& path, float* tempo) override;
    std::string fromPortable(const std::string& path) override;
    std::string toPortable(const std::string& path) override;
    int32_t activeSource() override;
    void setActiveSource(int32_t source) override;
    bool insideWindow(const VSTGUI::CPoint& framePoint) override;
    // A groove dragged from the panel inside the window: the song previews it
    // where it would land, or the hover targets answer.
    void showDragFeedback(const VSTGUI::CPoint& framePoint) override;
    void dragGrooveToHost(bool sourceBlock) override;
    bool dropOnOtherPanels(const VSTGUI::CPoint& framePoint, const MidiLoop& loop, const std::string& name,
                           const std::string& path) override;
    void searchKnockseekWithLoop(const MidiLoop& loop, const std::string& path, const std::string& name) override;

private:
    GrooveSearchRequests* searches() const;

    Window window;
};
