// How channels reach their targets (the mixer is the one implementation):
// pair indexes 0-15 are output pairs, 16-31 bus pairs.
#pragma once

#include <memory>
#include <string_view>

class OutChannel;

// Walks the channels that can be routed somewhere.
class SourceIterator
{
public:
    virtual ~SourceIterator() = default;
    // The current channel, moving on to the next; null at the end.
    virtual OutChannel* next() = 0;
};

class TargetVector
{
public:
    virtual ~TargetVector() = default;
    // The left channel of a pair, or null outside 0-31.
    virtual OutChannel* target(int pair) = 0;
    virtual std::unique_ptr<SourceIterator> newSourceIterator() = 0;
    // The first channel of that name (mic channels, then buses), or null.
    virtual OutChannel* findSource(std::string_view name) = 0;
    // The pair index of the first bus pair.
    virtual int firstBusPair() = 0;
};
