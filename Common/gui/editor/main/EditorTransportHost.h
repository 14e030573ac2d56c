// The main editor's answers to what its transport asks (EditorTransport::Host),
// and the transport made with them and with the editor's parts it works on.
//
// The answers come from the editor's base layers (its frame and focus view,
// the song editor's position, the groove layer's preview, the MIDI activity
// count, the clock) and from the editor's other panels, which no narrower
// part holds: so the answers keep a reference to the whole editor, whose
// friend this is. The transport's thread rules hold for them: currentTicks,
// countMidiInput and pieces are asked on the audio thread too.
#pragma once

#include <memory>

class EditorTransport;
class Mrv2MainEditor;

class EditorTransportHost
{
public:
    static std::unique_ptr<EditorTransport> makeTransport(Mrv2MainEditor& editor);

private:
    class Answers;
};
