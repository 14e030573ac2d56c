// The value functions of the instrument's parameters: each converts between a
// parameter's normalized value (0 to 1, the one currency of controls, MIDI
// controllers, host automation and preset knobs), its engine value (a linear
// gain, seconds, a pitch ratio), the number shown and the text shown.
#pragma once

#include <span>
#include <string_view>

class ParamFunction
{
public:
    virtual ~ParamFunction();

    // Normalized to engine value, and back.
    virtual float toValue(float normalized) const;
    virtual float toNormalized(float value) const;
    // Engine value to the number shown, and back.
    virtual float toDisplay(float value) const;
    virtual float fromDisplay(float number) const;
    // A text typed by a user to an engine value.
    virtual float parseText(std::string_view text) const;
    // The text shown for an engine value, written into buffer (cut to fit,
    // always ended by a 0 byte), which is also returned.
    virtual char* formatText(std::span<char> buffer, float value) const;
    // The normalized increment of one fine step of a control.
    virtual float stepSize() const;
};

// On and off: 0 or 1.
class OnOffPFunc : public ParamFunction
{
public:
    float toDisplay(float value) const override { return value; }
    float parseText(std::string_view text) const override;
    char* formatText(std::span<char> buffer, float value) const override;
    float stepSize() const override { return 1.0f; }
};

// A level in dB from minimum to maximum; the engine value is a linear gain.
class dBPFunc : public ParamFunction
{
public:
    dBPFunc(float minimumDb, float maximumDb, bool showUnit);

    float toValue(float normalized) const override;
    float toNormalized(float gain) const override;
    float toDisplay(float gain) const override;
    float fromDisplay(float dB) const override;
    float parseText(std::string_view text) const override;
    char* formatText(std::span<char> buffer, float gain) const override;
    float stepSize() const override { return step; }

    float minimumDb;
    float rangeDb;   // maximum - minimum
    bool showUnit;
    // Normalized 0 is the minimum level rather than silence.
    bool zeroIsLevel = false;
    // With zeroIsLevel, the bottom of the range still shows "Off".
    bool hideZeroLevel = false;
    float step;
};

// A time in seconds, linear: engine value = (normalized - offset) x scale.
class TimePFunc : public ParamFunction
{
public:
    TimePFunc(float scale, float offset, bool millisecondsByDefault);

    float toValue(float normalized) const override;
    float toNormalized(float seconds) const override;
    float toDisplay(float seconds) const override { return seconds; }
    float parseText(std::string_view text) const override;
    char* formatText(std::span<char> buffer, float seconds) const override;
    float stepSize() const override { return 0.04f; }

    float scale;
    float offset;
    // A bare number typed by the user means milliseconds.
    bool millisecondsByDefault;
};

// A time on a logarithmic curve over three decades below the maximum.
class LogTimePFunc : public TimePFunc
{
public:
    // ln 1000: normalized 0 lies three decades below the maximum.
    static constexpr float kDecades = 6.907f;

    LogTimePFunc(float maximumSeconds, bool zeroAllowed, bool millisecondsByDefault = false);

    float toValue(float normalized) const override;
    float toNormalized(float seconds) const override;

    float maximumSeconds;
    bool zeroAllowed;
};

// A release time: the top of the range (normalized 1) is "no release" (0 s),
// and every other time carries a floor of 0.1 ms.
class ReleaseTimePFunc : public LogTimePFunc
{
public:
    static constexpr float kFloorSeconds = 0.0001f;

    using LogTimePFunc::LogTimePFunc;

    float toValue(float normalized) const override;
    float toNormalized(float seconds) const override;
    float fromDisplay(float seconds) const override;
};

// A share shown in percent: engine value = normalized x scale.
class PercentPFunc : public ParamFunction
{
public:
    explicit PercentPFunc(float scale) : scale(scale) {}

    float toValue(float normalized) const override { return normalized * scale; }
    float toNormalized(float value) const override { return value / scale; }
    float parseText(std::string_view text) const override;
    char* formatText(std::span<char> buffer, float value) const override;

    float scale;
};

// A stereo position: shown from -100 (left) to 100 (right), as "<50", ">0<", "60>".
class PanPFunc : public ParamFunction
{
public:
    float toDisplay(float value) const override { return (value - 0.5f) * 200.0f; }
    float fromDisplay(float number) const override { return number / 200.0f + 0.5f; }
    float parseText(std::string_view text) const override;
    char* formatText(std::span<char> buffer, float value) const override;
};

// A pitch ratio over a span of octaves centred on 1; shown as octaves,
// semitones and tenths or hundredths (" 1:00.0", "-0:05.5", " 3.25").
class PitchPFunc : public ParamFunction
{
public:
    PitchPFunc(int octaveRange, int semitoneRange, int fine, float step);

    float toValue(float normalized) const override;
    float toNormalized(float ratio) const override;
    float toDisplay(float ratio) const override;
    float fromDisplay(float octaves) const override;
    float parseText(std::string_view text) const override;
    char* formatText(std::span<char> buffer, float ratio) const override;
    float stepSize() const override { return step; }
    // The whole span in octaves: 2 x (semitone range / 12 + octave range).
    virtual float span() const;

    int octaveRange;
    int semitoneRange;
    int fine;
    float step;
};

// A decimal number typed by a user: blanks, an optional sign, digits with an
// optional fraction (".5" too) and exponent; 0 when there is none. Never
// depends on the C locale.
double parseUserNumber(std::string_view text);

// A microphone fade on one knob: the left half is a level (engine value a
// positive fraction, shown in percent), the right half a fade time (engine
// value minus the time in seconds); both halves start from "Off" at their
// left end. Each half spans two and a half decades.
class XFadePFunc : public ParamFunction
{
public:
    // ln 500: a half's left end lies 1/500 below its right end.
    static constexpr float kDecades = 6.215f;

    float toValue(float normalized) const override;
    float toNormalized(float value) const override;
    // "50%" a fraction; "10ms", "1s" or a bare number (milliseconds) a time.
    float parseText(std::string_view text) const override;
    char* formatText(std::span<char> buffer, float value) const override;
    float stepSize() const override { return 0.04f; }
};

// A pad's envelope trigger: 0 note on, 0.5 aftertouch, 1 note off.
class EnvTrigPFunc : public ParamFunction
{
public:
    float parseText(std::string_view text) const override;
    char* formatText(std::span<char> buffer, float value) const override;
    float stepSize() const override { return 0.5f; }
};
