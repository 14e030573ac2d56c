// Which filter values of a groove database still lead to a groove under a
// filter: what the provider's tag reader asks of its read-only connection.
#pragma once

struct FilterIdSets;
struct GrooveQuery;

class GrooveFilterAvailability
{
public:
    // Tags and kit pieces under the whole filter, each one-of group without
    // its own terms.
    virtual FilterIdSets getAvailableFilterIds(GrooveQuery filter) = 0;

protected:
    ~GrooveFilterAvailability() = default;
};
