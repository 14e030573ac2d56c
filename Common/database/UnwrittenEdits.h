// The user's edits that a connection's runs could not write because another
// program's lock kept them back: the owner takes them, one entry per run in
// the user's order, to write them later on a connection of its own, and
// settles them once they are written or given up. What the provider's edit
// retry needs of the connections whose edits it collects.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "database/PendingSql.h"

class UnwrittenEdits
{
public:
    struct UnwrittenEdit
    {
        std::vector<PendingStatement> statements;
    };
    // The kept runs; they count as waiting until the owner settles them.
    // Any thread.
    virtual std::vector<UnwrittenEdit> takeUnwrittenEdits() = 0;
    virtual void settleEdits(size_t runs) = 0;
    // Runs kept here or taken and not yet settled.
    virtual size_t waitingEditCount() const = 0;
    // The database file the edits belong to.
    virtual const std::string& filePath() const = 0;

protected:
    ~UnwrittenEdits() = default;
};
