// The fake host's automation: records the value, touch and release requests
// an instance makes (into storage reserved beforehand: the render thread may
// post), and applies the value requests when the host gets round to them.
#pragma once

#include "platform/aax/AAX_IAutomationDelegate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AAX_CEffectParameters;

namespace fakeaax {

struct AutomationRequest
{
    enum class Kind { SetValue, Touch, Release };

    Kind kind = Kind::SetValue;
    char identifier[32] = {};
    double value = 0.0;
    bool applied = false;
};

class FakeAutomation final : public AAX_IAutomationDelegate
{
public:
    explicit FakeAutomation(size_t capacity) { requests_.reserve(capacity); }

    AAX_Result PostSetValueRequest(const char* parameterID, double normalizedValue) override;
    AAX_Result PostTouchRequest(const char* parameterID) override;
    AAX_Result PostReleaseRequest(const char* parameterID) override;

    // Every value request not applied yet goes to the instance; answers how many.
    int applyPending(AAX_CEffectParameters& parameters);

    const std::vector<AutomationRequest>& requests() const { return requests_; }
    int64_t dropped() const { return dropped_; }
    void clear() { requests_.clear(); }

private:
    AAX_Result post(AutomationRequest::Kind kind, const char* parameterID, double value);

    std::vector<AutomationRequest> requests_;
    int64_t dropped_ = 0;
};

}  // namespace fakeaax
