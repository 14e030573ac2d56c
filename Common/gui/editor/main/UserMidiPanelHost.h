// The main editor's answers to what its user MIDI panel asks (UserMidiPanel::Host),
// and the panel made with them and with the editor's parts it works on.
//
// The answers come from the editor's base layers (its frame, its groove
// layer's preview loop and player, its song track) and from the editor's
// other panels, which no narrower part holds: so the answers keep a reference
// to the whole editor, whose friend this is. GUI thread only, as the panel is.
#pragma once

#include <memory>

class Mrv2MainEditor;
class UserMidiPanel;

class UserMidiPanelHost
{
public:
    static std::unique_ptr<UserMidiPanel> makePanel(Mrv2MainEditor& editor);

private:
    class Answers;
};
