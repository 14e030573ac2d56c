// Single-field hand-over between the audio thread and the control threads.
#pragma once

#include <atomic>

// Meter peaks and slot switches are plain fields of records that are copied
// and stored by value; the audio thread and a control thread reach the same
// field only through these, as relaxed atomic accesses: each field stands on
// its own and orders nothing else.
template <class T>
T relaxedLoad(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
void relaxedStore(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

template <class T>
T relaxedExchange(T& field, T value)
{
    return std::atomic_ref<T>(field).exchange(value, std::memory_order_relaxed);
}
