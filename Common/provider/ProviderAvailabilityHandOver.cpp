// The filter availability hand-over: the tag reader's record of the values
// still found under its filter, published for the idle step.
#include "provider/ProviderAvailabilityHandOver.h"

#include <memory>
#include <mutex>
#include <utility>

#include "database/GrooveDatabaseRecords.h"
#include "database/GrooveFilterAvailability.h"
#include "database/GrooveQuery.h"

void ProviderAvailabilityHandOver::readTags(GrooveFilterAvailability* connection)
{
    if (connection == nullptr)
        return;
    FilterIdSets sets = connection->getAvailableFilterIds(tagReaderQuery_);
    auto record = std::make_shared<FilterAvailability>();
    record->tags = std::move(sets.tagIds);
    record->kitPieces = std::move(sets.kitPieceIds);
    record->powerHands = std::move(sets.powerHandIds);
    record->libraries = std::move(sets.libraryIds);
    record->timeSignatures = std::move(sets.timeSigIds);
    record->resolutions = std::move(sets.resolutionIds);
    record->genres = std::move(sets.genreIds);
    std::lock_guard<std::mutex> guard(availabilityLock_);
    // A reader stopped for a newer filter keeps the old record.
    if (tagReaderStopping_)
        return;
    filterAvailability_ = std::move(record);
    availabilityReady.store(true, std::memory_order_release);
}

FilterAvailability ProviderAvailabilityHandOver::getFilterAvailability() const
{
    std::lock_guard<std::mutex> guard(availabilityLock_);
    return filterAvailability_ ? *filterAvailability_ : FilterAvailability();
}

std::shared_ptr<const FilterAvailability> ProviderAvailabilityHandOver::latestAvailability() const
{
    std::lock_guard<std::mutex> guard(availabilityLock_);
    return filterAvailability_;
}
