// Tapers: how a parameter's real value maps to the normalized 0..1 the host
// automates. Binary for switches; linear between a minimum and a maximum.
#pragma once

#include <cmath>
#include <memory>

template <typename T>
class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual std::unique_ptr<AAX_ITaperDelegate> Clone() const = 0;
    virtual T ConstrainRealValue(T value) const = 0;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T real) const = 0;
};

// false is 0, true is 1; normalized values from 0.5 up are true.
template <typename T>
class AAX_CBinaryTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
    {
        return std::make_unique<AAX_CBinaryTaperDelegate>(*this);
    }
    T ConstrainRealValue(T value) const override { return static_cast<T>(value != T(0)); }
    T NormalizedToReal(double normalized) const override { return static_cast<T>(normalized >= 0.5); }
    double RealToNormalized(T real) const override { return real != T(0) ? 1.0 : 0.0; }
};

// Linear from minimum (0) to maximum (1). RealPrecision: real values are
// rounded to multiples of 1 / RealPrecision; 0 keeps them as they are.
template <typename T, int RealPrecision = 0>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    explicit AAX_CLinearTaperDelegate(T minimum = T(0), T maximum = T(1)) : mMinimum(minimum), mMaximum(maximum) {}

    std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
    {
        return std::make_unique<AAX_CLinearTaperDelegate>(*this);
    }
    T ConstrainRealValue(T value) const override
    {
        if (RealPrecision > 0)
            value = static_cast<T>(std::round(double(value) * RealPrecision) / RealPrecision);
        const T low = mMinimum < mMaximum ? mMinimum : mMaximum;
        const T high = mMinimum < mMaximum ? mMaximum : mMinimum;
        return value < low ? low : (value > high ? high : value);
    }
    T NormalizedToReal(double normalized) const override
    {
        return ConstrainRealValue(static_cast<T>(double(mMinimum) + normalized * (double(mMaximum) - double(mMinimum))));
    }
    double RealToNormalized(T real) const override
    {
        const double span = double(mMaximum) - double(mMinimum);
        return span == 0.0 ? 0.0 : (double(ConstrainRealValue(real)) - double(mMinimum)) / span;
    }

private:
    T mMinimum;
    T mMaximum;
};
