// A single value that one thread sets while others read it: every access is
// a relaxed atomic one.
//
// For a setting that the parameter layer (host automation, the editor, MIDI
// learn) or the loader writes while the audio thread reads it, and that many
// places read and write as a plain number (the state's readers and writers,
// the engine's blocks): as a member of this type none of them can miss the
// atomic access, and none needs to change. Relaxed, since the value stands on
// its own: a reader takes the old or the new value whole, and orders nothing
// else by it (data that must be complete before a flag goes by release /
// acquire, not through this). On x86-64 a relaxed load or store is the plain
// move, so the audio thread pays nothing for it.
//
// There is no arithmetic read-modify-write (`+=`, `++`): written as a load
// and a store it would lose a concurrent store, so a counter is a
// std::atomic with its own fetch_add. exchange is atomic: of two threads
// switching a flag to one state, one finds it switched already.
#pragma once

#include <atomic>

template <class T>
class RelaxedAtomic
{
    static_assert(std::atomic<T>::is_always_lock_free, "the audio thread reads it: never a lock");

public:
    constexpr RelaxedAtomic(T value = T()) noexcept : value_(value) {}
    // A copy takes the value as it is at the moment (a settings copy).
    RelaxedAtomic(const RelaxedAtomic& other) noexcept : value_(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept
    {
        store(other.load());
        return *this;
    }
    // Answers the value stored, so that `a = b = x` stores x in both.
    T operator=(T value) noexcept
    {
        store(value);
        return value;
    }
    operator T() const noexcept { return load(); }

    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }
    T exchange(T value) noexcept { return value_.exchange(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};
