// The groove database provider's filter availability hand-over: the filter
// the tag reader works on and the availability it publishes.
//
// Thread rule: the GUI thread writes the reader's filter before the reader
// starts (the reader only reads it). The reader swaps the finished
// availability in under availabilityLock_ and raises availabilityReady;
// the idle step takes it from there. While the GUI thread stops a reader
// for a newer filter, tagReaderStopping_ makes the stopped reader drop its
// record.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "provider/FilterAvailability.h"
#include "database/GrooveQuery.h"

class GrooveFilterAvailability;

struct ProviderAvailabilityHandOver
{
    // Tag reader: the values still found under tagReaderQuery_ on
    // connection, published unless the reader is being stopped.
    void readTags(GrooveFilterAvailability* connection);
    // Any thread: a copy of the last published record (empty without one),
    // or the record itself, shared.
    FilterAvailability getFilterAvailability() const;
    std::shared_ptr<const FilterAvailability> latestAvailability() const;

    GrooveQuery tagReaderQuery_;
    std::atomic<bool> availabilityReady{false};
    mutable std::mutex availabilityLock_;
    std::shared_ptr<const FilterAvailability> filterAvailability_;  // guarded by availabilityLock_
    bool tagReaderStopping_ = false;                                // guarded by availabilityLock_
};
