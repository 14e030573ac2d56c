// One HTTPS request through libcurl's easy interface, shared by the online
// catalogue, the pack databases, the box images, the groove downloads and the
// update check: HTTPS only, certificates and host names always verified,
// redirects never followed, replies capped in size, stalled servers given up.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace online {

// Loads libcurl and runs curl_global_init, once for the process: the first
// transfer calls it, and a transfer starting meanwhile on another thread
// waits for it. Without libcurl every transfer fails with a log line.
void initTransfers();

// What the settings say about transfers; read afresh for each request.
struct TransferSettings
{
    // A CA bundle that replaces the system's trust store (setting "OnlineCAFile").
    std::string caFile;
    // Seconds to make the connection ("OnlineConnectTimeout").
    long connectTimeoutSeconds = 20;
    // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds
    // is given up ("OnlineLowSpeedTime").
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 60;
    // Caps of downloaded files, bytes ("OnlinePackDatabaseLimit", "OnlineImageLimit").
    size_t packDatabaseLimit = size_t {1} << 30;
    size_t imageLimit = size_t {16} << 20;

    static TransferSettings fromSettings();
};

// How one transfer ended.
struct TransferResult
{
    int curlCode = -1;       // CURLcode; 0 when the exchange itself worked
    long httpStatus = 0;     // the answer's status, 0 when none came
    bool aborted = false;    // the stop request ended it
    bool tooLarge = false;   // the reply passed its cap

    // Only a complete answer with status 200 counts as success.
    bool succeeded() const { return curlCode == 0 && httpStatus == 200 && !aborted && !tooLarge; }
};

// The text the user sees for a failed transfer; empty after a stop (nothing
// is reported then) and after a success.
std::string transferFailureText(const TransferResult& result);

class HttpsTransfer
{
public:
    using StopTest = std::function<bool()>;

    explicit HttpsTransfer(StopTest shouldStop);
    ~HttpsTransfer();
    HttpsTransfer(const HttpsTransfer&) = delete;
    HttpsTransfer& operator=(const HttpsTransfer&) = delete;

    // False when libcurl gave no handle.
    bool valid() const { return handle_ != nullptr; }
    // libcurl's escaping of a form value; none when it failed.
    std::optional<std::string> escape(std::string_view value) const;

    // POSTs the form body; the reply goes to reply (cleared first), at most
    // maxBytes of it.
    TransferResult post(const std::string& url, const std::string& body, std::string& reply, size_t maxBytes);
    // POSTs the form body; the reply is written to the open descriptor, at
    // most maxBytes of it.
    TransferResult postToFile(const std::string& url, const std::string& body, int fd, size_t maxBytes);
    // GETs the address into a file that opener opens at the first block of
    // data (a descriptor, or -1 when it cannot); the caller closes it.
    // timeLimitSeconds 0: no overall limit.
    TransferResult getToFile(const std::string& url, const std::function<int()>& opener, size_t maxBytes,
                             long timeLimitSeconds, int& openedFd);

    // The settings used by later requests (tests set a short low-speed time).
    void setSettings(TransferSettings settings) { settings_ = std::move(settings); }
    const TransferSettings& settings() const { return settings_; }
    // The overall time limit of the next requests, seconds (0: none).
    void setTimeLimit(long seconds) { timeLimitSeconds_ = seconds; }

    struct Sink;

private:
    TransferResult perform(const std::string& url, const std::string* body, Sink& sink, long timeLimitSeconds);

    void* handle_ = nullptr;
    StopTest shouldStop_;
    TransferSettings settings_;
    long timeLimitSeconds_ = 0;
};

}  // namespace online
