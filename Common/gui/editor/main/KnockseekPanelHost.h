// What the Knockseek tap panel and the groove database provider's bridge
// ask of the main editor window, answered from the editor's public
// operations. GUI thread only.
#pragma once

#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/KnockseekPanel.h"

class Mrv2MainEditor;
struct EditorDatabaseHolder;

class KnockseekPanelHost : public KnockseekPanel::Host, public EditorWindowServices
{
public:
    // database: the editor's, whose provider holds the tap controls.
    KnockseekPanelHost(Mrv2MainEditor& editor, const EditorDatabaseHolder& database)
        : editor(editor), database(database)
    {
    }

    // KnockseekPanel::Host
    Knockseek* recorder() override;
    MidiPlayer* player() override;
    MidiDrumContainerListener* blockListener() override;
    PieceVendor* pieceVendor() override;
    int songNumerator() override;
    int songDenominator() override;
    void setSongMeter(int numerator, int denominator) override;
    void setSongTempo(double bpm) override;
    int tapGrid() override;
    void setTapGrid(int grid) override;
    void cancelRecording() override;
    void setKnockseekPlayback(bool on) override;
    void showValueTip(VSTGUI::CControl* control, const std::string& text) override;
    void popUp(CIdMenu* menu, VSTGUI::CControl* at) override;

    // EditorWindowServices
    void showKnockseekTapPanel(MidiLoop* loop) override;
    void selectSearchMenuEntry(int id) override;
    std::vector<std::string> selectedBrowserFolders() override;

private:
    Mrv2MainEditor& editor;
    const EditorDatabaseHolder& database;
};
