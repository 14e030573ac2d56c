// What the Knockseek tap panel and the groove database provider's bridge
// ask of the main editor window. GUI thread only.
#include "gui/editor/main/KnockseekPanelHost.h"

#include <string>
#include <vector>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/editor/main/EditorDatabaseHolder.h"
#include "provider/KnockseekTapControls.h"
#include "provider/ProviderTypes.h"
#include "rhythmsearch/Knockseek.h"
#include "songtrack/DrumSongTrack.h"

using namespace VSTGUI;

Knockseek* KnockseekPanelHost::recorder()
{
    return editor.tapRecorderOfProvider();
}

MidiPlayer* KnockseekPanelHost::player()
{
    return editor.previewPlayer();
}

MidiDrumContainerListener* KnockseekPanelHost::blockListener()
{
    return &editor.songBlockListener();
}

PieceVendor* KnockseekPanelHost::pieceVendor()
{
    auto* track = dynamic_cast<DrumSongTrack*>(editor.songTrack);
    return track ? track->getPieceVendor() : nullptr;
}

int KnockseekPanelHost::songNumerator()
{
    return editor.songTrack ? editor.songTrack->numerator : 4;
}

int KnockseekPanelHost::songDenominator()
{
    return editor.songTrack ? editor.songTrack->denominator : 4;
}

void KnockseekPanelHost::setSongMeter(int numerator, int denominator)
{
    if (!editor.songTrack || numerator <= 0 || denominator <= 0)
        return;
    editor.songTrack->numerator = numerator;
    editor.songTrack->denominator = denominator;
    editor.showTimeSignature();
}

void KnockseekPanelHost::setSongTempo(double bpm)
{
    editor.setSongTempo(bpm);
}

int KnockseekPanelHost::tapGrid()
{
    KnockseekTapControls* controls = database.tapControls();
    return controls ? controls->getKnockseekState() : ProviderTypes::kDefaultKnockseekState;
}

void KnockseekPanelHost::setTapGrid(int grid)
{
    if (KnockseekTapControls* controls = database.tapControls())
    {
        controls->setKnockseekState(grid);
        // A grid re-quantises the taps to it; "None" leaves them to the
        // scoring engine's clean-up.
        controls->setKnockseekQuantizeTaps(grid != 0);
    }
}

void KnockseekPanelHost::cancelRecording()
{
    KnockseekTapControls* controls = database.tapControls();
    Knockseek* tapper = recorder();
    if (!controls || !tapper)
        return;
    // The stop hands the take on; suspended, the provider neither keeps it
    // nor searches with it.
    controls->setKnockseekSuspended(true);
    tapper->stopTapping();
    controls->setKnockseekSuspended(false);
}

void KnockseekPanelHost::setKnockseekPlayback(bool on)
{
    editor.setKnockseekListening(on);
}

void KnockseekPanelHost::showValueTip(CControl* control, const std::string& text)
{
    editor.showTooltipAtView(control, text.c_str());
}

void KnockseekPanelHost::popUp(CIdMenu* menu, CControl* at)
{
    if (!menu || !at)
        return;
    CPoint where(at->getViewSize().left, at->getViewSize().bottom);
    if (auto* parent = dynamic_cast<CViewContainer*>(at->getParentView()))
        parent->localToFrame(where);
    popupMenuAt(menu, where);
}

void KnockseekPanelHost::showKnockseekTapPanel(MidiLoop* loop)
{
    editor.showKnockseekTapPanel(loop);
}

std::vector<std::string> KnockseekPanelHost::selectedBrowserFolders()
{
    return editor.selectedBrowserPaths();
}

void KnockseekPanelHost::selectSearchMenuEntry(int id)
{
    editor.selectSearchMenuEntry(id);
}
