/*
 * On the first call starts the server, then calls tolerateErrors, each once.
 */
#include "tests/effects/plugin/x11/ProgramXvfb.h"

const XvfbServer& programXvfb()
{
    static const XvfbServer xvfb("-screen 0 1024x768x24");
    static const bool tolerant = (XvfbServer::tolerateErrors(), true);
    (void) tolerant;
    return xvfb;
}
