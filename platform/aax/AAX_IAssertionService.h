// The host's assertion service: plug-ins report texts of checks that failed;
// the host logs or shows them.
#pragma once

class AAX_IAssertionService
{
public:
    virtual ~AAX_IAssertionService() = default;
    virtual void Assert(const char* text) = 0;
};
