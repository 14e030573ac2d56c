#include "Marovia2Host/Marovia2App.h"

#include "foundation/CrashHandler.h"
#include "wxWidgets/HostTrace.h"
#include "host/Marovia2Frame.h"
#include "Marovia2Host/Marovia2Window.h"
#include "host/solohost.h"

#include <gdk/gdk.h>

wxIMPLEMENT_APP_NO_MAIN(Marovia2App);
wxIMPLEMENT_DYNAMIC_CLASS(Marovia2App, HostApp);

bool Marovia2App::OnInit()
{
    // Faults from here on leave a crash report before the program ends.
    installCrashHandler(std::string("Marovia64 ") + Marovia2Frame::kVersion + " " + Marovia2Frame::kBuild);
    return initAppInfo(HostAppIdentity{Marovia2Frame::kAppName, "mrvp", Marovia2Frame::kVersion,
                                       Marovia2Frame::kBuild});
}

std::string Marovia2App::getRegistryKey()
{
    return Marovia2Frame::kRegistryKey;
}

std::string Marovia2App::getPreferencesKey()
{
    return Marovia2Frame::kPreferencesKey;
}

HostWindow* Marovia2App::createFrame()
{
    auto* window = new Marovia2Window(wxString::FromUTF8(hostAppIdentity().appName), getEngine(),
                                      Marovia2Window::kStyle);
    window->initialise();
    if (!window->isInitialised()) {
        window->Close(true);
        return nullptr;
    }
    getEngine()->setFrame(window);
    return window;
}

int main(int argc, char** argv)
{
    // The editor is an X11 window inside ours: GTK must draw on X11 too.
    gdk_set_allowed_backends("x11");
    return wxEntry(argc, argv);
}
