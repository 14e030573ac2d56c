// What the Knockseek tap panel and the groove database provider's bridge
// ask of the main editor window. GUI thread only.
#include "gui/editor/main/KnockseekPanelHost.h"

#include <string>
#include <vector>

#include "platform/vstgui/view/CControl.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/editor/main/KnockseekTapPanel.h"
#include "gui/editor/main/EditorDatabaseHolder.h"
#include "provider/KnockseekTapControls.h"
#include "provider/ProviderTypes.h"
#include "rhythmsearch/Knockseek.h"
#include "songtrack/DrumSongTrack.h"

using namespace VSTGUI;

// Most requests are passed on to the part that holds the answer: recorder, tempo, listening and
// panel display to tapPart, the grid to the provider's tap controls, and player, meter and
// tooltips to the song editor. The class keeps references only and looks up track, recorder and
// controls on every call, so a replaced one is picked up by the next request. Without a track or
// controls, the answer is null or a default, or the request does nothing. Only cancelRecording
// depends on an order of steps.
Knockseek* KnockseekPanelHost::recorder()
{
    return tapPart.tapRecorderOfProvider();
}

MidiPlayer* KnockseekPanelHost::player()
{
    return songEditor.previewPlayer();
}

MidiDrumContainerListener* KnockseekPanelHost::blockListener()
{
    return &songBlocks;
}

// The cast gives null both for no song track and for a track of another kind, so callers need a
// single check.
DrumSongTrack* KnockseekPanelHost::drumTrack() const
{
    return dynamic_cast<DrumSongTrack*>(songEditor.songTrack);
}

PieceVendor* KnockseekPanelHost::pieceVendor()
{
    DrumSongTrack* track = drumTrack();
    return track ? track->getPieceVendor() : nullptr;
}

const PieceMapping* KnockseekPanelHost::pieceMapping()
{
    DrumSongTrack* track = drumTrack();
    return track ? track->getPieceMapping() : nullptr;
}

int KnockseekPanelHost::songNumerator()
{
    // Without a song track the meter reads as 4/4.
    return songEditor.songTrack ? songEditor.songTrack->numerator : 4;
}

int KnockseekPanelHost::songDenominator()
{
    return songEditor.songTrack ? songEditor.songTrack->denominator : 4;
}

void KnockseekPanelHost::setSongMeter(int numerator, int denominator)
{
    // One bad part refuses the whole meter, so 7 over 0 changes neither field. Which meters are
    // allowed is not checked here: 10/8 passes, though KnockseekTapPanel::acceptsSongMeter refuses
    // it.
    if (!songEditor.songTrack || numerator <= 0 || denominator <= 0)
        return;
    songEditor.songTrack->numerator = numerator;
    songEditor.songTrack->denominator = denominator;
    songEditor.showTimeSignature();
}

void KnockseekPanelHost::setSongTempo(double bpm)
{
    tapPart.setSongTempo(bpm);
}

int KnockseekPanelHost::tapGrid()
{
    KnockseekTapControls* controls = services.tapControls();
    return controls ? controls->getKnockseekState() : ProviderTypes::kDefaultKnockseekState;
}

void KnockseekPanelHost::setTapGrid(int grid)
{
    if (KnockseekTapControls* controls = services.tapControls())
    {
        // Grid 0 is stored like any other value but turns quantising off below.
        controls->setKnockseekState(grid);
        // A grid re-quantises the taps to it; "None" leaves them to the
        // scoring engine's clean-up.
        controls->setKnockseekQuantizeTaps(grid != 0);
    }
}

void KnockseekPanelHost::cancelRecording()
{
    KnockseekTapControls* controls = services.tapControls();
    Knockseek* tapper = recorder();
    // Both are checked before anything changes, so the provider is never suspended without a stop
    // that follows.
    if (!controls || !tapper)
        return;
    // The stop hands the take on; suspended, the provider neither keeps it
    // nor searches with it.
    controls->setKnockseekSuspended(true);
    tapper->stopTapping();
    // Lifted once the stop has returned; left on, it would hold for the next take as well.
    controls->setKnockseekSuspended(false);
}

void KnockseekPanelHost::setKnockseekPlayback(bool on)
{
    tapPart.setKnockseekListening(on);
}

void KnockseekPanelHost::showValueTip(CControl* control, const std::string& text)
{
    songEditor.showTooltipAtView(control, text.c_str());
}

void KnockseekPanelHost::showKnockseekTapPanel(MidiLoop* loop)
{
    tapPart.showKnockseekTapPanel(loop);
}

std::vector<std::string> KnockseekPanelHost::selectedBrowserFolders()
{
    return services.selectedBrowserPaths();
}

void KnockseekPanelHost::selectSearchMenuEntry(int id)
{
    tapPart.selectSearchMenuEntry(id);
}
