// The one parameter object behind every value a user, a MIDI controller, the
// host or a preset knob can change: the editor's controls, MIDI learn, the ten
// host parameters and the knobs all drive it through its normalized value, and
// its value function turns that into the engine value and the text shown.
//
// Changes go through apply(), which drops a change that arrives while the same
// parameter is still applying one (a listener or the engine setting it again),
// and tells the listener after every applied change.
#pragma once

#include "foundation/CheckedNumber.h"
#include "plugin/ParamFunction.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Which instance of a parameter a change is for (a pad and one of its
// microphones, say); the parameter gives the four numbers their meaning.
struct ParamIndex
{
    int32_t ix1 = 0;
    int32_t ix2 = 0;
    int32_t ix3 = 0;
    int32_t ix4 = 0;

    friend bool operator==(const ParamIndex&, const ParamIndex&) = default;
};

class MLParameterBase;

// Told after every change that a parameter applied: the parameter, its new
// engine value and the instance.
class ParamSetListener
{
public:
    virtual ~ParamSetListener();
    virtual void parameterSet(MLParameterBase& parameter, float value, const ParamIndex& index) = 0;
};

class MLParameterBase
{
public:
    using Index = ParamIndex;

    // Without a value function the parameter uses the identity (ParamFunction).
    MLParameterBase(std::string name, std::shared_ptr<const ParamFunction> function);
    virtual ~MLParameterBase();
    MLParameterBase(const MLParameterBase&) = delete;
    MLParameterBase& operator=(const MLParameterBase&) = delete;

    // Puts an engine value into the engine (each concrete parameter).
    virtual void setValue(float value, const Index& index, int32_t flags) = 0;
    // The engine value of one instance (each concrete parameter).
    virtual float getValue(const Index& index) const = 0;
    // Whether the index names an existing instance.
    virtual bool accepts(const Index& index) const;

    // parseText, then clampValue.
    virtual float parseClamped(std::string_view text) const;
    virtual char* formatText(std::span<char> buffer, float value) const;
    virtual float stepSize() const;
    // floor(getValue + 0.5).
    virtual int32_t getInteger(const Index& index) const;
    // The normalized bounds, given as engine values.
    virtual void setMinimum(float value);
    virtual void setMaximum(float value);
    // Within the bounds; NaN gives the reset position (defaultPosition).
    virtual float clampNormalized(float normalized) const;
    // v itself when it lies inside the bounds, else the engine value of the bound.
    virtual float clampValue(float value) const;
    // An engine value as a text gives it (a preset's "param" or knob line),
    // clamped (clampValue; NaN gives the reset position); a value that had
    // to change is logged with the origin and the text.
    float valueOfText(std::string_view text, const NumberOrigin& origin) const;
    virtual void setNormalized(float normalized, const Index& index, int32_t flags);
    virtual float getNormalized(const Index& index) const;
    virtual void setText(std::string_view text, const Index& index, int32_t flags);
    virtual char* getText(std::span<char> buffer, const Index& index) const;
    virtual float cachedValue() const;
    virtual std::string name() const;
    // The text shown for a normalized value (the bounds applied first).
    virtual char* normalizedToText(std::span<char> buffer, float normalized, const Index& index) const;

    // The one path by which every caller changes the parameter. A value that
    // is not finite is clamped first (clampValue) and dropped if it stays so.
    void apply(float value, const Index& index, int32_t flags);

    const ParamFunction& function() const { return *function_; }
    const std::string& plainName() const { return name_; }
    // Replaces the name in MIDI-learn and knob texts and in name lookups when not empty.
    const std::string& learnName() const { return learnName_; }
    void setLearnName(std::string learnName) { learnName_ = std::move(learnName); }
    // The name that texts write and lookups compare: the learn name, else the name.
    const std::string& textName() const { return learnName_.empty() ? name_ : learnName_; }
    ParamSetListener* listener() const { return listener_; }
    void setListener(ParamSetListener* listener) { listener_ = listener; }
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    // The normalized value a control's reset restores.
    float defaultPosition() const { return defaultPosition_; }
    void setDefaultPosition(float normalized) { defaultPosition_ = normalized; }

protected:
    float cached_ = 0.0f;

private:
    ParamSetListener* listener_ = nullptr;
    std::shared_ptr<const ParamFunction> function_;
    std::string name_;
    std::string learnName_;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    float defaultPosition_ = 0.0f;
    // Set while a change is applied; a change arriving meanwhile is dropped.
    std::atomic<bool> busy_{false};
};
