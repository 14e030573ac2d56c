/*
 * Queues SQL statements under one mutex until a run swaps the whole list out. Each statement is
 * stamped with the unit open when it is queued, 0 outside units.
 */
#include "database/PendingSql.h"

size_t PendingSql::set(std::string sql)
{
    std::lock_guard lock(lock_);
    const size_t dropped = statements_.size();
    statements_.clear();
    statements_.push_back({std::move(sql), {}, false, currentUnit_});
    return dropped;
}

size_t PendingSql::setBound(std::string sql, std::vector<std::string> values, uint64_t integerValues)
{
    std::lock_guard lock(lock_);
    const size_t dropped = statements_.size();
    statements_.clear();
    statements_.push_back({std::move(sql), std::move(values), true, currentUnit_, integerValues});
    return dropped;
}

void PendingSql::append(std::string sql)
{
    std::lock_guard lock(lock_);
    statements_.push_back({std::move(sql), {}, false, currentUnit_});
}

void PendingSql::appendBound(std::string sql, std::vector<std::string> values, uint64_t integerValues)
{
    std::lock_guard lock(lock_);
    statements_.push_back({std::move(sql), std::move(values), true, currentUnit_, integerValues});
}

void PendingSql::append(PendingStatement statement)
{
    std::lock_guard lock(lock_);
    // Overwrites any unit the caller set, as the queue alone numbers units.
    statement.unit = currentUnit_;
    statements_.push_back(std::move(statement));
}

void PendingSql::beginUnit()
{
    std::lock_guard lock(lock_);
    // lastUnit_ keeps rising through take, clear and endUnit, so two units in one run never share
    // a number: the first gets 1, the next 2.
    currentUnit_ = ++lastUnit_;
}

void PendingSql::endUnit()
{
    std::lock_guard lock(lock_);
    currentUnit_ = 0;
}

std::vector<PendingStatement> PendingSql::take()
{
    std::lock_guard lock(lock_);
    std::vector<PendingStatement> taken;
    // Swapping with the empty local vector empties the queue without copying a statement.
    taken.swap(statements_);
    return taken;
}

void PendingSql::clear()
{
    std::lock_guard lock(lock_);
    // A unit still open stays open, since only endUnit sets currentUnit_ back to 0.
    statements_.clear();
}

size_t PendingSql::size() const
{
    std::lock_guard lock(lock_);
    return statements_.size();
}
