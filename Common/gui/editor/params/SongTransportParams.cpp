/*
 * Turns values for play, stop, record and loop into commands on the song transport and then brings
 * the buttons in line. A value enters through setValue, which runs the class's perform first. On
 * the GUI thread with the editor open, showButtons follows; on another thread a dirty mark is left
 * instead. Play and record note something in perform that showButtons reads, so the order of the
 * two matters. Both also refresh the editor's armed flag, which is derived from what their buttons
 * show and not from the transport.
 */
#include "gui/editor/params/SongTransportParams.h"

#include "platform/vstgui/view/CControl.h"
#include "plugin/ParamFunction.h"
#include "midi/SongTransport.h"

namespace {
constexpr int32_t kPlayButton = 51, kStopButton = 52, kLoopButton = 54, kRecordButton = 55;
}

GrooveParam::GrooveParam(ParameterEditor* editor, TrackSource track, int32_t buttonId, std::string name,
                         std::string key)
    : EditorParam(editor, ParameterTargets{}, std::move(name), std::move(key),
                  std::make_shared<const ParamFunction>(), 0.0f)
    , source(std::move(track))
    , buttonId(buttonId)
{
}

VSTGUI::CControl* GrooveParam::control(const Index&) const
{
    return editor ? editor->transportButton(buttonId) : nullptr;
}

void GrooveParam::setValue(float value, const Index&, int32_t)
{
    // The command comes before the buttons, because showButtons reads back the state it left
    // behind.
    perform(value);
    if (!onGuiThread()) {
        markDirty();   // idle shows the transport's new state
        return;
    }
    if (isEditorOpen())
        showButtons(value);
}

void GrooveParam::show(int32_t buttonTag, float value) const
{
    if (VSTGUI::CControl* button = editor ? editor->transportButton(buttonTag) : nullptr) {
        // An equal value is not set again, but the button is redrawn in either case.
        if (button->getValue() != value)
            button->setValue(value);
        button->invalid();
    }
}

float GrooveParam::shown(int32_t buttonTag) const
{
    // Without an editor or a button the answer is 0, so a missing button counts as switched off.
    const VSTGUI::CControl* button = editor ? editor->transportButton(buttonTag) : nullptr;
    return button ? button->getValue() : 0.0f;
}

void GrooveParam::updateArmed() const
{
    // Armed means record lit and play dark. It reads the buttons, so showButtons must have set
    // them before calling this.
    if (editor)
        editor->setArmedWhileStopped(shown(kRecordButton) != 0.0f && shown(kPlayButton) == 0.0f);
}

// --- play ----------------------------------------------------------------------------------------

PlayParam::PlayParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key)
    : GrooveParam(editor, std::move(track), kPlayButton, std::move(name), std::move(key))
{
}

float PlayParam::getTargetValue(const Index&) const
{
    // A song on its way to a stop counts as stopped: a press plays it on.
    const SongTransport* song = track();
    // Gives 0 without a track. While a stop is pending the song still plays, yet this answers 0,
    // so the next press starts it.
    return song && song->isPlaying() && !song->isStopPending() ? 1.0f : 0.0f;
}

void PlayParam::perform(float value)
{
    // Read before the command, which can change the state. With the song standing the target value
    // is 0, so started becomes true and the song is started; with it playing, started is false and
    // the song is stopped.
    started = getTargetValue(Index {}) == 0.0f;
    if (value == 1.0f && editor)
        editor->startStopSong(started, false);
}

void PlayParam::showButtons(float value)
{
    // A stop is played out by the audio thread: the button shows the command.
    const bool playing = value == 1.0f ? started : getTargetValue(Index{}) != 0.0f;
    // For a value of 1 the button follows the command just given; any other value gave no command,
    // so the transport itself is asked.
    show(kPlayButton, playing ? 1.0f : 0.0f);
    if (value == 1.0f && started)
        show(kStopButton, 0.0f);
    updateArmed();
}

// --- stop -----------------------------------------------------------------------------------------

StopParam::StopParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key)
    : GrooveParam(editor, std::move(track), kStopButton, std::move(name), std::move(key))
{
}

void StopParam::perform(float value)
{
    // No check for a playing song: a standing one is rewound too.
    if (value == 1.0f && editor)
        editor->stopAndRewind(false);
}

void StopParam::showButtons(float value)
{
    // A value below 1 is the release and darkens the stop button if it is lit. A value of 1 leaves
    // the stop button alone and darkens play.
    if (value < 1.0f && shown(kStopButton) != 0.0f)
        show(kStopButton, 0.0f);
    if (value == 1.0f)
        show(kPlayButton, 0.0f);
}

// --- record ---------------------------------------------------------------------------------------

RecordParam::RecordParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key)
    : GrooveParam(editor, std::move(track), kRecordButton, std::move(name), std::move(key))
{
}

float RecordParam::getTargetValue(const Index&) const
{
    const SongTransport* song = track();
    return song && song->isRecording() ? 1.0f : 0.0f;
}

bool RecordParam::recordButtonShown() const
{
    const VSTGUI::CControl* button = editor ? editor->transportButton(kRecordButton) : nullptr;
    return button && button->isVisible() && button->getAlphaValue() > 0.0f;
}

void RecordParam::setValue(float value, const Index& index, int32_t flags)
{
    // The record button's state is the GUI's: off the GUI thread only an open
    // editor is asked for.
    if (!isEditorOpen() || (onGuiThread() && !recordButtonShown()))
        return;
    GrooveParam::setValue(value, index, flags);
}

void RecordParam::perform(float value)
{
    SongTransport* song = track();
    // Noted for every value, even one that gives no command, since showButtons falls back on it.
    wasRecording = song && song->isRecording();
    if (value != 1.0f || !song)
        return;
    // A value of 1 toggles: recording goes off if it was on, and on if it was off.
    song->setRecording(!wasRecording);
    if (editor)
        editor->songChanged();
}

void RecordParam::showButtons(float value)
{
    const bool recording = getTargetValue(Index{}) != 0.0f;
    if (value == 1.0f)
        show(kRecordButton, recording ? 1.0f : 0.0f);
    else
        show(kRecordButton, wasRecording ? 1.0f : 0.0f);
    updateArmed();
}

// --- loop -----------------------------------------------------------------------------------------

LoopSongParam::LoopSongParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key)
    : GrooveParam(editor, std::move(track), kLoopButton, std::move(name), std::move(key))
{
}

float LoopSongParam::getTargetValue(const Index&) const
{
    const SongTransport* song = track();
    return song && song->isLoopActive() ? 1.0f : 0.0f;
}

void LoopSongParam::setValue(float value, const Index& index, int32_t flags)
{
    const SongTransport* song = track();
    // Returns before the base class, so there is neither a command nor a dirty mark.
    if (song && song->isRecording())
        return;   // the loop stays as it is while recording
    GrooveParam::setValue(value, index, flags);
}

void LoopSongParam::perform(float value)
{
    if (SongTransport* song = track())
        song->setLoopActive(value > 0.0f);
}

void LoopSongParam::showButtons(float value)
{
    // Redraws on a change only. A value of 0.3 with the button at 0 lights it fully to 1; a value
    // of 0 with the button at 0 does nothing.
    if (value > 0.0f ? shown(kLoopButton) < 1.0f : shown(kLoopButton) != 0.0f)
        show(kLoopButton, value > 0.0f ? 1.0f : 0.0f);
}
