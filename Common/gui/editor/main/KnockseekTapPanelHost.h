// The main editor's answers to what its tap panel part asks
// (KnockseekTapPanel::Host), and the part made with them and with the
// editor's parts it works on.
//
// The answers come from the editor's base layers (its frame and animator,
// the views it brings to the front, the song editor's play state) and from
// the editor's other panels (the browser area's layout, block editing, the
// search panel), which no narrower part holds: so the answers keep a
// reference to the whole editor, whose friend this is. GUI thread only, as
// the tap panel is.
#pragma once

#include <memory>

class KnockseekTapPanel;
class Mrv2MainEditor;

class KnockseekTapPanelHost
{
public:
    static std::unique_ptr<KnockseekTapPanel> makeTapPanel(Mrv2MainEditor& editor);

private:
    class Answers;
};
