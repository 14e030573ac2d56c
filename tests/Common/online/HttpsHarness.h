// Loopback HTTPS for the online tests: a test CA and server certificates made
// with the openssl program, and scripted Python servers on 127.0.0.1 that
// record every request. Nothing listens beyond loopback; each server is
// killed when its object goes away.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/TestSupport.h"

namespace onlinetest {

struct Certificates
{
    std::string caFile;        // the CA the settings trust
    std::string otherCaFile;   // a CA that signed nothing the servers show
    std::string ipCert, ipKey;     // subjectAltName IP:127.0.0.1
    std::string dnsCert, dnsKey;   // subjectAltName DNS:localhost only
};

// Made once per test program; fails the test when openssl fails.
const Certificates& certificates();

struct Route
{
    int status = 200;
    std::string body;
    std::string bodyFile;
    long size = -1;                  // a body of that many bytes
    double stall = 0.0;              // seconds before the answer
    double stallAfterHeaders = 0.0;  // seconds between headers and body
    std::map<std::string, std::string> headers;
};

struct Request
{
    std::string method, path, body;
};

class HttpsServer
{
public:
    // Certificate and key "-": plain HTTP (url() still says https).
    HttpsServer(const std::string& cert, const std::string& key);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    void setRoutes(const std::map<std::string, Route>& routes);
    void clearLog();
    std::vector<Request> requests() const;

private:
    testsupport::TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on.
int refusedPort();

// Polls until the predicate holds or the time runs out.
template <typename Predicate>
bool waitFor(Predicate predicate, int milliseconds);

}  // namespace onlinetest

#include <chrono>
#include <thread>

template <typename Predicate>
bool onlinetest::waitFor(Predicate predicate, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
