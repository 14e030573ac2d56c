#include "online/HttpsTransfer.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cerrno>
#include <mutex>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/Registry.h"

namespace online {

namespace {

// libcurl, and the two dozen libraries it brings along (TLS, Kerberos,
// LDAP, ...), are loaded with the first online transfer rather than with the
// instrument: a session that never goes online neither maps them nor pays
// their start-up.
struct CurlCalls
{
    CURLcode (*globalInit)(long);
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    void (*easyReset)(CURL*);
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    char* (*easyEscape)(CURL*, const char*, int);
    void (*freeText)(void*);
    const char* (*easyStrerror)(CURLcode);
};

const CurlCalls* gCurl = nullptr;   // set once by initTransfers; null when libcurl is missing

constexpr unsigned int kOldestCurl = 0x075500;   // 7.85.0

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const CurlCalls* loadCurl()
{
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        logError("libcurl could not be loaded (%s): online requests will fail\n", dlerror());
        return nullptr;
    }
    static CurlCalls calls;
    curl_version_info_data* (*versionInfo)(CURLversion) = nullptr;
    const bool complete = resolve(library, "curl_version_info", versionInfo) &&
                          resolve(library, "curl_global_init", calls.globalInit) &&
                          resolve(library, "curl_easy_init", calls.easyInit) &&
                          resolve(library, "curl_easy_cleanup", calls.easyCleanup) &&
                          resolve(library, "curl_easy_reset", calls.easyReset) &&
                          resolve(library, "curl_easy_setopt", calls.easySetopt) &&
                          resolve(library, "curl_easy_perform", calls.easyPerform) &&
                          resolve(library, "curl_easy_getinfo", calls.easyGetinfo) &&
                          resolve(library, "curl_easy_escape", calls.easyEscape) &&
                          resolve(library, "curl_free", calls.freeText) &&
                          resolve(library, "curl_easy_strerror", calls.easyStrerror);
    if (!complete) {
        logError("libcurl lacks a call this program needs: online requests will fail\n");
        return nullptr;   // the library stays loaded: it is not used
    }
    // Transfers speak nothing but HTTPS through the protocol lists of 7.85,
    // and the one-time set-up below is safe beside other users of the
    // library in the process from 7.84 on: an older library is not used.
    const curl_version_info_data* version = versionInfo(CURLVERSION_NOW);
    if (version == nullptr || version->version_num < kOldestCurl) {
        logError("libcurl %s is older than 7.85: online requests will fail\n",
                 version != nullptr && version->version != nullptr ? version->version : "(unknown)");
        return nullptr;
    }
    if (calls.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        logError("libcurl could not be initialised: online requests will fail\n");
        return nullptr;
    }
    return &calls;
}

}  // namespace

void initTransfers()
{
    static std::once_flag once;
    std::call_once(once, [] { gCurl = loadCurl(); });
}

namespace {

long positiveSetting(const char* name, long fallback)
{
    const std::optional<std::string> text = registryReadString(name);
    if (!text || text->empty())
        return fallback;
    const double value = parseDouble(*text);
    return value >= 1.0 && value <= 1e12 ? static_cast<long>(value) : fallback;
}

}  // namespace

TransferSettings TransferSettings::fromSettings()
{
    TransferSettings s;
    if (const std::optional<std::string> ca = registryReadString("OnlineCAFile"))
        s.caFile = *ca;
    s.connectTimeoutSeconds = positiveSetting("OnlineConnectTimeout", s.connectTimeoutSeconds);
    s.lowSpeedSeconds = positiveSetting("OnlineLowSpeedTime", s.lowSpeedSeconds);
    s.packDatabaseLimit = static_cast<size_t>(
        positiveSetting("OnlinePackDatabaseLimit", static_cast<long>(s.packDatabaseLimit)));
    s.imageLimit = static_cast<size_t>(positiveSetting("OnlineImageLimit", static_cast<long>(s.imageLimit)));
    return s;
}

std::string transferFailureText(const TransferResult& result)
{
    if (result.aborted || result.succeeded())
        return {};
    if (result.tooLarge)
        return "Connection error.";
    switch (result.curlCode)
    {
    case CURLE_OK:
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return "Connection failed.";
    case CURLE_OPERATION_TIMEDOUT:
        return "Connection timed out.";
    default:
        return "Connection error.";
    }
    switch (result.httpStatus)
    {
    case 404:
    case 410:
        return "Server resource missing.";
    case 500:
        return "Internal server error.";
    case 502:
        return "Connection error: bad gateway.";
    case 503:
        return "Server temporarily unavailable.";
    case 504:
        return "Gateway timeout error.";
    default:
        return "Connection error (" + std::to_string(result.httpStatus) + ").";
    }
}

// Where the reply goes: a text, a descriptor, or a file opened at the first
// block of data.
struct HttpsTransfer::Sink
{
    std::string* text = nullptr;
    int fd = -1;
    const std::function<int()>* opener = nullptr;
    bool openFailed = false;
    size_t maxBytes = 0;
    size_t received = 0;
    bool tooLarge = false;
    const StopTest* shouldStop = nullptr;

