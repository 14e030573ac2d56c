// A free list of fixed-size objects for the audio thread: voices and voice
// parts are taken from it and given back without touching the heap. The
// audio thread never allocates: when the free count falls below the refill
// size it asks for more, the GUI thread allocates a block at idle and posts
// it, and the audio thread adopts the posted block before its next events.
// A take from an empty pool answers null and is counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class BlockPool
{
public:
    // Makes one block of initialCount objects of objectSize bytes.
    BlockPool(size_t objectSize, int32_t initialCount, int32_t refillSize);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Audio thread. Raw storage for one object, or null when the pool is empty.
    void* take();
    void give(void* object);
    // Before a block's events: adopts a posted block, then asks for a refill
    // of (2 x refill size - free count) objects while fewer than the refill
    // size are free.
    void beginEvents();

    // GUI thread (idle): allocates and posts the block the audio thread asked
    // for. Answers whether it posted one.
    bool refill();

    int32_t freeCount() const { return free_.load(std::memory_order_relaxed); }
    int32_t refillSize() const { return refillSize_; }
    size_t objectSize() const { return objectSize_; }
    // Takes that found the pool empty, since construction.
    uint32_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
    int32_t blockCount() const { return blockCount_.load(std::memory_order_relaxed); }

private:
    struct Block
    {
        Block* next;
        int32_t count;
    };
    struct FreeNode
    {
        FreeNode* next;
    };
    static Block* allocateBlock(size_t objectSize, int32_t count);
    void adopt(Block* block);

    size_t objectSize_;
    int32_t refillSize_;
    FreeNode* freeHead_ = nullptr;        // audio thread
    char* fresh_ = nullptr;               // audio thread: the newest block's objects never taken yet
    char* freshEnd_ = nullptr;
    Block* blocks_ = nullptr;             // audio thread (adopt), destructor
    std::atomic<int32_t> free_{0};
    std::atomic<int32_t> wanted_{0};      // objects asked for, 0 none
    std::atomic<Block*> posted_{nullptr};
    std::atomic<uint32_t> dropped_{0};
    std::atomic<int32_t> blockCount_{0};
};
