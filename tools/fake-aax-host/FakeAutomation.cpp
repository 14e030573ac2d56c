/*
 * Keeps an instance's automation requests in a list of fixed room; applyPending later hands the
 * waiting values to the instance's parameters, while touches and releases are just kept for
 * inspection.
 */
#include "tools/fake-aax-host/FakeAutomation.h"

#include "platform/aax/AAX_CEffectParameters.h"

#include <cstring>

namespace fakeaax {

AAX_Result FakeAutomation::post(AutomationRequest::Kind kind, const char* parameterID, double value)
{
    if (!parameterID)
        return AAX_ERROR_INVALID_ARGUMENT;
    // Refuses a request rather than let the vector grow, because growing would allocate on the
    // posting thread. Applied requests keep their place until clear().
    if (requests_.size() == requests_.capacity()) {
        ++dropped_;
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    AutomationRequest request;
    request.kind = kind;
    // Copies at most 31 characters; the zeroed last byte of the array keeps the text terminated.
    std::strncpy(request.identifier, parameterID, sizeof(request.identifier) - 1);
    request.value = value;
    requests_.push_back(request);
    return AAX_SUCCESS;
}

AAX_Result FakeAutomation::PostSetValueRequest(const char* parameterID, double normalizedValue)
{
    return post(AutomationRequest::Kind::SetValue, parameterID, normalizedValue);
}

AAX_Result FakeAutomation::PostTouchRequest(const char* parameterID)
{
    return post(AutomationRequest::Kind::Touch, parameterID, 0.0);
}

AAX_Result FakeAutomation::PostReleaseRequest(const char* parameterID)
{
    return post(AutomationRequest::Kind::Release, parameterID, 0.0);
}

int FakeAutomation::applyPending(AAX_CEffectParameters& parameters)
{
    int applied = 0;
    for (AutomationRequest& request : requests_) {
        if (request.kind != AutomationRequest::Kind::SetValue || request.applied)
            continue;
        // Marked before the update, so a nested call would not send it twice.
        request.applied = true;
        parameters.UpdateParameterNormalizedValue(request.identifier, request.value, AAX_eUpdateSource_Automation);
        ++applied;
    }
    return applied;
}

}  // namespace fakeaax
