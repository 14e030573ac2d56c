#include "platform/aax/AAX_CParameterManager.h"

#include "foundation/Log.h"

#include <cstring>

void AAX_CParameterManager::Initialize(AAX_IAutomationDelegate* automation)
{
    mAutomation = automation;
}

AAX_Result AAX_CParameterManager::AddParameter(AAX_IParameter* parameter)
{
    std::unique_ptr<AAX_IParameter> owned(parameter);
    if (!owned || owned->Identifier()[0] == 0) {
        logError("AAX: a parameter without an identifier was not added\n");
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    if (GetParameterByID(owned->Identifier())) {
        logError("AAX: parameter '%s' exists already\n", owned->Identifier());
        return AAX_ERROR_DUPLICATE_ID;
    }
    owned->SetAutomationDelegate(mAutomation);
    mParameters.push_back(std::move(owned));
    return AAX_SUCCESS;
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index) const
{
    return index >= 0 && index < NumParameters() ? mParameters[static_cast<size_t>(index)].get() : nullptr;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(const char* identifier) const
{
    if (!identifier)
        return nullptr;
    for (const auto& parameter : mParameters)
        if (std::strcmp(parameter->Identifier(), identifier) == 0)
            return parameter.get();
    return nullptr;
}
