// One statement run as a connection's pending run in the foreground, its
// rows read back: what the parts of a connection that only read need of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/ResultRow.h"

class ForegroundRows
{
public:
    // The values bound to the statement's parameters (integerValues: bit i
    // binds values[i], a decimal id, as an integer). No rows when the run was
    // refused because a background run is active.
    virtual const std::vector<ResultRow>& foregroundRows(const std::string& sql, std::vector<std::string> values,
                                                         uint64_t integerValues) = 0;
    // The statement text as it is, without parameters.
    virtual const std::vector<ResultRow>& foregroundRows(const std::string& sql) = 0;

protected:
    ~ForegroundRows() = default;
};
