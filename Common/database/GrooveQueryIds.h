// The id lists of a groove filter as statements and indexes read them: only
// decimal ids reach them.
#pragma once

#include "database/GrooveQuery.h"

namespace groovedb {

// The filter with every id list reduced to its decimal ids (the others
// logged), as every statement and index reads it.
GrooveQuery checkedFilterIds(GrooveQuery filter);
// None of the fourteen id lists of the filter holds an id.
bool hasNoFilterIds(const GrooveQuery& filter);

}  // namespace groovedb
