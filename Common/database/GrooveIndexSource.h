// Where the in-memory indexes of one groove database file come from: the
// connection on the file builds them when the file changed since they were
// built, else hands out the ones at hand.
#pragma once

#include <memory>

namespace groovedb {

class GrooveIndex;
class RhythmPatternIndex;

class GrooveIndexSource
{
public:
    virtual ~GrooveIndexSource() = default;

    // Null when the database cannot be read.
    virtual std::shared_ptr<const GrooveIndex> grooveIndex() = 0;
    virtual std::shared_ptr<const RhythmPatternIndex> rhythmPatternIndex() = 0;
};

}  // namespace groovedb
