/*
 * Keeps one picture view as a child of the frame and re-centres it for each learned control; since
 * the frame owns that view, dropWithFrame must clear the pointer when the frame's views go, or the
 * next showing would use a dead picture.
 */
#include "gui/editor/MidiLearnSign.h"

#include "foundation/Log.h"
#include "gui/widgets/CPict.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/draw/CResourceDescription.h"
#include "platform/vstgui/view/CFrame.h"

using namespace VSTGUI;

bool MidiLearnSign::showCentredOn(CFrame* frame, int32_t imageId, const CRect& at)
{
    // While a picture exists, imageId is ignored: a new id takes effect only after dropWithFrame.
    if (!picture) {
        // The skin image with the sign's id, made once per opening.
        auto* image = new CBitmap(CResourceDescription(imageId));
        if (image->getWidth() <= 0) {
            logDebug("MIDI learn: no sign image %d\n", int(imageId));
            image->forget();
            return false;
        }
        picture = new CPict(CRect(0, 0, image->getWidth(), image->getHeight()), image);
        image->forget();   // the picture keeps its own reference
        frame->addView(picture);
    }
    CRect sign = picture->getViewSize();
    // Moving to the origin first makes the next offset absolute: a sign 20 wide over a control
    // from 100 to 160 gets left (100 + 160 - 20) / 2 = 120.
    sign.offset(-sign.left, -sign.top);
    sign.offset((at.left + at.right - sign.getWidth()) / 2, (at.top + at.bottom - sign.getHeight()) / 2);
    picture->setViewSize(sign);
    picture->setMouseableArea(sign);
    picture->setVisible(true);
    shown = true;
    return true;
}

void MidiLearnSign::hide()
{
    if (picture && shown) {
        picture->setViewSize(CRect(-1000, -1000, -1000 + picture->getWidth(), -1000 + picture->getHeight()));
        picture->setVisible(false);
    }
    shown = false;
}

void MidiLearnSign::dropWithFrame()
{
    picture = nullptr;
    shown = false;
}
