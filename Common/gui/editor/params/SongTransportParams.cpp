#include "SongTransportParams.h"

#include "ParamFunction.h"
#include "SongMidiTrack.h"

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

PlayParam::PlayParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key)
    : GrooveParam(editor, std::move(track), 51, std::move(name), std::move(key))
{
}

float PlayParam::getTargetValue(const Index&) const
{
    const SongMidiTrack* song = track();
    return song && song->isPlaying() ? 1.0f : 0.0f;
}

StopParam::StopParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key)
    : GrooveParam(editor, std::move(track), 52, std::move(name), std::move(key))
{
}

RecordParam::RecordParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key)
    : GrooveParam(editor, std::move(track), 55, std::move(name), std::move(key))
{
}

void RecordParam::setTargetValue(float value, const Index&)
{
    if (SongMidiTrack* song = track())
        song->setRecording(value >= 0.5f);
}

float RecordParam::getTargetValue(const Index&) const
{
    const SongMidiTrack* song = track();
    return song && song->isRecording() ? 1.0f : 0.0f;
}

LoopSongParam::LoopSongParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key)
    : GrooveParam(editor, std::move(track), 54, std::move(name), std::move(key))
{
}

void LoopSongParam::setTargetValue(float value, const Index&)
{
    if (SongMidiTrack* song = track())
        song->setLoopActive(value >= 0.5f);
}

float LoopSongParam::getTargetValue(const Index&) const
{
    const SongMidiTrack* song = track();
    return song && song->isLoopActive() ? 1.0f : 0.0f;
}
