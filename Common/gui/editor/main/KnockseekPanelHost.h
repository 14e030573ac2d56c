// What the Knockseek tap panel and the groove database provider's bridge
// ask of the main editor window, answered from the parts that hold it: the
// song editor layer (the song track, the preview player, tooltips), the tap
// panel's part, the editor's services (the groove database provider, the
// browser's selection) and the kit's listener of song blocks. GUI thread only.
#pragma once

#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/KnockseekPanel.h"

struct EditorServices;
class DrumSongTrack;
class KitNoteListener;
class KnockseekTapPanel;
class MVSongEditor;

class KnockseekPanelHost : public KnockseekPanel::Host, public EditorWindowServices
{
public:
    KnockseekPanelHost(MVSongEditor& songEditor, KnockseekTapPanel& tapPart, EditorServices& services,
                       KitNoteListener& songBlocks)
        : songEditor(songEditor), tapPart(tapPart), services(services), songBlocks(songBlocks)
    {}

    // KnockseekPanel::Host
    Knockseek* recorder() override;
    MidiPlayer* player() override;
    MidiDrumContainerListener* blockListener() override;
    PieceVendor* pieceVendor() override;
    const PieceMapping* pieceMapping() override;
    int songNumerator() override;
    int songDenominator() override;
    void setSongMeter(int numerator, int denominator) override;
    void setSongTempo(double bpm) override;
    int tapGrid() override;
    void setTapGrid(int grid) override;
    void cancelRecording() override;
    void setKnockseekPlayback(bool on) override;
    void showValueTip(VSTGUI::CControl* control, const std::string& text) override;

    // EditorWindowServices
    void showKnockseekTapPanel(MidiLoop* loop) override;
    void selectSearchMenuEntry(int id) override;
    std::vector<std::string> selectedBrowserFolders() override;

private:
    // The song's drum track, or null while the song holds another kind.
    DrumSongTrack* drumTrack() const;

    MVSongEditor& songEditor;
    KnockseekTapPanel& tapPart;
    EditorServices& services;
    KitNoteListener& songBlocks;
};
