// An object that a control thread replaces while the audio thread works with
// it. The control thread owns every version: it publishes a new one, and a
// replaced one is deleted (on the control thread) only once the audio thread
// has taken a newer one, at the start of its work on the object in a later
// block. The audio thread never allocates, frees or waits here: take() is
// one atomic load (and a store when the object changed).
//
// One control thread at a time (the instrument's own locks serialise its GUI
// and host threads); one audio thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T>
class HandOverPtr
{
public:
    HandOverPtr() = default;
    ~HandOverPtr() = default;   // the audio thread no longer runs when its owner goes
    HandOverPtr(const HandOverPtr&) = delete;
    HandOverPtr& operator=(const HandOverPtr&) = delete;

    // --- control thread ---------------------------------------------------------------
    // The newest version (null when none).
    T* get() const { return current_.get(); }
    T* operator->() const { return current_.get(); }
    T& operator*() const { return *current_; }
    explicit operator bool() const { return current_ != nullptr; }
    bool operator==(std::nullptr_t) const { return current_ == nullptr; }

    // Puts a new version (or none) in place of the current one; the audio
    // thread takes it at its next take(). Versions it has left are deleted.
    void publish(std::unique_ptr<T> next)
    {
        collect();
        ++generation_;
        if (current_)
            leaving_.push_back(Leaving{std::move(current_), generation_});
        current_ = std::move(next);
        // The pointer before its generation: whoever sees the generation sees
        // this pointer (or a newer one).
        staged_.store(current_.get(), std::memory_order_release);
        stagedGeneration_.store(generation_, std::memory_order_release);
    }
    // Deletes the replaced versions the audio thread has moved past; answers
    // how many it deleted.
    size_t collect()
    {
        const uint64_t taken = takenGeneration_.load(std::memory_order_acquire);
        size_t kept = 0, deleted = 0;
        for (Leaving& item : leaving_) {
            if (item.replacedAt <= taken)
                ++deleted;
            else
                leaving_[kept++] = std::move(item);
        }
        leaving_.resize(kept);
        return deleted;
    }
    // Replaced versions still waiting for the audio thread.
    size_t leaving() const { return leaving_.size(); }
    // While the audio thread is known to be held off (processing suspended):
    // the current version is put in force at once and the others deleted.
    void adoptWhileHeld()
    {
        inForce_ = current_.get();
        inForceGeneration_ = generation_;
        takenGeneration_.store(generation_, std::memory_order_release);
        leaving_.clear();
    }

    // --- audio thread -----------------------------------------------------------------
    // The version to work with now; call once at the start of each piece of
    // work and keep the pointer no longer than that.
    T* take()
    {
        const uint64_t generation = stagedGeneration_.load(std::memory_order_acquire);
        if (generation != inForceGeneration_) {
            inForce_ = staged_.load(std::memory_order_acquire);
            inForceGeneration_ = generation;
            // Everything replaced up to this generation is left behind.
            takenGeneration_.store(generation, std::memory_order_release);
        }
        return inForce_;
    }

private:
    struct Leaving
    {
        std::unique_ptr<T> object;
        uint64_t replacedAt;   // the generation that replaced it
    };

    // Control thread.
    std::unique_ptr<T> current_;
    std::vector<Leaving> leaving_;
    uint64_t generation_ = 0;   // publications so far
    // Shared. Generations count publications, so a pointer that comes back
    // (none, or a new object at a freed address) is never mistaken.
    std::atomic<T*> staged_{nullptr};
    std::atomic<uint64_t> stagedGeneration_{0};
    std::atomic<uint64_t> takenGeneration_{0};
    // Audio thread.
    T* inForce_ = nullptr;
    uint64_t inForceGeneration_ = 0;
};
