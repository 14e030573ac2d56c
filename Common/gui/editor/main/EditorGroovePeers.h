// The other panels' side of the editor's groove drags and drops, answered
// by the panels themselves: the Knockseek drop zone of the groove browser
// panel and the provider's tap recorder and rhythm search, the Songwright's
// model and panel, and the settings window.
#pragma once

#include "gui/editor/main/GrooveTransfer.h"

struct BrowserAreaViews;
struct EditorDatabaseHolder;
struct SongwrightHolder;
struct EditorPageState;
struct GrooveAsks;

class EditorGroovePeers : public GroovePeers
{
public:
    // The page in sight (pageState), the provider (databaseHolder) and the
    // Songwright (songwrightHolder), the groove panel and the settings window
    // (browserArea), and which groove the drags ask for (asks, the transfer
    // state's, which holds this part).
    EditorGroovePeers(EditorPageState& pageState, EditorDatabaseHolder& databaseHolder,
                      SongwrightHolder& songwrightHolder, BrowserAreaViews& browserArea, GrooveAsks& asks)
        : pageState(pageState), databaseHolder(databaseHolder), songwrightHolder(songwrightHolder),
          browserArea(browserArea), asks(asks)
    {}

    bool knockseekDragging() override;
    void clearKnockseekDrag() override;
    const MidiLoop* knockseekPattern() override;
    bool writeKnockseekMidi(const std::string& path) override;
    bool knockseekRecording() override;
    bool overKnockseekDropZone(const VSTGUI::CPoint& framePoint) override;
    void searchKnockseekWithLoop(const MidiLoop& groove, const std::string& path, const std::string& name) override;

    int32_t songwrightEntryDragKind() override;
    bool songwrightSourceDragging() override;
    std::string songwrightSelectedEntryPath() override;
    std::vector<std::string> songwrightSourcePathParts() override;
    bool writeSongwrightDragMidi(const std::string& path, const std::string& trackName, bool sourceBlock) override;
    const MidiLoop* songwrightPreviewLoop(bool sourceBlock) override;
    bool overSongwrightDrop(const VSTGUI::CPoint& framePoint) override;
    void setSongwrightSource(const MidiLoop& groove, double tempo, const std::string& path,
                             const std::string& name) override;
    void endSongwrightDropFeedback() override;

    void updateDropMarks(const VSTGUI::CPoint& framePoint) override;
    void hideDropMarks() override;

    // The search page's current result while one of its rows is dragged.
    bool searchListDragging() override;
    const MidiLoop* searchListLoop() override;
    void clearSearchListDrag() override;

    bool settingsViewShown() override;

private:

    EditorPageState& pageState;
    EditorDatabaseHolder& databaseHolder;
    SongwrightHolder& songwrightHolder;
    BrowserAreaViews& browserArea;
    GrooveAsks& asks;
};
