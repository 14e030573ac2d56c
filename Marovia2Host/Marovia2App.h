// The program's application: the product's identity, keys and main window.
#pragma once

#include "wxWidgets/HostApp.h"

class Marovia2App : public HostApp
{
public:
    bool OnInit() override;
    std::string getRegistryKey() override;
    std::string getPreferencesKey() override;
    HostWindow* createFrame() override;

private:
    wxDECLARE_DYNAMIC_CLASS(Marovia2App);
};
