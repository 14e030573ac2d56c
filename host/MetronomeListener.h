// What the metronome dialog and the project files read and change of the
// click: on/off, beat and bar, the two click sounds and their gains, preview
// and click-on-play.
#pragma once

#include <cstdint>
#include <string>

class MetronomeListener
{
public:
    virtual bool getMetronomeOn() = 0;
    virtual void setMetronomeOn(bool on) = 0;
    virtual void setBeatLength(float quarters) = 0;
    virtual float getBeatLength() = 0;
    virtual void setTimeSigNumerator(int32_t numerator) = 0;
    virtual void setTimeSigDenominator(int32_t denominator) = 0;
    virtual int32_t getTimeSigNumerator() = 0;
    virtual int32_t getTimeSigDenominator() = 0;
    virtual void selectClick1(int32_t index) = 0;
    virtual void selectClick2(int32_t index) = 0;
    virtual std::string getClick1Name() = 0;
    virtual std::string getClick2Name() = 0;
    virtual void setClick1Volume(float gain) = 0;   // linear
    virtual void setClick2Volume(float gain) = 0;
    virtual float getClick1Volume() = 0;
    virtual float getClick2Volume() = 0;
    virtual int32_t getClickCount() = 0;
    virtual std::string getClickName(int32_t index) = 0;
    virtual void setPreview(bool on) = 0;
    virtual bool getClickOnPlay() = 0;
    virtual void setClickOnPlay(bool on) = 0;

protected:
    ~MetronomeListener() = default;
};
