// The editor's entry calls of a groove of its own panels dropped inside the
// window; GrooveDrop answers them.
#include "gui/editor/main/Mrv2MainEditor.h"

#include "gui/editor/main/GrooveDrop.h"

using namespace VSTGUI;

bool Mrv2MainEditor::isShownInFrame(CView* view) const
{
    return grooveDrop->isShownInFrame(view);
}

MRV2SongMidiTrack* Mrv2MainEditor::dropTrack()
{
    return grooveDrop->dropTrack();
}

bool Mrv2MainEditor::insertDraggedBlocksAt(const CPoint& where)
{
    return grooveDrop->insertDraggedBlocksAt(where);
}

bool Mrv2MainEditor::dropGroove(const CPoint& given, int32_t buttons)
{
    return grooveDrop->dropGroove(given, buttons);
}

void Mrv2MainEditor::onBlockDragDrop(const CPoint& framePoint, int32_t buttons)
{
    grooveDrop->onBlockDragDrop(framePoint, buttons);
}

void Mrv2MainEditor::moveGrooveDrag(const CPoint& where, int32_t buttons)
{
    grooveDrop->moveGrooveDrag(where, buttons);
}

void Mrv2MainEditor::addHeldGrooveToUserMidi()
{
    grooveDrop->addHeldGrooveToUserMidi();
}
