/*
 * Asks the update service about the software and the installed libraries in one POST and turns the
 * XML reply into lines for the user or one failure message. UpdateCheckThread::run builds the
 * numbered form, sends it and hands the body to readUpdateReply together with the item count,
 * since the reply has to hold one answer per item sent. The outcome is written under the lock and
 * only then announced through done_, so the GUI polls isDone() first and calls outcome()
 * afterwards.
 */
#include "online/UpdateCheck.h"

#include <curl/curl.h>

#include "online/HttpsTransfer.h"
#include "online/OnlineEndpoints.h"
#include "foundation/XMLDocument.h"

namespace online {

namespace {

constexpr const char* kDefaultItemVersion = "1.0.0";

// Appends one item's three fields, all carrying the number n: a sound library X without a version,
// sent as item 2, gives "&salt2=X&version2=1.0.0&type2=SOUNDLIB". The form stays untouched when an
// escaping fails, as both values are escaped before anything is added.
bool appendItem(std::string& form, size_t n, const char* idField, const std::string& id, const std::string& version,
                const char* type, const std::function<std::optional<std::string>(std::string_view)>& escape)
{
    const std::optional<std::string> escapedId = escape(id);
    const std::optional<std::string> escapedVersion = escape(version.empty() ? kDefaultItemVersion : version);
    if (!escapedId || !escapedVersion)
        return false;
    const std::string number = std::to_string(n);
    form += "&" + std::string(idField) + number + "=" + *escapedId + "&version" + number + "=" + *escapedVersion
            + "&type" + number + "=" + type;
    return true;
}

}  // namespace

std::optional<std::string> buildUpdateForm(const UpdateRequest& request,
                                           const std::function<std::optional<std::string>(std::string_view)>& escape)
{
    std::string form = "&platform=pc&multi=1&salt1=" + std::string(kProductIdentifier) + "&version1="
                       + request.versionText + "&type1=SOFTWARE";
    // The software has taken number 1 above, and the increment comes before the use, so the lists
    // start at 2 and count on without a gap. The last number therefore equals
    // UpdateRequest::itemCount().
    size_t n = 1;
    for (const InstalledItem& item : request.soundLibraries)
        if (!appendItem(form, ++n, "salt", item.name, item.version, "SOUNDLIB", escape))
            return std::nullopt;
    for (const InstalledItem& item : request.addOnPacks)
        if (!appendItem(form, ++n, "salt", item.name, item.version, "SOUNDLIB", escape))
            return std::nullopt;
    for (const InstalledItem& item : request.midiLibraries)
        if (!appendItem(form, ++n, "installpath", "Marovia/Midi/" + item.name, item.version, "MIDI", escape))
            return std::nullopt;
    return form;
}

UpdateOutcome readUpdateReply(std::string_view body, size_t itemCount)
{
    UpdateOutcome outcome;
    XML::Document document;
    // A body that cannot be parsed or has another root leaves the result empty and ends as an
    // unknown error response.
    const XML::Node* root = document.parse(body) ? document.root() : nullptr;
    const std::string result =
        root != nullptr && root->name() == "BW_ServerResponse" ? root->attributeOr("result") : std::string();
    if (result == "BW_INPUT_ERROR")
    {
        outcome.message = "Internal error. Server returned error.";
        return outcome;
    }
    if (result != "BW_MULTI")
    {
        outcome.message = "Unknown error response from server.";
        return outcome;
    }
    // Has to match the count the form was built from: with two sound libraries and one MIDI
    // library, four children are expected.
    if (root->childCount() != itemCount)
    {
        outcome.message = "Internal error - unknown server response.";
        return outcome;
    }
    // Only the first child can set the message, which ends the loop; the form lists the software
    // first. Later children either add a line or are skipped.
    for (size_t i = 0; i < root->childCount() && outcome.message.empty(); ++i)
    {
        const XML::Node& child = *root->child(i);
        const bool first = i == 0;
        std::string answer;
        if (child.name() != "Response" || !child.attribute("result", answer))
        {
            // A later unusable answer is passed over: it names no item the
            // user could act on.
            if (first)
                outcome.message = "Internal error - unknown server response.";
            continue;
        }
        if (answer == "BW_OK")
            continue;
        if (answer == "BW_UPDATE")
        {
            std::string line = child.attributeOr("name");
            const std::string version = child.attributeOr("version");
            if (!version.empty())
                line += " version " + version;
            // Drops a repeat only when it directly follows the same line; equal lines further
            // apart both stay.
            if (outcome.lines.empty() || outcome.lines.back() != line)
                outcome.lines.push_back(line);
            continue;
        }
        if (!first)
            continue;
        outcome.message = answer == "BW_PRODUCT_ERROR" || answer == "BW_INPUT_ERROR"
                              ? "Internal error. Server returned error."
                              : "Unknown error response from server.";
    }
    // Only an https page is opened; anything else falls back to the product page.
    const std::string url = root->attributeOr("url");
    if (url.starts_with("https://"))
        outcome.downloadPage = url;
    return outcome;
}

// Answers a copy taken under the lock. Before isDone() it is the empty outcome, which looks the
// same as a check that found no updates.
UpdateOutcome UpdateCheckThread::outcome() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return outcome_;
}

int UpdateCheckThread::run()
{
    UpdateOutcome result;
    HttpsTransfer transfer([this] { return stopRequested(); });
    std::string address, prefix;
    if (!transfer.valid() || !endpointValue(kUpdateAddress, address) || !endpointValue(kUpdatePrefix, prefix))
    {
        result.message = "Couldn't initialize internet connection.";
    }
    else if (const auto form = buildUpdateForm(request_, [&](std::string_view v) { return transfer.escape(v); });
             !form)
    {
        result.message = "Internal error.";
    }
    else
    {
        std::string reply;
        transfer.setTimeLimit(kTimeLimitSeconds);
        // The reply is capped at what the XML reader takes; a larger one is reported below as a
        // failed connection.
        const TransferResult sent =
            transfer.post(address, prefix + *form, reply, XML::Document::kMaxInputBytes);
        // A stopped check leaves done_ false, so no outcome is announced.
        if (sent.aborted)
            return 0;
        if (sent.curlCode != CURLE_OK || sent.tooLarge)
            result.message = sent.curlCode == CURLE_OPERATION_TIMEDOUT ? "Connection timeout reached."
                                                                        : "Couldn't establish internet connection.";
        else if (sent.httpStatus >= 400 || sent.httpStatus == 0)
            result.message = "Internal server error.";
        else
            result = readUpdateReply(reply, request_.itemCount());
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        outcome_ = std::move(result);
    }
    // Stored after the outcome, with release order: a GUI thread that sees true in isDone() also
    // finds the finished outcome.
    done_.store(true, std::memory_order_release);
    return 1;
}

}  // namespace online
