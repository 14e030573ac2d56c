// The update check's exchange with the update service: the form that lists
// every installed item with its version, the reading of the reply, and the
// worker that runs the request off the GUI thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Thread.h"

namespace online {

// One installed item: an identifier and version (sound libraries, add-on
// packs) or a folder name and version (MIDI libraries).
struct InstalledItem
{
    std::string name;
    std::string version;   // may be empty
};

struct UpdateRequest
{
    std::string versionText;   // the software's version, "2.2.1"
    std::vector<InstalledItem> soundLibraries;
    std::vector<InstalledItem> addOnPacks;
    std::vector<InstalledItem> midiLibraries;

    // Items sent: the software first, then the lists in this order.
    size_t itemCount() const { return 1 + soundLibraries.size() + addOnPacks.size() + midiLibraries.size(); }
};

// The product identifier sent for the software itself.
inline constexpr const char* kProductIdentifier = "Marovia2";

// The form after the query prefix; none when an escaping failed.
std::optional<std::string> buildUpdateForm(const UpdateRequest& request,
                                           const std::function<std::optional<std::string>(std::string_view)>& escape);

struct UpdateOutcome
{
    std::string message;              // a failure; empty otherwise
    std::vector<std::string> lines;   // the updates, in reply order
    std::string downloadPage;         // the reply's https "url"; empty: the product page
};

// Reads the reply body for a request of itemCount items.
UpdateOutcome readUpdateReply(std::string_view body, size_t itemCount);

// Runs the check on its own thread; the GUI polls isDone() in its idle calls.
class UpdateCheckThread : public Thread
{
public:
    // Seconds the request may take.
    static constexpr long kTimeLimitSeconds = 25;

    explicit UpdateCheckThread(UpdateRequest request) : request_(std::move(request)) {}
    ~UpdateCheckThread() override { stopAndJoin(); }

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // The outcome once done.
    UpdateOutcome outcome() const;

protected:
    int run() override;

private:
    UpdateRequest request_;
    mutable std::mutex lock_;
    UpdateOutcome outcome_;   // guarded by lock_
    std::atomic<bool> done_ {false};
};

}  // namespace online
