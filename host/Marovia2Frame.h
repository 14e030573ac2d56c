// The product's main window, without its GUI toolkit: the plug-in library's
// name, the product's location message and the plug-in's requests to open
// and save projects through the program's own dialogs.
#pragma once

#include "host/SamplerFrame.h"

class Marovia2Frame : public SamplerFrame
{
public:
    static constexpr const char* kAppName = "Marovia";
    static constexpr const char* kVersion = "2.2.1";
    static constexpr const char* kBuild = "27019";
    static constexpr const char* kRegistryKey = "SOFTWARE/Brantwick/Marovia2";
    static constexpr const char* kPreferencesKey = "SOFTWARE/Brantwick/Marovia/Host64";

    // The product's identity as the application sets it at start-up.
    static HostAppInfo productInfo() { return HostAppInfo{kAppName, kVersion, kBuild, kRegistryKey}; }

    using SamplerFrame::SamplerFrame;

    std::string getPlugFileName() override { return "Marovia.so"; }
    // Index 'brwk' only: 'load' runs the open dialog, 'save' "Save Project As...".
    void onVendorSpecific(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                          float opt) override;

protected:
    std::string notFoundText() override;
};
