#include "sampler/BlockPool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Objects are laid out behind the block header on cache lines: the audio
// thread walks many of them every block, and one that straddles a line more
// than it needs costs a miss each time.
constexpr size_t kAlign = 64;

size_t roundUp(size_t size)
{
    return (size + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

BlockPool::BlockPool(size_t objectSize, int32_t initialCount, int32_t refillSize)
    : objectSize_(roundUp(std::max(objectSize, sizeof(FreeNode)))), refillSize_(refillSize > 0 ? refillSize : 1)
{
    if (initialCount > 0)
        adopt(allocateBlock(objectSize_, initialCount));
}

BlockPool::~BlockPool()
{
    if (Block* posted = posted_.exchange(nullptr))
        std::free(posted);
    while (blocks_) {
        Block* next = blocks_->next;
        std::free(blocks_);
        blocks_ = next;
    }
}

BlockPool::Block* BlockPool::allocateBlock(size_t objectSize, int32_t count)
{
    void* memory = std::aligned_alloc(kAlign, roundUp(sizeof(Block)) + objectSize * size_t(count));
    if (!memory)
        return nullptr;
    auto* block = new (memory) Block{nullptr, count};
    return block;
}

void BlockPool::adopt(Block* block)
{
    if (!block)
        return;
    block->next = blocks_;
    blocks_ = block;
    blockCount_.fetch_add(1, std::memory_order_relaxed);
    // What is left of the previous block's untouched objects joins the free
    // list; the new block's objects are handed out in address order as they
    // are first needed, so the memory of those never taken is never touched.
    // (They are counted as free already.)
    while (fresh_ < freshEnd_) {
        auto* node = reinterpret_cast<FreeNode*>(fresh_);
        node->next = freeHead_;
        freeHead_ = node;
        fresh_ += objectSize_;
    }
    fresh_ = reinterpret_cast<char*>(block) + roundUp(sizeof(Block));
    freshEnd_ = fresh_ + size_t(block->count) * objectSize_;
    free_.fetch_add(block->count, std::memory_order_relaxed);
}

void* BlockPool::take()
{
    void* object = freeHead_;
    if (freeHead_) {
        freeHead_ = freeHead_->next;
    } else if (fresh_ < freshEnd_) {
        object = fresh_;
        fresh_ += objectSize_;
    } else {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    free_.fetch_sub(1, std::memory_order_relaxed);
    return object;
}

void BlockPool::give(void* object)
{
    if (!object)
        return;
    auto* node = static_cast<FreeNode*>(object);
    node->next = freeHead_;
    freeHead_ = node;
    free_.fetch_add(1, std::memory_order_relaxed);
}

void BlockPool::beginEvents()
{
    if (Block* block = posted_.exchange(nullptr, std::memory_order_acq_rel))
        adopt(block);
    const int32_t free = free_.load(std::memory_order_relaxed);
    if (free >= refillSize_)
        return;
    const int32_t want = blocks_ ? 2 * refillSize_ - free : refillSize_ - free;
    if (want > 0)
        wanted_.store(want, std::memory_order_release);
}

bool BlockPool::refill()
{
    const int32_t want = wanted_.load(std::memory_order_acquire);
    if (want <= 0 || posted_.load(std::memory_order_acquire) != nullptr)
        return false;
    Block* block = allocateBlock(objectSize_, want);
    if (!block)
        return false;
    wanted_.store(0, std::memory_order_relaxed);
    posted_.store(block, std::memory_order_release);
    return true;
}
