// The song transport as editor parameters: play, stop and rewind, record and
// the song loop, so that MIDI learn and host knobs reach the transport
// buttons. Value = position (0 or 1); the song track is the instrument's.
// A value from another thread (host automation) changes the transport
// state only; the buttons follow at the next idle pass.
#pragma once

#include <functional>

#include "gui/editor/params/EditorParameters.h"

class SongTransport;

class GrooveParam : public EditorParam
{
public:
    // The track may change while the instrument lives: asked at every use.
    using TrackSource = std::function<SongTransport*()>;

    GrooveParam(ParameterEditor* editor, TrackSource track, int32_t buttonId, std::string name, std::string key);
    VSTGUI::CControl* control(const Index&) const override;

    // The transport command of a value; then the buttons on the GUI thread,
    // or a dirty mark for idle elsewhere.
    void setValue(float value, const Index& index, int32_t flags) override;

protected:
    SongTransport* track() const { return source ? source() : nullptr; }
    // The command a value gives (any thread).
    virtual void perform(float value) = 0;
    // The buttons after the command (GUI thread, editor open).
    virtual void showButtons(float value) = 0;
    // The armed-while-stopped flag from the record and play buttons.
    void updateArmed() const;
    void show(int32_t buttonTag, float value) const;
    float shown(int32_t buttonTag) const;

private:
    TrackSource source;
    int32_t buttonId;
};

// 1 while the song plays; a value of exactly 1 starts or stops the song.
class PlayParam : public GrooveParam
{
public:
    PlayParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key);
    void setTargetValue(float value, const Index&) override { perform(value); }
    float getTargetValue(const Index&) const override;

protected:
    void perform(float value) override;
    void showButtons(float value) override;

private:
    bool started = false;   // what the last value's command did
};

// 1 stops the song and rewinds, also when it already stands.
class StopParam : public GrooveParam
{
public:
    StopParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key);
    void setTargetValue(float value, const Index&) override { perform(value); }
    float getTargetValue(const Index&) const override { return 0.0f; }

protected:
    void perform(float value) override;
    void showButtons(float value) override;
};

// 1 switches recording; nothing while the record button is hidden.
class RecordParam : public GrooveParam
{
public:
    RecordParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key);
    void setTargetValue(float value, const Index&) override { perform(value); }
    float getTargetValue(const Index&) const override;
    void setValue(float value, const Index& index, int32_t flags) override;

protected:
    void perform(float value) override;
    void showButtons(float value) override;

private:
    bool recordButtonShown() const;
    bool wasRecording = false;   // before this value's command
};

// The song loop on for a value above 0; nothing while recording.
class LoopSongParam : public GrooveParam
{
public:
    LoopSongParam(ParameterEditor* editor, TrackSource track, std::string name, std::string key);
    void setTargetValue(float value, const Index&) override { perform(value); }
    float getTargetValue(const Index&) const override;
    void setValue(float value, const Index& index, int32_t flags) override;

protected:
    void perform(float value) override;
    void showButtons(float value) override;
};
