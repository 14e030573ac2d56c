/*
 * Carries a change from normalized value, text or engine value to the concrete parameter's
 * setValue and then to the listener. Bounds are kept in normalized form, so an engine value is
 * converted by the value function before it is compared. The normalized and text setters clamp
 * first and then call apply, which guards against re-entry and racing callers.
 */
#include "plugin/MLParameterBase.h"

#include "foundation/Parse.h"

#include <algorithm>
#include <cmath>

ParamSetListener::~ParamSetListener() = default;

MLParameterBase::MLParameterBase(std::string name, std::shared_ptr<const ParamFunction> function)
    : function_(function ? std::move(function) : std::make_shared<const ParamFunction>()), name_(std::move(name))
{
}

MLParameterBase::~MLParameterBase() = default;

bool MLParameterBase::accepts(const Index&) const
{
    return true;
}

float MLParameterBase::parseClamped(std::string_view text) const
{
    return clampValue(function_->parseText(text));
}

char* MLParameterBase::formatText(std::span<char> buffer, float value) const
{
    return function_->formatText(buffer, value);
}

float MLParameterBase::stepSize() const
{
    return function_->stepSize();
}

int32_t MLParameterBase::getInteger(const Index& index) const
{
    // Halves round upwards: 2.5 gives 3 and -2.5 gives -2.
    return int32_t(std::floor(getValue(index) + 0.5f));
}

void MLParameterBase::setMinimum(float value)
{
    minimum_ = function_->toNormalized(value);
}

void MLParameterBase::setMaximum(float value)
{
    maximum_ = function_->toNormalized(value);
}

float MLParameterBase::clampNormalized(float normalized) const
{
    // A host or a controller that sends NaN gets the control's reset position.
    if (std::isnan(normalized))
        normalized = defaultPosition_;
    // The reset position put in for NaN passes through the bounds as well.
    return normalized > maximum_ ? maximum_ : std::max(normalized, minimum_);
}

float MLParameterBase::valueOfText(std::string_view text, const NumberOrigin& origin) const
{
    const float value = parseFloat(text);
    const float kept = clampValue(value);
    // Written as a negated equality so that NaN, which equals nothing, is reported too.
    if (!(kept == value))
        reportOutOfRange(origin, text, function_->toValue(minimum_), function_->toValue(maximum_), kept);
    return kept;
}

float MLParameterBase::clampValue(float value) const
{
    const float normalized = function_->toNormalized(value);
    const float clamped = clampNormalized(normalized);
    // A value inside the bounds is returned untouched, which spares it the rounding of a trip
    // through the value function and back. For NaN the comparison fails, so the reset position is
    // converted.
    return clamped == normalized ? value : function_->toValue(clamped);
}

void MLParameterBase::setNormalized(float normalized, const Index& index, int32_t flags)
{
    apply(function_->toValue(clampNormalized(normalized)), index, flags);
}

float MLParameterBase::getNormalized(const Index& index) const
{
    return function_->toNormalized(getValue(index));
}

void MLParameterBase::setText(std::string_view text, const Index& index, int32_t flags)
{
    apply(parseClamped(text), index, flags);
}

char* MLParameterBase::getText(std::span<char> buffer, const Index& index) const
{
    return formatText(buffer, getValue(index));
}

float MLParameterBase::cachedValue() const
{
    return cached_;
}

std::string MLParameterBase::name() const
{
    return name_;
}

char* MLParameterBase::normalizedToText(std::span<char> buffer, float normalized, const Index&) const
{
    return formatText(buffer, function_->toValue(clampNormalized(normalized)));
}

// A finite value is not clamped here: a caller that passes an engine value directly must keep it
// within the bounds itself.
void MLParameterBase::apply(float value, const Index& index, int32_t flags)
{
    // This early look only saves work; the exchange below decides who applies.
    if (busy_.load(std::memory_order_relaxed) || !accepts(index))
        return;
    // Whatever a caller computed, no infinity or NaN reaches the engine.
    if (!std::isfinite(value))
        value = clampValue(value);
    // Still possible when the value function itself yields no finite number for the clamped
    // position.
    if (!std::isfinite(value))
        return;
    // exchange: of two callers that race here only one applies.
    if (busy_.exchange(true, std::memory_order_acquire))
        return;
    // The flag stays set through setValue and the listener call, so a listener that sets this
    // parameter again is dropped instead of recursing.
    setValue(value, index, flags);
    if (listener_)
        listener_->parameterSet(*this, value, index);
    // The release pairs with the acquire above, so the next caller to get in sees everything this
    // change wrote.
    busy_.store(false, std::memory_order_release);
}
