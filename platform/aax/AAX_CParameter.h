// A parameter whose real value is a T (bool or float here), with a taper and a
// display delegate of its own (copies of those given).
#pragma once

#include "platform/aax/AAX_DisplayDelegates.h"
#include "platform/aax/AAX_IAutomationDelegate.h"
#include "platform/aax/AAX_IParameter.h"
#include "platform/aax/AAX_TaperDelegates.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

template <typename T>
class AAX_CParameter final : public AAX_IParameter
{
    static_assert(std::atomic<T>::is_always_lock_free, "the render thread reads values without locks");

public:
    AAX_CParameter(const char* identifier, const char* name, T defaultValue, const AAX_ITaperDelegate<T>& taper,
                   const AAX_IDisplayDelegate<T>& display, bool automatable)
        : mIdentifier(identifier ? identifier : ""),
          mName(name ? name : ""),
          mTaper(taper.Clone()),
          mDisplay(display.Clone()),
          mDefault(mTaper->ConstrainRealValue(defaultValue)),
          mValue(mDefault),
          mAutomatable(automatable)
    {
    }

    const char* Identifier() const override { return mIdentifier.c_str(); }
    const char* Name() const override { return mName.c_str(); }
    bool Automatable() const override { return mAutomatable; }

    T GetValue() const { return mValue.load(std::memory_order_relaxed); }

    double GetNormalizedValue() const override { return mTaper->RealToNormalized(GetValue()); }
    double GetNormalizedDefaultValue() const override { return mTaper->RealToNormalized(mDefault); }

    void SetNormalizedValue(double value) override
    {
        if (std::isnan(value))
            return;
        value = clampUnit(value);
        if (AAX_IAutomationDelegate* automation = mAutomation.load(std::memory_order_acquire))
            automation->PostSetValueRequest(mIdentifier.c_str(), value);
        else
            UpdateNormalizedValue(value);
    }
    void UpdateNormalizedValue(double value) override
    {
        if (!std::isnan(value))
            mValue.store(mTaper->NormalizedToReal(clampUnit(value)), std::memory_order_relaxed);
    }

    bool GetValueString(char* text, int32_t size) const override
    {
        return mDisplay->ValueToString(GetValue(), text, size);
    }
    bool GetValueAsBool(bool* value) const override
    {
        if (!value)
            return false;
        *value = GetValue() != T(0);
        return true;
    }
    bool GetValueAsFloat(float* value) const override
    {
        if (!value)
            return false;
        *value = static_cast<float>(GetValue());
        return true;
    }

    void SetNumberOfSteps(uint32_t steps) override { mSteps = steps; }
    uint32_t GetNumberOfSteps() const override { return mSteps; }
    void SetType(AAX_EParameterType type) override { mType = type; }
    AAX_EParameterType GetType() const override { return mType; }

    void Touch() override
    {
        if (AAX_IAutomationDelegate* automation = mAutomation.load(std::memory_order_acquire))
            automation->PostTouchRequest(mIdentifier.c_str());
    }
    void Release() override
    {
        if (AAX_IAutomationDelegate* automation = mAutomation.load(std::memory_order_acquire))
            automation->PostReleaseRequest(mIdentifier.c_str());
    }

    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override
    {
        mAutomation.store(delegate, std::memory_order_release);
    }

private:
    static double clampUnit(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

    const std::string mIdentifier;
    const std::string mName;
    const std::unique_ptr<AAX_ITaperDelegate<T>> mTaper;
    const std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplay;
    const T mDefault;
    std::atomic<T> mValue;
    const bool mAutomatable;
    uint32_t mSteps = 128;
    AAX_EParameterType mType = AAX_eParameterType_Continuous;
    std::atomic<AAX_IAutomationDelegate*> mAutomation{nullptr};
};
