// The main editor's entry calls for the user's own grooves in the user MIDI
// folders, answered by its user MIDI panel (UserMidiPanel.h, made with the
// editor's answers to it, UserMidiPanelHost.h).
#include "gui/editor/main/Mrv2MainEditor.h"

#include "gui/editor/main/UserMidiPanel.h"
#include "gui/editor/main/UserMidiPanelHost.h"

std::unique_ptr<UserMidiPanel> Mrv2MainEditor::makeUserMidiPanel()
{
    return UserMidiPanelHost::makePanel(*this);
}

UserMidiPanel& Mrv2MainEditor::userMidiPart() const
{
    return *userMidi;
}

MidiDrumContainer* Mrv2MainEditor::newGrooveBlock(const MidiLoop& groove, const std::string& name,
                                                  const StringList& pathParts)
{
    return userMidiPart().newGrooveBlock(groove, name, pathParts);
}

std::string Mrv2MainEditor::writeLoopAsMidi(const std::string& name, std::string folder,
                                            const std::string& browserPath, const MidiLoop* groove, float grooveTempo,
                                            const std::vector<std::string>& pathParts)
{
    return userMidiPart().writeLoopAsMidi(name, std::move(folder), browserPath, groove, grooveTempo, pathParts);
}

std::string Mrv2MainEditor::writeSelectionAsMidi(const std::string& folder)
{
    return userMidiPart().writeSelectionAsMidi(folder);
}

void Mrv2MainEditor::addGrooveToUserMidi(const std::string& name, const std::vector<std::string>& pathParts,
                                         const std::string& browserPath, const MidiLoop* groove, float grooveTempo)
{
    userMidiPart().addGrooveToUserMidi(name, pathParts, browserPath, groove, grooveTempo);
}

void Mrv2MainEditor::addToUserMidi(MidiDrumContainer& block, const std::string& browserPath, bool severalBlocks)
{
    userMidiPart().addToUserMidi(block, browserPath, severalBlocks);
}

bool Mrv2MainEditor::copyMidiFileWithTrackInfo(const std::string& source, const std::string& folder,
                                               const std::string& name)
{
    return userMidiPart().copyMidiFileWithTrackInfo(source, folder, name);
}

bool Mrv2MainEditor::readTrackInfo(const std::string& midiPath)
{
    return userMidiPart().readTrackInfo(midiPath);
}
