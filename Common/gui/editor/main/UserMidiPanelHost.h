// What the user MIDI panel asks of the main editor window, answered from the
// editor's public operations. GUI thread only.
#pragma once

#include "gui/editor/main/UserMidiPanel.h"

class Mrv2MainEditor;

class UserMidiPanelHost : public UserMidiPanel::Host
{
public:
    explicit UserMidiPanelHost(Mrv2MainEditor& editor) : editor(editor) {}

    Zod2Idiz* instrument() override;
    void setPreviewPlaying(int32_t state) override;
    CurrentGroove currentGroove() override;
    std::string currentGroovePath() override;
    std::string browserPathForFile(const std::string& portablePath) override;
    MidiDrumContainerListener& songBlockListener() override;
    SongMidiTrack* shownSongTrack() override;
    bool writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase) override;
    std::string selectedUserFile() override;
    void showAlert(const char* text) override;
    std::vector<std::string> chooseFolder(const char* title) override;

private:
    Mrv2MainEditor& editor;
};