    bool writeAll(const char* data, size_t size)
    {
        while (size > 0)
        {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
};

namespace {

size_t writeReply(char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<HttpsTransfer::Sink*>(user);
    const size_t bytes = size * count;
    if (bytes > sink.maxBytes - sink.received)
    {
        sink.tooLarge = true;
        return 0;
    }
    sink.received += bytes;
    if (sink.text != nullptr)
    {
        sink.text->append(data, bytes);
        return bytes;
    }
    if (sink.fd < 0 && sink.opener != nullptr && !sink.openFailed)
    {
        sink.fd = (*sink.opener)();
        sink.openFailed = sink.fd < 0;
    }
    if (sink.fd < 0)
        return 0;
    return sink.writeAll(data, bytes) ? bytes : 0;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& sink = *static_cast<HttpsTransfer::Sink*>(user);
    return sink.shouldStop != nullptr && *sink.shouldStop && (*sink.shouldStop)() ? 1 : 0;
}

}  // namespace

HttpsTransfer::HttpsTransfer(StopTest shouldStop)
    : shouldStop_(std::move(shouldStop)), settings_(TransferSettings::fromSettings())
{
    initTransfers();
    handle_ = gCurl != nullptr ? gCurl->easyInit() : nullptr;
}

HttpsTransfer::~HttpsTransfer()
{
    if (handle_ != nullptr)
        gCurl->easyCleanup(static_cast<CURL*>(handle_));
}

std::optional<std::string> HttpsTransfer::escape(std::string_view value) const
{
    if (handle_ == nullptr)
        return std::nullopt;
    char* escaped = gCurl->easyEscape(static_cast<CURL*>(handle_), value.data(), static_cast<int>(value.size()));
    if (escaped == nullptr)
        return std::nullopt;
    std::string out(escaped);
    gCurl->freeText(escaped);
    return out;
}

TransferResult HttpsTransfer::post(const std::string& url, const std::string& body, std::string& reply,
                                   size_t maxBytes)
{
    reply.clear();
    Sink sink;
    sink.text = &reply;
    sink.maxBytes = maxBytes;
    return perform(url, &body, sink, timeLimitSeconds_);
}

TransferResult HttpsTransfer::postToFile(const std::string& url, const std::string& body, int fd, size_t maxBytes)
{
    Sink sink;
    sink.fd = fd;
    sink.maxBytes = maxBytes;
    return perform(url, &body, sink, timeLimitSeconds_);
}

TransferResult HttpsTransfer::getToFile(const std::string& url, const std::function<int()>& opener, size_t maxBytes,
                                        long timeLimitSeconds, int& openedFd)
{
    Sink sink;
    sink.opener = &opener;
    sink.maxBytes = maxBytes;
    TransferResult result = perform(url, nullptr, sink, timeLimitSeconds);
    openedFd = sink.fd;
    return result;
}

TransferResult HttpsTransfer::perform(const std::string& url, const std::string* body, Sink& sink,
                                      long timeLimitSeconds)
{
    TransferResult result;
    CURL* curl = static_cast<CURL*>(handle_);
    if (curl == nullptr)
        return result;
    sink.shouldStop = &shouldStop_;
    gCurl->easyReset(curl);
    gCurl->easySetopt(curl, CURLOPT_URL, url.c_str());
    gCurl->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Addresses from replies (box images) must not reach files or plain-text
    // hosts, so nothing but HTTPS is spoken, also after a redirect.
    const CURLcode httpsOnly = gCurl->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    const CURLcode redirectsHttpsOnly = gCurl->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    if (httpsOnly != CURLE_OK || redirectsHttpsOnly != CURLE_OK) {
        const CURLcode refused = httpsOnly != CURLE_OK ? httpsOnly : redirectsHttpsOnly;
        result.curlCode = refused;
        logError("Online request refused: libcurl cannot hold it to HTTPS (%s)\n", gCurl->easyStrerror(refused));
        return result;
    }
    gCurl->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    gCurl->easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    gCurl->easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    gCurl->easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty())
        gCurl->easySetopt(curl, CURLOPT_CAINFO, settings_.caFile.c_str());
    gCurl->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, settings_.connectTimeoutSeconds);
    gCurl->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, settings_.lowSpeedBytes);
    gCurl->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, settings_.lowSpeedSeconds);
    gCurl->easySetopt(curl, CURLOPT_TIMEOUT, timeLimitSeconds);
    gCurl->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
    gCurl->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    gCurl->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    gCurl->easySetopt(curl, CURLOPT_XFERINFODATA, &sink);
    gCurl->easySetopt(curl, CURLOPT_WRITEFUNCTION, writeReply);
    gCurl->easySetopt(curl, CURLOPT_WRITEDATA, &sink);
    if (body != nullptr)
    {
        gCurl->easySetopt(curl, CURLOPT_POST, 1L);
        gCurl->easySetopt(curl, CURLOPT_POSTFIELDS, body->c_str());
        gCurl->easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    else
    {
        gCurl->easySetopt(curl, CURLOPT_HTTPGET, 1L);
        gCurl->easySetopt(curl, CURLOPT_FILETIME, 1L);
    }

    const CURLcode code = gCurl->easyPerform(curl);
    result.curlCode = code;
    gCurl->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    result.aborted = code == CURLE_ABORTED_BY_CALLBACK;
    result.tooLarge = sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    if (code != CURLE_OK && !result.aborted)
        logError("Online request failed: %s (HTTP %ld)\n", gCurl->easyStrerror(code), result.httpStatus);
    return result;
}

}  // namespace online
