// Whether a JACK server answers, and the rule for tests that need one: they
// fail without a server under CI=true and are skipped elsewhere.
#pragma once

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Whether a JACK server answers (the one $JACK_DEFAULT_SERVER names).
inline bool jackServerAnswers()
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open("marovia-probe", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

// A test that needs JACK fails without a server under CI=true, else it is skipped.
#define REQUIRE_JACK_SERVER()                                                                                  \
    do {                                                                                                       \
        if (!jackServerAnswers()) {                                                                            \
            const char* ci = std::getenv("CI");                                                                \
            const char* server = std::getenv("JACK_DEFAULT_SERVER");                                           \
            if (ci != nullptr && std::string(ci) == "true")                                                    \
                FAIL() << "no JACK server answers (JACK_DEFAULT_SERVER=" << (server ? server : "") << ")";      \
            GTEST_SKIP() << "no JACK server answers (JACK_DEFAULT_SERVER=" << (server ? server : "")           \
                         << "); ./dev test starts one";                                                       \
        }                                                                                                      \
    } while (false)
