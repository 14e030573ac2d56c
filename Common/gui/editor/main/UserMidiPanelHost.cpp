// The main editor's answers to the user MIDI panel's questions (GUI thread).
#include "gui/editor/main/UserMidiPanelHost.h"

#include "gui/editor/main/GrooveTransfer.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "midi/MidiLoop.h"

Zod2Idiz* UserMidiPanelHost::instrument()
{
    return editor.getInstrument();
}
void UserMidiPanelHost::setPreviewPlaying(int32_t state)
{
    editor.setPreviewPlaying(state);
}
CurrentGroove UserMidiPanelHost::currentGroove()
{
    return editor.getCurrentGroove();
}
std::string UserMidiPanelHost::currentGroovePath()
{
    return editor.current.path;
}
std::string UserMidiPanelHost::browserPathForFile(const std::string& portablePath)
{
    return editor.browserPathForFile(portablePath);
}
MidiDrumContainerListener& UserMidiPanelHost::songBlockListener()
{
    return editor.songBlockListener();
}
SongMidiTrack* UserMidiPanelHost::shownSongTrack()
{
    return editor.songTrack;
}
bool UserMidiPanelHost::writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase)
{
    return editor.writeSongMidi(path, selectedOnly, addToDatabase);
}
std::string UserMidiPanelHost::selectedUserFile()
{
    return editor.getSelectedUserFile();
}
void UserMidiPanelHost::showAlert(const char* text)
{
    editor.showAlert(text);
}
std::vector<std::string> UserMidiPanelHost::chooseFolder(const char* title)
{
    return editor.runFileSelector(title, 3, nullptr, 0, nullptr);
}
