// The parameters of one instance, in the order they were added; owns them.
// Added while the instance initialises (no thread may look them up then);
// looked up from any thread afterwards.
#pragma once

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_IParameter.h"

#include <memory>
#include <vector>

class AAX_IAutomationDelegate;

class AAX_CParameterManager
{
public:
    AAX_CParameterManager() = default;
    AAX_CParameterManager(const AAX_CParameterManager&) = delete;
    AAX_CParameterManager& operator=(const AAX_CParameterManager&) = delete;

    // The host's automation, handed to every parameter added from now on.
    void Initialize(AAX_IAutomationDelegate* automation);

    // Takes the parameter (also when it is refused: a null parameter, an
    // empty identifier or one already in use).
    AAX_Result AddParameter(AAX_IParameter* parameter);
    int32_t NumParameters() const { return static_cast<int32_t>(mParameters.size()); }
    // Null outside 0 .. NumParameters() - 1.
    AAX_IParameter* GetParameter(int32_t index) const;
    // Null for an unknown identifier.
    AAX_IParameter* GetParameterByID(const char* identifier) const;

private:
    std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
    AAX_IAutomationDelegate* mAutomation = nullptr;
};
