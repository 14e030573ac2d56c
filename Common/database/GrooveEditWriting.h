// A groove database connection as the provider's edit retry writes through
// it: the edits a lock kept back, the transaction they are written in, and
// the search documents those edits change, brought up to date afterwards.
#pragma once

#include <memory>
#include <string>

#include "database/FullTextRefresh.h"
#include "database/UnwrittenEdits.h"
#include "database/WriteTransaction.h"

class SQLMidiConnectionHelper;

class GrooveEditWriting : public virtual UnwrittenEdits, public virtual WriteTransaction
{
public:
    virtual ~GrooveEditWriting() = default;
    // Every groove's search document written again.
    virtual int rebuildFullText() = 0;
    // The documents of the grooves the changes name written again.
    virtual int refreshFullText(FullTextRefresh changes) = 0;
};

// A groove connection of its own on the file at path (services not owned,
// may be null), opened with the writable flow without schema and triggers.
// Null, with code holding the open's result, when it cannot be opened.
// Defined beside the connection.
std::unique_ptr<GrooveEditWriting> openGrooveEditWriting(const std::string& path, SQLMidiConnectionHelper* services,
                                                         int& code);
