// The hand-over between a second start of the standalone program and the
// running one: the toolkit's IPC over a Unix-domain socket that only the user
// can reach (0600 in a 0700 folder). The second start pokes "LoadFile" with
// the project path in UTF-8 and a NUL; the running instance checks the data
// before it opens anything.
#pragma once

#include <wx/ipc.h>

#include <cstddef>
#include <optional>
#include <string>

class HostApp;
class HostWindow;

namespace handover {

inline constexpr const char* kService = "4242";
inline constexpr const char* kTopic = "IPCtest";
inline constexpr const char* kItem = "LoadFile";
inline constexpr size_t kMaxBytes = 4096;   // NUL included

// $XDG_RUNTIME_DIR when it is the user's own 0700 folder, else
// /tmp/<app>-<uid>, made 0700 (or refused: empty) when someone else owns it.
std::string socketFolder(const std::string& appName);
// The socket's path for the service; empty when there is no safe folder.
std::string socketPath(const std::string& appName);
// The path a poke's data names: an empty path (show the window only), or a
// ".mrvp" regular file. nullopt, logged, for anything else.
std::optional<std::string> acceptData(const void* data, size_t size);

}  // namespace handover

class MVhostServer : public wxServer
{
public:
    explicit MVhostServer(HostWindow* window) : window_(window) {}
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;

private:
    HostWindow* window_;
};

class MVhostServerConnection : public wxConnection
{
public:
    explicit MVhostServerConnection(HostWindow* window) : window_(window) {}
    bool OnPoke(const wxString& topic, const wxString& item, const void* data, size_t size,
                wxIPCFormat format) override;

private:
    HostWindow* window_;
};

class MVhostClientConnection : public wxConnection
{
public:
    explicit MVhostClientConnection(HostApp* app) : app_(app) {}

private:
    [[maybe_unused]] HostApp* app_;
};

class MVhostClient : public wxClient
{
public:
    explicit MVhostClient(HostApp* app) : app_(app) {}
    wxConnectionBase* OnMakeConnection() override { return new MVhostClientConnection(app_); }

private:
    HostApp* app_;
};
