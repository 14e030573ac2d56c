// The song transport as editor parameters: play, stop and rewind, record and
// the song loop, so that MIDI learn and host knobs reach the transport
// buttons. Value = position (0 or 1); the song track is the instrument's.
#pragma once

#include <functional>

#include "EditorParameters.h"

class SongTrack;
class SongMidiTrack;

class GrooveParam : public EditorParam
{
public:
    // The track may change while the instrument lives: asked at every use.
    using TrackSource = std::function<SongMidiTrack*()>;

    GrooveParam(ParameterEditor* editor, TrackSource track, int32_t buttonId, std::string name, std::string key);
    VSTGUI::CControl* control(const Index&) const override;

protected:
    SongMidiTrack* track() const { return source ? source() : nullptr; }

private:
    TrackSource source;
    int32_t buttonId;
};

// 1 while the song plays; the button's own command starts and stops it.
class PlayParam : public GrooveParam
{
public:
    PlayParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key);
    void setTargetValue(float, const Index&) override {}
    float getTargetValue(const Index&) const override;
};

class StopParam : public GrooveParam
{
public:
    StopParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key);
    void setTargetValue(float, const Index&) override {}
    float getTargetValue(const Index&) const override { return 0.0f; }
};

class RecordParam : public GrooveParam
{
public:
    RecordParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key);
    void setTargetValue(float value, const Index&) override;
    float getTargetValue(const Index&) const override;
};

class LoopSongParam : public GrooveParam
{
public:
    LoopSongParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key);
    void setTargetValue(float value, const Index&) override;
    float getTargetValue(const Index&) const override;
};
