/*
 * Makes throwaway certificates with openssl and runs a Python HTTPS server as a child process that
 * the tests steer through files. The constructor starts the child with the paths of a routes file
 * and a log file, then waits for the port number on the child's standard output. After that,
 * setRoutes() replaces the routes file and requests() parses the log, so there is no other channel
 * between test and server. A failed start leaves the port at 0, so callers check running() before
 * they use url().
 */
#include "tests/Common/online/HttpsHarness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the server
// gets the test's environment.
extern char** environ;

namespace onlinetest {

namespace {

// Standard error is merged into the output so that openssl's own message appears in the failure.
// EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::string run(const std::string& command)
{
    const testsupport::CommandResult result = testsupport::runCommand(command + " 2>&1");
    EXPECT_EQ(result.exitCode, 0) << command << "\n" << result.output;
    return result.output;
}

// Writes name.key and name.pem into the directory. The certificate signs itself and is marked as a
// CA; clients refuse a chain whose issuer lacks that mark.
void makeCa(const std::string& dir, const std::string& name)
{
    run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=" + name
        + " -keyout " + dir + "/" + name + ".key -out " + dir + "/" + name + ".pem"
        + " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
}

// Signs with TestCA, whose files must already be in the same directory. altName decides which host
// the certificate is good for, since clients match the address they connect to against it.
void makeServerCert(const std::string& dir, const std::string& name, const std::string& altName)
{
    const std::string base = dir + "/" + name;
    testsupport::writeFile(base + ".ext", "subjectAltName=" + altName
                                              + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + name + " -keyout "
        + base + ".key -out " + base + ".csr");
    run("openssl x509 -req -in " + base + ".csr -CA " + dir + "/TestCA.pem -CAkey " + dir
        + "/TestCA.key -CAcreateserial -days 2 -out " + base + ".pem -extfile " + base + ".ext");
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
            out += buffer;
        }
        else
            out += c;
    }
    return out + "\"";
}

}  // namespace

const Certificates& certificates()
{
    // The directory is static and declared first because the initialiser below fills it and the
    // returned paths point into it for the rest of the program.
    static testsupport::TempDir dir;
    static const Certificates made = [] {
        const std::string d = dir.path();
        makeCa(d, "TestCA");
        makeCa(d, "OtherCA");
        makeServerCert(d, "ip", "IP:127.0.0.1");
        makeServerCert(d, "dns", "DNS:localhost");
        return Certificates {d + "/TestCA.pem", d + "/OtherCA.pem", d + "/ip.pem", d + "/ip.key", d + "/dns.pem",
                             d + "/dns.key"};
    }();
    return made;
}

HttpsServer::HttpsServer(const std::string& cert, const std::string& key)
{
    // Both files exist before the child starts, so it finds them even if no test has set a route
    // yet.
    testsupport::writeFile(dir_.file("routes.json"), "{}");
    testsupport::writeFile(dir_.file("log.tsv"), "");
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; only the copy made on descriptor 1
    // survives, as dup2 does not carry the flag over.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string script = std::string(ONLINE_DATA_DIR) + "/https_server.py";
    const std::string routes = dir_.file("routes.json"), log = dir_.file("log.tsv");
    const char* argv[] = {testsupport::kPython, script.c_str(), cert.c_str(), key.c_str(), routes.c_str(),
                          log.c_str(), nullptr};
    // After a failed spawn the value of pid_ is unspecified, so it is set to -1, which the
    // destructor's check skips; kill() with -1 would signal every process it may reach.
    if (posix_spawn(&pid_, testsupport::kPython, &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has closed its write end by now, so a child that dies early gives end of file
    // here instead of a wait. The line may come in pieces; each wait lasts at most 20 seconds.
    std::string line;
    pollfd p {out[0], POLLIN, 0};
    while (pid_ > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0)
    {
        char buffer[64];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // "43127\n" gives 43127. Without a full line the port stays 0, because a piece of the number
    // could pass for another port.
    port_ = line.find('\n') != std::string::npos ? std::atoi(line.c_str()) : 0;
}

HttpsServer::~HttpsServer()
{
    // SIGKILL also ends a server that is in the middle of a stall, and waitpid then collects it so
    // that no zombie is left.
    if (pid_ > 0)
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string HttpsServer::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpsServer::setRoutes(const std::map<std::string, Route>& routes)
{
    std::string json = "{";
    bool first = true;
    for (const auto& [path, route] : routes)
    {
        json += (first ? "" : ",") + jsonString(path) + ":{\"status\":" + std::to_string(route.status);
        first = false;
        // Just one source of the body is written: a file goes before a size, and a size before the
        // text. Size -1 means unset, while 0 asks for an empty body.
        if (!route.bodyFile.empty())
            json += ",\"bodyFile\":" + jsonString(route.bodyFile);
        else if (route.size >= 0)
            json += ",\"size\":" + std::to_string(route.size);
        else
            json += ",\"body\":" + jsonString(route.body);
        json += ",\"stall\":" + std::to_string(route.stall);
        json += ",\"stallAfterHeaders\":" + std::to_string(route.stallAfterHeaders);
        json += ",\"headers\":{";
        bool firstHeader = true;
        for (const auto& [name, value] : route.headers)
        {
            json += (firstHeader ? "" : ",") + jsonString(name) + ":" + jsonString(value);
            firstHeader = false;
        }
        json += "}}";
    }
    json += "}";
    // Replaced in one step: the server reads the file at every request.
    testsupport::writeFile(dir_.file("routes.tmp"), json);
    // The temporary file lies in the same directory because rename replaces a file in one step
    // only within one file system.
    std::rename(dir_.file("routes.tmp").c_str(), dir_.file("routes.json").c_str());
}

void HttpsServer::clearLog()
{
    testsupport::writeFile(dir_.file("log.tsv"), "");
}

std::vector<Request> HttpsServer::requests() const
{
    std::vector<Request> out;
    const std::string text = testsupport::readFile(dir_.file("log.tsv"));
    size_t at = 0;
    while (at < text.size())
    {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // A log line is method, tab, path, tab, body. In "POST\t/groove\tx" the tabs are at 4 and
        // 12, so the path is the 7 characters from 5. Further tabs stay in the body, and a line
        // with fewer than two is skipped.
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos)
            continue;
        out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return out;
}

// Binding to port 0 lets the system pick a free port, which getsockname reads back. The socket
// never listens and is closed, so a connection to that port is refused.
int refusedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

}  // namespace onlinetest
